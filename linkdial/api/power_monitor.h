// The power-monitor record the manager owns, and the window thread that fills it (linkdial/power/).
#pragma once

#include <windows.h>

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
    HWND window = nullptr;      // null while there is no window
    HANDLE doneEvent = nullptr; // manual reset; signalled when the window thread has ended
    VKOBI_PMCallback callback = nullptr;
    HANDLE thread = nullptr; // the window thread, for the power layer's own use in stopping it
};

// Creates the record's done event.
void VKOCPMMonitor_InitRecord(VKOCPMMonitorRecord& record);
// Starts the hidden window thread for the record (linkdial/power/).
void VKOCPMMonitor_Start(VKOCPMMonitorRecord& record);
// Stops it (WM_PM_WINDOW_QUIT to its window, then the done event) and releases what the thread left in
// the record, also for a thread that has not yet made its window; never waits without end
// (linkdial/power/). True when the thread has ended: the manager then closes the done event and may
// free the record. False when it still runs after the limit (a suspend that hangs): the record must then
// stay as it is, and the library stays loaded for the thread's code.
bool VKOCPMMonitor_Stop(VKOCPMMonitorRecord& record);

// The manager's event callback (linkdial/power/).
void PMMonitor_Callback(int event);
