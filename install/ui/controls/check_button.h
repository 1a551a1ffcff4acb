// kCheckButton: the skinned check box; its text may have several lines.
#pragma once

#include "install/ui/controls/box_button.h"

class kCheckButton : public kBoxButton {
public:
    // Images 3007 (size), 3028 / 3030 checked / clear, 3027 / 3029 disabled.
    void SetSkin();
    void SetKey(const std::wstring& key) override;
    // Lines wider than this are wrapped (0: never); set before the text.
    void SetMaxTextWidth(int width) { maxTextWidth_ = width; }
    const std::vector<std::wstring>& Lines() const { return lines_; }

protected:
    void OnAcceptedClick() override;
    void drawText(HDC dc) override;

private:
    std::vector<std::wstring> lines_;
    int lineHeight_ = 0;
    int maxTextWidth_ = 0;
};
