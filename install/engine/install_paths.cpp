// Destination folder of a run and its judgement: valid path, at least 200 MiB free for the caller.
#include "install/engine/install_engine.h"

#include "common/ordinal_text.h"
#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/file_helpers.h"
#include "install/engine/installed_state.h"
#include "install/engine/product_folder.h"
#include "common/trace_line.h"

#include <direct.h>

#include <cerrno>

namespace {

// A typed path cut at 130 characters keeps room for the product sub folder inside MAX_PATH.
constexpr size_t kMaxTypedPath = 130;

struct PathParts {
    std::wstring drive;     // "C:" or "\\server\share"; empty for a path without one
    std::wstring directory; // from after the drive up to and including the last backslash
};

// Splits without fixed-size buffers, so paths of any length are handled.
PathParts SplitDriveAndDirectory(const std::wstring& path) {
    PathParts parts;
    size_t rest = 0;
    if (path.size() >= 2 && path[1] == L':') {
        rest = 2;
    } else if (path.compare(0, 2, L"\\\\") == 0) {
        const size_t server = path.find(L'\\', 2);
        const size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        rest = share == std::wstring::npos ? path.size() : share;
    }
    parts.drive = path.substr(0, rest);
    const size_t last = path.find_last_of(L'\\');
    if (last != std::wstring::npos && last >= rest)
        parts.directory = path.substr(rest, last + 1 - rest);
    return parts;
}

void ChangeToFolder(const wchar_t* operation, const std::wstring& folder) {
    if (_wchdir(folder.c_str()) == 0)
        return;
    const int error = errno;
    if (error == ENOENT)
        TraceLine(L"[%s]_wchdir(%s): Unable to locate the directory", operation, folder.c_str());
    else if (error == EINVAL)
        TraceLine(L"[%s]_wchdir(%s): Invalid buffer.", operation, folder.c_str());
    else
        TraceLine(L"[%s]_wchdir(%s): Unknown error.", operation, folder.c_str());
}

// Free space for the caller on the drive of `path`, in MiB; false when it could not be queried.
bool FreeMiBFor(const std::wstring& path, unsigned long long& mib) {
    std::wstring root = SplitDriveAndDirectory(path).drive;
    if (!root.empty())
        root = WithTrailingBackslash(root);
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(root.empty() ? nullptr : root.c_str(), &available, nullptr, nullptr))
        return false;
    mib = available.QuadPart >> 20;
    return true;
}

bool HasForbiddenCharacters(const std::wstring& path) {
    return SplitDriveAndDirectory(path).directory.find_first_of(L":*?\"<>|/") != std::wstring::npos;
}

std::wstring ConfigValue(const wchar_t* key) {
    std::wstring value;
    GetConfigs(value, key);
    return value;
}

// "AppSubPath" + "\" (empty when the configuration has none, so nothing is appended).
std::wstring SubFolderWithBackslash() {
    const std::wstring sub = ConfigValue(L"AppSubPath");
    return sub.empty() ? sub : sub + L"\\";
}

} // namespace

void NormalizeInstallPath(std::wstring& path) {
    if (path.size() >= kMaxTypedPath)
        path.resize(kMaxTypedPath);
    const PathParts parts = SplitDriveAndDirectory(path);
    if (!parts.directory.empty() && parts.directory[0] == L'\\')
        return;
    path = parts.drive + L"\\" + parts.directory;
}

int InstallEngine::SetDstPath(std::wstring& path) {
    if (path.empty())
        return kPathInvalid;
    if (InstallFlag == 1)
        NormalizeInstallPath(path);
    path = WithTrailingBackslash(path);

    if (InstallFlag == 0) {
        // install.exe runs from the install root's "Uninstall\" folder: cut that off to get the root.
        // Started from anywhere else there is no install root to remove, rather than a cut that lands
        // in some other folder.
        const std::wstring& program = ProgramFolder();
        const std::wstring uninstallFolder = L"\\Uninstall\\";
        const bool inUninstallFolder =
            program.size() > uninstallFolder.size() &&
            OrdinalEqualNoCase(std::wstring_view(program).substr(program.size() - uninstallFolder.size()),
                               uninstallFolder);
        m_src_path = inUninstallFolder ? program.substr(0, program.size() - (uninstallFolder.size() - 1))
                                       : std::wstring();
        if (!inUninstallFolder)
            TraceLine(L"[SetDstPath]not started from an Uninstall folder: %s", program.c_str());
        m_dst_path = WithTrailingBackslash(path + ConfigValue(L"GUID"));
        helpers::CreatePath(m_dst_path);
        return kPathAccepted;
    }

    m_src_path = ProgramFolder();
    m_dst_path = path;
    m_installed_name.clear();
    GetInstalledDisplayName(m_installed_name);
    if (InstallFlag == 3)
        return kPathAccepted;

    TraceLine(L"[SetDstPath]m_src_path = %s\n", m_src_path.c_str());
    TraceLine(L"[SetDstPath]m_dst_path = %s\n", m_dst_path.c_str());

    std::wstring parent;
    if (InstallFlag == 1) {
        if (HasForbiddenCharacters(m_dst_path))
            return kPathInvalid;
        const std::wstring sub = SubFolderWithBackslash();
        if (!sub.empty() && !EndsWith(m_dst_path, L"\\" + sub))
            m_dst_path += sub;
        parent = m_dst_path.substr(0, m_dst_path.size() - sub.size());
        // The setup folder and the payload are copied into the destination: a destination inside
        // them would receive copies of itself without end.
        if (IsSameOrInside(m_dst_path, m_src_path) || IsSameOrInside(m_dst_path, m_src_path + L"..\\data\\"))
            return kPathInvalid;
    } else {
        std::wstring element;
        if (!MatchProductSubPath(m_dst_path, element))
            return kPathInvalid;
        TraceLine(L"[SetDstPath]sub path: %s", (element + L"\\").c_str());
        parent = m_dst_path.substr(0, m_dst_path.size() - element.size() - 1);
    }
    ChangeToFolder(L"SetDstPath", parent);

    unsigned long long mib = 0;
    if (!FreeMiBFor(m_dst_path, mib)) {
        TraceLine(L"[SetDstPath]GetDiskFreeSpaceEx false.");
        return kPathNoSpaceInfo;
    }
    return mib < kRequiredFreeMiB ? kPathNoSpace : kPathAccepted;
}

int InstallEngine::CheckPath(std::wstring& path) const {
    if (path.empty())
        return kPathInvalid;
    path = WithTrailingBackslash(path);

    std::wstring parent;
    if (InstallFlag == 1) {
        const std::wstring sub = SubFolderWithBackslash();
        parent =
            !sub.empty() && EndsWith(path, L"\\" + sub) ? path.substr(0, path.size() - sub.size()) : path;
    }
    ChangeToFolder(L"CheckPath", parent);

    if (HasForbiddenCharacters(path))
        return kPathInvalid;
    unsigned long long mib = 0;
    if (!FreeMiBFor(path, mib)) {
        TraceLine(L"[CheckPath]GetDiskFreeSpaceEx false.");
        return kPathNoSpaceInfo;
    }
    return mib < kRequiredFreeMiB ? kPathNoSpace : kPathAccepted;
}
