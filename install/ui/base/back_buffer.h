// Off-screen buffer for flicker-free painting: everything is drawn into dc(), which starts filled with
// the window colour, and present() copies the finished picture to the target in one blit.
#pragma once

#include "common/scope_guards.h"

#include <windows.h>

class BackBuffer {
public:
    BackBuffer(HDC target, int width, int height)
        : target_(target), width_(width), height_(height), mem_(::CreateCompatibleDC(target)),
          bitmap_(::CreateCompatibleBitmap(target, width, height)), selected_(mem_.get(), bitmap_.get()) {
        if (*this) {
            RECT all = {0, 0, width, height};
            ::FillRect(mem_.get(), &all, ::GetSysColorBrush(COLOR_WINDOW));
        }
    }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;

    explicit operator bool() const { return mem_ && bitmap_; }
    HDC dc() const { return mem_.get(); }
    void present() const { ::BitBlt(target_, 0, 0, width_, height_, mem_.get(), 0, 0, SRCCOPY); }

private:
    HDC target_;
    int width_;
    int height_;
    guard::MemDc mem_;
    guard::GdiObject bitmap_;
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
