/*
 * Hands the command line and the real Explorer control to the uninstall launcher.
 */
#include "launchers/uninstall/explorer_control.h"
#include "launchers/uninstall/uninstall_env.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    SystemExplorer explorer;
    return RunUninstallLauncher(commandLine, explorer);
}
