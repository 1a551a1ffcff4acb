#include "common/trace_line.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {
constexpr size_t kBufferChars = 1025;
constexpr size_t kPrefixChars = 5;
constexpr size_t kMessageChars = 1019; // prefix + message stay within 1024, the last character stays zero
} // namespace

void TraceLineV(const wchar_t* format, va_list args) {
    wchar_t buffer[kBufferChars] = {};
    wmemcpy(buffer, L"QX...", kPrefixChars);
    // A too-long message is cut, not dropped. _vsnwprintf leaves the buffer unterminated when it cuts,
    // which is why it may only write kMessageChars characters into the zero-filled buffer.
    _vsnwprintf(buffer + kPrefixChars, kMessageChars, format, args);
    OutputDebugStringW(buffer);
}

void TraceLine(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    TraceLineV(format, args);
    va_end(args);
}
