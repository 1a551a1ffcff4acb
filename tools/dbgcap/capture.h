// Runs a program as a debuggee and collects every debug-output string it emits, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CaptureResult {
    bool started = false;  // the process could be created
    bool timedOut = false; // it was still running at the deadline and has been terminated
    unsigned long exitCode = 0;
    std::vector<std::string> lines; // one entry per debug string, as the system delivered it
};

struct CaptureOptions {
    std::wstring workdir;                           // empty: the caller's current folder
    unsigned long timeoutMs = 0;                    // 0: no deadline
    std::function<void(const std::string&)> onLine; // called as each string arrives
};

// commandLine is passed to CreateProcessW as it is (program path quoted as needed, then arguments).
CaptureResult CaptureDebugOutput(const std::wstring& commandLine, const CaptureOptions& options = {});

// Debug strings usually carry their own line breaks; this removes leading and trailing CR/LF.
std::string TrimLineBreaks(const std::string& text);
