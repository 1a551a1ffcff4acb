#include "install/app/install_app.h"

#include "common/trace_line.h"
#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "install/engine/installed_state.h"
#include "install/ui/wizard/install_dlg.h"

#include <commctrl.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

bool BeginsWith(const wchar_t* text, const wchar_t* word) {
    return _wcsnicmp(text, word, wcslen(word)) == 0;
}

} // namespace

void DecideRunMode(const wchar_t* tail) {
    if (BeginsWith(tail, L"Uninstall")) {
        InstallFlag = 0;
        if (BeginsWith(tail, L"Uninstall:quiet"))
            QuietFlag = 1;
    } else if (BeginsWith(tail, L"install")) {
        InstallFlag = 1;
        if (BeginsWith(tail, L"install:quiet"))
            QuietFlag = 1;
    } else if (BeginsWith(tail, L"-update")) {
        InstallFlag = 1;
        QuietFlag = 1;
    }
}

BOOL CinstallApp::InitInstance(const wchar_t* commandTail) {
    const wchar_t* tail = commandTail ? commandTail : L"";

    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    InitCommonControlsEx(&controls);

    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"VKO_Install_K27R_Parvel_Mutex_1");
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        exit(1);
    }
    m_instanceMutex.reset(mutex);

    TraceLine(L"[install.exe]Compiled Date: %hs , and Time: %hs", __DATE__, __TIME__);
    TraceLine(L"[Install.exe]pCmd = %s", tail);

    DecideRunMode(tail);
    TraceLine(L"[InitInstance]run mode: InstallFlag %d, QuietFlag %d", InstallFlag, QuietFlag);

    LoadLanguages();

    CinstallDlg dlg;
    m_pMainWnd = &dlg;

    const BOOL administrator = IsAdministrator();
    TraceLine(L"[InitInstance]IsAdministrator: %d", administrator);
    if (!administrator) {
        TraceLine(L"Exit:: is not run as Adminstrator!!");
        m_pMainWnd = nullptr;
        return FALSE;
    }

    std::wstring version;
    if (InstallFlag == 1) {
        if (IsAlreadyInstalled(version) == 1)
            InstallFlag = 2;
    } else if (InstallFlag == 0) {
        if (IsAlreadyInstalled(version) == 0) {
            TraceLine(L"Exit:: is not installed!!");
            m_pMainWnd = nullptr;
            return FALSE;
        }
    }
    TraceLine(L"[InitInstance]DoModal: InstallFlag %d, QuietFlag %d", InstallFlag, QuietFlag);
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
