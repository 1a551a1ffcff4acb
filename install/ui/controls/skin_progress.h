// xSkinProgress: a bar painted from three track images and three fill images (left cap, middle, right
// cap) over the part of its owner's background that lies under it. The filled part runs from the start
// position to the position. Positions may be set from another thread: the fields are handed over to
// painting under a lock.
#pragma once

#include "common/scope_guards.h"
#include "install/ui/base/window.h"
#include "install/ui/skin/k_image.h"

class xSkinProgress : public CControlBase {
public:
    xSkinProgress() { PaintsItself(); }
    ~xSkinProgress() override;
    // Creates the bar as a child static control in rect (parent coordinates), control id 0xFFFF.
    BOOL Create(HWND parent, const RECT& rect);
    // Track: left, middle, right; fill: left, middle, right.
    void SetImages(UINT trackLeft, UINT trackMiddle, UINT trackRight, UINT fillLeft, UINT fillMiddle,
                   UINT fillRight);
    void SetRange(int minimum, int maximum);
    void SetStep(int step);
    // The owner's background and the owner's position in it: the bar paints the background part at
    // (originX + bar left, originY + bar top).
    void SetBackground(const CkImage* background, int originX, int originY);

    // Both clip into [minimum, maximum], recompute the pixels and repaint when they changed.
    void SetPos(int position);
    void SetStartPos(int position);
    void SetPositions(int start, int position);
    int GetPos() const;
    int GetStartPos() const;
    int FillEnd() const;
    int FillStart() const;

protected:
    void DoPaint(HDC dc, const RECT& rect) override;

private:
    // Recomputes the fill pixels under the lock; true when they changed.
    bool updatePixels();

    mutable guard::CriticalSection lock_;
    int width_ = 0;
    int height_ = 0;
    int fillEnd_ = 0;
    int fillStart_ = 0;
    int storedHeight_ = 0;
    const CkImage* background_ = nullptr;
    int originX_ = 0;
    int originY_ = 0;
    CkImage fillLeft_, fillMiddle_, fillRight_;
    CkImage trackLeft_, trackMiddle_, trackRight_;
    int minimum_ = 0;
    int maximum_ = 100;
    int step_ = 1;
    int position_ = 0;
    int startPosition_ = 0;
};
