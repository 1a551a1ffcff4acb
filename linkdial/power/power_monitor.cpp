// The power and session monitor: a hidden window on a thread of its own that turns the system's power
// and session messages into events for the manager, which ends the connection and tears the core down
// on a suspend and builds the core again on a resume.
#include "linkdial/api/power_monitor.h"

#include "linkdial/api/manager.h"
#include "linkdial/connection/data_connect.h"
#include "linkdial/core/core.h"
#include "linkdial/log/log.h"

namespace {

constexpr wchar_t kClassName[] = L"VKOBI PowerManage Monitor";
constexpr UINT kSessionChange = 0x02B1;  // WM_WTSSESSION_CHANGE
constexpr WPARAM kConsoleConnect = 1;    // WTS_CONSOLE_CONNECT
constexpr WPARAM kConsoleDisconnect = 2; // WTS_CONSOLE_DISCONNECT
constexpr DWORD kNotifyForThisSession = 0;
constexpr DWORD kFirstDisconnectWaitMs = 5000;
constexpr DWORD kFinalDisconnectWaitMs = 10000;
// Stopping waits for the window thread; a thread still busy with a suspend gets this long to finish.
constexpr DWORD kStopLimitMs = 60000;

using SessionRegisterFn = BOOL(WINAPI*)(HWND, DWORD);
using SessionUnregisterFn = BOOL(WINAPI*)(HWND);

HWND ReadWindow(VKOCPMMonitorRecord& record) {
    return static_cast<HWND>(
        ::InterlockedCompareExchangePointer(reinterpret_cast<PVOID*>(&record.window), nullptr, nullptr));
}

void WriteWindow(VKOCPMMonitorRecord& record, HWND window) {
    ::InterlockedExchangePointer(reinterpret_cast<PVOID*>(&record.window), window);
}

// The power or session event a message stands for, or -1.
int EventOf(UINT message, WPARAM wParam) {
    const WPARAM low = wParam & 0xFFFF;
    switch (message) {
    case WM_POWERBROADCAST:
        if (low == PBT_APMQUERYSUSPEND)
            return VKOBI_PM_Type_QuerySuspend;
        if (low == PBT_APMSUSPEND)
            return VKOBI_PM_Type_Suspend;
        if (low == PBT_APMRESUMESUSPEND)
            return VKOBI_PM_Type_ResumeSuspend;
        return -1;
    case WM_ENDSESSION:
        return low == 1 ? VKOBI_PM_Type_EndSession : -1;
    case kSessionChange:
        if (low == kConsoleConnect)
            return VKOBI_PM_Type_SessionIn;
        if (low == kConsoleDisconnect)
            return VKOBI_PM_Type_SessionOut;
        return -1;
    default:
        return -1;
    }
}

LRESULT CALLBACK MonitorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* record = reinterpret_cast<VKOCPMMonitorRecord*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    const int event = EventOf(message, wParam);
    if (event >= 0 && record && record->callback)
        record->callback(event);
    // Passed on in every case: a suspend query is never refused.
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool IsWindows2000() {
    OSVERSIONINFOW version;
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    BOOL ok = ::GetVersionExW(&version);
#pragma GCC diagnostic pop
    return ok && version.dwMajorVersion == 5 && version.dwMinorVersion == 0;
}

DWORD WINAPI MonitorThread(LPVOID param) {
    auto& record = *static_cast<VKOCPMMonitorRecord*>(param);
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &MonitorWindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = kClassName;
    // The class is unregistered when the thread ends, so a later manager of the same process can
    // register it again; one that is still registered is used as it is.
    if (!::RegisterClassW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        ::SetEvent(record.doneEvent.get());
        return 0;
    }
    HWND window = ::CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                    500, 100, nullptr, nullptr, instance, &record);
    if (!window) {
        ::UnregisterClassW(kClassName, instance);
        ::SetEvent(record.doneEvent.get());
        return 0;
    }
    WriteWindow(record, window);

    guard::Module wts;
    if (!IsWindows2000()) {
        wts.reset(::LoadLibraryW(L"Wtsapi32.dll"));
        auto reg = wts ? reinterpret_cast<SessionRegisterFn>(reinterpret_cast<void*>(
                             ::GetProcAddress(wts.get(), "WTSRegisterSessionNotification")))
                       : nullptr;
        if (reg)
            reg(window, kNotifyForThisSession);
    }

    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_PM_WINDOW_QUIT && msg.hwnd == window)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }

    if (wts) {
        auto unreg = reinterpret_cast<SessionUnregisterFn>(
            reinterpret_cast<void*>(::GetProcAddress(wts.get(), "WTSUnRegisterSessionNotification")));
        if (unreg)
            unreg(window);
        wts.reset();
    }
    ::DestroyWindow(window);
    ::UnregisterClassW(kClassName, instance);
    WriteWindow(record, nullptr);
    ::SetEvent(record.doneEvent.get());
    return 0;
}

bool IsSuspendName(const std::string& s) {
    return s == "Suspend" || s == "SessionOut" || s == "EndSession";
}
bool IsResumeName(const std::string& s) {
    return s == "ResumeSuspend" || s == "SessionIn" || s == "Normal";
}

} // namespace

void VKOCPMMonitor_Start(VKOCPMMonitorRecord& record) {
    if (record.thread)
        return;
    if (record.doneEvent)
        ::ResetEvent(record.doneEvent.get());
    record.thread.reset(::CreateThread(nullptr, 0, &MonitorThread, &record, 0, nullptr));
}

bool VKOCPMMonitor_Stop(VKOCPMMonitorRecord& record) {
    if (!record.thread)
        return true;
    // The thread may not have made its window yet: look again until it has (and then ask it to quit)
    // or it has ended by itself.
    bool asked = false;
    const DWORD begin = ::GetTickCount();
    while (::WaitForSingleObject(record.thread.get(), asked ? 100 : 10) == WAIT_TIMEOUT &&
           ::GetTickCount() - begin < kStopLimitMs) {
        HWND window = ReadWindow(record);
        if (window && !asked)
            asked = ::PostMessageW(window, WM_PM_WINDOW_QUIT, 0, 0) != FALSE;
    }
    const bool ended = ::WaitForSingleObject(record.thread.get(), 0) == WAIT_OBJECT_0;
    if (!ended) {
        VKO_LOG("VKOCPMMonitor_Stop", "Monitor Thread Not Ended");
        HMODULE pinned = nullptr;
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(&MonitorThread), &pinned);
    }
    record.thread.reset();
    return ended;
}

void PMMonitor_Callback(int event) {
    const char* label = "VKOCBICallback::PMMonitor_Callback";
    VKO_ENTER(label);
    VKOCBIManagerUse manager;
    if (!manager)
        return;
    switch (event) {
    case VKOBI_PM_Type_QuerySuspend:
        VKO_LOG(label, "On VKOBI_PM_Type_QuerySuspend");
        break;
    case VKOBI_PM_Type_Suspend:
        VKO_LOG(label, "On VKOBI_PM_Type_Suspend");
        manager->OnOSSuspend("Suspend");
        break;
    case VKOBI_PM_Type_ResumeSuspend:
        VKO_LOG(label, "On VKOBI_PM_Type_ResumeSuspend");
        manager->OnOSResume("ResumeSuspend");
        break;
    case VKOBI_PM_Type_EndSession:
        VKO_LOG(label, "On VKOBI_PM_Type_EndSession");
        manager->OnOSSuspend("EndSession");
        break;
    case VKOBI_PM_Type_SessionIn:
        VKO_LOG(label, "On VKOBI_PM_Type_SessionIn");
        manager->OnOSResume("SessionIn");
        break;
    case VKOBI_PM_Type_SessionOut:
        VKO_LOG(label, "On VKOBI_PM_Type_SessionOut");
        manager->OnOSSuspend("SessionOut");
        break;
    default:
        break;
    }
}

void VKOCBIManager::OnOSSuspend(const char* eventName) {
    const char* label = "VKOCBIManager::OnOSSuspend";
    VKO_ENTER(label);
    VKO_LOG(label, "#################### OnOSSuspend ####################");
    VKOCLockGuard hold(powerLock_);
    if (IsSuspendName(stateInfo_.GetStateInfo()))
        return; // already suspended
    stateInfo_.UpdateStateInfo(eventName);
    HANDLE finished = disconnectFinished_.get();
    ::ResetEvent(finished);
    // A manager that VKOBI_Uninit has begun to take down starts no disconnect: its completion would no
    // longer reach it, and the waits below would only hold up the tear-down.
    if (dataConnection_ && InService() && dataConnection_->VKOBI_DataDisConnect() == VKOBI_OK) {
        ::WaitForSingleObject(finished, kFirstDisconnectWaitMs);
        VKO_LOG(label, "Disconnect Finished");
        ::ResetEvent(finished);
        if (InService() && dataConnection_->VKOBI_DataDisConnect() == VKOBI_OK) {
            ::WaitForSingleObject(finished, kFinalDisconnectWaitMs);
            VKO_LOG(label, "Disconnect Finished Final");
        }
    }
    VKO_LOG(label, "Call CoreSDK Destroy");
    VKODC_Destroy();
    VKO_LEAVE(label);
}

void VKOCBIManager::OnOSResume(const char* eventName) {
    const char* label = "VKOCBIManager::OnOSResume";
    VKO_ENTER(label);
    VKO_LOG(label, "#################### OnOSResume ####################");
    VKOCLockGuard hold(powerLock_);
    if (IsResumeName(stateInfo_.GetStateInfo()))
        return; // nothing to resume
    stateInfo_.UpdateStateInfo(eventName);
    DoCoreSDKAndDeviceInit();
    VKO_LEAVE(label);
}
