/*
 * Reads the installed copy's uninstall record. Each public reader gets the record names from the
 * configuration through GetUninstallRecordNames. ReadRecordValue then opens
 * HKEY_LOCAL_MACHINE\KEY\GUID again for every value, copies that one value into a fixed buffer and
 * sorts the outcome into Ok, TooLong or Failed. IsAlreadyInstalled turns that outcome into 1 or 0,
 * and ReadRecordText turns it into the length of the text.
 */
#include "install/engine/installed_state.h"

#include "common/scope_guards.h"
#include "common/trace_line.h"
#include "install/config/tiny_lua.h"

#include <windows.h>

namespace {

constexpr DWORD kValueChars = 256; // at most 255 characters and the terminator

// Failed means the names, the record or the value could not be read. TooLong means the value
// exists but does not fit in kValueChars - 1 characters.
enum class ReadResult { Ok, TooLong, Failed };

struct RecordTraces {
    const wchar_t* open;
    const wchar_t* query;
};

// Reads one value of the uninstall record. The registry does not promise a terminated string, so the
// text is cut at the returned size; a value of kValueChars characters or more counts as too long.
ReadResult ReadRecordValue(const wchar_t* valueName, std::wstring& text, const RecordTraces& traces) {
    std::wstring key;
    std::wstring guid;
    GetUninstallRecordNames(key, guid);
    if (key.empty() || guid.empty())
        return ReadResult::Failed; // without both names there is no record to look at
    guard::RegKey parent;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, parent.out()) != ERROR_SUCCESS)
        return ReadResult::Failed;
    guard::RegKey record;
    LONG rc = RegOpenKeyExW(parent.get(), guid.c_str(), 0, KEY_READ, record.out());
    if (rc != ERROR_SUCCESS) {
        TraceLine(traces.open, guid.c_str(), static_cast<int>(rc));
        return ReadResult::Failed;
    }
    // The query is offered only kValueChars characters through bytes, so the extra element stays
    // zero and the buffer always keeps a terminator.
    wchar_t buffer[kValueChars + 1] = {};
    DWORD type = 0;
    DWORD bytes = kValueChars * sizeof(wchar_t);
    rc = RegQueryValueExW(record.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    if (rc == ERROR_MORE_DATA)
        return ReadResult::TooLong;
    if (rc != ERROR_SUCCESS) {
        TraceLine(traces.query, valueName, static_cast<int>(rc));
        return ReadResult::Failed;
    }
    text.clear();
    // Values of any other type leave text empty and still report Ok.
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // Example: a value of 255 characters plus its terminator returns 512 bytes, so 256
        // characters are assigned and wcsnlen cuts them to 255, which is kept. 256 characters
        // stored without a terminator also fit in 512 bytes, but they stay 256 long and count as
        // TooLong.
        text.assign(buffer, bytes / sizeof(wchar_t));
        text.resize(wcsnlen(text.c_str(), text.size()));
        if (text.size() >= kValueChars)
            return ReadResult::TooLong;
    }
    return ReadResult::Ok;
}

int ReadRecordText(const wchar_t* valueName, std::wstring& text) {
    static const RecordTraces kTraces = {L"[GetInstalledPath]RegOpenKeyEx(%s)ERROR[%d]",
                                         L"[GetInstalledPath]RegQueryValueEx(%s)ERROR[%d]"};
    std::wstring value;
    const ReadResult result = ReadRecordValue(valueName, value, kTraces);
    if (result == ReadResult::Failed)
        return 0;
    // TooLong clears the caller's string and reports length 0. Failed returns before this line and
    // leaves the caller's string as it was.
    text = result == ReadResult::Ok ? value : std::wstring();
    return static_cast<int>(text.size());
}

} // namespace

void GetUninstallRecordNames(std::wstring& key, std::wstring& guid) {
    key = ConfigValue(L"KEY");
    guid = ConfigValue(L"GUID");
}

int IsAlreadyInstalled(std::wstring& version) {
    static const RecordTraces kTraces = {L"[IsAlreadyInstalled]RegOpenKeyEx(%s)ERROR[%d]",
                                         L"[IsAlreadyInstalled]RegQueryValueEx(%s)ERROR[%d]"};
    std::wstring value;
    const ReadResult result = ReadRecordValue(L"AppVersion", value, kTraces);
    if (result == ReadResult::Failed)
        return 0;
    // A record whose version is too long still counts as installed, only with an empty version.
    version = result == ReadResult::Ok ? value : std::wstring();
    return 1;
}

int GetInstalledPath(std::wstring& path) {
    return ReadRecordText(L"InstallLocation", path);
}

int GetInstalledDisplayName(std::wstring& name) {
    return ReadRecordText(L"DisplayName", name);
}
