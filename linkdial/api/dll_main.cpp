#include <windows.h>

#include "linkdial/log/log.h"

// The log channel exists from load to unload, before and after any export runs.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH)
        VKOLog_Setup();
    else if (reason == DLL_PROCESS_DETACH && !reserved) // at process exit other threads are already gone
        VKOLog_Teardown();
    return TRUE;
}
