// welcomeDlg: the first wizard page. In install mode the licence with its acceptance box (or, without a
// licence text, a picture and two descriptions); in the other modes a notice that the software is
// installed and the choice between uninstalling it and installing over it.
#pragma once

#include "common/scope_guards.h"
#include "install/ui/controls/check_button.h"
#include "install/ui/controls/radio_button.h"
#include "install/ui/controls/white_edit.h"
#include "install/ui/wizard/page_dlg.h"

#include <string>
#include <vector>

class welcomeDlg : public CPageDlg {
public:
    welcomeDlg();
    ~welcomeDlg() override;

    // Next may be used: the acceptance box is checked, or no licence is shown.
    bool LicenceAccepted() const { return m_noLicence || m_accept.GetCheck() == 1; }
    bool NoLicence() const { return m_noLicence; }
    kCheckButton& AcceptBox() { return m_accept; }
    kRadioButton& UninstallRadio() { return m_uninstall; }
    kRadioButton& CoverRadio() { return m_cover; }
    HWND LicenceBox() const { return m_licence.GetSafeHwnd(); }

protected:
    BOOL OnInitDialog() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void OnPaint(HDC dc) override;

private:
    void createFont();
    void setLicenceText();
    void placeAcceptBox();
    void placeRadio(kRadioButton& radio, int x, int y);

    WhiteEdit m_licence;
    RECT m_licenceRect = {};
    bool m_noLicence = false;
    CkImage m_picture;
    int m_pictureX = 20, m_pictureY = 0;
    std::vector<std::wstring> m_first, m_second;
    int m_firstX = 0, m_firstY = 0;
    guard::Font m_font;
    kRadioButton m_uninstall;
    kRadioButton m_cover;
    kRadioButton* m_group[2] = {&m_uninstall, &m_cover};
    int m_radio1X = 0, m_radio1Y = 0, m_radio2X = 0, m_radio2Y = 0;
    kCheckButton m_accept;
    int m_acceptX = 20, m_acceptY = 0;
    COLORREF m_text = 0;
    COLORREF m_textBg = 0;
};
