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
#include <vector>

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

    // Runs the step list of InstallFlag on the calling (worker) thread. 1 when the work was done; 0 when
    // a step the installation needs failed (see WorkFailed): the work stopped there, no record, Run value
    // or shortcut was written, and a fresh install removed what it had written. The final report is
    // (100, 100, "Install_Failed") then.
    int start(HWND owner);
    // After start: whether a needed step failed, the localization key of what failed and the path it
    // failed on. Written by the worker before its final report, read by the UI after it.
    bool WorkFailed() const { return !m_failed_key.empty(); }
    const std::wstring& FailedStepKey() const { return m_failed_key; }
    const std::wstring& FailedPath() const { return m_failed_path; }
    // Hand-over at the end (UI thread, after start): mode 0 starts the launcher copy that removes the
    // install root; modes 1 and 2 store the language in the installed copy and start the programs
    // that run after an install. Always 1.
    int finish();

    // Steps of start, in the order the sequencer calls them. Each handles and traces its own failures;
    // ExtractPayload also reports them (0, with WorkFailed set), since the installation cannot go on.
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
    // The two halves of clear_regs: the uninstall record, and the Run values with the helper program.
    // The removal sequences take the record last, so an interrupted run stays recorded.
    int remove_record();
    int clear_run_entries();
    // The uninstall record alone, as add_regs writes it; 1 when it was written. A fresh install writes
    // it as soon as the installed copy's uninstaller is in place.
    int write_record();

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
    void step(const wchar_t* name) const;
    void fail(const wchar_t* key, const std::wstring& path);
    void removeSteps(HWND owner, const int (&percent)[5]);
    bool installSteps(HWND owner, const int (&percent)[4]);
    bool copySetupFolder();
    bool unpackArchive(const wchar_t* name);
    int clearTree(bool keepUninstallFolder);
    void noteFreshDestination();
    void undoFreshInstall();

    std::wstring m_failed_key;
    std::wstring m_failed_path;
    // What a fresh install found before it wrote anything, so that a failure removes only what this run
    // wrote: the missing folders it creates (deepest last), and, when the product folder existed, the
    // entries that were in it (upper-case paths relative to it).
    std::vector<std::wstring> m_created_folders;
    std::vector<std::wstring> m_existing_entries;
    bool m_folder_existed = false;
    bool m_record_written = false;
};

// The archiver calls: run base + "Uninstall\7z.exe" in its own folder and wait for it.
// Both return the archiver's exit code, -1 when it could not be started.
int Unzip_files(const std::wstring& base, const std::wstring& archive, const std::wstring& target);
int Zip_files(const std::wstring& base, const std::wstring& archive, const std::wstring& source);

// One shell link; FALSE only when COM could not be initialised.
BOOL CreateLink(const std::wstring& target, const std::wstring& workdir, const std::wstring& linkFile,
                const std::wstring& icon);

// Replaces the text of element `key` under the root "Config_GUI" of an XML settings file.
BOOL SetXmlFileItemtext(const std::wstring& file, const std::wstring& text, const std::wstring& key);

// The driver package's recorded uninstall command; 1 when it was read.
int GetDriverUninstallString(std::wstring& command);
