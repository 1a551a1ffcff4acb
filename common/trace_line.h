// The debug-output line of install and uninstall: "QX..." followed by the formatted message, one
// OutputDebugStringW call, never a file.
#pragma once

#include <cstdarg>

void TraceLine(const wchar_t* format, ...);
void TraceLineV(const wchar_t* format, va_list args);
