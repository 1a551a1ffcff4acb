// Off-screen buffer for flicker-free painting: everything is drawn into dc(), which starts filled with
// a system colour, and present() copies the finished picture to the target in one blit.
#pragma once

#include "common/scope_guards.h"

#include <windows.h>

class BackBuffer {
public:
    // A buffer for the area of the target; dc() has its origin at the area's top-left corner.
    BackBuffer(HDC target, const RECT& area, int fillColor = COLOR_WINDOW)
        : target_(target), area_(area), mem_(::CreateCompatibleDC(target)),
          bitmap_(::CreateCompatibleBitmap(target, area.right - area.left, area.bottom - area.top)),
          selected_(mem_.get(), bitmap_.get()) {
        if (*this) {
            RECT all = {0, 0, area.right - area.left, area.bottom - area.top};
            ::FillRect(mem_.get(), &all, ::GetSysColorBrush(fillColor));
        }
    }
    BackBuffer(HDC target, int width, int height) : BackBuffer(target, RECT{0, 0, width, height}) {}
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    explicit operator bool() const { return mem_ && bitmap_; }
    HDC dc() const { return mem_.get(); }
    void present() const {
        ::BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top,
                 mem_.get(), 0, 0, SRCCOPY);
    }

private:
    HDC target_;
    RECT area_;
    guard::MemDc mem_;
    guard::Bitmap bitmap_;
    guard::Selected selected_;
};

// WM_PAINT of a window that draws all of itself through one paint function.
template <typename Paint> LRESULT PaintWindow(HWND wnd, Paint paint) {
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(wnd, &ps);
    paint(dc);
    ::EndPaint(wnd, &ps);
    return 0;
}
