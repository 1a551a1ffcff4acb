// WhiteEdit: an edit control in the skin's colours. While input is blocked it ignores typing, clicks
// and the mouse wheel (it still scrolls with its scroll bar); the licence box keeps it blocked.
#pragma once

#include "common/scope_guards.h"
#include "install/ui/base/window.h"

class WhiteEdit : public CControlBase {
public:
    WhiteEdit();
    ~WhiteEdit() override;
    BOOL Attach(int id, HWND parent) { return SubclassDlgItem(id, parent); }

    void SetInputBlocked(bool blocked) { blocked_ = blocked; }
    bool InputBlocked() const { return blocked_; }
    void SetTextColor(COLORREF color);
    void SetBackgroundColor(COLORREF color);

    BOOL PreTranslateMessage(MSG* msg) override;
    HBRUSH OnCtlColor(HDC dc) override;

private:
    bool blocked_ = true;
    COLORREF text_;
    COLORREF background_;
    guard::Brush brush_;
};
