// The whole life of the watcher, from the build stamp to the end of its message loop, over the device
// source its program was linked with: SetupAPI in the shipped devwatch.exe (main.cpp), a scripted device
// tree in the stand-in build the tests run (standin_main.cpp).
#pragma once

#include "devwatch/device_source.h"

#include <windows.h>

namespace devwatch {

// Named object held by the running watcher of a session; a second watcher started while it exists ends
// at once.
extern const wchar_t kWatcherInstanceName[];

// The exit code of the program.
int RunWatcher(HINSTANCE instance, DeviceSource& source);

} // namespace devwatch
