// Stand-in for install.exe beside a launcher: records how it was started into a file of its own in
// its folder ("install-record-<pid>.txt": command-line tail, then current folder, UTF-8), optionally
// waits for a named event (LAUNCHER_TEST_INSTALL_HOLD, at most 20 s) or a pause
// (LAUNCHER_TEST_INSTALL_DELAY_MS), writes "install-done-<pid>.txt" and exits with
// LAUNCHER_TEST_INSTALL_EXIT.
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

// Written under a temporary name and renamed, so a reader never sees half a record.
void WriteWhole(const std::wstring& path, const std::string& text) {
    const std::wstring part = path + L".part";
    {
        guard::Handle file(CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        if (!file)
            return;
        DWORD written = 0;
        WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder = self;
    folder.resize(folder.find_last_of(L'\\') + 1);
    wchar_t current[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, current);
    const std::wstring pid = std::to_wstring(GetCurrentProcessId());

    WriteWhole(folder + L"install-record-" + pid + L".txt",
               text::WideToUtf8(commandLine) + "\n" + text::WideToUtf8(current) + "\n");

    const std::wstring hold = Env(L"LAUNCHER_TEST_INSTALL_HOLD");
    if (!hold.empty()) {
        guard::KernelObject event(CreateEventW(nullptr, TRUE, FALSE, hold.c_str()));
        if (event)
            WaitForSingleObject(event.get(), 20000);
    }
    const std::wstring delay = Env(L"LAUNCHER_TEST_INSTALL_DELAY_MS");
    if (!delay.empty())
        Sleep(static_cast<DWORD>(_wtoi(delay.c_str())));

    WriteWhole(folder + L"install-done-" + pid + L".txt", "done\n");
    const std::wstring code = Env(L"LAUNCHER_TEST_INSTALL_EXIT");
    return code.empty() ? 0 : _wtoi(code.c_str());
}
