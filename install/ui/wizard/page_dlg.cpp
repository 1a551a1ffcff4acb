/*
 * Places a page at its SetPageRect rectangle and paints it as the piece of wizard background lying
 * beneath it, with OnPaint drawing on top.
 */
#include "install/ui/wizard/page_dlg.h"

#include "common/scope_guards.h"
#include "install/res/resource.h"

void CPageDlg::SetPageRect(int left, int top, int right, int bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    m_width = right - left;
    m_height = bottom - top;
}

BOOL CPageDlg::CreatePage(HWND wizard) {
    if (m_background.IsNull())
        m_background.Load(IDB_BACKGROUND);
    if (!Create(wizard))
        return FALSE;
    ::SetWindowPos(m_hWnd, nullptr, m_left, m_top, m_width, m_height, SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CPageDlg::Show(bool show) {
    if (m_hWnd)
        ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE);
}

void CPageDlg::paintBackground(HDC dc) {
    // The source is offset by the page's position, so the piece matches the wizard around it.
    Draw(dc, &m_background, 0, 0, m_width, m_height, m_left, m_top, m_width, m_height);
}

void CPageDlg::DoPaint(HDC dc, const RECT&) {
    ::SetBkMode(dc, TRANSPARENT);
    paintBackground(dc);
    OnPaint(dc);
}
