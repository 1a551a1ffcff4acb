// dbgcap: starts a program as a debuggee, prints every debug-output string it emits (one per line, in
// order, UTF-8) and ends with the program's exit code.
//
//   dbgcap [--timeout SECONDS] [--cwd FOLDER] [--stop-at TEXT] [--times] [--] PROGRAM [ARGUMENTS...]
//
// --times begins each line with the seconds since the program was started ("  1.234 "), to see where a
// run spends its time, and ends with a stamped line saying when the program ended.
// --stop-at ends the program right after the first string that begins with TEXT (exit code 0xC0DE).
// The program and its arguments are passed on exactly as they were written on dbgcap's own command line.
#include "common/text.h"
#include "tools/dbgcap/capture.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>

namespace {

void WriteOut(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
              nullptr);
}

// Splits off the next word of a raw command line (honouring double quotes) and returns it unquoted.
std::wstring NextWord(const wchar_t*& p) {
    while (*p && iswspace(*p))
        ++p;
    std::wstring word;
    bool quoted = false;
    for (; *p && (quoted || !iswspace(*p)); ++p) {
        if (*p == L'"')
            quoted = !quoted;
        else
            word += *p;
    }
    return word;
}

int Usage() {
    WriteOut("usage: dbgcap [--timeout SECONDS] [--cwd FOLDER] [--stop-at TEXT] [--times] [--] PROGRAM "
             "[ARGUMENTS...]\n");
    return 2;
}

} // namespace

int wmain() {
    const wchar_t* p = GetCommandLineW();
    NextWord(p); // our own name
    CaptureOptions options;
    std::string stopAt;
    bool times = false;
    for (;;) {
        const wchar_t* before = p;
        std::wstring word = NextWord(p);
        if (word == L"--timeout") {
            options.timeoutMs = static_cast<unsigned long>(wcstoul(NextWord(p).c_str(), nullptr, 10)) * 1000;
        } else if (word == L"--cwd") {
            options.workdir = NextWord(p);
        } else if (word == L"--stop-at") {
            stopAt = text::WideToUtf8(NextWord(p));
        } else if (word == L"--times") {
            times = true;
        } else if (word == L"--") {
            break;
        } else {
            p = before; // first word of the program's own command line
            break;
        }
    }
    while (*p && iswspace(*p))
        ++p;
    if (!*p)
        return Usage();

    LARGE_INTEGER frequency, started;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    const auto stamp = [&]() -> std::string {
        if (!times)
            return std::string();
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        char text[32];
        snprintf(text, sizeof(text), "%7.3f ",
                 static_cast<double>(now.QuadPart - started.QuadPart) /
                     static_cast<double>(frequency.QuadPart));
        return text;
    };
    options.onLine = [&](const std::string& line) { WriteOut(stamp() + TrimLineBreaks(line) + "\n"); };
    if (!stopAt.empty())
        options.stopAfter = [&stopAt](const std::string& line) { return line.rfind(stopAt, 0) == 0; };
    CaptureResult result = CaptureDebugOutput(p, options);
    if (!result.started) {
        WriteOut("dbgcap: the program could not be started (error " + std::to_string(GetLastError()) + ")\n");
        return 2;
    }
    if (result.timedOut)
        WriteOut("dbgcap: time-out, the program was terminated\n");
    if (result.stopped)
        WriteOut("dbgcap: stopped at the requested line\n");
    // With times, when the program ended: what it does after its last line counts as well.
    if (times)
        WriteOut(stamp() + "dbgcap: the program has ended with exit code " + std::to_string(result.exitCode) +
                 "\n");
    return static_cast<int>(result.exitCode);
}
