// Start-menu and desktop shortcuts of the installed copy, and their removal (older copies' names too).
#include "install/engine/install_engine.h"

#include "install/config/tiny_lua.h"
#include "install/engine/file_helpers.h"
#include "install/engine/product_folder.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"

#include <shlobj.h>
#include <shobjidl.h>

namespace {

// CreateShortcuts compares m_SO_flag with this value, and when they are equal it puts no Uninstall
// link into the start-menu folder.
constexpr int kWindows8 = 8;

// The FALSE argument means the folder is looked up but not created. On failure path keeps its old
// value, so a caller that reuses one string must check the result before using it.
bool ShellFolder(int csidl, std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE))
        return false;
    path = buffer;
    return true;
}

// Shell folders are shared with every other program: only a single plain name below them is ever
// removed, never the folder itself or anything outside it.
void RemoveFolderBelow(const InstallEngine& engine, const std::wstring& shellFolder,
                       const std::wstring& name) {
    if (!IsPlainName(name))
        return;
    const std::wstring folder = shellFolder + L"\\" + name;
    // Only an existing directory is handed to delete_dir, so a plain file of that name is left in
    // place.
    if (helpers::IsDirectory(folder))
        helpers::delete_dir(engine, folder);
}

void RemoveFileBelow(const std::wstring& shellFolder, const std::wstring& name) {
    if (!IsPlainName(name))
        return;
    const std::wstring file = shellFolder + L"\\" + name;
    // The file is deleted only when something exists under that name, so a missing link is not an
    // error.
    if (GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES)
        helpers::DeleteFile(file);
}

} // namespace

// COM is set up for this call. S_FALSE means COM was already set up in the same model and still
// needs its own CoUninitialize. RPC_E_CHANGED_MODE goes on in the thread's existing apartment. The
// result is TRUE whenever COM was usable, whether or not the link was created and saved.
BOOL CreateLink(const std::wstring& target, const std::wstring& workdir, const std::wstring& linkFile,
                const std::wstring& icon) {
    const HRESULT init = CoInitialize(nullptr);
    if (init != S_OK && init != S_FALSE && init != RPC_E_CHANGED_MODE)
        return FALSE;
    {
        guard::ComPtr<IShellLinkW> link;
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       link.outVoid()))) {
            link->SetWorkingDirectory(workdir.c_str());
            link->SetPath(target.c_str());
            if (!icon.empty())
                link->SetIconLocation(icon.c_str(), 0);
            guard::ComPtr<IPersistFile> file;
            if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.outVoid())))
                file->Save(linkFile.c_str(), TRUE);
        }
    }
    // A thread already in another apartment model was not initialised here and must stay as it is.
    if (init != RPC_E_CHANGED_MODE)
        CoUninitialize();
    return TRUE;
}

BOOL InstallEngine::CreateShortcuts() {
    const std::wstring subPath = ConfigValue(L"AppSubPath");
    const std::wstring linkName = ConfigValue(L"AppLinkName");
    // m_dst_path is joined with no separator, so it must already end in a backslash. For example
    // "C:\App\" gives "C:\App\Bin\" plus AppFileName.
    const std::wstring program = m_dst_path + L"Bin\\" + ConfigValue(L"AppFileName");
    const std::wstring bin = m_dst_path + L"Bin\\";
    const std::wstring icon = m_dst_path + ConfigValue(L"LinkIconPath");
    const bool namesUsable = IsPlainName(subPath) && IsPlainName(linkName);
    if (!namesUsable)
        TraceLine(L"[CreateShortcuts]AppSubPath/AppLinkName not usable: %s, %s", subPath.c_str(),
                  linkName.c_str());

    std::wstring programs;
    // The target must have the start-menu option set and two plain names, and the common programs
    // folder must be known.
    if ((m_options & kOptStartMenuShortcuts) && namesUsable && ShellFolder(CSIDL_COMMON_PROGRAMS, programs)) {
        const std::wstring folder = programs + L"\\" + subPath + L"\\";
        // The subfolder has to exist before the links can be saved into it.
        helpers::CreatePath(folder);
        CreateLink(program, bin, folder + linkName, icon);
        if (m_SO_flag != kWindows8)
            CreateLink(m_dst_path + L"Uninstall" + L"\\Uninstall.exe", m_dst_path + L"Uninstall",
                       folder + L"Uninstall.lnk", icon);
    }

    std::wstring desktop;
    const bool desktopKnown = ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY, desktop);
    if ((m_options & kOptDesktopShortcut) && desktopKnown && namesUsable)
        CreateLink(program, bin, desktop + L"\\" + linkName, icon);
    // The result depends only on whether the common desktop folder was found. It is TRUE even when
    // the desktop option is off or no link was made.
    return desktopKnown ? TRUE : FALSE;
}

// Both the configured names and the installed copy's name (m_installed_name) are removed from the
// all-users folders. In the per-user folders only one name is removed: the installed name when it
// is set, otherwise the configured one. The result is TRUE only when the per-user desktop folder
// was found.
BOOL InstallEngine::RemoveShortcuts() {
    const std::wstring subPath = ConfigValue(L"AppSubPath");
    const std::wstring linkName = ConfigValue(L"AppLinkName");
    const std::wstring& oldName = m_installed_name;

    std::wstring folder;
    if (ShellFolder(CSIDL_COMMON_PROGRAMS, folder)) {
        RemoveFolderBelow(*this, folder, subPath);
        if (!oldName.empty())
            RemoveFolderBelow(*this, folder, oldName);
    }
    if (ShellFolder(CSIDL_PROGRAMS, folder))
        RemoveFolderBelow(*this, folder, oldName.empty() ? subPath : oldName);
    if (ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY, folder)) {
        RemoveFileBelow(folder, linkName);
        if (!oldName.empty())
            RemoveFileBelow(folder, oldName + L".lnk");
    }
    const bool userDesktop = ShellFolder(CSIDL_DESKTOPDIRECTORY, folder);
    if (userDesktop)
        RemoveFileBelow(folder, oldName.empty() ? linkName : oldName + L".lnk");
    return userDesktop ? TRUE : FALSE;
}
