#include "devwatch/log_line.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace devwatch {
namespace {

constexpr size_t kLineChars = 1024;

LogSink g_sink = nullptr;

} // namespace

void SetLogSink(LogSink sink) {
    g_sink = sink;
}

void LogLine(const wchar_t* format, ...) {
    // Both buffers keep their last character zero: _vsnwprintf leaves a cut text unterminated.
    wchar_t message[kLineChars] = {};
    va_list args;
    va_start(args, format);
    _vsnwprintf(message, kLineChars - 1, format, args);
    va_end(args);

    wchar_t line[kLineChars] = {};
    _snwprintf(line, kLineChars - 1, L"\r\nVextrion...%s\r\n", message);
    if (g_sink)
        g_sink(line);
    else
        OutputDebugStringW(line);
}

} // namespace devwatch
