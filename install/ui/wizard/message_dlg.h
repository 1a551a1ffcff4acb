// CkMessageDlg: the wizard's own modal message box, a shaped skinned window with the message lines and
// two skinned buttons. It grows wider when the longest line does not fit.
#pragma once

#include "common/scope_guards.h"
#include "install/ui/base/window.h"
#include "install/ui/controls/skin_button.h"
#include "install/ui/skin/k_image.h"

#include <string>
#include <vector>

class CkMessageDlg : public CDialogBase {
public:
    CkMessageDlg();
    ~CkMessageDlg() override;

    // Shows the (already localized) message modally: IDOK for OK or Enter, IDCANCEL for Cancel, Escape or
    // the system close.
    static INT_PTR ShowMessage(const std::wstring& message, HWND owner);
    void SetMessage(const std::wstring& message);

    const std::wstring& Message() const { return message_; }
    int WindowWidth() const { return width_; }
    int WindowHeight() const { return height_; }
    int ButtonY() const { return buttonY_; }
    int DrawnLines() const;

protected:
    BOOL OnInitDialog() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void DoPaint(HDC dc, const RECT& rect) override;

private:
    CkImage background_;
    guard::Region region_; // until the first paint hands it to the window
    int sourceOffset_ = 0;
    bool firstPaint_ = true;
    int width_ = 0;
    int height_ = 0;
    int buttonX_ = 0;
    int buttonY_ = 0;
    std::wstring message_;
    guard::Font font_;
    int lineHeight_ = 0;
    std::vector<std::wstring> lines_;
    CxSkinButton ok_;
    CxSkinButton cancel_;
    COLORREF text_ = 0;
};
