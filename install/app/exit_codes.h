// Exit codes of install.exe (and of the uninstall launcher where it reports the run it started), so
// that an administrator's script can tell success from each kind of failure.
#pragma once

enum InstallExitCode : int {
    kExitSuccess = 0,
    kExitAnotherInstance = 1,    // another install.exe runs; nothing was done
    kExitCancelled = 2,          // the user cancelled; nothing is left half-done
    kExitNotAdministrator = 3,   // the process has no administrator rights
    kExitConfigurationError = 4, // the product's configuration could not be read or is not sane
    // 5 is left out on purpose: a crash (0xC0000005) shows as 5 where only 8 bits of the code arrive.
    kExitDestinationRefused = 6, // the destination folder breaks the destination rules
    kExitWorkFailed = 7,         // a step that the installation needs failed; see the trace
    kExitNotInstalled = 8,       // uninstall asked for, but no installed copy is recorded
};
