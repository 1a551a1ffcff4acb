// Process-wide run state of install: decided once at start-up, read everywhere.
#pragma once

#include <string>

// 0 uninstall this copy, 1 fresh install, 2 cover install, 3 uninstall the recorded installation.
extern int InstallFlag;
// 1: the wizard drives itself by timer and asks nothing.
extern int QuietFlag;

// The process's exit code (install/app/exit_codes.h), returned by wWinMain when the run ends. Any
// part of the program, on any thread, records an outcome with SetRunResult: the first failure recorded
// is kept (a later failure or success does not replace it), so the code names what went wrong first.
// kExitSuccess until something fails.
void SetRunResult(int code);
int RunResult();
// Tests start each case from a clean result.
void ResetRunResultForTesting();
