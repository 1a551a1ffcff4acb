// The install engine: holds the destination, the option bits and the OS facts, and runs the step list
// of the current mode on the worker thread.
#pragma once

#include <windows.h>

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

class InstallEngine {
public:
    InstallEngine();
    ~InstallEngine();

    std::wstring m_dst_path;
    std::wstring m_src_path;
    std::wstring m_installed_name;
    ProgressCallback m_progress = nullptr;
    int m_Is64_flag = 0;
    int m_SO_flag = 0;
    OSVERSIONINFOEXW m_os_version = {};
    SYSTEM_INFO m_system_info = {};
    unsigned m_options = 0;
};
