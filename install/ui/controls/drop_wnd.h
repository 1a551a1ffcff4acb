// CDropWnd: the top-level drop-down window of the language combo box. It holds the mouse capture while
// open and routes the mouse to its list and scroll bar; a press outside it closes the list.
#pragma once

#include "common/scope_guards.h"
#include "install/ui/base/window.h"
#include "install/ui/controls/drop_list_box.h"
#include "install/ui/controls/skin_scrollbar.h"
#include "install/ui/skin/k_image.h"

#include <string>
#include <vector>

class CDropWnd : public CCustomWindow {
public:
    CDropWnd();
    ~CDropWnd() override;
    // rect in screen coordinates; combo receives the private messages (choice, close).
    BOOL Open(HWND combo, const RECT& rect, const std::vector<std::wstring>* items, int current,
              int rowHeight, bool withScrollBar, COLORREF text, HFONT font);
    CDropListBox& List() { return list_; }
    bool HasScrollBar() const { return hasBar_; }
    void Scroll(int rows);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void DoPaint(HDC dc, const RECT& rect) override;

private:
    POINT toChild(HWND child, LPARAM lParam) const;
    bool inChild(HWND child, LPARAM lParam) const;

    HWND combo_ = nullptr;
    CkImage background_;
    guard::Region region_; // kept until the first paint applies it
    bool firstPaint_ = true;
    CDropListBox list_;
    CSkinVerticleScrollbar bar_;
    bool hasBar_ = false;
    bool closing_ = false;
};

// Private messages between the combo box and its drop-down.
enum : UINT {
    WM_COMBO_CHOICE = WM_USER + 1,  // wParam = chosen row
    WM_COMBO_CLOSE = WM_USER + 2,   // close without a choice
    WM_DROP_CAPTURE = WM_USER + 3,  // the drop-down takes the capture back
    WM_DROP_RELEASE = WM_USER + 4,  // the drop-down releases the capture
    WM_COMBO_TOGGLE = WM_USER + 101 // open or close the drop-down
};
