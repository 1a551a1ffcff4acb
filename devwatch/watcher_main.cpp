#include "devwatch/watcher_main.h"

#include "common/scope_guards.h"
#include "devwatch/device_detection.h"
#include "devwatch/known_devices.h"
#include "devwatch/log_line.h"
#include "devwatch/parvel_launch.h"
#include "devwatch/parvel_process.h"
#include "devwatch/settings_files.h"
#include "devwatch/watcher_window.h"

namespace devwatch {

// Without a session prefix a name would still land in the session's namespace; spelled out, it says so.
const wchar_t kWatcherInstanceName[] = L"Local\\Parvel_DevWatch_Instance";

namespace {

#define DEVWATCH_WIDEN2(text) L##text
#define DEVWATCH_WIDEN(text) DEVWATCH_WIDEN2(text)

constexpr int kStartupPasses = 10;
constexpr DWORD kStartupPassIntervalMs = 500;

} // namespace

int RunWatcher(HINSTANCE instance, DeviceSource& source) {
    LogLine(L"[devwatch.exe]Compiled Date: %s , and Time: %s", DEVWATCH_WIDEN(__DATE__),
            DEVWATCH_WIDEN(__TIME__));

    // One watcher per session. Each keeps its list of handled devices in its own memory, so a second one
    // (started by hand while the logon copy runs) would start the application again for every phone the
    // first has already handled. Keeping that list in memory shared by all instances would instead need
    // the rebuild and the exit-time clearing of one instance to leave the others' view intact; a single
    // watcher has none of that to get right.
    guard::Mutex running(CreateMutexW(nullptr, FALSE, kWatcherInstanceName));
    if (!running || GetLastError() == ERROR_ALREADY_EXISTS) {
        LogLine(L"[devwatch.exe]Another watcher runs in this session");
        return 0;
    }

    guard::Mutex mutex(CreateMutexW(nullptr, FALSE, kKnownDevicesMutexName));
    if (!mutex)
        return 0;
    KnownDevices known(mutex.get());

    const std::wstring folder = OwnProgramFolder();
    SettingsFiles settings(folder);
    ParvelLauncher launcher(folder, settings, IsParvelRunning);
    DeviceDetection detection(source, known, settings, [&launcher] { return launcher.RunParvel(); });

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

} // namespace devwatch
