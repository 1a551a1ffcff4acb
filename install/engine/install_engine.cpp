#include "install/engine/install_engine.h"

#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "install/config/tiny_lua.h"
#include "install/engine/file_helpers.h"
#include "install/engine/product_folder.h"
#include "common/run_command.h"
#include "common/trace_line.h"

#include <atomic>

namespace {

std::atomic<ProgressCallback> g_receiver{nullptr};

constexpr int kClearRetries = 10;
constexpr DWORD kClearRetryMs = 200;

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

InstallEngine::InstallEngine() {
    helpers::GetOSInfo(*this);
}

InstallEngine::~InstallEngine() = default;

void InstallEngine::SetProgressReceiver(ProgressCallback receiver) {
    g_receiver = receiver;
}

ProgressCallback InstallEngine::ProgressReceiver() {
    return g_receiver;
}

void InstallEngine::report(int from, int to, const wchar_t* key, HWND owner) const {
    if (m_progress)
        m_progress(0, from, to, key, owner);
}

// The removal half shared by modes 0, 2 and 3. percent = the five boundaries of its four rows. Mode 0
// also copies the launcher into the work folder before anything is removed.
void InstallEngine::removeSteps(HWND owner, const int (&percent)[5]) {
    report(percent[0], percent[1], L"UnInstall_Backup_Files", owner);
    KillApps();
    if (InstallFlag == 0)
        ExtractPayload();
    backup_configs();

    report(percent[1], percent[2], L"Clean_Reister_Info", owner);
    clear_regs();
    RemoveShortcuts();

    report(percent[2], percent[3], L"Uninstall_Drivers", owner);
    ClearUSBDriver();

    report(percent[3], percent[4], L"UnInstall_Software", owner);
    clear_dir();
}

// The install half shared by modes 1 and 2. percent = the four boundaries of its three rows, ending at 100.
void InstallEngine::installSteps(HWND owner, const int (&percent)[4]) {
    report(percent[0], percent[1], L"Installing_Software", owner);
    helpers::CreatePath(m_dst_path);
    ExtractPayload();
    BuildUpdateLibrary();

    report(percent[1], percent[2], L"Install_Drivers", owner);
    SetupUSBDriver();

    report(percent[2], percent[3], L"Write_Register_Info", owner);
    add_regs();
    CreateShortcuts();
    Change_configs();
}

int InstallEngine::start(HWND owner) {
    m_progress = ProgressReceiver();
    TraceLine(L"[start]InstallFlag: %d", InstallFlag);

    switch (InstallFlag) {
    case 1:
        // The folder is created in a row of its own so the page shows movement before the unpacking.
        report(0, 15, L"Installing_Software", owner);
        helpers::CreatePath(m_dst_path);
        report(15, 75, L"Installing_Software", owner);
        ExtractPayload();
        BuildUpdateLibrary();
        report(75, 95, L"Install_Drivers", owner);
        SetupUSBDriver();
        report(95, 100, L"Write_Register_Info", owner);
        add_regs();
        CreateShortcuts();
        Change_configs();
        report(100, 100, L"Install_Finish", owner);
        break;
    case 2:
        removeSteps(owner, {0, 10, 15, 30, 40});
        installSteps(owner, {40, 70, 90, 100});
        report(100, 100, L"Install_Finish", owner);
        break;
    case 0:
    case 3:
        removeSteps(owner, {0, 15, 30, 70, 100});
        report(100, 100, L"UnInstall_Finish", owner);
        break;
    default:
        break;
    }
    return 1;
}

int InstallEngine::finish() {
    if (InstallFlag == 0) {
        const std::wstring program = m_dst_path + L"Uninstall.exe";
        std::wstring params = L"DelSelf;";
        std::wstring sub;
        if (MatchProductSubPath(m_src_path, sub)) {
            TraceLine(L"[finish]sub path: %s", (sub + L"\\").c_str());
            params += WithoutTrailingBackslash(m_src_path);
        }
        TraceLine(L"[finish]Before RunCommand: %s", program.c_str());
        TraceLine(L"[finish]Before RunCommand csParam: %s", params.c_str());
        RunCommand(L"", program, params, 0);
    } else if (InstallFlag == 1 || InstallFlag == 2) {
        SaveCurrentLanguage(m_dst_path + L"Uninstall" + L"\\" + L".\\configs\\configs.lua");
        LaunchAfterInstall();
    }
    return 1;
}

// Removes the installed tree, but only a folder that really is a product folder: the resolved path
// must end with an element of "AppSubPathList" and must not be a drive or share root.
int InstallEngine::clear_dir() {
    std::wstring folder;
    if (InstallFlag == 0)
        folder = m_src_path;
    else if (InstallFlag == 2 || InstallFlag == 3)
        folder = m_dst_path;
    else
        return 1;
    TraceLine(L"[clear_dir]path: %s", folder.c_str());

    std::wstring resolved;
    std::wstring sub;
    if (!ResolveProductFolder(folder, resolved, sub)) {
        TraceLine(L"[clear_dir]not a product folder, nothing deleted: %s", folder.c_str());
        return 1;
    }
    TraceLine(L"[clear_dir]sub path: %s", (sub + L"\\").c_str());
    helpers::delete_dir(*this, resolved);
    // A program that has just ended (the stop command, the backup batch file, the archiver) may still
    // hold its folder for a moment; try again briefly before leaving files behind. In uninstall mode
    // the root stays by design until the launcher removes it.
    for (int attempt = 0; InstallFlag != 0 && attempt < kClearRetries && FolderExists(resolved); ++attempt) {
        Sleep(kClearRetryMs);
        helpers::delete_dir(*this, resolved);
    }
    return 1;
}
