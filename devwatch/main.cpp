// devwatch.exe: started at logon, it watches USB device arrivals and starts the companion application
// once per plugged-in phone. No arguments, no visible window; diagnostics go to the debugger output.
#include "common/scope_guards.h"
#include "devwatch/device_detection.h"
#include "devwatch/known_devices.h"
#include "devwatch/log_line.h"
#include "devwatch/parvel_launch.h"
#include "devwatch/parvel_process.h"
#include "devwatch/scripted_device_source.h"
#include "devwatch/settings_files.h"
#include "devwatch/setupapi_device_source.h"
#include "devwatch/watcher_window.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace {

#define DEVWATCH_WIDEN2(text) L##text
#define DEVWATCH_WIDEN(text) DEVWATCH_WIDEN2(text)

constexpr int kStartupPasses = 10;
constexpr DWORD kStartupPassIntervalMs = 500;

// Tests have no USB devices to offer; they name a scripted device tree in this variable. Nothing else
// changes with it.
std::unique_ptr<devwatch::DeviceSource> ChooseDeviceSource() {
    DWORD chars = GetEnvironmentVariableW(L"DEVWATCH_DEVICE_SCRIPT", nullptr, 0);
    if (chars > 1) {
        std::vector<wchar_t> path(chars, L'\0');
        if (GetEnvironmentVariableW(L"DEVWATCH_DEVICE_SCRIPT", path.data(), chars) == chars - 1)
            return std::make_unique<devwatch::ScriptedDeviceSource>(path.data());
    }
    return std::make_unique<devwatch::SetupApiDeviceSource>();
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace devwatch;
    LogLine(L"[devwatch.exe]Compiled Date: %s , and Time: %s", DEVWATCH_WIDEN(__DATE__),
            DEVWATCH_WIDEN(__TIME__));

    guard::KernelObject mutex(CreateMutexW(nullptr, FALSE, kKnownDevicesMutexName));
    if (!mutex)
        return 0;
    KnownDevices known(mutex.get());

    const std::wstring folder = OwnProgramFolder();
    SettingsFiles settings(folder);
    std::unique_ptr<DeviceSource> source = ChooseDeviceSource();
    ParvelLauncher launcher(folder, settings, IsParvelRunning);
    DeviceDetection detection(*source, known, settings, [&launcher] { return launcher.RunParvel(); });

    // Catches a phone that is already plugged in or arrives within a few seconds of logon.
    for (int pass = 0; pass < kStartupPasses; ++pass) {
        Sleep(kStartupPassIntervalMs);
        if (detection.IsAndroiDev() != 0)
            break;
    }

    WatcherWindow window(detection);
    if (window.Create(instance))
        window.RunMessageLoop();

    known.Clear();
    return 0;
}
