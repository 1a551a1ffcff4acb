#include "install/ui/wizard/install_dlg.h"

#include "common/trace_line.h"
#include "install/app/run_state.h"

CinstallDlg::CinstallDlg(HWND parent) : m_parent(parent) {}

INT_PTR CinstallDlg::DoModal() {
    TraceLine(L"[CinstallDlg]placeholder, mode %d quiet %d", InstallFlag, QuietFlag);
    return IDCANCEL;
}
