// CSkinVerticleScrollbar: the skinned vertical scroll bar of the language drop-down. Buttons scroll the
// list by one row (repeating after 250 ms every 50 ms while held), a press on the track pages on
// release, and dragging the thumb sets the list's top row in proportion.
#pragma once

#include "install/ui/base/window.h"
#include "install/ui/skin/k_image.h"

class CDropListBox;

class CSkinVerticleScrollbar : public CCustomWindow {
public:
    CSkinVerticleScrollbar();
    BOOL Create(HWND parent, const RECT& rect, CDropListBox* list);
    int Width() const { return up_.IsNull() ? ::GetSystemMetrics(SM_CXVSCROLL) : up_.GetWidth(); }

    // Mouse input, routed here by the drop-down window (which holds the capture) in client coordinates.
    void MouseDown(POINT pt);
    void MouseMove(POINT pt);
    void MouseUp(POINT pt);
    bool Dragging() const { return dragging_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void DoPaint(HDC dc, const RECT& rect) override;

private:
    RECT thumbRect() const;
    int trackTop() const { return up_.IsNull() ? 0 : up_.GetHeight(); }
    int trackBottom() const;

    CkImage up_, down_, track_, thumb_;
    CDropListBox* list_ = nullptr;
    int repeat_ = 0; // -1 up, +1 down while a button is held
    bool dragging_ = false;
    int dragOffset_ = 0;
    int pageOnRelease_ = 0;
};
