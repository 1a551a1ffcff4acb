#include "install/app/run_state.h"

int InstallFlag = 1;
int QuietFlag = 0;
