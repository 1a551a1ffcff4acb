// Destination folder of a run and its judgement: the destination rule, at least 200 MiB free for the
// caller.
#include "install/engine/install_engine.h"

#include "common/ordinal_text.h"
#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/file_helpers.h"
#include "install/engine/installed_state.h"
#include "install/engine/product_folder.h"
#include "common/paths.h"
#include "common/trace_line.h"
#include "install/engine/destination_rule.h"

#include <direct.h>

#include <cerrno>
#include <cwctype>

namespace {

void ChangeToFolder(const wchar_t* operation, const std::wstring& folder) {
    if (folder.empty() || _wchdir(folder.c_str()) == 0)
        return;
    const int error = errno;
    if (error == ENOENT)
        TraceLine(L"[%s]_wchdir(%s): Unable to locate the directory", operation, folder.c_str());
    else if (error == EINVAL)
        TraceLine(L"[%s]_wchdir(%s): Invalid buffer.", operation, folder.c_str());
    else
        TraceLine(L"[%s]_wchdir(%s): Unknown error.", operation, folder.c_str());
}

// Free space for the caller on the drive or share of a fully qualified `path`, in MiB; false when it
// could not be queried. Never asks about "the current drive": a path without a root has no drive.
bool FreeMiBFor(const std::wstring& path, unsigned long long& mib) {
    const size_t rootLength = paths::RootLength(path);
    if (rootLength == 0 || !paths::IsFullyQualified(path))
        return false;
    const std::wstring root = WithTrailingBackslash(path.substr(0, rootLength));
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, nullptr, nullptr))
        return false;
    mib = available.QuadPart >> 20;
    return true;
}

// "AppSubPath" + "\" (empty when the configuration has none, so nothing is appended).
std::wstring SubFolderWithBackslash() {
    const std::wstring sub = ConfigValue(L"AppSubPath");
    return sub.empty() ? sub : sub + L"\\";
}

// The typed folder as the product folder the install would fill: a bare drive ("D:") stands for its
// root, and the product sub-folder is appended unless the text already ends with it. Nothing is cut.
std::wstring ProductFolderOfTyped(const std::wstring& typed) {
    std::wstring path = typed;
    if (path.size() == 2 && std::iswalpha(path[0]) && path[1] == L':')
        path += L'\\';
    path = WithTrailingBackslash(path);
    const std::wstring sub = SubFolderWithBackslash();
    if (!sub.empty() && !EndsWith(path, L"\\" + sub))
        path += sub;
    return path;
}

// The product sub-folder names a destination may end in: the configured one for a fresh install, every
// listed one when a recorded copy is covered or removed.
std::vector<std::wstring> DestinationSubPaths() {
    if (InstallFlag != 1)
        return ProductSubPaths();
    std::vector<std::wstring> names;
    const std::wstring sub = ConfigValue(L"AppSubPath");
    if (IsUsableSubPath(sub))
        names.push_back(sub);
    return names;
}

// The setup folder and the payload beside it are copied into the destination: a destination inside
// them would receive copies of itself without end.
bool InsideSetup(const std::wstring& folder, const std::wstring& setupFolder) {
    return IsSameOrInside(folder, setupFolder) || IsSameOrInside(folder, setupFolder + L"..\\data\\");
}

DestinationVerdict SpaceVerdict(const wchar_t* operation, const std::wstring& folder) {
    unsigned long long mib = 0;
    if (!FreeMiBFor(folder, mib)) {
        TraceLine(L"[%s]GetDiskFreeSpaceEx false.", operation);
        return DestinationVerdict::NoSpaceInfo;
    }
    return mib < kRequiredFreeMiB ? DestinationVerdict::NoSpace : DestinationVerdict::Accepted;
}

int CodeOf(DestinationVerdict verdict) {
    switch (verdict) {
    case DestinationVerdict::Accepted:
        return kPathAccepted;
    case DestinationVerdict::NoSpace:
        return kPathNoSpace;
    case DestinationVerdict::NoSpaceInfo:
        return kPathNoSpaceInfo;
    default:
        return kPathInvalid;
    }
}

} // namespace

int InstallEngine::SetDstPath(std::wstring& path) {
    m_refusal = DestinationVerdict::Empty;
    if (path.empty())
        return kPathInvalid;
    if (InstallFlag == 1)
        path = ProductFolderOfTyped(path);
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
        m_refusal = DestinationVerdict::Accepted;
        return kPathAccepted;
    }

    m_src_path = ProgramFolder();
    m_dst_path = path;
    m_installed_name.clear();
    GetInstalledDisplayName(m_installed_name);
    if (InstallFlag == 3) {
        m_refusal = DestinationVerdict::Accepted;
        return kPathAccepted;
    }

    TraceLine(L"[SetDstPath]m_src_path = %s\n", m_src_path.c_str());
    TraceLine(L"[SetDstPath]m_dst_path = %s\n", m_dst_path.c_str());

    m_refusal = JudgeDestination(m_dst_path, DestinationSubPaths());
    if (m_refusal == DestinationVerdict::Accepted && InsideSetup(m_dst_path, m_src_path))
        m_refusal = DestinationVerdict::InsideSetup;
    if (m_refusal != DestinationVerdict::Accepted) {
        TraceLine(L"[SetDstPath]destination refused (%s): %s", DestinationVerdictName(m_refusal),
                  m_dst_path.c_str());
        return kPathInvalid;
    }
    std::wstring element;
    if (MatchProductSubPath(m_dst_path, element))
        TraceLine(L"[SetDstPath]sub path: %s", (element + L"\\").c_str());
    ChangeToFolder(L"SetDstPath", m_dst_path.substr(0, m_dst_path.size() - element.size() - 1));

    m_refusal = SpaceVerdict(L"SetDstPath", m_dst_path);
    if (m_refusal != DestinationVerdict::Accepted)
        TraceLine(L"[SetDstPath]destination refused (%s): %s", DestinationVerdictName(m_refusal),
                  m_dst_path.c_str());
    return CodeOf(m_refusal);
}

DestinationVerdict InstallEngine::JudgeTypedPath(const std::wstring& typed) const {
    if (typed.empty())
        return DestinationVerdict::Empty;
    const std::wstring folder = InstallFlag == 1 ? ProductFolderOfTyped(typed) : WithTrailingBackslash(typed);
    DestinationVerdict verdict = JudgeDestination(folder, DestinationSubPaths());
    if (verdict != DestinationVerdict::Accepted)
        return verdict;
    if (InsideSetup(folder, ProgramFolder()))
        return DestinationVerdict::InsideSetup;
    std::wstring element;
    MatchProductSubPath(folder, element);
    ChangeToFolder(L"CheckPath",
                   folder.substr(0, folder.size() - (element.empty() ? 0 : element.size() + 1)));
    return SpaceVerdict(L"CheckPath", folder);
}

int InstallEngine::CheckPath(std::wstring& path) const {
    if (path.empty())
        return kPathInvalid;
    path = WithTrailingBackslash(path);
    return CodeOf(JudgeTypedPath(path));
}
