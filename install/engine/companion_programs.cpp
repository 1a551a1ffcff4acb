// Outside programs the configuration names: driver installers and uninstallers, the stop command run
// before files are removed, the eject program and the product's programs started after an install.
#include "install/engine/install_engine.h"

#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/file_helpers.h"
#include "install/engine/product_folder.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"

#include <cwctype>
#include <vector>

namespace {

// A configured driver program with exactly this name is not run from the install root on removal;
// its own recorded uninstall command is run instead (see ClearUSBDriver).
const wchar_t kMakerDriverPackage[] = L"VKO Datacard Drivers.exe";

bool Exists(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(path.c_str(), &data));
    return static_cast<bool>(find);
}

// Strips blanks and tabs at both ends: "  a b \t" gives "a b". A text of only blanks gives an
// empty string, because find_last_not_of would otherwise give npos.
std::wstring Trimmed(const std::wstring& text) {
    const size_t begin = text.find_first_not_of(L" \t");
    if (begin == std::wstring::npos)
        return std::wstring();
    return text.substr(begin, text.find_last_not_of(L" \t") + 1 - begin);
}

// The interpreter only ends by itself when it runs one command with /c; /k or a bare command would
// leave a hidden interpreter waiting for input while the worker waits for it.
std::wstring CommandForInterpreter(const std::wstring& params) {
    // A leading /c or /k (any letter case) is replaced by /c only when it stands alone as a
    // switch. "/k taskkill /f" becomes "/c taskkill /f", while "/cx" is kept and prefixed, giving
    // "/c /cx". Empty parameters give an empty command, which KillApps treats as nothing to stop.
    std::wstring command = Trimmed(params);
    if (command.size() >= 2 && command[0] == L'/' &&
        (std::towlower(command[1]) == L'c' || std::towlower(command[1]) == L'k') &&
        (command.size() == 2 || command[2] == L' '))
        command = Trimmed(command.substr(2));
    return command.empty() ? command : L"/c " + command;
}

// The driver package records a command line, normally a quoted program path, perhaps with switches.
void SplitRecordedCommand(const std::wstring& recorded, std::wstring& program, std::wstring& switches) {
    const std::wstring command = Trimmed(recorded);
    program = command;
    switches.clear();
    if (command.size() > 1 && command[0] == L'"') {
        const size_t close = command.find(L'"', 1);
        if (close != std::wstring::npos) {
            program = command.substr(1, close - 1);
            switches = Trimmed(command.substr(close + 1));
        }
    }
}

std::wstring SystemProgram(const wchar_t* name) {
    wchar_t folder[MAX_PATH] = {};
    // A failed call, or a system folder too long for the buffer, falls back to the bare file name.
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return name;
    return std::wstring(folder) + L"\\" + name;
}

} // namespace

void InstallEngine::KillApps() {
    wchar_t comspec[MAX_PATH + 1] = {};
    // GetEnvironmentVariableW returns the needed size when the value does not fit, so a length of
    // MAX_PATH or more means the buffer holds nothing usable and it is emptied.
    const DWORD length = GetEnvironmentVariableW(L"COMSPEC", comspec, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        comspec[0] = L'\0';
    const std::wstring command = CommandForInterpreter(ConfigValue(L"KillAppParams"));
    if (command.empty()) {
        TraceLine(L"[KillApps]no KillAppParams: nothing to stop");
        return;
    }
    helpers::RunCommand(L"", comspec, command, 1);
}

void InstallEngine::SetupUSBDriver() {
    TraceLine(L"[SetupUSBDriver]Entry");
    // Programs and parameters are paired by index, so both lists must have the same length. On a
    // mismatch nothing runs at all. An empty name or a file missing below m_dst_path skips only
    // its own pair.
    const std::vector<std::wstring> programs =
        ConfigList(m_Is64_flag == 1 ? L"DriverAppNameX64" : L"DriverAppNameX86");
    const std::vector<std::wstring> params = ConfigList(L"DriverInstallParams");
    if (programs.size() != params.size()) {
        TraceLine(L"[SetupUSBDriver]GetConfigs Error");
        return;
    }
    for (size_t i = 0; i < programs.size(); ++i) {
        const std::wstring path = m_dst_path + programs[i];
        if (programs[i].empty() || !Exists(path))
            continue;
        TraceLine(L"[SetupUSBDriver]App:: %s", path.c_str());
        helpers::RunCommand(L"", path, params[i], 1);
    }
}

void InstallEngine::ClearUSBDriver() {
    // Drivers are removed only when the kOptRemoveDrivers option is set.
    if (!(m_options & kOptRemoveDrivers))
        return;
    TraceLine(L"[ClearUSBDriver]Entry");
    const std::vector<std::wstring> programs =
        ConfigList(m_Is64_flag == 1 ? L"DriverAppNameX64" : L"DriverAppNameX86");
    const std::vector<std::wstring> params = ConfigList(L"DriverUninstallParams");
    if (programs.size() != params.size()) {
        TraceLine(L"[ClearUSBDriver]GetConfigs Error");
        return;
    }
    // With InstallFlag 2 or 3 the names are looked up below the destination; otherwise they are
    // looked up below the source path.
    const std::wstring& base = (InstallFlag == 2 || InstallFlag == 3) ? m_dst_path : m_src_path;
    // No install root (uninstall mode started outside one): the relative names would be looked up in
    // the current folder and run whatever lies there.
    if (base.empty())
        return;
    for (size_t i = 0; i < programs.size(); ++i) {
        const std::wstring path = base + programs[i];
        if (programs[i].empty() || !Exists(path))
            continue;
        TraceLine(L"[ClearUSBDriver]App:: %s", path.c_str());
        if (EndsWith(programs[i], L".msi")) {
            // The parameters name the package or product; the installer service program is the system's.
            helpers::RunCommand(m_src_path, SystemProgram(L"msiexec.exe"), params[i], 1);
        } else if (programs[i] == kMakerDriverPackage) {
            std::wstring recorded;
            // Without a recorded uninstall command this entry is skipped, and the file found below
            // the root is not run in its place.
            if (GetDriverUninstallString(recorded) != 1)
                continue;
            std::wstring program;
            std::wstring switches;
            SplitRecordedCommand(recorded, program, switches);
            // Switches recorded by the package come first, then the configured parameters. For
            // example, "/S" and "/norestart" give "/S /norestart"; if either side is empty, the
            // other is used alone.
            const std::wstring all = switches.empty()    ? params[i]
                                     : params[i].empty() ? switches
                                                         : switches + L" " + params[i];
            helpers::RunCommand(L"", program, all, 1);
        } else {
            helpers::RunCommand(L"", path, params[i], 1);
        }
    }
}

void InstallEngine::LaunchAfterInstall() {
    // The eject programs run first, then each AfterLoadApps name found in Bin\. The main program
    // runs last, and only when kOptLaunchAfterInstall is set.
    CallEjectDisk();
    const std::wstring bin = m_dst_path + L"Bin\\";
    for (const std::wstring& app : ConfigList(L"AfterLoadApps")) {
        if (!app.empty() && Exists(bin + app))
            helpers::RunCommand(L"", bin + app, L"", 0);
    }
    if (m_options & kOptLaunchAfterInstall) {
        const std::wstring main = ConfigValue(L"AppFileName");
        if (!main.empty() && Exists(bin + main))
            helpers::RunCommand(L"", bin + main, L"", 0);
    }
}

void InstallEngine::CallEjectDisk() {
    TraceLine(L"[CallEjectDisk]Entry");
    const std::vector<std::wstring> programs =
        ConfigList(m_Is64_flag == 1 ? L"EjectDiskAppX64" : L"EjectDiskAppX86");
    const std::vector<std::wstring> params = ConfigList(L"EjectDiskAppParams");
    if (programs.size() != params.size()) {
        TraceLine(L"[CallEjectDisk]GetConfigs Error");
        return;
    }
    for (size_t i = 0; i < programs.size(); ++i) {
        // "NULL" in the parameter list stands for no parameter, so that a list entry can still be
        // paired with its program.
        const std::wstring parameter = params[i] == L"NULL" ? std::wstring() : params[i];
        const std::wstring path = m_dst_path + programs[i];
        if (programs[i].empty() || !Exists(path))
            continue;
        TraceLine(L"[CallEjectDisk]App:: %s", path.c_str());
        // A parameter naming a batch file (longer than ".bat" itself) makes the batch below the
        // install root run with the quoted eject program path as its argument. For example,
        // "Eject.bat" with "Driver\\ej.exe" runs <root>Eject.bat "<root>Driver\\ej.exe". A missing
        // batch runs nothing for that entry.
        if (parameter.size() > 4 && EndsWith(parameter, L".bat")) {
            if (Exists(m_dst_path + parameter))
                helpers::RunCommand(L"", m_dst_path + parameter, L"\"" + path + L"\"", 0);
        } else {
            helpers::RunCommand(L"", path, parameter, 0);
        }
    }
}
