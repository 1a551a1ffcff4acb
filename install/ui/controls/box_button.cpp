/*
 * Drives a self-painted check-box-like button: Attach turns the dialog's button into an owner-draw
 * one, SetImages and SetKey measure the box and the text and resize the window, and DoPaint draws
 * the owner's background, the state image and the text lines. The state changes only through
 * OnAcceptedClick, which the derived class implements. WindowProc calls it on a release over the
 * control or a Space release, before default processing sends the owner's click notification.
 */
#include "install/ui/controls/box_button.h"

#include "common/scope_guards.h"
#include "install/ui/base/ui_text.h"

#include <algorithm>

BOOL kBoxButton::Attach(int id, HWND parent) {
    if (!SubclassDlgItem(id, parent))
        return FALSE;
    LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
    ::SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    return TRUE;
}

void kBoxButton::SetImages(UINT sizeImage, UINT on, UINT off, UINT onDisabled, UINT offDisabled) {
    size_.Load(sizeImage);
    on_.Load(on);
    off_.Load(off);
    onDisabled_.Load(onDisabled);
    offDisabled_.Load(offDisabled);
    if (!size_.IsNull() && !on_.IsNull()) {
        int bw = on_.GetWidth(), bh = on_.GetHeight();
        // The box is vertically centred in the height of the size image; for example, a height of
        // 30 and a 16-pixel box give top 7 and bottom 23. The text starts 10 pixels after the box.
        box_ = RECT{0, (size_.GetHeight() - bh) / 2, bw, (size_.GetHeight() - bh) / 2 + bh};
        width_ = bw;
        height_ = size_.GetHeight();
        textX_ = bw + 10;
        applySize();
    }
}

void kBoxButton::SetKey(const std::wstring& key) {
    key_ = key;
    text_ = LangText(key);
    lines_ = SplitLines(text_);
    // Before the window exists, only the text and its unwrapped lines are stored. Wrapping,
    // measuring and sizing happen only on a later call.
    if (!m_hWnd)
        return;
    guard::WindowDc wdc(m_hWnd);
    guard::GdiObject font(CreateControlFont(wdc.get()));
    guard::Selected sel(wdc.get(), font.get());
    lines_ = WrapLines(wdc.get(), lines_, maxTextWidth_);
    int widest = 0, tallest = 0;
    for (const auto& line : lines_) {
        SIZE s = TextSize(wdc.get(), line);
        widest = std::max(widest, static_cast<int>(s.cx));
        tallest = std::max(tallest, static_cast<int>(s.cy));
    }
    if (lines_.empty())
        tallest = TextSize(wdc.get(), L"").cy;
    int boxWidth = box_.right - box_.left;
    width_ = boxWidth + widest + 10 + kTextSlack;
    int count = static_cast<int>(std::max<size_t>(1, lines_.size()));
    // Each line takes its height plus 2, and the control is at least 30 tall. The block's own
    // height leaves out the last gap. For example, with two 16-pixel lines: height 36, block 34,
    // textY_ 1; with one line: height 30, block 16, textY_ 7.
    height_ = std::max(30, (tallest + 2) * count);
    textWidth_ = widest;
    textHeight_ = (tallest + 2) * count - 2;
    // Centre the whole block of lines (one line sits where it always did), so that the last line of a
    // taller text stays inside the control.
    textY_ = std::max(0, (height_ - textHeight_) / 2);
    applySize();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void kBoxButton::drawText(HDC dc) {
    int y = textY_;
    for (const auto& line : lines_) {
        DrawTextAt(dc, textX_, y, line);
        // Lines are placed by their own measured height, the same step SetKey used to size the
        // block.
        y += TextSize(dc, line).cy + 2;
    }
}

void kBoxButton::SetBackground(const CkImage* background, int x, int y) {
    background_ = background;
    bgX_ = x;
    bgY_ = y;
}

void kBoxButton::SetBackgroundPosition(int x, int y) {
    bgX_ = x;
    bgY_ = y;
}

void kBoxButton::SetDisabled(bool disabled) {
    disabled_ = disabled;
    if (m_hWnd) {
        ::EnableWindow(m_hWnd, !disabled);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

void kBoxButton::SetCheck(int checked) {
    checked_ = checked;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void kBoxButton::applySize() {
    if (m_hWnd && width_ > 0 && height_ > 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT kBoxButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (disabled_)
            return 0; // a disabled box takes no click, not even one sent to it
        held_ = true;
        // A double-click is passed on as a press, so a fast second click still toggles.
        return Default(WM_LBUTTONDOWN, wParam, lParam);
    case WM_LBUTTONUP: {
        if (disabled_)
            return 0;
        // The state changes with the click itself, when the button is released over the control, so a
        // press dragged off the box changes nothing and the owner's notification always sees the new
        // state.
        RECT r;
        ::GetClientRect(m_hWnd, &r);
        // The coordinates are taken as signed values, so a release left of or above the control
        // gives a negative point, which fails PtInRect.
        POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // It counts as a click only if the press began here and the mouse is still captured. The
        // state is changed before Default, whose click notification then reports it.
        if (held_ && ::GetCapture() == m_hWnd && ::PtInRect(&r, pt) && !disabled_)
            OnAcceptedClick();
        held_ = false;
        return Default(msg, wParam, lParam);
    }
    case WM_KEYUP:
        // Space released over a pressed box is the keyboard's click: the state changes as for the mouse.
        if (wParam == VK_SPACE && !disabled_ && (::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED))
            OnAcceptedClick();
        break;
    case WM_KILLFOCUS:
        // Losing focus in the middle of a press cancels it, so a later release is not taken as a
        // click.
        held_ = false;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_SETFOCUS:
    case WM_UPDATEUISTATE:
        ::InvalidateRect(m_hWnd, nullptr, FALSE); // the focus outline comes or goes
        break;
    default:
        break;
    }
    return Default(msg, wParam, lParam);
}

void kBoxButton::DoPaint(HDC dc, const RECT& rect) {
    const int w = rect.right, h = rect.bottom;
    ::SetBkMode(dc, TRANSPARENT);
    if (background_)
        Draw(dc, background_, 0, 0, w, h, bgX_, bgY_, w, h);
    const CkImage* state =
        disabled_ ? (checked_ == 1 ? &onDisabled_ : &offDisabled_) : (checked_ == 1 ? &on_ : &off_);
    if (!state->IsNull())
        Draw(dc, state, box_.left, box_.top, box_.right - box_.left, box_.bottom - box_.top);
    guard::GdiObject font(CreateControlFont(dc));
    guard::Selected selFont(dc, font.get());
    ::SetTextColor(dc, textColor_);
    drawText(dc);
    if (!disabled_ && WantsFocusCue(m_hWnd)) {
        // The outline surrounds the text block with a few pixels of margin, clipped to the client
        // area. A disabled box never shows it.
        RECT cue = {textX_ - 3, std::max(0, textY_ - 2), std::min(w, textX_ + textWidth_ + 4),
                    std::min(h, textY_ + textHeight_ + 2)};
        DrawFocusCue(dc, cue, textColor_);
    }
}
