/*
 * Paints a vertical scroll bar with up and down buttons, a track and a thumb, all tied to one
 * CDropListBox. It keeps no scroll position of its own: the thumb is always computed from the
 * list's count, visible rows and top row. The drop-down window forwards the mouse to MouseDown,
 * MouseMove and MouseUp. Those calls, and the repeat timer, move the list's top row, and the
 * list's SetTopIndex invalidates this bar in turn.
 */
#include "install/ui/controls/skin_scrollbar.h"

#include "common/scope_guards.h"
#include "install/res/resource.h"
#include "install/ui/controls/drop_list_box.h"

#include <algorithm>

namespace {
const UINT_PTR kRepeatTimer = 1;
const UINT kRepeatDelay = 250;
const UINT kRepeatInterval = 50;
} // namespace

CSkinVerticleScrollbar::CSkinVerticleScrollbar() {
    PaintsItself();
    up_.Load(IDB_SCROLL_UP);
    down_.Load(IDB_SCROLL_DOWN);
    track_.Load(IDB_LIST_ROW);
    thumb_.Load(IDB_SCROLL_THUMB);
}

BOOL CSkinVerticleScrollbar::Create(HWND parent, const RECT& rect, CDropListBox* list) {
    list_ = list;
    return CreateEx(0, L"CkSkinScrollbar", WS_CHILD | WS_VISIBLE, rect, parent);
}

int CSkinVerticleScrollbar::trackBottom() const {
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    return r.bottom - (down_.IsNull() ? 0 : down_.GetHeight());
}

RECT CSkinVerticleScrollbar::thumbRect() const {
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    int top = trackTop(), bottom = trackBottom();
    // With no thumb image the thumb is taken as 18 pixels high.
    int thumbH = thumb_.IsNull() ? 18 : thumb_.GetHeight();
    int range = std::max(0, list_->Count() - list_->VisibleRows());
    int travel = std::max(0, bottom - top - thumbH);
    // The thumb moves in proportion to the top row: with a track from 16 to 100, a thumb of 18, a
    // travel of 66, a range of 6 and top row 3, y = 16 + 66 * 3 / 6 = 49.
    int y = top + (range > 0 ? travel * list_->TopIndex() / range : 0);
    return RECT{0, y, r.right, y + thumbH};
}

void CSkinVerticleScrollbar::MouseDown(POINT pt) {
    RECT thumb = thumbRect();
    // The branches are tested in order: up button, down button, thumb, then the bare track.
    if (pt.y < trackTop()) {
        repeat_ = -1;
    } else if (pt.y >= trackBottom()) {
        repeat_ = 1;
    } else if (::PtInRect(&thumb, pt)) {
        dragging_ = true;
        // The offset keeps the thumb under the same point of the cursor while dragging.
        dragOffset_ = pt.y - thumb.top;
        return;
    } else {
        // A track press only records the direction; the page move happens in MouseUp.
        pageOnRelease_ = pt.y < thumb.top ? -1 : 1;
        return;
    }
    // A button press scrolls one row at once, then arms the first repeat after the longer delay.
    list_->SetTopIndex(list_->TopIndex() + repeat_);
    ::SetTimer(m_hWnd, kRepeatTimer, kRepeatDelay, nullptr);
}

void CSkinVerticleScrollbar::MouseMove(POINT pt) {
    if (!dragging_)
        return;
    int thumbH = thumb_.IsNull() ? 18 : thumb_.GetHeight();
    // At least 1, because the travel is a divisor below.
    int travel = std::max(1, trackBottom() - trackTop() - thumbH);
    int range = std::max(0, list_->Count() - list_->VisibleRows());
    int y = std::clamp(static_cast<int>(pt.y) - dragOffset_ - trackTop(), 0, travel);
    // The inverse of thumbRect, rounded to the nearest row: a travel of 66, a range of 6 and a
    // thumb offset of 40 give (240 + 33) / 66 = 4.
    list_->SetTopIndex((y * range + travel / 2) / travel);
}

void CSkinVerticleScrollbar::MouseUp(POINT) {
    ::KillTimer(m_hWnd, kRepeatTimer);
    repeat_ = 0;
    dragging_ = false;
    if (pageOnRelease_) {
        // Pages by one screen of rows; SetTopIndex clamps the result.
        list_->SetTopIndex(list_->TopIndex() + pageOnRelease_ * list_->VisibleRows());
        pageOnRelease_ = 0;
    }
}

LRESULT CSkinVerticleScrollbar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        if (wParam == kRepeatTimer && repeat_) {
            ::SetTimer(m_hWnd, kRepeatTimer, kRepeatInterval, nullptr);
            list_->SetTopIndex(list_->TopIndex() + repeat_);
        }
        return 0;
    case WM_DESTROY:
        ::KillTimer(m_hWnd, kRepeatTimer);
        break;
    default:
        break;
    }
    return Default(msg, wParam, lParam);
}

void CSkinVerticleScrollbar::DoPaint(HDC dc, const RECT& rect) {
    const int w = rect.right;
    // The track is drawn first so the buttons and the thumb are painted over it.
    Draw(dc, &track_, 0, trackTop(), w, trackBottom() - trackTop());
    Draw(dc, &up_, 0, 0, w, up_.GetHeight());
    Draw(dc, &down_, 0, trackBottom(), w, down_.GetHeight());
    RECT thumb = thumbRect();
    Draw(dc, &thumb_, 0, thumb.top, w, thumb.bottom - thumb.top);
}
