/*
 * Formats a debugger line into a fixed stack buffer; ToAnsi only forwards to the shared text
 * converter.
 */
#include "launchers/setuplaunch/debug_line.h"

#include "common/text.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

void DebugLine(const char* format, ...) {
    char line[256] = {}; // a longer line is cut, never dropped
    va_list args;
    va_start(args, format);
    // vsnprintf keeps at most 255 characters plus the terminator.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    OutputDebugStringA(line);
}

std::string ToAnsi(const std::wstring& text) {
    return text::WideToAnsi(text);
}
