/*
 * Paints a progress bar on a child static control that it subclasses. The range, step, positions
 * and the pixel results are all guarded by one lock. Every position setter clamps, recomputes the
 * fill pixels through updatePixels under the lock, and invalidates only when the pixels changed.
 * DoPaint copies the pixel values under the lock and then draws without holding it. The drawing
 * goes in layers: the owner's background, then the three-part track, then the three-part fill.
 */
#include "install/ui/controls/skin_progress.h"

#include <algorithm>

xSkinProgress::~xSkinProgress() {
    // The handle is kept so the window can still be destroyed after the subclass is removed.
    HWND wnd = m_hWnd;
    UnsubclassWindow();
    if (wnd && ::IsWindow(wnd))
        ::DestroyWindow(wnd);
}

BOOL xSkinProgress::Create(HWND parent, const RECT& rect) {
    HWND wnd =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(0xFFFF)), UiInstance(), nullptr);
    if (!wnd)
        return FALSE;
    {
        guard::Lock hold(lock_);
        // The size is stored under the lock, because updatePixels reads it under the same lock.
        width_ = rect.right - rect.left;
        height_ = rect.bottom - rect.top;
    }
    return SubclassWindow(wnd);
}

void xSkinProgress::SetImages(UINT trackLeft, UINT trackMiddle, UINT trackRight, UINT fillLeft,
                              UINT fillMiddle, UINT fillRight) {
    trackLeft_.Load(trackLeft);
    trackMiddle_.Load(trackMiddle);
    trackRight_.Load(trackRight);
    fillLeft_.Load(fillLeft);
    fillMiddle_.Load(fillMiddle);
    fillRight_.Load(fillRight);
}

void xSkinProgress::SetRange(int minimum, int maximum) {
    guard::Lock hold(lock_);
    minimum_ = minimum;
    maximum_ = maximum;
}

void xSkinProgress::SetStep(int step) {
    guard::Lock hold(lock_);
    step_ = step;
}

void xSkinProgress::SetBackground(const CkImage* background, int originX, int originY) {
    background_ = background;
    originX_ = originX;
    originY_ = originY;
}

void xSkinProgress::SetPos(int position) {
    bool changed;
    {
        guard::Lock hold(lock_);
        // The upper bound is max(minimum, maximum), so an inverted range collapses to the minimum:
        // with 0..100, SetPos(150) gives 100; with 10..5, any value gives 10.
        position_ = std::clamp(position, minimum_, std::max(minimum_, maximum_));
        changed = updatePixels();
    }
    // The window is invalidated after the lock is left, and only when the fill changed.
    if (changed && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void xSkinProgress::SetStartPos(int position) {
    bool changed;
    {
        guard::Lock hold(lock_);
        startPosition_ = std::clamp(position, minimum_, std::max(minimum_, maximum_));
        changed = updatePixels();
    }
    if (changed && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void xSkinProgress::SetPositions(int start, int position) {
    bool changed;
    {
        guard::Lock hold(lock_);
        // Both values are clamped and the pixels recomputed once, so the start and end change
        // together in a single repaint.
        int top = std::max(minimum_, maximum_);
        startPosition_ = std::clamp(start, minimum_, top);
        position_ = std::clamp(position, minimum_, top);
        changed = updatePixels();
    }
    if (changed && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int xSkinProgress::GetPos() const {
    guard::Lock hold(lock_);
    return position_;
}
int xSkinProgress::GetStartPos() const {
    guard::Lock hold(lock_);
    return startPosition_;
}
int xSkinProgress::FillEnd() const {
    guard::Lock hold(lock_);
    return fillEnd_;
}
int xSkinProgress::FillStart() const {
    guard::Lock hold(lock_);
    return fillStart_;
}

bool xSkinProgress::updatePixels() {
    // An empty range would divide by zero, so the pixels stay as they were.
    if (maximum_ == minimum_)
        return false;
    // Pixels per unit times the step: a width of 200 over 0..100 with step 1 and position 50 gives
    // a scale of 2.0 and an end at 100.
    double scale = static_cast<double>(width_) / (maximum_ - minimum_);
    int end = static_cast<int>(position_ * step_ * scale);
    int start = static_cast<int>(startPosition_ * step_ * scale);
    // The stored height changes too when the height does, so a resize also counts as a change.
    if (end == fillEnd_ && height_ == storedHeight_ && start == fillStart_)
        return false;
    fillEnd_ = end;
    storedHeight_ = height_;
    fillStart_ = start;
    return true;
}

void xSkinProgress::DoPaint(HDC dc, const RECT& rect) {
    const int W = rect.right, H = rect.bottom;
    int fillStart, fillEnd, fillHeight;
    {
        guard::Lock hold(lock_);
        fillStart = fillStart_;
        fillEnd = fillEnd_;
        // Until a height has been stored, the fill uses the client height.
        fillHeight = storedHeight_ > 0 ? storedHeight_ : H;
    }
    ::SetBkMode(dc, TRANSPARENT);
    RECT self = WindowRectInParent(m_hWnd);
    if (background_)
        Draw(dc, background_, 0, 0, W, H, originX_ + self.left, originY_ + self.top, W, H);
    if (!trackLeft_.IsNull() && !trackMiddle_.IsNull() && !trackRight_.IsNull()) {
        int lw = trackLeft_.GetWidth(), rw = trackRight_.GetWidth();
        Draw(dc, &trackLeft_, 0, 0, lw, H);
        Draw(dc, &trackRight_, W - rw, 0, rw, H);
        // The caps sit at both ends at their own widths, and the middle is stretched between them.
        Draw(dc, &trackMiddle_, lw, 0, W - rw - lw, H);
    }
    if (!fillLeft_.IsNull() && !fillMiddle_.IsNull() && !fillRight_.IsNull()) {
        int lw = fillLeft_.GetWidth(), rw = fillRight_.GetWidth();
        Draw(dc, &fillLeft_, fillStart, 0, lw, fillHeight);
        int x = fillStart + lw;
        // The middle is drawn only when there is room past the left cap. With caps 4 wide, a start
        // of 0 and an end of 50, the middle spans 4 to 46 and the right cap 46 to 50.
        if (fillEnd - rw > x) {
            Draw(dc, &fillMiddle_, x, 0, fillEnd - rw - x, fillHeight);
            x = fillEnd - rw;
        }
        // When the end falls inside the left cap the right cap shrinks: an end of 6 gives it a
        // width of 2, and an end of 2 (below x = 4) gives it a width of 1.
        Draw(dc, &fillRight_, x, 0, fillEnd < x ? 1 : fillEnd - x, fillHeight);
    }
}
