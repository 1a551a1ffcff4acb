/*
 * Entry point: traces the build stamp, then runs the launcher and returns its code.
 */
#include "launchers/setuplaunch/debug_line.h"
#include "launchers/setuplaunch/setup_launcher.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    DebugLine("[setuplaunch.exe]Compiled Date: %s , and Time: %s", __DATE__, __TIME__);
    return RunSetupLauncher();
}
