#include "install/engine/install_engine.h"

#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "install/config/tiny_lua.h"
#include "install/engine/file_helpers.h"
#include "install/engine/product_folder.h"
#include "common/run_command.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"

#include <shlwapi.h>

#include <algorithm>
#include <atomic>
#include <cwchar>

namespace {

std::atomic<ProgressCallback> g_receiver{nullptr};

constexpr int kClearRetries = 10;
constexpr DWORD kClearRetryMs = 200;

bool FolderExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDotEntry(const wchar_t* name) {
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

bool IsLinkFolder(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring Upper(std::wstring text) {
    if (!text.empty())
        CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Calls visit(data, full path, path relative to base) for each entry of base\relative.
template <typename Visit>
void ForEachEntry(const std::wstring& base, const std::wstring& relative, Visit visit) {
    const std::wstring folder = relative.empty() ? base : base + L"\\" + relative;
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW((folder + L"\\*").c_str(), &data));
    if (!find)
        return;
    do {
        if (IsDotEntry(data.cFileName))
            continue;
        const std::wstring name = data.cFileName;
        visit(data, folder + L"\\" + name, relative.empty() ? name : relative + L"\\" + name);
    } while (FindNextFileW(find.get(), &data));
}

void RemoveEntry(const InstallEngine& engine, const WIN32_FIND_DATAW& data, const std::wstring& path) {
    if (IsLinkFolder(data)) {
        if (!RemoveDirectoryW(path.c_str())) // the link only, never what it points at
            TraceLine(L"[delete_dir]RemoveDirectory::%s ERROR: %d", path.c_str(), GetLastError());
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        helpers::delete_dir(engine, path);
    } else {
        helpers::DeleteFile(path);
    }
}

void ListEntries(const std::wstring& base, const std::wstring& relative, std::vector<std::wstring>& out) {
    ForEachEntry(base, relative,
                 [&](const WIN32_FIND_DATAW& data, const std::wstring&, const std::wstring& rel) {
                     out.push_back(Upper(rel));
                     if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLinkFolder(data))
                         ListEntries(base, rel, out);
                 });
}

// Removes what lies under base but is not in `existing` (sorted upper-case relative paths).
void RemoveNewEntries(const InstallEngine& engine, const std::wstring& base, const std::wstring& relative,
                      const std::vector<std::wstring>& existing) {
    ForEachEntry(base, relative,
                 [&](const WIN32_FIND_DATAW& data, const std::wstring& path, const std::wstring& rel) {
                     if (!std::binary_search(existing.begin(), existing.end(), Upper(rel)))
                         RemoveEntry(engine, data, path);
                     else if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLinkFolder(data))
                         RemoveNewEntries(engine, base, rel, existing);
                 });
}

bool IsNamed(const WIN32_FIND_DATAW& data, const wchar_t* name) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLinkFolder(data) &&
           _wcsicmp(data.cFileName, name) == 0;
}

void DeleteAllBut(const InstallEngine& engine, const std::wstring& folder, const wchar_t* keep) {
    const std::wstring base = WithoutTrailingBackslash(folder);
    ForEachEntry(base, L"", [&](const WIN32_FIND_DATAW& data, const std::wstring& path, const std::wstring&) {
        if (!IsNamed(data, keep))
            RemoveEntry(engine, data, path);
    });
}

bool HasEntriesBesides(const std::wstring& folder, const wchar_t* keep) {
    bool any = false;
    ForEachEntry(WithoutTrailingBackslash(folder), L"",
                 [&](const WIN32_FIND_DATAW& data, const std::wstring&, const std::wstring&) {
                     any = any || !IsNamed(data, keep);
                 });
    return any;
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

// Marks the boundary before a step in the trace, so a reader (and a test that ends the program there)
// knows how far the work got.
void InstallEngine::step(const wchar_t* name) const {
    TraceLine(L"[start]step: %s", name);
}

void InstallEngine::fail(const wchar_t* key, const std::wstring& path) {
    if (m_failed_key.empty()) {
        m_failed_key = key;
        m_failed_path = path;
    }
    TraceLine(L"[start]%s: %s", key, path.c_str());
}

// The removal half shared by modes 0, 2 and 3. percent = the five boundaries of its four rows. Mode 0
// also copies the launcher into the work folder before anything is removed.
//
// The uninstall record goes last, so that a run that is ended anywhere (power cut, task manager) stays
// recorded and can be completed: by the record's uninstall command (whose "Uninstall" folder every
// removal keeps until the record is gone) or by setup, which then covers the copy in the same folder.
// Mode 0 keeps the record until finish has handed the root over to the launcher; a cover install keeps
// it throughout and rewrites it at the end.
void InstallEngine::removeSteps(HWND owner, const int (&percent)[5]) {
    report(percent[0], percent[1], L"UnInstall_Backup_Files", owner);
    step(L"KillApps");
    KillApps();
    if (InstallFlag == 0) {
        step(L"ExtractPayload");
        ExtractPayload();
    }
    step(L"backup_configs");
    backup_configs();

    report(percent[1], percent[2], L"Clean_Reister_Info", owner);
    step(L"clear_regs");
    clear_run_entries();
    step(L"RemoveShortcuts");
    RemoveShortcuts();

    report(percent[2], percent[3], L"Uninstall_Drivers", owner);
    step(L"ClearUSBDriver");
    ClearUSBDriver();

    report(percent[3], percent[4], L"UnInstall_Software", owner);
    step(L"clear_dir");
    if (InstallFlag == 3) {
        clearTree(true);
        step(L"remove_record");
        remove_record();
        step(L"clear_dir");
    }
    clear_dir();
}

// The install half shared by modes 1 and 2. percent = the four boundaries of its three rows, ending at
// 100. False when a step the installation needs failed; the rest is then not run.
bool InstallEngine::installSteps(HWND owner, const int (&percent)[4]) {
    report(percent[0], percent[1], L"Installing_Software", owner);
    step(L"CreatePath");
    if (!helpers::CreatePath(m_dst_path)) {
        TraceLine(L"[start]CreatePath::%s ERROR: %d", m_dst_path.c_str(), GetLastError());
        fail(L"Install_Error_CreateFolder", m_dst_path);
        return false;
    }
    if (!ExtractPayload())
        return false;
    step(L"BuildUpdateLibrary");
    BuildUpdateLibrary();

    report(percent[1], percent[2], L"Install_Drivers", owner);
    step(L"SetupUSBDriver");
    SetupUSBDriver();

    report(percent[2], percent[3], L"Write_Register_Info", owner);
    step(L"add_regs");
    add_regs();
    step(L"CreateShortcuts");
    CreateShortcuts();
    step(L"Change_configs");
    Change_configs();
    return true;
}

int InstallEngine::start(HWND owner) {
    m_progress = ProgressReceiver();
    m_failed_key.clear();
    m_failed_path.clear();
    TraceLine(L"[start]InstallFlag: %d", InstallFlag);

    bool done = true;
    switch (InstallFlag) {
    case 1:
        // The folder is created in a row of its own so the page shows movement before the unpacking.
        report(0, 15, L"Installing_Software", owner);
        noteFreshDestination();
        step(L"CreatePath");
        if (!helpers::CreatePath(m_dst_path)) {
            TraceLine(L"[start]CreatePath::%s ERROR: %d", m_dst_path.c_str(), GetLastError());
            fail(L"Install_Error_CreateFolder", m_dst_path);
            done = false;
            break;
        }
        report(15, 75, L"Installing_Software", owner);
        if (!ExtractPayload()) {
            done = false;
            break;
        }
        step(L"BuildUpdateLibrary");
        BuildUpdateLibrary();
        report(75, 95, L"Install_Drivers", owner);
        step(L"SetupUSBDriver");
        SetupUSBDriver();
        report(95, 100, L"Write_Register_Info", owner);
        step(L"add_regs");
        add_regs();
        step(L"CreateShortcuts");
        CreateShortcuts();
        step(L"Change_configs");
        Change_configs();
        break;
    case 2:
        removeSteps(owner, {0, 10, 15, 30, 40});
        done = installSteps(owner, {40, 70, 90, 100});
        break;
    case 0:
    case 3:
        removeSteps(owner, {0, 15, 30, 70, 100});
        report(100, 100, L"UnInstall_Finish", owner);
        return 1;
    default:
        return 1;
    }

    if (!done) {
        // A fresh install takes back what it wrote; a cover install keeps its record and the installed
        // uninstaller, so that setup run again completes it in the same folder.
        if (InstallFlag == 1)
            undoFreshInstall();
        step(L"stopped");
        report(100, 100, L"Install_Failed", owner);
        return 0;
    }
    step(L"done");
    report(100, 100, L"Install_Finish", owner);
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
        // The record stays until the root is handed over, so that a run ended before (power cut, task
        // manager) is completed by the record's uninstall command from the kept "Uninstall" folder. It
        // goes right before the launcher starts: once that runs, the root goes too.
        step(L"remove_record");
        remove_record();
        if (RunCommand(L"", program, params, 0) != 0 && !m_src_path.empty()) {
            TraceLine(L"[finish]launcher not started, record written again: %s", program.c_str());
            const std::wstring root = m_dst_path;
            m_dst_path = m_src_path;
            write_record();
            m_dst_path = root;
        }
    } else if (InstallFlag == 1 || InstallFlag == 2) {
        SaveCurrentLanguage(m_dst_path + L"Uninstall" + L"\\" + L".\\configs\\configs.lua");
        LaunchAfterInstall();
    }
    return 1;
}

// Removes the installed tree, but only a folder that really is a product folder: the resolved path
// must end with an element of "AppSubPathList" and must not be a drive or share root. A cover install
// keeps the copy's "Uninstall" folder (and with it the recorded uninstall command) while it replaces the
// rest; the setup folder's copy then overwrites it file by file.
int InstallEngine::clear_dir() {
    return clearTree(InstallFlag == 2);
}

int InstallEngine::clearTree(bool keepUninstallFolder) {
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
    const auto removeOnce = [&] {
        if (keepUninstallFolder)
            DeleteAllBut(*this, resolved, L"Uninstall");
        else
            helpers::delete_dir(*this, resolved);
    };
    const auto anythingLeft = [&] {
        return keepUninstallFolder ? HasEntriesBesides(resolved, L"Uninstall") : FolderExists(resolved);
    };
    removeOnce();
    // A program that has just ended (the stop command, the backup batch file, the archiver) may still
    // hold its folder for a moment; try again briefly before leaving files behind. In uninstall mode
    // the root stays by design until the launcher removes it.
    for (int attempt = 0; InstallFlag != 0 && attempt < kClearRetries && anythingLeft(); ++attempt) {
        Sleep(kClearRetryMs);
        removeOnce();
    }
    return 1;
}

void InstallEngine::noteFreshDestination() {
    m_created_folders.clear();
    m_existing_entries.clear();
    m_record_written = false;
    const std::wstring folder = WithoutTrailingBackslash(m_dst_path);
    m_folder_existed = FolderExists(folder);
    if (m_folder_existed) {
        ListEntries(folder, L"", m_existing_entries);
        std::sort(m_existing_entries.begin(), m_existing_entries.end());
        return;
    }
    // Every level that is missing now is made by this run; the walk stops at the first one that exists
    // (a drive root always does).
    for (std::wstring level = folder; !level.empty() && !PathFileExistsW(level.c_str());) {
        m_created_folders.push_back(level);
        const size_t cut = level.find_last_of(L'\\');
        if (cut == std::wstring::npos)
            break;
        level.resize(cut);
    }
}

// Takes back what a failed fresh install wrote, and nothing else: its record, the product folder when
// this run created it (or, in a folder that existed, the entries that were not there before), and the
// empty parent folders it created on the way.
void InstallEngine::undoFreshInstall() {
    step(L"undo");
    if (m_record_written) {
        remove_record();
        m_record_written = false;
    }
    const std::wstring folder = WithoutTrailingBackslash(m_dst_path);
    if (m_folder_existed) {
        RemoveNewEntries(*this, folder, L"", m_existing_entries);
        return;
    }
    if (m_created_folders.empty() || _wcsicmp(m_created_folders.front().c_str(), folder.c_str()) != 0)
        return; // the product folder was never ours (something else lies at its place)
    helpers::delete_dir(*this, folder);
    for (int attempt = 0; attempt < kClearRetries && FolderExists(folder); ++attempt) {
        Sleep(kClearRetryMs); // the archiver that just failed may still hold a file for a moment
        helpers::delete_dir(*this, folder);
    }
    for (size_t i = 1; i < m_created_folders.size(); ++i)
        RemoveDirectoryW(m_created_folders[i].c_str()); // only ever an empty folder
}
