#include "launchers/uninstall/uninstall_env.h"

#include "common/run_command.h"
#include "common/trace_line.h"
#include "launchers/uninstall/command_shell.h"
#include "launchers/uninstall/delete_self.h"
#include "launchers/uninstall/folder_guard.h"

#include <windows.h>

#include <cstdlib>
#include <cwchar>

namespace {

constexpr wchar_t kMutexName[] = L"VKO_Install_K27R_Parvel_Mutex_2";
constexpr int kRemoveRounds = 5;
constexpr DWORD kRoundPauseMs = 500;

bool BeginsWith(const std::wstring& text, const wchar_t* word) {
    const size_t n = wcslen(word);
    return text.size() >= n && _wcsnicmp(text.c_str(), word, n) == 0;
}

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    DWORD got = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (got == 0 || got >= MAX_PATH)
        return {};
    wchar_t drive[_MAX_DRIVE] = {};
    wchar_t dir[_MAX_DIR] = {};
    _wsplitpath_s(path, drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0);
    return std::wstring(drive) + dir;
}

} // namespace

int RunUninstallLauncher(const wchar_t* commandLine, ExplorerControl& explorer) {
    TraceLine(L"[Uninstall.exe]Compiled Date: %hs , and Time: %hs", __DATE__, __TIME__);
    UninstallEnv env(explorer);
    env.Start(commandLine ? commandLine : L"");
    return 0;
}

std::array<std::wstring, 4> UninstallEnv::SplitTokens(const std::wstring& commandLine) {
    std::array<std::wstring, 4> tokens;
    size_t count = 0;
    size_t from = 0;
    while (count < tokens.size() && from < commandLine.size()) {
        size_t semicolon = commandLine.find(L';', from);
        size_t end = semicolon == std::wstring::npos ? commandLine.size() : semicolon + 1;
        tokens[count++] = commandLine.substr(from, end - from);
        from = end;
    }
    return tokens;
}

void UninstallEnv::Start(const std::wstring& commandLine) {
    // Owned until the process ends; a launcher that cannot create it carries on unguarded.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kMutexName);
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        ExitProcess(0);
    }

    TraceLine(L"[UninstallEnv::Start]pCmd = %s", commandLine.c_str());
    if (BeginsWith(commandLine, L"DelSelf")) {
        tokens_ = SplitTokens(commandLine);
        DelSelf();
        return;
    }
    commandLine_ = commandLine;
    CallUninstall();
}

int UninstallEnv::CallUninstall() {
    const std::wstring program = OwnFolder() + L"install.exe";
    const std::wstring temp = TempFolder(L"CallUninstall");

    // install must not run with the installation folder as its current folder: it removes that folder.
    if (SetCurrentDirectoryW(temp.c_str()))
        TraceLine(L"[CallUninstall]SetCurrentDirectory Success\n");
    else
        TraceLine(L"[CallUninstall]SetCurrentDirectory failed (%d)\n", static_cast<int>(GetLastError()));
    wchar_t current[MAX_PATH + 1] = {};
    DWORD got = GetCurrentDirectoryW(MAX_PATH + 1, current);
    if (got == 0 || got > MAX_PATH)
        TraceLine(L"GetCurrentDirectory failed (%d)\n", static_cast<int>(GetLastError()));
    else
        TraceLine(L"CurrentDirectory::%s\n", current);

    const std::wstring params = BeginsWith(commandLine_, L"Uninstall:quiet") ? commandLine_ : L"Uninstall";
    return RunCommand(temp, program, params, 0, RunCheck::NoFileCheck);
}

void UninstallEnv::DelSelf() {
    comspec_ = CommandInterpreter();
    const std::wstring& folderText = tokens_[1];
    if (!folderText.empty()) {
        std::wstring folder;
        FolderVerdict verdict = CheckFolderToRemove(folderText, folder);
        if (verdict == FolderVerdict::Remove)
            RemoveFolder(folder);
        else
            TraceLine(L"[DelSelf]Folder left in place (%s): %s", FolderVerdictName(verdict),
                      folderText.c_str());
    }
    DeleteSelf(comspec_);
}

// A folder that Explorer holds open resists rmdir; stopping the shell frees it.
void UninstallEnv::RemoveFolder(const std::wstring& folder) {
    CmdDeleteDir(comspec_, folder);
    bool exists = DirectoryExists(folder);
    TraceLine(L"Before while:: res : %d", exists ? 1 : 0);
    if (!exists)
        return;

    Reset_Explorer();
    for (int round = 0; round < kRemoveRounds && exists; ++round) {
        Sleep(kRoundPauseMs);
        CmdDeleteDir(comspec_, folder);
        exists = DirectoryExists(folder);
        TraceLine(L"IN while:: [dir_exist]res : %d", exists ? 1 : 0);
    }
    if (exists)
        CmdDeleteDir(comspec_, folder);
    Start_Explorer();
}

int UninstallEnv::Reset_Explorer() {
    TraceLine(L"[Reset_Explorer] Entry");
    return explorer_.Stop(comspec_);
}

int UninstallEnv::Start_Explorer() {
    TraceLine(L"[Start_Explorer] Entry");
    return explorer_.Start(TempFolder(L"Start_Explorer"));
}
