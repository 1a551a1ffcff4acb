#include "install/ui/controls/radio_button.h"

#include "common/scope_guards.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"

#include <algorithm>

void kRadioButton::SetSkin() {
    SetImages(IDB_CHECK_SIZE, IDB_RADIO_ON, IDB_RADIO_OFF, IDB_RADIO_ON_DISABLED, IDB_RADIO_OFF_DISABLED);
}

void kRadioButton::SetKey(const std::wstring& key) {
    key_ = key;
    text_ = LineForDrawing(LangText(key));
    if (!m_hWnd)
        return;
    guard::WindowDc wdc(m_hWnd);
    guard::GdiObject font(CreateControlFont(wdc.get()));
    guard::Selected sel(wdc.get(), font.get());
    SIZE s = TextSize(wdc.get(), text_);
    width_ = (box_.right - box_.left) + s.cx + 10 + kTextSlack;
    textY_ = (height_ - s.cy) / 2;
    height_ = std::max(30, static_cast<int>(s.cy));
    applySize();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void kRadioButton::OnAcceptedClick() {
    if (checked_ == 1 || !group_)
        return;
    for (int i = 0; i < groupCount_; ++i) {
        kRadioButton* member = group_[i];
        if (member && member != this && member->checked_ == 1) {
            member->SetCheck(0);
            if (member->m_hWnd)
                ::UpdateWindow(member->m_hWnd);
        }
    }
    SetCheck(1);
}

void kRadioButton::drawText(HDC dc) {
    DrawTextAt(dc, textX_, textY_, text_);
}
