#include "launchers/uninstall/delete_self.h"

#include "launchers/uninstall/own_path.h"

#include "common/run_command.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"

#include <shellapi.h>
#include <shlobj.h>
#include <windows.h>

namespace {

std::wstring ShortFormOf(const std::wstring& path) {
    DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0)
        return path;
    std::wstring shortPath(needed, L'\0');
    DWORD got = GetShortPathNameW(path.c_str(), shortPath.data(), needed);
    if (got == 0 || got >= needed)
        return path;
    shortPath.resize(got);
    return shortPath;
}

// Where 8.3 names are switched off the short form is the long one, spaces included, so the path is
// quoted; characters that cmd expands or reads as syntax even inside quotes keep it from running.
bool SafeInQuotes(const std::wstring& path) {
    for (wchar_t c : path)
        if (c < 0x20 || c == L'"' || c == L'%' || c == L'!')
            return false;
    return true;
}

// A program of the system folder by full path; empty when that folder cannot be read or quoted.
std::wstring SystemProgram(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    UINT got = GetSystemDirectoryW(folder, MAX_PATH);
    if (got == 0 || got >= MAX_PATH)
        return {};
    std::wstring path = folder;
    if (path.back() != L'\\')
        path += L'\\';
    path += name;
    return SafeInQuotes(path) ? path : std::wstring();
}

constexpr int kDeleteRetries = 8;

// The priorities only keep the interpreter back while both share one processor; elsewhere its del
// can run while this process is still ending and its file still in use. So the interpreter tries
// again, about a second apart, as long as the file is there. The pause is a ping of the local host,
// by full path: a bare name would be looked up in the work folder first, which the user can write
// to. Every step carries its own test and nothing is bracketed, so the line means the same whether
// an "if" takes the rest of the line or only its own command.
std::wstring DeleteParameters(const std::wstring& shortPath) {
    const std::wstring target = L"\"" + shortPath + L"\"";
    std::wstring params = L"/c del " + target + L" > nul";
    const std::wstring ping = SystemProgram(L"ping.exe");
    if (ping.empty())
        return params;
    for (int i = 0; i < kDeleteRetries; ++i)
        params += L" & if exist " + target + L" \"" + ping + L"\" -n 2 127.0.0.1 > nul & if exist " + target +
                  L" del " + target + L" > nul";
    return params;
}

} // namespace

int DeleteSelf(const std::wstring& comspec) {
    const std::wstring self = OwnProgramPath();
    if (self.empty() || comspec.empty())
        return 0;
    const std::wstring shortPath = ShortFormOf(self);
    if (!SafeInQuotes(shortPath)) {
        TraceLine(L"[DeleteSelf]Path not passed to the command interpreter: %s", shortPath.c_str());
        return 0;
    }
    const std::wstring params = DeleteParameters(shortPath);

    guard::Process interpreter;
    if (!StartHidden(L"", comspec, params, interpreter))
        return 0;

    // The interpreter may only get to its del once this process is gone and its file is free.
    if (interpreter)
        SetPriorityClass(interpreter.get(), IDLE_PRIORITY_CLASS);
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);

    SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, shortPath.c_str(), nullptr);
    return 1;
}
