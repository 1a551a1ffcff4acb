// The install engine: holds the destination, the option bits and the OS facts, and runs the step list
// of the current mode on the worker thread.
//
// How the wizard drives it (UI thread unless stated):
//   1. InstallEngine::SetProgressReceiver(receiver) once, before the first start (the progress page
//      installs its receiver; tests install their own);
//   2. CheckPath(text) while the user types, SetDstPath(path) when the destination is accepted (1);
//   3. write m_options;
//   4. on a worker thread: start(wizardWindow); it calls the receiver before each group of steps and
//      ends with (100, 100), which puts the wizard into its finish state;
//   5. finish() from the finish handling, after start has returned.
// Nothing else touches the engine while start runs.
#pragma once

#include <windows.h>

#include "install/engine/destination_rule.h"

#include <string>

// Progress report: mode (always 0), start %, end %, localization key of the step, owner window.
// start = end = 100 marks the end of the work.
typedef void (*ProgressCallback)(int mode, int startPercent, int endPercent, std::wstring key, HWND owner);

// m_options bits
enum : unsigned {
    kOptStartMenuShortcuts = 0x01,
    kOptDesktopShortcut = 0x02,
    kOptLaunchAfterInstall = 0x04,
    kOptRemoveDrivers = 0x10,
    kOptBackupSettings = 0x20,
};

// Results of SetDstPath and CheckPath.
enum : int {
    kPathNoSpaceInfo = 0, // free space could not be queried
    kPathAccepted = 1,
    kPathInvalid = 2, // "Install_Dir_Invalid"
    kPathNoSpace = 3, // "Install_Dir_NotEnough"
};

// Free space a destination drive must offer the caller.
constexpr unsigned long long kRequiredFreeMiB = 200;

class InstallEngine {
public:
    InstallEngine();
    ~InstallEngine();
    InstallEngine(const InstallEngine&) = delete;
    InstallEngine& operator=(const InstallEngine&) = delete;

    // The receiver start() reports to (process-wide; null = no reports). Set it before start runs.
    static void SetProgressReceiver(ProgressCallback receiver);
    static ProgressCallback ProgressReceiver();

    // Destination and its judgement (kPath* codes). SetDstPath fills m_dst_path, m_src_path and
    // m_installed_name for the current InstallFlag; both may rewrite `path` (normalised, trailing
    // backslash). CheckPath changes no field.
    int SetDstPath(std::wstring& path);
    int CheckPath(std::wstring& path) const;
    // CheckPath's judgement with its reason (the options page shows it under the path).
    DestinationVerdict JudgeTypedPath(const std::wstring& typed) const;

    // Runs the step list of InstallFlag on the calling (worker) thread. Always 1.
    int start(HWND owner);
    // Hand-over at the end (UI thread, after start): mode 0 starts the launcher copy that removes the
    // install root; modes 1 and 2 store the language in the installed copy and start the programs
    // that run after an install. Always 1.
    int finish();

    // Steps of start, in the order the sequencer calls them. Each handles and traces its own failures.
    int clear_dir();
    int ExtractPayload();
    int BuildUpdateLibrary();
    void SetupUSBDriver();
    void ClearUSBDriver();
    void KillApps();
    void LaunchAfterInstall();
    void CallEjectDisk();
    int add_regs();
    int clear_regs();
    BOOL CreateShortcuts();
    BOOL RemoveShortcuts();
    BOOL backup_configs();
    BOOL Change_configs();

    std::wstring m_dst_path;
    std::wstring m_src_path;
    std::wstring m_installed_name;
    ProgressCallback m_progress = nullptr;
    int m_Is64_flag = 0;
    int m_SO_flag = 0;
    OSVERSIONINFOEXW m_os_version = {};
    SYSTEM_INFO m_system_info = {};
    unsigned m_options = 0;
    // Why the last SetDstPath refused its path (Accepted when it did not).
    DestinationVerdict m_refusal = DestinationVerdict::Accepted;

private:
    void report(int from, int to, const wchar_t* key, HWND owner) const;
    void removeSteps(HWND owner, const int (&percent)[5]);
    void installSteps(HWND owner, const int (&percent)[4]);
};

// The archiver calls: run base + "Uninstall\7z.exe" in its own folder and wait for it.
void Unzip_files(const std::wstring& base, const std::wstring& archive, const std::wstring& target);
void Zip_files(const std::wstring& base, const std::wstring& archive, const std::wstring& source);

// One shell link; FALSE only when COM could not be initialised.
BOOL CreateLink(const std::wstring& target, const std::wstring& workdir, const std::wstring& linkFile,
                const std::wstring& icon);

// Replaces the text of element `key` under the root "Config_GUI" of an XML settings file.
BOOL SetXmlFileItemtext(const std::wstring& file, const std::wstring& text, const std::wstring& key);

// The driver package's recorded uninstall command; 1 when it was read.
int GetDriverUninstallString(std::wstring& command);
