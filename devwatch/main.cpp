// devwatch.exe: started at logon, it watches USB device arrivals and starts the companion application
// once per plugged-in phone. No arguments, no visible window; diagnostics go to the debugger output.
// The devices are always the system's: this program holds no other device source.
#include "devwatch/setupapi_device_source.h"
#include "devwatch/watcher_main.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    devwatch::SetupApiDeviceSource source;
    return devwatch::RunWatcher(instance, source);
}
