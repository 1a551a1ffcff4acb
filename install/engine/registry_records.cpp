// The uninstall record, the product's Run-key entries and the helper program run beside them.
#include "install/engine/install_engine.h"

#include "install/config/tiny_lua.h"
#include "install/engine/file_helpers.h"
#include "install/engine/installed_state.h"
#include "install/engine/product_folder.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"

#include <vector>

namespace {

// Run-key entries live under HKEY_LOCAL_MACHINE, so adding and deleting them both need write
// access to that hive.
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
// Fixed record read only by GetDriverUninstallString, independent of the configured KEY and GUID.
const wchar_t kDriverRecord[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6D3A41E2-9C57-4F08-B1D4-2E7A95C0F318}_is1";
// Appended after the quoted or bare uninstaller path in the record's UninstallString value.
const wchar_t kUninstallMarker[] = L" $InstallShield Installation Information$";
constexpr DWORD kRecordVersion = 0x0F000000;

// FindFirstFileW accepts wildcards, so a name containing * or ? counts as existing when anything
// matches it. The guard closes the search handle.
bool Exists(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(path.c_str(), &data));
    return static_cast<bool>(find);
}

// The size passed includes the terminating zero, so a reader that trusts the stored length still
// gets a terminated string. An empty string writes two bytes.
LSTATUS SetString(HKEY key, const wchar_t* name, const std::wstring& data) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

// A command line whose program path has blanks must quote it, or Windows tries "C:\Program.exe"
// and its siblings first.
std::wstring QuotedIfBlank(const std::wstring& path) {
    return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

// The record key must name one subkey: an empty "GUID" would write into (or delete) "KEY" itself.
bool UsableRecordNames(const std::wstring& key, const std::wstring& guid) {
    return !key.empty() && IsPlainName(guid);
}

// base = the folder holding "Bin\"; empty when there is none (uninstall mode started outside an
// install root), where "Bin\..." would name a program in whatever the current folder is.
void RunHelperProgram(const std::wstring& base, const wchar_t* paramsKey) {
    // The run is skipped when base is empty, when no program name is configured, or when the
    // program is not present under Bin.
    if (base.empty())
        return;
    const std::wstring binFolder = base + L"Bin\\";
    const std::wstring name = ConfigValue(L"VKOapkinstallName");
    if (name.empty())
        return;
    const std::wstring program = binFolder + name;
    // The program gets the parameters configured under paramsKey and an empty working-folder
    // argument.
    if (Exists(program))
        helpers::RunCommand(L"", program, ConfigValue(paramsKey), 1);
}

// Creates the record subkey when it is missing and overwrites its values otherwise. The parent KEY
// must already exist, because it is only opened. The single value writes are not checked, so true
// only means the record key was opened or created.
bool WriteRecord(const std::wstring& dst) {
    std::wstring keyPath;
    std::wstring guid;
    GetUninstallRecordNames(keyPath, guid);
    if (!UsableRecordNames(keyPath, guid)) {
        TraceLine(L"[add_regs]no usable KEY/GUID (%s, %s): record not written", keyPath.c_str(),
                  guid.c_str());
        return false;
    }
    guard::RegKey parent;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_WRITE, parent.out());
    if (status != ERROR_SUCCESS) {
        TraceLine(L"[add_regs]RegOpenKeyEx(%s): Error[%d]", keyPath.c_str(), static_cast<int>(status));
        return false;
    }
    guard::RegKey record;
    status = RegCreateKeyExW(parent.get(), guid.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                             nullptr, record.out(), nullptr);
    if (status != ERROR_SUCCESS) {
        TraceLine(L"[add_regs]RegCreateKeyEx(%s): Error[%d]", guid.c_str(), static_cast<int>(status));
        return false;
    }
    SetString(record.get(), L"AppVersion", ConfigValue(L"AppVersion"));
    SetString(record.get(), L"InstallLocation", dst);
    SetString(record.get(), L"DisplayName", ConfigValue(L"SoftwareName"));
    SetString(record.get(), L"VKOFlag", ConfigValue(L"VKOFlag"));
    SetString(record.get(), L"UninstallString",
              QuotedIfBlank(dst + L"Uninstall" + L"\\Uninstall.exe") + kUninstallMarker);
    SetString(record.get(), L"Publisher", ConfigValue(L"Publisher"));
    // DisplayIcon is dst joined directly to LinkIconPath, so that configured path is taken
    // relative to the install root.
    SetString(record.get(), L"DisplayIcon", dst + ConfigValue(L"LinkIconPath"));
    SetString(record.get(), L"LogFile", L"");
    const DWORD version = kRecordVersion;
    RegSetValueExW(record.get(), L"Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version),
                   sizeof(version));
    return true;
}

void DeleteRunValues(HKEY run, const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
        if (name.empty())
            continue; // an empty element would remove the key's default value, which is not ours
        const LSTATUS status = RegDeleteValueW(run, name.c_str());
        // Values that are already absent are not traced, so clearing twice stays quiet.
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && status != ERROR_PATH_NOT_FOUND)
            TraceLine(L"[clear_regs]RegDeleteValue(%s): Error[%d]", name.c_str(), static_cast<int>(status));
    }
}

} // namespace

int InstallEngine::write_record() {
    return WriteRecord(m_dst_path) ? 1 : 0;
}

int InstallEngine::add_regs() {
    // The result is not used: the Run entries and the helper program are still handled when the
    // record could not be written.
    WriteRecord(m_dst_path);

    guard::RegKey run;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, run.out());
    if (status != ERROR_SUCCESS) {
        TraceLine(L"[add_regs]RegOpenKeyEx(%s): Error[%d]", kRunKey, static_cast<int>(status));
    } else {
        const std::vector<std::wstring> names = ConfigList(L"PowerOnLoadDisplayName");
        const std::vector<std::wstring> files = ConfigList(L"PowerOnLoadFileName");
        // The two lists are paired by position. With a different count, for example 3 names and 2
        // files, nothing is written to the Run key and the helper program is not run.
        if (names.size() != files.size()) {
            TraceLine(L"[add_regs]GetConfigs Error");
            return 0;
        }
        for (size_t i = 0; i < names.size(); ++i) {
            const std::wstring program = m_dst_path + L"Bin\\" + files[i];
            // A pair is skipped when either text is empty or the program is not present under Bin,
            // so no entry is written for a file that is not there.
            if (names[i].empty() || files[i].empty() || !Exists(program))
                continue;
            const LSTATUS written = SetString(run.get(), names[i].c_str(), QuotedIfBlank(program));
            if (written != ERROR_SUCCESS)
                TraceLine(L"[add_regs]RegSetValueEx(%s): Error[%d]", names[i].c_str(),
                          static_cast<int>(written));
        }
    }
    RunHelperProgram(m_dst_path, L"VKOapkInstallParams");
    return 1;
}

int InstallEngine::clear_regs() {
    // The record goes first. remove_record always returns 1, so the result comes from
    // clear_run_entries, which also returns 1.
    remove_record();
    return clear_run_entries();
}

int InstallEngine::remove_record() {
    std::wstring keyPath;
    std::wstring guid;
    GetUninstallRecordNames(keyPath, guid);
    if (!UsableRecordNames(keyPath, guid)) {
        TraceLine(L"[clear_regs]no usable KEY/GUID (%s, %s): record left", keyPath.c_str(), guid.c_str());
        // Unusable names and a parent that cannot be opened are only traced, and the caller still
        // sees 1.
        return 1;
    }
    guard::RegKey parent;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_WRITE, parent.out());
    if (status != ERROR_SUCCESS) {
        TraceLine(L"[clear_regs]RegOpenKeyEx(%s): Error[%d]", keyPath.c_str(), static_cast<int>(status));
        return 1;
    }
    // RegDeleteKeyW removes only a key without subkeys; a record that has any stays, and the
    // failure is only traced.
    const LSTATUS deleted = RegDeleteKeyW(parent.get(), guid.c_str());
    if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND && deleted != ERROR_PATH_NOT_FOUND)
        TraceLine(L"[clear_regs]RegDeleteKey(%s): Error[%d]", guid.c_str(), static_cast<int>(deleted));
    return 1;
}

int InstallEngine::clear_run_entries() {
    guard::RegKey run;
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, run.out());
    if (status != ERROR_SUCCESS) {
        TraceLine(L"[clear_regs]RegOpenKeyEx(%s): Error[%d]", kRunKey, static_cast<int>(status));
    } else {
        DeleteRunValues(run.get(), ConfigList(L"PowerOnLoadDisplayName"));
        // Run values under the names of both lists are removed; names in neither list stay.
        DeleteRunValues(run.get(), ConfigList(L"PowerOnLoadOldDisplayName"));
    }
    // m_src_path is the install root in uninstall mode, or empty when the program was started
    // outside an Uninstall folder; when it is empty RunHelperProgram does nothing.
    RunHelperProgram(m_src_path, L"VKOapkUninstallParams");
    return 1;
}

int GetDriverUninstallString(std::wstring& command) {
    command.clear();
    guard::RegKey record;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverRecord, 0, KEY_READ, record.out()) != ERROR_SUCCESS)
        return 0;
    // Read at its real length and terminate it ourselves: a stored string need not end with a zero.
    DWORD type = 0;
    DWORD bytes = 0;
    // This first query passes no buffer and only learns the type and the size in bytes.
    LSTATUS status = RegQueryValueExW(record.get(), L"UninstallString", nullptr, &type, nullptr, &bytes);
    if (status == ERROR_SUCCESS && type != REG_SZ && type != REG_EXPAND_SZ)
        status = ERROR_INVALID_DATA;
    std::vector<wchar_t> text;
    if (status == ERROR_SUCCESS) {
        // The buffer is one element longer than the stored size and zero-filled, so text.data() is
        // terminated even when the stored string is not. For example, 10 bytes give 6 elements.
        text.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        status = RegQueryValueExW(record.get(), L"UninstallString", nullptr, &type,
                                  reinterpret_cast<BYTE*>(text.data()), &bytes);
    }
    // A value that grew between the two queries makes the second query fail with ERROR_MORE_DATA,
    // and that case also ends here.
    if (status != ERROR_SUCCESS) {
        TraceLine(L"[IsAlreadyInstalled]RegQueryValueEx(%s)ERROR[%d]", L"UninstallString",
                  static_cast<int>(status));
        return 0;
    }
    command = text.data();
    return 1;
}
