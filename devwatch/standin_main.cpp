// The stand-in build of devwatch.exe (build/<arch>/standin/devwatch.exe), for tests under Wine, where no
// USB devices exist: the same watcher over a scripted device tree, read from the file the environment
// variable DEVWATCH_DEVICE_SCRIPT names (without it, no device set can be opened). Never shipped.
#include "devwatch/scripted_device_source.h"
#include "devwatch/watcher_main.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

std::wstring DeviceScriptPath() {
    DWORD chars = GetEnvironmentVariableW(L"DEVWATCH_DEVICE_SCRIPT", nullptr, 0);
    if (chars <= 1)
        return {};
    std::vector<wchar_t> path(chars, L'\0');
    if (GetEnvironmentVariableW(L"DEVWATCH_DEVICE_SCRIPT", path.data(), chars) != chars - 1)
        return {};
    return path.data();
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    devwatch::ScriptedDeviceSource source(DeviceScriptPath());
    return devwatch::RunWatcher(instance, source);
}
