// devwatch's diagnostics: each message wrapped as "\r\nVextrion...<message>\r\n" and handed to the
// debugger output. Device answers and file contents are always passed as arguments, never as the format.
#pragma once

namespace devwatch {

void LogLine(const wchar_t* format, ...);

// Where finished lines go; OutputDebugStringW unless a test catches them in-process.
using LogSink = void (*)(const wchar_t* line);
void SetLogSink(LogSink sink);

} // namespace devwatch
