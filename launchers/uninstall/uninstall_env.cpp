#include "launchers/uninstall/uninstall_env.h"

#include "common/run_command.h"
#include "common/trace_line.h"
#include "install/app/exit_codes.h"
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
    guard::Mutex install(OpenMutexW(SYNCHRONIZE, FALSE, kInstallMutexName));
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
    const int code = env.Start(commandLine ? commandLine : L"");
    TraceLine(L"[Uninstall.exe]exit code %d", code);
    return code;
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

int UninstallEnv::Start(const std::wstring& commandLine) {
    const bool delSelf = BeginsWith(commandLine, L"DelSelf");
    // Owned for the whole pass; a launcher that cannot create it carries on unguarded.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kMutexName);
    const DWORD created = GetLastError();
    instance_.reset(mutex);
    if (instance_ && created == ERROR_ALREADY_EXISTS) {
        // The copy that removes the folder is started while the launcher of a quiet uninstall still
        // waits for install to end: it waits its turn instead of leaving the folder behind.
        const DWORD waited = delSelf ? WaitForSingleObject(instance_.get(), kInstallEndWaitMs) : WAIT_TIMEOUT;
        if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
            instance_.reset();
            ExitProcess(kExitAnotherInstance);
        }
    }

    TraceLine(L"[UninstallEnv::Start]pCmd = %s", commandLine.c_str());
    if (delSelf) {
        tokens_ = SplitTokens(commandLine);
        return DelSelf();
    }
    commandLine_ = commandLine;
    return CallUninstall();
}

int UninstallEnv::CallUninstall() {
    // Without its own folder a bare "install.exe" would be looked up in TEMP, where anyone may put one.
    const std::wstring folder = OwnProgramFolder();
    if (folder.empty()) {
        TraceLine(L"[CallUninstall]GetModuleFileName ERROR[%d]", static_cast<int>(GetLastError()));
        return kExitWorkFailed;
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

    // A quiet uninstall is what a script runs: it waits for install and ends with install's code, so
    // that the script can tell a finished uninstall from a failed one. Otherwise install is left to
    // the user and the launcher ends at once.
    const bool quiet = BeginsWith(commandLine_, L"Uninstall:quiet");
    const std::wstring params = quiet ? commandLine_ : L"Uninstall";
    const int result = RunCommand(temp, program, params, quiet ? 1 : 0, RunCheck::NoFileCheck);
    if (result == -1)
        return kExitWorkFailed;
    return quiet ? result : kExitSuccess;
}

int UninstallEnv::DelSelf() {
    comspec_ = CommandInterpreter();
    const std::wstring& folderText = tokens_[1];
    int code = kExitSuccess;
    if (!folderText.empty()) {
        std::wstring folder;
        FolderVerdict verdict = CheckFolderToRemove(folderText, folder);
        if (verdict == FolderVerdict::Remove) {
            WaitForInstallToEnd();
            if (!RemoveFolder(folder))
                code = kExitWorkFailed;
        } else {
            TraceLine(L"[DelSelf]Folder left in place (%s): %s", FolderVerdictName(verdict),
                      folderText.c_str());
            code = kExitDestinationRefused;
        }
    }
    DeleteSelf(comspec_);
    return code;
}

// A folder that Explorer holds open resists rmdir; stopping the shell frees it.
bool UninstallEnv::RemoveFolder(const std::wstring& folder) {
    CmdDeleteDir(comspec_, folder);
    bool exists = DirectoryExists(folder);
    TraceLine(L"Before while:: res : %d", exists ? 1 : 0);
    if (!exists)
        return true;

    // A shell that was never stopped is not started a second time: that would only open a window.
    const int stop = Reset_Explorer();
    const bool stopped = stop != -1 && stop != kNoProcessMatched;
    for (int round = 0; round < kRemoveRounds && exists; ++round) {
        Sleep(kRoundPauseMs);
        CmdDeleteDir(comspec_, folder);
        exists = DirectoryExists(folder);
        TraceLine(L"IN while:: [dir_exist]res : %d", exists ? 1 : 0);
    }
    if (exists) {
        CmdDeleteDir(comspec_, folder);
        exists = DirectoryExists(folder);
    }
    if (stopped)
        Start_Explorer();
    else
        TraceLine(L"[Start_Explorer]Explorer was not stopped, not started again");
    return !exists;
}

int UninstallEnv::Reset_Explorer() {
    TraceLine(L"[Reset_Explorer] Entry");
    return explorer_.Stop(comspec_);
}

int UninstallEnv::Start_Explorer() {
    TraceLine(L"[Start_Explorer] Entry");
    return explorer_.Start(TempFolder(L"Start_Explorer"));
}
