/*
 * Start-up state: an interactive fresh install that exits with success.
 */
#include "install/app/run_state.h"

int InstallFlag = 1;
int QuietFlag = 0;
int RunExitCode = 0;
