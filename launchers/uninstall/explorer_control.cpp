#include "launchers/uninstall/explorer_control.h"

#include "common/run_command.h"

#include <windows.h>

int SystemExplorer::Stop(const std::wstring& comspec) {
    return RunCommand(L"", comspec, L"/c taskkill /F /IM explorer.exe > nul", 1, RunCheck::NoFileCheck);
}

int SystemExplorer::Start(const std::wstring& workdir) {
    // By its full path: a bare "explorer.exe" would be looked up in the working folder first, and the
    // working folder is TEMP, which any program of the user can write to while this one runs elevated.
    wchar_t windows[MAX_PATH] = {};
    UINT got = GetWindowsDirectoryW(windows, MAX_PATH);
    if (got == 0 || got >= MAX_PATH)
        return -1;
    std::wstring program = windows;
    if (program.back() != L'\\')
        program += L'\\';
    program += L"explorer.exe";
    return RunCommand(workdir, program, L"", 0, RunCheck::NoFileCheck);
}
