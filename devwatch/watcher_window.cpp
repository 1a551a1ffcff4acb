/*
 * Registers and creates a hidden popup window whose procedure routes each message to the
 * WatcherWindow that created it, then runs the thread's message loop until that window is
 * destroyed. On WM_CREATE the window registers for COM-port interface notifications. Each
 * DBT_DEVNODES_CHANGED then runs one detection pass followed by a rebuild of the known-device list
 * through the shared DeviceDetection. WM_DESTROY unregisters and posts the quit message that ends
 * RunMessageLoop. Create must come before RunMessageLoop, and the WatcherWindow must outlive its
 * window, because the window keeps a raw pointer to it.
 */
#include "devwatch/watcher_window.h"

#include "devwatch/log_line.h"

#include <dbt.h>

#include <cstddef>

namespace devwatch {

const wchar_t kWatcherWindowClass[] = L"Loading Parvel";

namespace {

// The COM-port device-interface class.
constexpr GUID kComPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// The registration filter is the same 32 bytes on both targets.
static_assert(sizeof(DEV_BROADCAST_DEVICEINTERFACE_W) == 32, "device-interface filter size");
static_assert(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_classguid) == 12, "filter class GUID offset");
static_assert(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) == 28, "filter name offset");

} // namespace

bool WatcherWindow::Create(HINSTANCE instance) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &WatcherWindow::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWatcherWindowClass;
    // A class can be registered only once per module, so a second Create in the same process
    // returns false here.
    if (!RegisterClassExW(&wc))
        return false;
    // `this` travels as the creation parameter and is picked up by WindowProc at WM_NCCREATE.
    // WS_POPUP without WS_VISIBLE keeps the window unseen.
    HWND wnd = CreateWindowExW(0, kWatcherWindowClass, L"Loading Parvel", WS_POPUP, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    return wnd != nullptr;
}

void WatcherWindow::RunMessageLoop() {
    MSG msg = {};
    // GetMessage answers -1 on failure; only a real message keeps the loop going.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

LRESULT CALLBACK WatcherWindow::WindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that arrive before WM_NCCREATE find no pointer stored yet and get the default
    // handling below.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<WatcherWindow*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(wnd, message, wParam, lParam);
    return self->OnMessage(wnd, message, wParam, lParam);
}

LRESULT WatcherWindow::OnMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        RegisterForNotifications(wnd);
        return 0;
    case WM_DEVICECHANGE:
        if (wParam == DBT_DEVNODES_CHANGED) {
            LogLine(L"DBT_DEVNODES_CHANGED");
            // The pass sees the list as it was before this change; the rebuild then catches up.
            detection_.IsAndroiDev();
            detection_.RemoveAndroiDev();
        }
        break;
    case WM_DESTROY:
        OnDestroy();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

void WatcherWindow::RegisterForNotifications(HWND wnd) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kComPortInterface;
    notification_ = RegisterDeviceNotificationW(wnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void WatcherWindow::OnDestroy() {
    if (notification_ && UnregisterDeviceNotification(notification_))
        notification_ = nullptr;
    // Quitting here is what makes GetMessageW return 0 and so ends RunMessageLoop.
    PostQuitMessage(0);
}

} // namespace devwatch
