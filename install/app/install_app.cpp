/*
 * Starts install. It keeps a second copy from running, reads the run mode from the command-line
 * tail and loads the languages. It stops before any wizard when the configuration gate finds
 * problems or the process lacks administrator rights. Otherwise it adjusts the mode to what is
 * already installed and runs the wizard modally. Failures are recorded with SetRunResult, and
 * InitInstance returns FALSE on every path that reaches its end, so the exit code is whatever the
 * run state holds.
 */
#include "install/app/install_app.h"

#include "common/trace_line.h"
#include "install/app/exit_codes.h"
#include "install/app/run_state.h"
#include "install/config/config_gate.h"
#include "install/config/localization.h"
#include "install/engine/installed_state.h"
#include "install/ui/base/ui_text.h"
#include "install/ui/wizard/install_dlg.h"
#include "install/ui/wizard/message_dlg.h"

#include <commctrl.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <utility>

namespace {

// Case-insensitive prefix test: "install:QUIET now" begins with "install:quiet".
bool BeginsWith(const wchar_t* text, const wchar_t* word) {
    return _wcsnicmp(text, word, wcslen(word)) == 0;
}

} // namespace

void ReportConfigurationProblems(const std::vector<ConfigProblem>& problems) {
    for (const ConfigProblem& p : problems)
        TraceLine(L"[ConfigGate]%s%s%s: %s%s%s", p.file.c_str(), p.line > 0 ? L", line " : L"",
                  p.line > 0 ? std::to_wstring(p.line).c_str() : L"", p.key.c_str(),
                  p.key.empty() ? L"" : L": ", p.message.c_str());
    if (QuietFlag)
        return;
    // The details name files and keys for whoever built the medium; the headline is the user's.
    const std::wstring message =
        LangTextOr(L"Config_Error", L"Setup cannot start: its configuration is damaged or incomplete.") +
        L"\n\n" + DescribeConfigProblems(problems);
    CkMessageDlg::ShowMessage(message, nullptr);
}

// A tail matching none of the prefixes leaves the start-up values, an interactive fresh install.
// "Uninstall:quiet" gives InstallFlag 0 with QuietFlag 1, and "-update" gives a quiet install.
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

    guard::Mutex mutex(CreateMutexW(nullptr, TRUE, L"VKO_Install_K27R_Parvel_Mutex_1"));
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        // exit runs no destructors of local objects, so the handle is closed here before leaving.
        mutex.reset();
        exit(kExitAnotherInstance); // NOLINT(concurrency-mt-unsafe): no other thread runs this early
    }
    // Kept in the application object, so it stays owned for the rest of the process.
    m_instanceMutex = std::move(mutex);

    TraceLine(L"[install.exe]Compiled Date: %hs , and Time: %hs", __DATE__, __TIME__);
    TraceLine(L"[Install.exe]pCmd = %s", tail);

    DecideRunMode(tail);
    TraceLine(L"[InitInstance]run mode: InstallFlag %d, QuietFlag %d", InstallFlag, QuietFlag);

    // Comes after DecideRunMode because a fresh install (InstallFlag 1) prefers the system's
    // language; the problem report below then uses the loaded language's text.
    LoadLanguages();

    // Nothing may be written, and no wizard opened, on a configuration that cannot say where to.
    const std::vector<ConfigProblem> problems = CheckConfiguration();
    if (!problems.empty()) {
        ReportConfigurationProblems(problems);
        SetRunResult(kExitConfigurationError);
        return FALSE;
    }

    CinstallDlg dlg;
    // Points at a local dialog, so every return below clears it first.
    m_pMainWnd = &dlg;

    const BOOL administrator = IsAdministrator();
    TraceLine(L"[InitInstance]IsAdministrator: %d", administrator);
    if (!administrator) {
        TraceLine(L"Exit:: is not run as Adminstrator!!");
        SetRunResult(kExitNotAdministrator);
        m_pMainWnd = nullptr;
        return FALSE;
    }

    std::wstring version;
    // An install over a recorded copy becomes a cover install (2). An uninstall with no recorded
    // copy ends with kExitNotInstalled.
    if (InstallFlag == 1) {
        if (IsAlreadyInstalled(version) == 1)
            InstallFlag = 2;
    } else if (InstallFlag == 0) {
        if (IsAlreadyInstalled(version) == 0) {
            TraceLine(L"Exit:: is not installed!!");
            SetRunResult(kExitNotInstalled);
            m_pMainWnd = nullptr;
            return FALSE;
        }
    }
    TraceLine(L"[InitInstance]DoModal: InstallFlag %d, QuietFlag %d", InstallFlag, QuietFlag);
    // A wizard that cannot be opened (no desktop to show it on) did nothing: that is no success.
    if (dlg.DoModal() == -1) {
        TraceLine(L"[InitInstance]the wizard could not be opened: %d", static_cast<int>(GetLastError()));
        SetRunResult(kExitWorkFailed);
    }
    m_pMainWnd = nullptr;
    return FALSE;
}
