// The power-monitor record the manager owns, and the window thread that fills it (linkdial/power/).
#pragma once

#include <windows.h>

#include "common/scope_guards.h"

enum : UINT { WM_PM_WINDOW_QUIT = WM_USER + 1001 }; // 2025, addressed to the monitor window

// Power and session events, as the window procedure reports them to the record's callback.
enum {
    VKOBI_PM_Type_QuerySuspend = 0,
    VKOBI_PM_Type_Suspend = 1,
    VKOBI_PM_Type_ResumeSuspend = 2,
    VKOBI_PM_Type_EndSession = 3,
    VKOBI_PM_Type_SessionIn = 4,
    VKOBI_PM_Type_SessionOut = 5,
};

typedef void (*VKOBI_PMCallback)(int event);

struct VKOCPMMonitorRecord {
    HWND window = nullptr; // null while there is no window
    // Manual reset; signalled when the window thread has ended.
    guard::Event doneEvent{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    VKOBI_PMCallback callback = nullptr;
    guard::Thread thread; // the window thread, for the power layer's own use in stopping it
};
// Starts the hidden window thread for the record (linkdial/power/).
void VKOCPMMonitor_Start(VKOCPMMonitorRecord& record);
// Stops it (WM_PM_WINDOW_QUIT to its window, then the done event) and releases what the thread left in
// the record, also for a thread that has not yet made its window; never waits without end
// (linkdial/power/). True when the thread has ended: the manager may then free the record. False when it
// still runs after the limit (a suspend that hangs): the record must then stay as it is, and the library
// stays loaded for the thread's code.
bool VKOCPMMonitor_Stop(VKOCPMMonitorRecord& record);

// The manager's event callback (linkdial/power/).
void PMMonitor_Callback(int event);
