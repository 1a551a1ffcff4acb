/*
 * Shows a topmost drop-down that never takes activation, holding a list and an optional scroll
 * bar. Open creates the popup, shapes it from the background image, lays out the children, and
 * takes the mouse capture. While it holds the capture, every mouse message arrives in this
 * window's client coordinates. WindowProc maps them into the child they fall on and hands them to
 * the list or the bar. Choices and closes reach the combo box only through posted messages, so the
 * combo decides when to destroy this window.
 */
#include "install/ui/controls/drop_wnd.h"

#include "common/scope_guards.h"
#include "install/res/resource.h"
#include "install/ui/skin/regions.h"

#include <windowsx.h>

CDropWnd::CDropWnd() {
    PaintsItself();
    background_.Load(IDB_DROP_BACKGROUND);
}

CDropWnd::~CDropWnd() {
    // Set before the capture is released and the window destroyed, so the capture and activation
    // handlers do not post a close while the window is being torn down.
    closing_ = true;
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    DestroyWindow();
}

BOOL CDropWnd::Open(HWND combo, const RECT& rect, const std::vector<std::wstring>* items, int current,
                    int rowHeight, bool withScrollBar, COLORREF text, HFONT font) {
    combo_ = combo;
    hasBar_ = withScrollBar;
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"CkDropWnd", WS_POPUP, rect, nullptr,
                  CS_DROPSHADOW))
        return FALSE;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    int leftCount = 0, topCount = 0;
    // The region is built now but applied only on the first paint.
    RegionFromImageStretched(&background_, w, h, region_.out(), &leftCount, &topCount);
    int barWidth = 0;
    if (withScrollBar) {
        // The bar does not exist yet, so a throwaway instance reports the width its images give.
        CSkinVerticleScrollbar probe;
        barWidth = probe.Width();
    }
    // A 1-pixel border is left on every side, and the bar's width is taken off the right.
    RECT listRect = {1, 1, w - 1 - barWidth, h - 1};
    list_.Create(m_hWnd, listRect, items, rowHeight);
    list_.SetTextColor(text);
    list_.SetFont(font);
    list_.SetCurSel(current);
    if (current >= 0)
        list_.SetTopIndex(current - list_.VisibleRows() + 1);
    if (withScrollBar) {
        RECT barRect = {w - 1 - barWidth, 1, w - 1, h - 1};
        bar_.Create(m_hWnd, barRect, &list_);
        // Handed over only after the bar exists, so list scrolling repaints the thumb.
        list_.SetScrollBar(bar_.GetSafeHwnd());
    }
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetCapture(m_hWnd);
    return TRUE;
}

void CDropWnd::Scroll(int rows) {
    list_.SetTopIndex(list_.TopIndex() + rows);
}

POINT CDropWnd::toChild(HWND child, LPARAM lParam) const {
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::MapWindowPoints(m_hWnd, child, &pt, 1);
    return pt;
}

bool CDropWnd::inChild(HWND child, LPARAM lParam) const {
    if (!child)
        return false;
    POINT pt = toChild(child, lParam);
    RECT r;
    ::GetClientRect(child, &r);
    return ::PtInRect(&r, pt) != FALSE;
}

LRESULT CDropWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEACTIVATE:
        // The popup stays inactive when clicked, so the window that was active keeps the focus.
        return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
        // A drag in progress keeps getting moves even when the cursor has left the bar.
        if (hasBar_ && bar_.Dragging()) {
            bar_.MouseMove(toChild(bar_.GetSafeHwnd(), lParam));
        } else if (inChild(list_.GetSafeHwnd(), lParam)) {
            int row = list_.RowAt(toChild(list_.GetSafeHwnd(), lParam));
            if (row >= 0)
                list_.SetCurSel(row);
        }
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Because of the capture, a press anywhere on the screen arrives here; the
        // client-rectangle test tells outside presses apart.
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        if (!::PtInRect(&client, pt)) {
            // A press outside the list closes it without a choice. The press on the combo's own arrow
            // closes it the same way instead of reopening it at once.
            ::PostMessageW(combo_, WM_COMBO_CLOSE, 0, 0);
            return 0;
        }
        if (hasBar_ && inChild(bar_.GetSafeHwnd(), lParam))
            bar_.MouseDown(toChild(bar_.GetSafeHwnd(), lParam));
        return 0;
    }
    case WM_LBUTTONUP:
        // Once a drag has begun, the release goes to the bar wherever it happens, so the drag
        // always ends.
        if (hasBar_ && (bar_.Dragging() || inChild(bar_.GetSafeHwnd(), lParam))) {
            bar_.MouseUp(toChild(bar_.GetSafeHwnd(), lParam));
        } else if (inChild(list_.GetSafeHwnd(), lParam)) {
            int row = list_.RowAt(toChild(list_.GetSafeHwnd(), lParam));
            if (row >= 0)
                ::PostMessageW(combo_, WM_COMBO_CHOICE, static_cast<WPARAM>(row), 0);
        }
        return 0;
    case WM_MOUSEWHEEL:
        // Wheel up (a positive delta) moves one row toward the top, whatever the size of the
        // delta.
        Scroll(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? -1 : 1);
        return 0;
    case WM_DROP_CAPTURE:
        ::SetCapture(m_hWnd);
        return 0;
    case WM_DROP_RELEASE:
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
        // Losing the capture to another window (task switch, a window of another program) closes the list.
        if (!closing_ && reinterpret_cast<HWND>(lParam) != m_hWnd)
            ::PostMessageW(combo_, WM_COMBO_CLOSE, 0, 0);
        return 0;
    case WM_ACTIVATEAPP:
        // A wParam of zero means the application is being deactivated.
        if (!wParam && !closing_)
            ::PostMessageW(combo_, WM_COMBO_CLOSE, 0, 0);
        return 0;
    default:
        break;
    }
    return Default(msg, wParam, lParam);
}

void CDropWnd::DoPaint(HDC dc, const RECT& rect) {
    if (firstPaint_ && region_)
        ::SetWindowRgn(m_hWnd, region_.release(), TRUE); // the window owns the region from here on
    firstPaint_ = false;
    // Each paint draws the whole background stretched to the client size, in the same way the
    // region was built.
    DrawStretchedLikeRegion(dc, &background_, 0, 0, rect.right, rect.bottom);
}
