/*
 * Paints and tracks the rows of a list whose strings belong to the caller, who must keep the
 * vector alive while the window exists. Create stores the item pointer and row height.
 * VisibleRows, SetTopIndex and RowAt turn pixels into row indexes from that height and the top
 * row. DoPaint draws rows from the top row down until the items or the client height run out.
 * SetTopIndex also invalidates the scroll bar handed in by SetScrollBar, so the thumb follows the
 * list.
 */
#include "install/ui/controls/drop_list_box.h"

#include "common/scope_guards.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"

#include <algorithm>

CDropListBox::CDropListBox() {
    PaintsItself();
    selectedRow_.Load(IDB_LIST_SELECTED);
    row_.Load(IDB_LIST_ROW);
}

BOOL CDropListBox::Create(HWND parent, const RECT& rect, const std::vector<std::wstring>* items,
                          int rowHeight) {
    items_ = items;
    // At least 1, because VisibleRows and RowAt divide by the row height.
    rowHeight_ = std::max(1, rowHeight);
    return CreateEx(0, L"CkDropListBox", WS_CHILD | WS_VISIBLE, rect, parent);
}

int CDropListBox::VisibleRows() const {
    RECT r = {};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &r);
    // Counts only whole rows: a client height of 100 with 23-pixel rows gives 4. Before the window
    // exists the rectangle stays zero and the result is 1.
    return std::max(1, static_cast<int>(r.bottom) / rowHeight_);
}

void CDropListBox::SetCurSel(int index) {
    if (index == selected_)
        return;
    selected_ = index;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CDropListBox::SetTopIndex(int top) {
    // Clamps so the last page stays full: with 10 items and 4 visible rows the top may go from 0
    // to 6. With fewer items than rows the top is 0.
    top = std::clamp(top, 0, std::max(0, Count() - VisibleRows()));
    if (top == top_)
        return;
    top_ = top;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (bar_)
        ::InvalidateRect(bar_, nullptr, FALSE);
}

int CDropListBox::RowAt(POINT pt) const {
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    if (!::PtInRect(&r, pt))
        return -1;
    // The point is in client coordinates; a row past the last item gives -1, like a point outside.
    int row = top_ + pt.y / rowHeight_;
    return row < Count() ? row : -1;
}

void CDropListBox::DoPaint(HDC dc, const RECT& rect) {
    const int w = rect.right, h = rect.bottom;
    guard::Selected selFont(dc, font_);
    ::SetBkMode(dc, TRANSPARENT);
    for (int i = top_, y = 0; i < Count() && y < h; ++i, y += rowHeight_) {
        RECT row = {0, y, w, y + rowHeight_};
        bool selected = i == selected_;
        ::FillRect(dc, &row, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        Draw(dc, selected ? &selectedRow_ : &row_, 0, y, w, rowHeight_);
        ::SetTextColor(dc, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : text_);
        // The text starts 10 pixels in from the left and stops 2 pixels before the right edge.
        RECT textRect = {row.left + 10, row.top, row.right - 2, row.bottom};
        const std::wstring& text = (*items_)[static_cast<size_t>(i)];
        ::DrawTextW(dc, text.c_str(), -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}
