// Process-wide run state of install: decided once at start-up, read everywhere.
#pragma once

#include <string>

// 0 uninstall this copy, 1 fresh install, 2 cover install, 3 uninstall the recorded installation.
extern int InstallFlag;
// 1: the wizard drives itself by timer and asks nothing.
extern int QuietFlag;
// The process's exit code (install/app/exit_codes.h), set where the run's outcome is decided.
extern int RunExitCode;
