#include "common/trace_line.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    TraceLine(L"[install.exe]Compiled Date: %hs , and Time: %hs", __DATE__, __TIME__);
    return 0;
}
