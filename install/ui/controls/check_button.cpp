#include "install/ui/controls/check_button.h"

#include "common/scope_guards.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"

#include <algorithm>

void kCheckButton::SetSkin() {
    SetImages(IDB_CHECK_SIZE, IDB_CHECK_ON, IDB_CHECK_OFF, IDB_CHECK_ON_DISABLED, IDB_CHECK_OFF_DISABLED);
}

void kCheckButton::SetKey(const std::wstring& key) {
    key_ = key;
    text_ = LangText(key);
    lines_ = SplitLines(text_);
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
    height_ = std::max(30, (tallest + 2) * count);
    // Centre the whole block of lines (one line sits where it always did), so that the last line of a
    // taller text stays inside the control.
    textY_ = std::max(0, (height_ - ((tallest + 2) * count - 2)) / 2);
    lineHeight_ = tallest;
    applySize();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void kCheckButton::OnAcceptedClick() {
    SetCheck(checked_ == 1 ? 0 : 1);
}

void kCheckButton::drawText(HDC dc) {
    int y = textY_;
    for (const auto& line : lines_) {
        DrawTextAt(dc, textX_, y, line);
        y += TextSize(dc, line).cy + 2;
    }
}
