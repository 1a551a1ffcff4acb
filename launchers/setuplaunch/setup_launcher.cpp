#include "launchers/setuplaunch/setup_launcher.h"

#include "common/scope_guards.h"
#include "launchers/setuplaunch/debug_line.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kMutexName[] = L"VKO_Install_K27R_Mutex_20209902";
constexpr wchar_t kProgramName[] = L"install.exe";

// The own folder with its trailing backslash, or empty. The path is read in full: a cut path would
// leave a folder higher up, and the install.exe found there is not ours. Wide, so that a folder
// outside the ANSI code page still works.
std::wstring OwnFolder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0)
            return {};
        if (got < buffer.size()) {
            std::wstring path(buffer.data(), got);
            size_t slash = path.find_last_of(L'\\');
            return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

void RunInstall() {
    const std::wstring folder = OwnFolder();
    if (folder.empty()) {
        DebugLine("run_bat_command() error, Code = %d\n", static_cast<int>(GetLastError()));
        return;
    }
    SetCurrentDirectoryW(folder.c_str());

    const std::wstring program = folder + kProgramName;
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI; // a windowless launcher shows no error box
    info.lpVerb = L"open";
    info.lpFile = program.c_str();
    info.lpParameters = L"";
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        DebugLine("run_bat_command() error, Code = %d\n", static_cast<int>(GetLastError()));
        return;
    }
    guard::Process process(info.hProcess);
    DWORD code = 0;
    if (process) {
        WaitForSingleObject(process.get(), INFINITE);
        GetExitCodeProcess(process.get(), &code);
    }
    DebugLine("command %s %s exit code: %d\n", ToAnsi(program).c_str(), "", static_cast<int>(code));
}

} // namespace

int RunSetupLauncher() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), 0xFF};
    InitCommonControlsEx(&controls);

    // Owned while install runs; without it the launcher carries on unguarded.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kMutexName);
    const DWORD created = GetLastError();
    guard::Mutex instance(mutex);
    if (instance && created == ERROR_ALREADY_EXISTS) {
        ReleaseMutex(instance.get());
        return 0;
    }
    RunInstall();
    if (instance)
        ReleaseMutex(instance.get());
    return 0;
}
