// Runs a program as a debuggee and collects every debug-output string it emits, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct CaptureResult {
    bool started = false;  // the process could be created
    bool timedOut = false; // it was still running at the deadline and has been terminated
    bool stopped = false;  // stopAfter asked for the end; the program has been terminated
    unsigned long exitCode = 0;
    std::vector<std::string> lines; // one entry per debug string, as the system delivered it
};

struct CaptureOptions {
    std::wstring workdir;                           // empty: the caller's current folder
    unsigned long timeoutMs = 0;                    // 0: no deadline
    std::function<void(const std::string&)> onLine; // called as each string arrives
    // Called after onLine for each string while the program is held at its OutputDebugString call;
    // true terminates it there (exit code kStoppedExitCode). The program stays frozen for as long as
    // the function runs, which lets a caller act at an exact point of its run.
    std::function<bool(const std::string&)> stopAfter;
    // Start the program with this primary token (CreateProcessAsUserW) instead of the caller's.
    void* token = nullptr;
};

constexpr unsigned long kStoppedExitCode = 0xC0DE;

// commandLine is passed to CreateProcessW as it is (program path quoted as needed, then arguments).
CaptureResult CaptureDebugOutput(const std::wstring& commandLine, const CaptureOptions& options = {});

// Debug strings usually carry their own line breaks; this removes leading and trailing CR/LF.
std::string TrimLineBreaks(const std::string& text);
