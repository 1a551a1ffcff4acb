// Paths joined, entries walked and trees removed with plain Win32 calls: what the suites and the
// benchmark tool share for the folders they make and clear (nothing here depends on a test framework).
#pragma once

#include "common/scope_guards.h"

#include <windows.h>

#include <string>

namespace testsupport {

inline std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    return folder.empty() || folder.back() == L'\\' ? folder + name : folder + L"\\" + name;
}

inline bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Calls visit(data, path) for every entry of `folder` but "." and "..".
template <typename Visit> void ForEachEntry(const std::wstring& folder, Visit visit) {
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(Join(folder, L"*").c_str(), &data));
    if (!find)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            visit(data, Join(folder, name));
    } while (FindNextFileW(find.get(), &data));
}

// Removes a tree (or a single file) with plain Win32 calls, read-only attributes cleared first. Links to
// folders are removed, never followed.
inline void RemoveTree(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(folder.c_str());
        return;
    }
    ForEachEntry(folder, [](const WIN32_FIND_DATAW& data, const std::wstring& item) {
        SetFileAttributesW(item.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            RemoveTree(item);
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveDirectoryW(item.c_str());
        else
            DeleteFileW(item.c_str());
    });
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
}

} // namespace testsupport
