// The uninstall launcher: starts install.exe in uninstall mode, or, as the copy that install leaves
// in a work folder ("DelSelf;<folder>"), removes the installation folder and then its own file.
#pragma once

#include "common/scope_guards.h"
#include "launchers/uninstall/explorer_control.h"

#include <array>
#include <string>

class UninstallEnv {
public:
    explicit UninstallEnv(ExplorerControl& explorer) : explorer_(explorer) {}

    // One pass for the command-line tail; its result is the exit code (install/app/exit_codes.h). Ends
    // the process at once with kExitAnotherInstance when another instance runs (a DelSelf copy first
    // waits a while for it to end).
    int Start(const std::wstring& commandLine);

    // The pieces of a DelSelf command line: every piece up to and including a ';', then a non-empty
    // rest; at most four.
    static std::array<std::wstring, 4> SplitTokens(const std::wstring& commandLine);

private:
    int CallUninstall();
    int DelSelf();
    // True when the folder is gone in the end.
    bool RemoveFolder(const std::wstring& folder);
    int Reset_Explorer();
    int Start_Explorer();

    ExplorerControl& explorer_;
    guard::Mutex instance_; // the single-instance mutex
    std::wstring commandLine_;
    std::array<std::wstring, 4> tokens_;
    std::wstring comspec_;
};

// The program's entry: build-stamp line, one pass; the pass's exit code.
int RunUninstallLauncher(const wchar_t* commandLine, ExplorerControl& explorer);
