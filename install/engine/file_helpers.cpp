#include "install/engine/file_helpers.h"

#include "common/paths.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"
#include "install/app/run_state.h"
#include "install/engine/install_engine.h"
#include "install/engine/product_folder.h"

#include <aclapi.h>
#include <shlwapi.h>

#include <cwchar>

// GetVersionExW fills the extended record only when told its exact size.
static_assert(sizeof(OSVERSIONINFOEXW) == 284, "extended version record");

namespace helpers {
namespace {

bool EndsWithBackslash(const std::wstring& path) {
    return !path.empty() && path.back() == L'\\';
}

bool IsDotEntry(const wchar_t* name) {
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

bool Exists(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(path.c_str(), &data));
    return static_cast<bool>(find);
}

// The attributes are known from the folder search that found the file: a tree of thousands of files is
// removed with one call for each instead of three.
void DeleteFileWithAttributes(const std::wstring& path, DWORD attributes) {
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!::DeleteFileW(path.c_str()))
        TraceLine(L"[DeleteFile]::%s ERROR: %d", path.c_str(), GetLastError());
}

// Returns true when something had to be kept, so that every folder above a kept "Uninstall" folder is
// kept as well instead of failing to be removed.
bool DeleteTree(const std::wstring& path) {
    if (path.empty())
        return false;
    const bool slash = EndsWithBackslash(path);
    const std::wstring pattern = path + (slash ? L"*.*" : L"\\*.*");
    const std::wstring folder = slash ? path.substr(0, path.size() - 1) : path;

    bool kept = false;
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(pattern.c_str(), &data));
    if (find) {
        do {
            if (IsDotEntry(data.cFileName))
                continue;
            const std::wstring item = folder + L"\\" + data.cFileName;
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                DeleteFileWithAttributes(item, data.dwFileAttributes);
            } else if (InstallFlag == 0 && wcsstr(data.cFileName, L"Uninstall")) {
                kept = true; // the running uninstaller lives there
            } else if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                // A junction or folder link: remove the link, never what it points at.
                if (!RemoveDirectoryW(item.c_str()))
                    TraceLine(L"[delete_dir]RemoveDirectory::%s ERROR: %d", item.c_str(), GetLastError());
            } else {
                kept = DeleteTree(item) || kept;
            }
        } while (FindNextFileW(find.get(), &data));
    }
    find.reset();
    if (kept)
        return true;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(folder.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!RemoveDirectoryW(folder.c_str()))
        TraceLine(L"[delete_dir]RemoveDirectory::%s ERROR: %d", folder.c_str(), GetLastError());
    return false;
}

// Where the walk of CreatePath starts: after "\\server\share\" of a network path (those levels cannot
// be created), otherwise at the beginning.
size_t FirstCreatablePrefix(const std::wstring& path) {
    if (path.compare(0, 2, L"\\\\") != 0)
        return 0;
    size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos)
        return path.size();
    size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path.size() : share + 1;
}

// A file where a folder of the path belongs is no folder: everything written below it would fail.
bool EnsureFolder(const std::wstring& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (CreateDirectoryW(folder.c_str(), nullptr))
        return true;
    const DWORD again = GetFileAttributesW(folder.c_str()); // made meanwhile by someone else
    return again != INVALID_FILE_ATTRIBUTES && (again & FILE_ATTRIBUTE_DIRECTORY);
}

// A root (of a drive or a share, in any spelling), or a path with an empty element (a configuration
// value that was empty when the caller built the path: two backslashes in a row), is never a product
// folder: deleting it would wipe far more.
bool IsSafeToDelete(const std::wstring& folder) {
    const std::wstring text = paths::WithoutTrailingBackslash(folder);
    if (text.empty() || paths::IsRootOnly(text))
        return false;
    const size_t root = paths::RootLength(text);
    if (text.find(L"\\\\", root > 0 ? root - 1 : 0) != std::wstring::npos)
        return false;
    if (folder.size() - text.size() > 1) // more than one trailing backslash: an empty last element
        return false;
    const std::wstring full = paths::FullPath(text);
    return !full.empty() && !paths::IsRootOnly(paths::WithoutTrailingBackslash(full));
}

} // namespace

int DeleteFile(const std::wstring& path) {
    DeleteFileWithAttributes(path, GetFileAttributesW(path.c_str()));
    return 1;
}

void delete_dir(const InstallEngine&, const std::wstring& folder) {
    if (folder.empty())
        return;
    if (!IsSafeToDelete(folder)) {
        TraceLine(L"[delete_dir]%s is not a folder that may be deleted", folder.c_str());
        return;
    }
    DeleteTree(folder);
}

BOOL CreatePath(const std::wstring& folder) {
    if (folder.empty())
        return FALSE;
    for (size_t p = folder.find(L'\\', FirstCreatablePrefix(folder)); p != std::wstring::npos;
         p = folder.find(L'\\', p + 1)) {
        if (!EnsureFolder(folder.substr(0, p + 1)))
            return FALSE;
    }
    if (FirstCreatablePrefix(folder) >= folder.size())
        return PathFileExistsW(folder.c_str());
    return EnsureFolder(folder) ? TRUE : FALSE;
}

BOOL IsDirectory(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(path.c_str(), &data));
    return find && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

namespace {

// Copies a file known to exist over whatever lies at dst. One attribute read instead of a directory
// search: a tree copy does this for every file of the payload. The old dst is overwritten in place
// rather than deleted first, so that an interrupted copy never leaves the file missing (the installed
// launcher must keep working while a cover install replaces it).
bool CopyExistingFile(const std::wstring& src, const std::wstring& dst) {
    // Overwriting must never lose the file when source and destination are the same file.
    if (paths::SamePath(src, dst))
        return true;
    const DWORD old = GetFileAttributesW(dst.c_str());
    if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(dst.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
    if (!CopyFileW(src.c_str(), dst.c_str(), FALSE)) {
        TraceLine(L"[CopyOneFile]%s -> %s ERROR: %d", src.c_str(), dst.c_str(), GetLastError());
        return false;
    }
    // Files from a read-only medium (the device's CD) arrive read-only; the installed copy's settings
    // and scripts are edited after the copy.
    const DWORD copied = GetFileAttributesW(dst.c_str());
    if (copied != INVALID_FILE_ATTRIBUTES && (copied & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(dst.c_str(), copied & ~FILE_ATTRIBUTE_READONLY);
    return true;
}

} // namespace

bool CopyOneFile(const std::wstring& src, const std::wstring& dst) {
    // Nothing to copy must not cost the destination.
    if (!Exists(src))
        return true;
    return CopyExistingFile(src, dst);
}

bool CopyTree(const InstallEngine& engine, const std::wstring& src, const std::wstring& dst) {
    // A destination inside the source would be copied into itself again and again.
    if (paths::IsSameOrInside(dst, src)) {
        TraceLine(L"[CopyTree]%s lies inside %s: not copied", dst.c_str(), src.c_str());
        return false;
    }
    if (!IsDirectory(dst) && !CreatePath(dst)) {
        TraceLine(L"[CopyTree]CreatePath::%s ERROR: %d", dst.c_str(), GetLastError());
        return false;
    }
    const bool slash = EndsWithBackslash(src);
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW((src + (slash ? L"*.*" : L"\\*.*")).c_str(), &data));
    if (!find) {
        TraceLine(L"[CopyTree]FindFirstFile::%s ERROR: %d", src.c_str(), GetLastError());
        return false;
    }
    bool complete = true;
    do {
        if (IsDotEntry(data.cFileName))
            continue;
        const std::wstring from = src + (slash ? L"" : L"\\") + data.cFileName;
        const std::wstring to = dst + (slash ? L"" : L"\\") + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            complete = CopyTree(engine, slash ? from + L"\\" : from, slash ? to + L"\\" : to) && complete;
        else
            complete = CopyExistingFile(from, to) && complete;
    } while (FindNextFileW(find.get(), &data));
    return complete;
}

BOOL GrantEveryoneAccess(const std::wstring& folder) {
    // Everyone gets full control of the product folder only: granted on a root or on a folder above
    // the product, it would open the whole drive or the user's other files to every account.
    std::wstring product, sub;
    if (!ResolveProductFolder(folder, product, sub) || !IsDirectory(WithoutTrailingBackslash(product))) {
        TraceLine(L"[GrantEveryoneAccess]%s is not a product folder: left as it is", folder.c_str());
        return FALSE;
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    guard::Sid everyone;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, everyone.out())) {
        TraceLine(L"AllocateAndInitializeSid (Everyone) error %u\n", GetLastError());
        return FALSE;
    }
    PACL oldDacl = nullptr; // points into the descriptor
    guard::LocalMem descriptor;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(product.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &oldDacl, nullptr, &sd) != ERROR_SUCCESS)
        return FALSE;
    descriptor.reset(sd);

    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone.get());
    PACL newDacl = nullptr;
    if (SetEntriesInAclW(1, &access, oldDacl, &newDacl) != ERROR_SUCCESS)
        return FALSE;
    guard::LocalMem newDaclOwner(newDacl);

    return SetNamedSecurityInfoW(&product[0], SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 newDacl, nullptr) == ERROR_SUCCESS;
}

OsFlags ClassifyOs(const OSVERSIONINFOEXW& version, WORD architecture, int previousIs64) {
    OsFlags flags{previousIs64, 0, false};
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion <= 4)
        return OsFlags{0, 0, false};
    const bool workstation = version.wProductType == VER_NT_WORKSTATION;
    const DWORD major = version.dwMajorVersion;
    const DWORD minor = version.dwMinorVersion;
    if (major == 6 && workstation && minor <= 2)
        flags.soFlag = static_cast<int>(6 + minor); // Vista 6, Windows 7 7, Windows 8 8
    if (major == 5 && minor == 2 && workstation && architecture == PROCESSOR_ARCHITECTURE_AMD64) {
        flags.soFlag = 5;
        flags.is64 = 1;
    } else if (major == 5 && minor == 1) {
        flags.soFlag = 5;
    }
    if (major > 5) {
        if (architecture == PROCESSOR_ARCHITECTURE_AMD64)
            flags.is64 = 1;
        else if (architecture == PROCESSOR_ARCHITECTURE_INTEL)
            flags.is64 = 0;
    }
    flags.recognised = true;
    return flags;
}

BOOL GetOSInfo(InstallEngine& engine) {
    engine.m_system_info = {};
    engine.m_os_version = {};
    engine.m_os_version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&engine.m_os_version))) {
        TraceLine(L"[GetOSInfo]GetVersionEx Error[%d]", GetLastError());
        return FALSE;
    }
    using NativeInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
    const auto native = reinterpret_cast<NativeInfoFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo")));
    if (native)
        native(&engine.m_system_info);
    else
        GetSystemInfo(&engine.m_system_info);

    const OsFlags flags =
        ClassifyOs(engine.m_os_version, engine.m_system_info.wProcessorArchitecture, engine.m_Is64_flag);
    engine.m_Is64_flag = flags.is64;
    engine.m_SO_flag = flags.soFlag;
    if (!flags.recognised) {
        TraceLine(L"[GetOSInfo]This sample does not support this version of Windows.");
        return FALSE;
    }
    TraceLine(L"[GetOSInfo]m_Is64_flag=%d, m_SO_flag=%d", engine.m_Is64_flag, engine.m_SO_flag);
    return TRUE;
}

} // namespace helpers
