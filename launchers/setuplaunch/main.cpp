#include <windows.h>

#include <cstdio>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    char line[128];
    snprintf(line, sizeof(line), "[setuplaunch.exe]Compiled Date: %s , and Time: %s", __DATE__, __TIME__);
    OutputDebugStringA(line);
    return 0;
}
