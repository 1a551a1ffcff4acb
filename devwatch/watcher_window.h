// The hidden "Loading Parvel" window: it exists only to receive device-change messages, each of which
// runs a detection pass and then rebuilds the known-device list.
#pragma once

#include "devwatch/device_detection.h"

#include <windows.h>

namespace devwatch {

extern const wchar_t kWatcherWindowClass[];

class WatcherWindow {
public:
    explicit WatcherWindow(DeviceDetection& detection) : detection_(detection) {}

    // Registers the class and creates the window; false if either fails.
    bool Create(HINSTANCE instance);
    // Runs until WM_QUIT (the window posts it when destroyed).
    void RunMessageLoop();

private:
    static LRESULT CALLBACK WindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    void RegisterForNotifications(HWND wnd);
    void OnDestroy();

    DeviceDetection& detection_;
    HDEVNOTIFY notification_ = nullptr;
};

} // namespace devwatch
