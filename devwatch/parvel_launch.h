// The launch decision: start the companion application "Parvel.exe", perhaps after asking the user
// through "Loading.exe MsgBox", honouring ShowMsgBox and AutoStart.
#pragma once

#include "devwatch/settings_files.h"

#include <functional>
#include <string>

namespace devwatch {

// The folder of the running executable, with a trailing backslash.
std::wstring OwnProgramFolder();

class ParvelLauncher {
public:
    // isRunning answers whether the application already runs for this user (IsParvelRunning).
    ParvelLauncher(std::wstring programFolder, const SettingsFiles& settings,
                   std::function<bool()> isRunning);

    // 0 if Parvel.exe could not be started, else 1 (started, already running, or declined).
    int RunParvel() const;

private:
    int StartSequence() const;

    std::wstring folder_;
    std::wstring loadingPath_;
    std::wstring parvelPath_;
    const SettingsFiles& settings_;
    std::function<bool()> isRunning_;
};

} // namespace devwatch
