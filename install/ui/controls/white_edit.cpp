#include "install/ui/controls/white_edit.h"

WhiteEdit::WhiteEdit()
    : text_(::GetSysColor(COLOR_WINDOWTEXT)), background_(::GetSysColor(COLOR_WINDOW)),
      brush_(::CreateSolidBrush(background_)) {}

WhiteEdit::~WhiteEdit() {
    UnsubclassWindow();
}

void WhiteEdit::SetTextColor(COLORREF color) {
    text_ = color;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void WhiteEdit::SetBackgroundColor(COLORREF color) {
    background_ = color;
    if (HBRUSH fresh = ::CreateSolidBrush(color))
        brush_.reset(fresh);
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL WhiteEdit::PreTranslateMessage(MSG* msg) {
    // Keyboard and mouse input in the client area are 0x100 and above; the scroll bar works through
    // non-client messages, which stay.
    return blocked_ && msg->hwnd == m_hWnd && msg->message >= 0x100;
}

HBRUSH WhiteEdit::OnCtlColor(HDC dc) {
    ::SetTextColor(dc, text_);
    ::SetBkColor(dc, background_);
    ::SetBkMode(dc, OPAQUE);
    return brush_.get();
}
