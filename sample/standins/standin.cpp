// Stand-in for the outside programs the sample configuration names (driver installers, eject program,
// helper program, companion programs). It records how it was started and exits with a chosen code:
//
//   STANDIN_LOG          file that receives one line per start: "<exe name>|<command-line tail>|<cwd>"
//                        (UTF-8, appended; no log without it)
//   STANDIN_EXIT         exit code of every stand-in (default 0)
//   STANDIN_EXIT_<NAME>  exit code of the stand-in whose file name, without ".exe" and in capitals, is
//                        <NAME> (wins over STANDIN_EXIT)
//   STANDIN_SLEEP_MS     time to stay alive after the line was written (at most 10 s); a second line
//                        "<exe name>|end" follows, so a log shows whether the starter waited
#include "common/text.h"

#include <windows.h>

#include <cwchar>
#include <cwctype>
#include <string>

namespace {

std::wstring Environment(const std::wstring& name) {
    wchar_t buffer[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name.c_str(), buffer, 1024);
    return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

int Number(const std::wstring& text, int fallback) {
    if (text.empty())
        return fallback;
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

std::wstring ExeName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    return slash ? slash + 1 : path;
}

// The command line after the program name, as a program receives it.
std::wstring CommandTail() {
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    for (; *line; ++line) {
        if (*line == L'"')
            quoted = !quoted;
        else if (!quoted && (*line == L' ' || *line == L'\t'))
            break;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}

void AppendLine(const std::wstring& log, const std::wstring& line) {
    const std::wstring text = line + L"\r\n";
    const std::string utf8 = text::WideToUtf8(text);
    // Several stand-ins may start at once: the mutex keeps their lines whole and in start order.
    HANDLE lock = CreateMutexW(nullptr, FALSE, L"CompanionStandinLog");
    if (lock)
        WaitForSingleObject(lock, 5000);
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
        CloseHandle(file);
    }
    if (lock) {
        ReleaseMutex(lock);
        CloseHandle(lock);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const std::wstring name = ExeName();
    std::wstring upper = name.size() > 4 ? name.substr(0, name.size() - 4) : name;
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(c));

    const std::wstring log = Environment(L"STANDIN_LOG");
    wchar_t cwd[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, cwd);
    if (!log.empty())
        AppendLine(log, name + L"|" + CommandTail() + L"|" + cwd);

    const int sleepMs = Number(Environment(L"STANDIN_SLEEP_MS"), 0);
    if (sleepMs > 0) {
        Sleep(static_cast<DWORD>(sleepMs < 10000 ? sleepMs : 10000));
        if (!log.empty())
            AppendLine(log, name + L"|end");
    }
    return Number(Environment(L"STANDIN_EXIT_" + upper), Number(Environment(L"STANDIN_EXIT"), 0));
}
