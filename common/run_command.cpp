#include "common/run_command.h"

#include "common/ordinal_text.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"

#include <shellapi.h>
#include <windows.h>

#include <cwchar>
#include <cstdlib>

namespace {

// A folder is found by the search too, but the shell would "open" it in an Explorer window (visible
// whatever the show command says) and report that as a started program.
bool ProgramFileExists(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(path.c_str(), &data));
    return find && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

int RunCommand(const std::wstring& workdir, const std::wstring& app, const std::wstring& params,
               unsigned char wait, RunCheck check) {
    if (app.empty())
        return -1;
    if (check == RunCheck::RequireFile && !ProgramFileExists(app))
        return -1;

    const std::wstring folder = workdir.empty() ? DriveAndFolderOf(app) : workdir;
    TraceLine(L"[RunCommand]App: %s param:%s ", app.c_str(), params.c_str());
    TraceLine(L"[RunCommand]WorkPath: %s wait[%d]", folder.c_str(), wait);

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No error box from the shell: the programs that run this are windowless, and a box nobody answers
    // would keep them (and whoever waits for them) waiting for ever.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"Open";
    info.lpFile = app.c_str();
    info.lpParameters = params.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info)) {
        TraceLine(L"[RunCommand]ShellExecuteEx ERROR[%d]\n", GetLastError());
        return -1;
    }
    guard::Process process(info.hProcess); // may be NULL when the shell handed the file to a running program
    if (!wait || !process)
        return 0;

    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    TraceLine(L"[RunCommand]ShellExecuteEx ExitCode[%d]\n", static_cast<int>(code));
    return static_cast<int>(code);
}
