// File and process helpers of the install steps. All paths are absolute Windows paths built by the
// callers; problems are reported only through TraceLine and, where stated, the result.
//
// The helpers live in namespace `helpers` so that the name DeleteFile stays ours: <windows.h> (included
// first, right here) turns DeleteFile into DeleteFileW everywhere, so the declaration below is
// helpers::DeleteFileW in every file that includes this header, and a call written
// `helpers::DeleteFile(path)` always reaches it. Never call it unqualified: that would be ::DeleteFileW.
#pragma once

#include <windows.h>

#include "common/run_command.h"

#include <string>

class InstallEngine;

namespace helpers {

// Starts a program hidden through the shell (common/run_command.h): -1 not started, 0 started without
// waiting, else its exit code.
using ::RunCommand;

// Clears the read-only attribute and deletes the file; a failure is traced. Always 1.
int DeleteFile(const std::wstring& path);

// Deletes the folder with everything below it. In uninstall mode (InstallFlag 0) a sub-folder whose name
// contains "Uninstall" is kept, and so is every folder above it (their other contents go). A drive
// root or a path with an empty element (two backslashes in a row) is refused and traced.
void delete_dir(const InstallEngine& engine, const std::wstring& folder);

// Creates every missing folder of the path (with or without a trailing backslash). TRUE if all exist.
BOOL CreatePath(const std::wstring& folder);

// TRUE if the path, exactly as given, names an existing folder. A trailing backslash gives FALSE.
BOOL IsDirectory(const std::wstring& path);

// Replaces dst (even a read-only one) by a copy of src; the copy is left writable, whatever the
// source medium was. A missing src copies nothing and is no failure; false when src exists and the
// copy failed (traced).
bool CopyOneFile(const std::wstring& src, const std::wstring& dst);

// Copies the tree src into dst (created when missing): same-named files are replaced, extra files in
// dst stay, copied files are left writable. src and dst have the same trailing form (both with or both
// without a backslash). False when a folder could not be created, src could not be read or a file could
// not be copied (each traced); the walk goes on so the trace lists every failure.
bool CopyTree(const InstallEngine& engine, const std::wstring& src, const std::wstring& dst);

// Gives Everyone full access to the folder, inherited by files and sub-folders. TRUE on success. Only
// an existing product folder (one that ends with an "AppSubPathList" name, below a root, not a link) is
// touched; any other folder is refused with FALSE.
BOOL GrantEveryoneAccess(const std::wstring& folder);

// What GetOSInfo concludes from a version record and the native processor architecture. is64 starts
// from the engine's current value, which an unknown architecture on Vista or later leaves as it is.
struct OsFlags {
    int is64;
    int soFlag; // 5 XP, 6 Vista, 7 Windows 7, 8 Windows 8 (workstations), 0 anything else
    bool recognised;
};
OsFlags ClassifyOs(const OSVERSIONINFOEXW& version, WORD architecture, int previousIs64);

// Fills m_os_version, m_system_info, m_SO_flag and m_Is64_flag. TRUE if the version was recognised.
BOOL GetOSInfo(InstallEngine& engine);

} // namespace helpers
