/*
 * Decides whether and how to start Parvel.exe from the program folder and starts it. The program
 * folder comes from OwnProgramFolder, and the constructor builds both paths from it once.
 * RunParvel returns 1 at once if isRunning reports a running copy. Otherwise ShowMsgBox and
 * AutoStart decide whether to start directly, skip the launch, or first run "Loading.exe MsgBox"
 * and act on its exit code. StartSequence does the actual launch. It starts Loading.exe without
 * waiting for it, then starts Parvel.exe, and only a failure to start Parvel.exe gives 0.
 */
#include "devwatch/parvel_launch.h"

#include "common/scope_guards.h"
#include "devwatch/log_line.h"
#include "devwatch/parvel_process.h"

#include <windows.h>

#include <vector>

namespace devwatch {
namespace {

// Answers of "Loading.exe MsgBox"; only the low byte of its exit code counts.
constexpr DWORD kAnswerStartAndRemember = 1;
constexpr DWORD kAnswerStartOnce = 2;

// Holds the two handles of one started program; callers assign `{}` to it as soon as they no
// longer need the handles.
struct StartedProcess {
    guard::Process process;
    guard::Thread thread;
};

// Starts `path` in its own console with the program folder as working directory. commandLine null:
// the program gets no arguments.
bool Start(const std::wstring& path, const wchar_t* commandLine, const std::wstring& folder,
           StartedProcess& started) {
    // The copy includes the terminating zero (wcslen + 1). An empty vector means that no command
    // line is passed at all.
    std::vector<wchar_t> line; // CreateProcessW may write into the command line
    if (commandLine)
        line.assign(commandLine, commandLine + wcslen(commandLine) + 1);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi = {};
    // Handles are not inherited, and the path names the executable directly, so the program is not
    // looked up on the search path.
    if (!CreateProcessW(path.c_str(), line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE,
                        CREATE_NEW_CONSOLE, nullptr, folder.c_str(), &si, &pi))
        return false;
    started.process.reset(pi.hProcess);
    started.thread.reset(pi.hThread);
    return true;
}

} // namespace

std::wstring OwnProgramFolder() {
    std::vector<wchar_t> path(MAX_PATH);
    // GetModuleFileNameW returns the full buffer size when it had to cut the path, so the buffer
    // doubles and the call repeats. The sizes tried are 260, 520, and so on up to 33280
    // characters; if the path still does not fit at that size, the result is empty.
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() >= 32768)
            return {};
        path.resize(path.size() * 2);
    }
    std::wstring full(path.begin(), path.end());
    // The cut is made after the separator so the backslash stays, e.g. "C:\App\devwatch.exe" gives
    // "C:\App\".
    size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : full.substr(0, slash + 1);
}

ParvelLauncher::ParvelLauncher(std::wstring programFolder, const SettingsFiles& settings,
                               std::function<bool()> isRunning)
    : folder_(std::move(programFolder)), loadingPath_(folder_ + L"Loading.exe"),
      parvelPath_(folder_ + kParvelExeName), settings_(settings), isRunning_(std::move(isRunning)) {}

int ParvelLauncher::RunParvel() const {
    if (isRunning_())
        return 1;

    // With ShowMsgBox off nobody is asked. If AutoStart is also off, nothing starts and the result
    // is still 1.
    if (!settings_.IsShowMsgBox())
        return settings_.IsAutoStart() ? StartSequence() : 1;
    if (settings_.IsAutoStart())
        return StartSequence();

    StartedProcess question;
    if (!Start(loadingPath_, L"MsgBox", folder_, question))
        return StartSequence(); // nobody to ask: start as if the user had agreed once
    LogLine(L"CreateProcess Loading success");
    // Waits with no time limit, so the detection pass stays blocked until the user answers.
    WaitForSingleObject(question.process.get(), INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(question.process.get(), &exitCode);
    question = {};
    LogLine(L"RunParvel:: ExitCode=%d", static_cast<int>(exitCode));

    // Only the low byte counts, so an exit code of 0x101 reads as 1. A code of 0, or a failed
    // GetExitCodeProcess that leaves exitCode at 0, counts as declined.
    switch (exitCode & 0xFF) {
    case kAnswerStartAndRemember:
        settings_.SetAutoStartTrue();
        return StartSequence();
    case kAnswerStartOnce:
        return StartSequence();
    default:
        return 1;
    }
}

int ParvelLauncher::StartSequence() const {
    LogLine(L"%s", folder_.c_str());
    LogLine(L"%s", parvelPath_.c_str());
    {
        // A failure to start Loading.exe is only left unlogged. Its handles close when this block
        // ends, without waiting for the process.
        StartedProcess loading;
        if (Start(loadingPath_, nullptr, folder_, loading))
            LogLine(L"CreateProcess Loading success");
    }
    StartedProcess parvel;
    if (!Start(parvelPath_, nullptr, folder_, parvel))
        return 0;
    parvel = {};
    LogLine(L"CreateProcess Parvel success");
    return 1;
}

} // namespace devwatch
