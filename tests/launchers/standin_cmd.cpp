// Stand-in for the command interpreter (tests point COMSPEC at it). Every command-line tail is appended
// as one UTF-8 line to the file named by LAUNCHER_TEST_CMD_LOG. "/c rmdir ..." and "/c del ..." are
// handed to the real cmd.exe, so the launcher's quoting meets the real parser; the first
// LAUNCHER_TEST_RMDIR_PASS_ON - 1 rmdir commands are left undone, as if the folder were held open.
// Anything else (taskkill) is only recorded; it ends with LAUNCHER_TEST_TASKKILL_EXIT (default 0).
#include "common/scope_guards.h"
#include "common/text.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

std::wstring Env(const wchar_t* name) {
    wchar_t value[512] = {};
    DWORD got = GetEnvironmentVariableW(name, value, 512);
    return got && got < 512 ? value : L"";
}

bool BeginsWith(const std::wstring& text, const wchar_t* word) {
    return text.compare(0, wcslen(word), word) == 0;
}

// Appends the line and returns how many earlier lines began with the same command word.
int AppendAndCount(const std::wstring& logPath, const std::wstring& line, const char* word) {
    guard::Handle file;
    for (int i = 0; i < 100 && !file; ++i) {
        file.reset(CreateFileW(logPath.c_str(), GENERIC_READ | FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0,
                               nullptr));
        if (!file)
            Sleep(20);
    }
    if (!file)
        return 0;
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr) && got)
        text.append(chunk, got);
    int count = 0;
    const std::string prefix = word;
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, prefix.size(), prefix) == 0)
            ++count;
        size_t end = text.find('\n', at);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    const std::string record = text::WideToUtf8(line) + "\n";
    SetFilePointer(file.get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    WriteFile(file.get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    return count;
}

int RunRealInterpreter(const std::wstring& tail) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring program = std::wstring(system) + L"\\cmd.exe";
    std::wstring line = L"\"" + program + L"\" " + tail;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &si, &pi))
        return 9009;
    guard::KernelObject process(pi.hProcess);
    guard::KernelObject thread(pi.hThread);
    if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
        TerminateProcess(process.get(), 1);
        return 1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    const std::wstring tail = commandLine;
    const std::wstring log = Env(L"LAUNCHER_TEST_CMD_LOG");
    const bool rmdir = BeginsWith(tail, L"/c rmdir ");
    const int earlier = log.empty() ? 0 : AppendAndCount(log, tail, "/c rmdir ");
    if (rmdir) {
        const std::wstring passOn = Env(L"LAUNCHER_TEST_RMDIR_PASS_ON");
        if (!passOn.empty() && earlier + 1 < _wtoi(passOn.c_str()))
            return 0; // rmdir reports nothing when it leaves a folder in use behind
        return RunRealInterpreter(tail);
    }
    if (BeginsWith(tail, L"/c del "))
        return RunRealInterpreter(tail);
    const std::wstring code = Env(L"LAUNCHER_TEST_TASKKILL_EXIT");
    return code.empty() ? 0 : _wtoi(code.c_str());
}
