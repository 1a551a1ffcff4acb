/*
 * Fills the wizard's first page according to InstallFlag. With flag 1 it shows the licence with an
 * accept box that enables or disables Next through WM_ENABLE_NEXT. When there is no licence text,
 * it shows the picture and two descriptions instead. Any other flag shows the picture, one notice
 * and two radios whose clicks rewrite InstallFlag. WM_REFRESH_TEXTS reloads the font and texts
 * after a language switch.
 */
#include "install/ui/wizard/welcome_dlg.h"

#include "common/scope_guards.h"
#include "install/app/run_state.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"
#include "install/ui/wizard/ui_messages.h"

#include <algorithm>

namespace {
// The licence script writes line feeds; the edit control wants carriage return + line feed.
std::wstring WidenLineBreaks(const std::wstring& text) {
    std::wstring out;
    // Reserves one extra character per 16 for the added carriage returns: 160 characters reserve
    // 170.
    out.reserve(text.size() + text.size() / 16);
    for (wchar_t c : text) {
        if (c == L'\n')
            out += L'\r';
        out += c;
    }
    return out;
}
} // namespace

welcomeDlg::welcomeDlg() : CPageDlg(IDD_WELCOME_DIALOG) {}

welcomeDlg::~welcomeDlg() = default;

void welcomeDlg::createFont() {
    guard::WindowDc dc(m_hWnd);
    m_font.reset(CreateUiFont(dc.get(), 93, FW_NORMAL));
}

void welcomeDlg::setLicenceText() {
    std::wstring text = WidenLineBreaks(LangText(L"License"));
    ::SetWindowTextW(m_licence.GetSafeHwnd(), text.c_str());
}

void welcomeDlg::placeAcceptBox() {
    m_acceptX = 20;
    // Sits directly below the licence edit, which ends at the same height - 30.
    m_acceptY = m_height - 30;
    MoveTo(m_accept.GetSafeHwnd(), m_acceptX, m_acceptY);
    // Wizard coordinates, so the box's background matches what lies under it.
    m_accept.SetBackground(&m_background, m_left + m_acceptX, m_top + m_acceptY);
}

void welcomeDlg::placeRadio(kRadioButton& radio, int x, int y) {
    MoveTo(radio.GetSafeHwnd(), x, y);
    radio.SetBackgroundPosition(m_left + x, m_top + y);
    ::InvalidateRect(radio.GetSafeHwnd(), nullptr, FALSE);
}

BOOL welcomeDlg::OnInitDialog() {
    // Created first, because the licence edit is given this font further down.
    createFont();
    m_text = StyleColor(L"TextNormalColor");
    m_textBg = StyleColor(L"TextBGColor");
    if (m_background.IsNull())
        m_background.Load(IDB_BACKGROUND);
    m_licence.Attach(IDC_LICENSE_EDIT, m_hWnd);
    m_uninstall.Attach(IDC_UNINSTALL_RADIO, m_hWnd);
    m_cover.Attach(IDC_COVER_RADIO, m_hWnd);
    m_accept.Attach(IDC_LICENSE_CHECK, m_hWnd);
    // A checked box sends wParam 1 and anything else sends 0, so Next follows the box.
    m_accept.onClick = [this] {
        ::SendMessageW(::GetParent(m_hWnd), WM_ENABLE_NEXT, m_accept.GetCheck() == 1 ? 1 : 0, 0);
    };
    // Only flag 2 becomes 3; flag 0 stays 0.
    m_uninstall.onClick = [] {
        if (InstallFlag == 2)
            InstallFlag = 3;
    };
    m_cover.onClick = [] { InstallFlag = 2; };

    if (InstallFlag == 1) {
        ::ShowWindow(m_uninstall.GetSafeHwnd(), SW_HIDE);
        ::ShowWindow(m_cover.GetSafeHwnd(), SW_HIDE);
        if (!LangText(L"License").empty()) {
            // 20-pixel side margins; the bottom 30 pixels hold the accept box.
            m_licenceRect = RECT{20, 1, m_width - 20, m_height - 30};
            MoveSized(m_licence.GetSafeHwnd(), m_licenceRect.left, m_licenceRect.top,
                      m_licenceRect.right - m_licenceRect.left, m_licenceRect.bottom - m_licenceRect.top);
            m_licence.SetTextColor(m_text);
            m_licence.SetBackgroundColor(m_textBg);
            ::SendMessageW(m_licence.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), TRUE);
            setLicenceText();
            m_accept.SetSkin();
            m_accept.SetKey(L"Licences_Tip");
            m_accept.SetTextColor(m_text);
            m_accept.SetCheck(1);
            placeAcceptBox();
            ::ShowWindow(m_licence.GetSafeHwnd(), SW_SHOW);
            ::ShowWindow(m_accept.GetSafeHwnd(), SW_SHOW);
        } else {
            m_noLicence = true;
            ::ShowWindow(m_licence.GetSafeHwnd(), SW_HIDE);
            ::ShowWindow(m_accept.GetSafeHwnd(), SW_HIDE);
            m_picture.Load(IDB_PICTURE);
            m_pictureY = (m_height - m_picture.GetHeight()) / 2;
            std::wstring first = LangText(L"Software_Install_Description");
            std::wstring second = LangText(L"Software_Install_Description1");
            m_first = SplitLines(first);
            m_second = SplitLines(second);
            m_firstX = m_width / 2;
            guard::WindowDc dc(m_hWnd);
            int h1 = TextSize(dc.get(), first).cy, h2 = TextSize(dc.get(), second).cy;
            // Same layout as the progress page: h1 = h2 = 16 on a 300-high page gives y = 89.
            m_firstY = (m_height - 3 * (h1 + h2) - 25) / 2;
        }
        return TRUE;
    }

    ::ShowWindow(m_licence.GetSafeHwnd(), SW_HIDE);
    ::ShowWindow(m_accept.GetSafeHwnd(), SW_HIDE);
    ::ShowWindow(m_uninstall.GetSafeHwnd(), SW_SHOW);
    ::ShowWindow(m_cover.GetSafeHwnd(), SW_SHOW);
    m_picture.Load(IDB_PICTURE);
    m_pictureY = (m_height - m_picture.GetHeight()) / 2;
    m_first = SplitLines(LangText(L"Software_Already_Install"));
    m_firstX = m_width / 2;
    // The notice starts halfway between the page top and the picture.
    m_firstY = m_pictureY / 2;
    m_uninstall.SetGroup(m_group, 2);
    m_cover.SetGroup(m_group, 2);
    m_radio1X = m_width / 2 + 10;
    // Long choices wrap within the page, as the check boxes of the options page do.
    for (kRadioButton* radio : {&m_uninstall, &m_cover})
        radio->SetMaxTextWidth(m_width - m_radio1X - 45);
    m_uninstall.SetSkin();
    m_uninstall.SetKey(L"UnInstall_Menu");
    // A sixth of the way down the picture: a picture 180 high at y 40 gives 70.
    m_radio1Y = m_picture.GetHeight() / 6 + m_pictureY;
    m_cover.SetSkin();
    m_cover.SetKey(L"CoverInstall_Label");
    m_radio2X = m_radio1X;
    // The second radio sits 5 pixels below the first.
    m_radio2Y = m_radio1Y + m_uninstall.Height() + 5;
    for (kRadioButton* radio : {&m_uninstall, &m_cover}) {
        radio->SetTextColor(m_text);
        radio->SetBackground(&m_background, 0, 0);
    }
    placeRadio(m_uninstall, m_radio1X, m_radio1Y);
    placeRadio(m_cover, m_radio2X, m_radio2Y);
    // Flag 0 checks uninstall and disables the cover radio, flag 2 checks the cover radio, and any
    // other flag checks neither.
    if (InstallFlag == 0) {
        m_uninstall.SetCheck(1);
        m_cover.SetDisabled(true);
    } else if (InstallFlag == 2) {
        m_cover.SetCheck(1);
    }
    return TRUE;
}

LRESULT welcomeDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    if (msg == WM_REFRESH_TEXTS) {
        createFont();
        ::SendMessageW(m_licence.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), TRUE);
        // Without a licence the descriptions are reloaded. With one, the licence text and the
        // box's key are reloaded and the box is placed again. In other modes only the font
        // changes.
        if (m_noLicence) {
            m_first = SplitLines(LangText(L"Software_Install_Description"));
            m_second = SplitLines(LangText(L"Software_Install_Description1"));
        } else if (InstallFlag == 1) {
            setLicenceText();
            m_accept.SetKey(L"Licences_Tip");
            placeAcceptBox();
        }
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        *handled = true;
        return 1;
    }
    return CPageDlg::OnMessage(msg, wParam, lParam, handled);
}

void welcomeDlg::OnPaint(HDC dc) {
    // With a licence shown, nothing is drawn beyond the background.
    if (InstallFlag == 1 && !m_noLicence)
        return;
    Draw(dc, &m_picture, m_pictureX, m_pictureY, m_picture.GetWidth(), m_picture.GetHeight());
    guard::Selected sel(dc, m_font.get());
    ::SetTextColor(dc, m_text);
    int y = m_firstY;
    int room = m_width - m_firstX - 15; // texts too long for the page wrap instead of being cut
    for (const auto& line : WrapLines(dc, m_first, room)) {
        DrawTextAt(dc, m_firstX, y, line);
        y += TextSize(dc, line).cy + 2;
    }
    // The 10-pixel gap appears only when there is a second block.
    if (!m_second.empty())
        y += 10;
    for (const auto& line : WrapLines(dc, m_second, room)) {
        DrawTextAt(dc, m_firstX, y, line);
        y += TextSize(dc, line).cy + 2;
    }
    // Radios only move down: with m_radio1Y 70 and text ending at 95, they go to 95 and to 95 plus
    // the first radio's height, without the 5-pixel gap.
    if (InstallFlag != 1 && y > m_radio1Y) {
        m_radio1Y = y;
        m_radio2Y = m_radio1Y + m_uninstall.Height();
        placeRadio(m_uninstall, m_radio1X, m_radio1Y);
        placeRadio(m_cover, m_radio2X, m_radio2Y);
    }
}
