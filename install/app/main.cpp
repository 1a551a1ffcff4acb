/*
 * Runs the start routine, then exits with the code it recorded.
 */
#include "install/app/install_app.h"
#include "install/app/run_state.h"

#include <windows.h>

namespace {
CinstallApp theApp;
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandTail, int) {
    theApp.InitInstance(commandTail);
    return RunExitCode;
}
