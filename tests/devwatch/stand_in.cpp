// Stand-in for the outside programs "Loading.exe" and "Parvel.exe" (the same source is built under both
// names). It appends one line to "starts.txt" in its own folder:
//     <own file name>|<command line>|<working folder>
// and exits with 0, or, when its command line is "MsgBox", with the number in "answer.txt" beside it
// (0 when that file is missing). Started with the single argument "stay" it records nothing and keeps
// running for up to a minute, so a test can have a process of that name around.
#include "common/text.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring OwnPath() {
    wchar_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 2 - 1);
    return path;
}

void Record(const std::wstring& folder, const std::wstring& line) {
    const std::string bytes = text::WideToUtf8(line) + "\n";
    // Appends from two processes may land at the same end of file and overwrite each other: the mutex
    // lets one stand-in append at a time. A sharing clash with a reader is retried for a moment.
    HANDLE lock = CreateMutexW(nullptr, FALSE, L"DevwatchStandinStarts");
    if (lock)
        WaitForSingleObject(lock, 10000);
    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE file = CreateFileW((folder + L"starts.txt").c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
            CloseHandle(file);
            break;
        }
        Sleep(20);
    }
    if (lock) {
        ReleaseMutex(lock);
        CloseHandle(lock);
    }
}

DWORD Answer(const std::wstring& folder) {
    HANDLE file = CreateFileW((folder + L"answer.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    char text[32] = {};
    DWORD got = 0;
    ReadFile(file, text, sizeof(text) - 1, &got, nullptr);
    CloseHandle(file);
    return static_cast<DWORD>(std::strtoul(text, nullptr, 10));
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring commandLine = GetCommandLineW();
    if (commandLine.size() >= 5 && commandLine.compare(commandLine.size() - 5, 5, L" stay") == 0) {
        Sleep(60000);
        return 0;
    }
    const std::wstring path = OwnPath();
    const size_t slash = path.find_last_of(L'\\');
    const std::wstring folder = path.substr(0, slash + 1);
    const std::wstring name = path.substr(slash + 1);
    wchar_t cwd[MAX_PATH * 2] = {};
    GetCurrentDirectoryW(MAX_PATH * 2 - 1, cwd);
    Record(folder, name + L"|" + commandLine + L"|" + cwd);
    return commandLine == L"MsgBox" ? static_cast<int>(Answer(folder)) : 0;
}
