/*
 * Starts a program as a debuggee, pumps its debug events until it exits, and converts each
 * OutputDebugString payload to UTF-8 for the caller's callbacks and the result. A stop request or
 * the deadline terminates the process, but the loop still runs until the exit event, so exitCode
 * is what the system reports.
 */
#include "tools/dbgcap/capture.h"

#include "common/scope_guards.h"
#include "common/text.h"

#include <windows.h>

namespace {

// Reads the string the debuggee handed to OutputDebugString; the length counts the terminator.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
    // For "abc" this is 4.
    const size_t chars = info.nDebugStringLength;
    if (chars == 0)
        return {};
    SIZE_T got = 0;
    if (info.fUnicode) {
        std::wstring w(chars, L'\0');
        if (!ReadProcessMemory(process, info.lpDebugStringData, w.data(), chars * sizeof(wchar_t), &got))
            return {};
        // Cuts at the first NUL within the characters actually read, which drops the terminator
        // and anything unread.
        w.resize(wcsnlen(w.c_str(), got / sizeof(wchar_t)));
        return text::WideToUtf8(w);
    }
    std::string a(chars, '\0');
    if (!ReadProcessMemory(process, info.lpDebugStringData, a.data(), chars, &got))
        return {};
    a.resize(strnlen(a.c_str(), got));
    // Narrow strings go through a wide string, so both kinds end up as UTF-8.
    return text::WideToUtf8(text::AnsiToWide(a));
}

} // namespace

std::string TrimLineBreaks(const std::string& text) {
    size_t b = text.find_first_not_of("\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = text.find_last_not_of("\r\n");
    return text.substr(b, e - b + 1);
}

CaptureResult CaptureDebugOutput(const std::wstring& commandLine, const CaptureOptions& options) {
    CaptureResult result;
    std::wstring cmd = commandLine; // CreateProcessW may write into its command line
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // A null folder makes the child start in the caller's current folder.
    const wchar_t* workdir = options.workdir.empty() ? nullptr : options.workdir.c_str();
    const BOOL created =
        options.token
            ? CreateProcessAsUserW(static_cast<HANDLE>(options.token), nullptr, cmd.data(), nullptr, nullptr,
                                   FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, workdir, &si, &pi)
            : CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                             workdir, &si, &pi);
    if (!created)
        return result;
    result.started = true;
    guard::KernelObject process(pi.hProcess);
    guard::KernelObject thread(pi.hThread);

    // GetTickCount: the tool runs on Windows XP too; the unsigned difference survives the 49-day wrap.
    const DWORD start = GetTickCount();
    bool running = true;
    while (running) {
        DEBUG_EVENT ev = {};
        // The 100 ms wait lets the deadline be checked even while the debuggee stays silent.
        if (!WaitForDebugEvent(&ev, 100)) {
            // The timedOut test makes termination happen once; the loop keeps waiting for the exit
            // event.
            if (options.timeoutMs && GetTickCount() - start > options.timeoutMs && !result.timedOut) {
                result.timedOut = true;
                TerminateProcess(process.get(), 259);
            }
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (ev.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // These image file handles belong to the debugger, and leaving them open would keep
            // the files open.
            if (ev.u.CreateProcessInfo.hFile)
                CloseHandle(ev.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (ev.u.LoadDll.hFile)
                CloseHandle(ev.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT: {
            std::string line = ReadDebugString(process.get(), ev.u.DebugString);
            if (options.onLine)
                options.onLine(line);
            // stopAfter is only asked until it first says true, and the line that triggered it is
            // still recorded below.
            if (options.stopAfter && !result.stopped && options.stopAfter(line)) {
                result.stopped = true;
                TerminateProcess(process.get(), kStoppedExitCode);
            }
            result.lines.push_back(std::move(line));
            break;
        }
        case EXCEPTION_DEBUG_EVENT:
            // Only the loader's initial breakpoint is ours to swallow; everything else goes back to the
            // program.
            if (ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT ||
                !ev.u.Exception.dwFirstChance)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            // After a stop this is kStoppedExitCode.
            result.exitCode = ev.u.ExitProcess.dwExitCode;
            running = false;
            break;
        default:
            break;
        }
        // Every event must be continued, or the debuggee stays frozen; DBG_EXCEPTION_NOT_HANDLED
        // hands the exception back to the program.
        ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
    }
    return result;
}
