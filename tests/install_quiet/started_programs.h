// Ends the programs that an install under test started from its installed copy (the finish starts the
// main program and the device watcher, which run until an uninstall stops them). They are found by the
// folder their program file lies in and ended by their process ids, so nothing else is touched.
#pragma once

#include <windows.h>

#include <tlhelp32.h>

#include <string>

namespace testsupport {

inline void EndProgramsStartedFrom(const std::wstring& folder) {
    if (folder.empty())
        return;
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL ok = ::Process32FirstW(snap, &entry); ok; ok = ::Process32NextW(snap, &entry)) {
        if (entry.th32ProcessID == ::GetCurrentProcessId())
            continue;
        HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                                       FALSE, entry.th32ProcessID);
        if (!process)
            continue;
        wchar_t image[MAX_PATH * 2] = {};
        DWORD size = MAX_PATH * 2;
        if (::QueryFullProcessImageNameW(process, 0, image, &size) && size > folder.size() &&
            _wcsnicmp(image, folder.c_str(), folder.size()) == 0 && image[folder.size()] == L'\\') {
            ::TerminateProcess(process, 0);
            ::WaitForSingleObject(process, 10000);
        }
        ::CloseHandle(process);
    }
    ::CloseHandle(snap);
}

} // namespace testsupport
