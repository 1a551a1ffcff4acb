/*
 * Small Windows helpers for the uninstall launcher: the COMSPEC lookup, a waited rmdir through
 * that interpreter, a folder existence test and the TEMP lookup.
 */
#include "launchers/uninstall/command_shell.h"

#include "common/run_command.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"

#include <windows.h>

std::wstring CommandInterpreter() {
    wchar_t buffer[MAX_PATH] = {};
    DWORD got = GetEnvironmentVariableW(L"COMSPEC", buffer, MAX_PATH);
    // A value that does not fit makes the call return the size it needs, so got >= MAX_PATH means
    // nothing usable was copied.
    if (got == 0 || got >= MAX_PATH)
        return {};
    return buffer;
}

int CmdDeleteDir(const std::wstring& comspec, const std::wstring& folder) {
    TraceLine(L"Entry Cmd delete dir");
    if (folder.empty())
        return 0;
    const std::wstring params = L"/c rmdir /S /Q \"" + folder + L"\" > nul";
    return RunCommand(L"", comspec, params, 1, RunCheck::NoFileCheck);
}

bool DirectoryExists(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(path.c_str(), &data));
    return find && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring TempFolder(const wchar_t* caller) {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD got = GetTempPathW(MAX_PATH + 1, buffer);
    // A result above MAX_PATH is the size the path would need, so the buffer holds no path.
    if (got == 0 || got > MAX_PATH) {
        TraceLine(L"[%s]GetTempPath ERROR[%d]", caller, static_cast<int>(GetLastError()));
        return {};
    }
    return buffer;
}
