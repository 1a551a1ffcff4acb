#include "launchers/uninstall/uninstall_env.h"

#include "common/run_command.h"
#include "common/trace_line.h"
#include "launchers/uninstall/command_shell.h"
#include "launchers/uninstall/delete_self.h"
#include "launchers/uninstall/folder_guard.h"
#include "launchers/uninstall/own_path.h"

#include <windows.h>

#include <cwchar>

namespace {

constexpr wchar_t kMutexName[] = L"VKO_Install_K27R_Parvel_Mutex_2";
// Held by install.exe for its whole run; its finish starts this copy just before it ends.
constexpr wchar_t kInstallMutexName[] = L"VKO_Install_K27R_Parvel_Mutex_1";
constexpr DWORD kInstallEndWaitMs = 30000;
constexpr int kRemoveRounds = 5;
constexpr DWORD kRoundPauseMs = 500;
// taskkill's exit code when no process matched: no shell was running, so there is none to stop.
constexpr int kNoProcessMatched = 128;

bool BeginsWith(const std::wstring& text, const wchar_t* word) {
    const size_t n = wcslen(word);
    return text.size() >= n && _wcsnicmp(text.c_str(), word, n) == 0;
}

// install.exe runs from the folder about to be removed, and a running program's file cannot be deleted:
// removing it then would fail once and make us stop the user's shell for nothing. The wait is bounded,
// so an install that hangs still leaves the folder to the retry rounds.
void WaitForInstallToEnd() {
    guard::KernelObject install(OpenMutexW(SYNCHRONIZE, FALSE, kInstallMutexName));
    if (!install)
        return;
    const DWORD waited = WaitForSingleObject(install.get(), kInstallEndWaitMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
        ReleaseMutex(install.get());
    else
        TraceLine(L"[DelSelf]install.exe still running after %u ms",
                  static_cast<unsigned>(kInstallEndWaitMs));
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
    // Owned for the whole pass; a launcher that cannot create it carries on unguarded.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kMutexName);
    const DWORD created = GetLastError();
    instance_.reset(mutex);
    if (instance_ && created == ERROR_ALREADY_EXISTS) {
        ReleaseMutex(instance_.get());
        instance_.reset();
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
    // Without its own folder a bare "install.exe" would be looked up in TEMP, where anyone may put one.
    const std::wstring folder = OwnProgramFolder();
    if (folder.empty()) {
        TraceLine(L"[CallUninstall]GetModuleFileName ERROR[%d]", static_cast<int>(GetLastError()));
        return -1;
    }
    const std::wstring program = folder + L"install.exe";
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
        if (verdict == FolderVerdict::Remove) {
            WaitForInstallToEnd();
            RemoveFolder(folder);
        } else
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

    // A shell that was never stopped is not started a second time: that would only open a window.
    const int stop = Reset_Explorer();
    const bool stopped = stop != -1 && stop != kNoProcessMatched;
    for (int round = 0; round < kRemoveRounds && exists; ++round) {
        Sleep(kRoundPauseMs);
        CmdDeleteDir(comspec_, folder);
        exists = DirectoryExists(folder);
        TraceLine(L"IN while:: [dir_exist]res : %d", exists ? 1 : 0);
    }
    if (exists)
        CmdDeleteDir(comspec_, folder);
    if (stopped)
        Start_Explorer();
    else
        TraceLine(L"[Start_Explorer]Explorer was not stopped, not started again");
}

int UninstallEnv::Reset_Explorer() {
    TraceLine(L"[Reset_Explorer] Entry");
    return explorer_.Stop(comspec_);
}

int UninstallEnv::Start_Explorer() {
    TraceLine(L"[Start_Explorer] Entry");
    return explorer_.Start(TempFolder(L"Start_Explorer"));
}
