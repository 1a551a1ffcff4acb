// The application object of install: decides the run mode at start-up and runs the wizard.
#pragma once

#include "common/scope_guards.h"

#include <windows.h>

#include <vector>

struct ConfigProblem;

class CinstallDlg;

class CinstallApp {
public:
    // The start routine; FALSE in every case, so the process ends when it returns.
    BOOL InitInstance(const wchar_t* commandTail);

    CinstallDlg* m_pMainWnd = nullptr;

private:
    guard::Mutex m_instanceMutex; // held, unreleased, for the life of the process
};

// TRUE when the calling thread's token passes an access check only local Administrators pass.
BOOL IsAdministrator();

// Sets InstallFlag and QuietFlag from the beginning of the command-line tail.
void DecideRunMode(const wchar_t* commandTail);

// Traces every problem the configuration gate found and, in an interactive run, tells the user (in the
// current language when its script has the text, in English otherwise).
void ReportConfigurationProblems(const std::vector<ConfigProblem>& problems);
