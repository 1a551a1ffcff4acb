/*
 * Shows the about box, titled with the configured software name when one is set.
 */
#include "install/ui/wizard/about_dlg.h"

#include "install/config/tiny_lua.h"
#include "install/res/resource.h"

CAboutDlg::CAboutDlg() : CDialogBase(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog() {
    const std::wstring name = ConfigValue(L"SoftwareName");
    if (!name.empty()) {
        ::SetDlgItemTextW(m_hWnd, IDC_ABOUT_NAME, name.c_str());
        ::SetWindowTextW(m_hWnd, name.c_str());
    }
    // TRUE lets the dialog focus its first control.
    return TRUE;
}
