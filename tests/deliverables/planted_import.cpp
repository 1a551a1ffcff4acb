// Imports a function that Windows XP does not have, for the test of the import check.
#include <windows.h>

extern "C" __declspec(dllimport) ULONGLONG WINAPI GetTickCount64();

int main() {
    return static_cast<int>(GetTickCount64() & 1);
}
