// What the suites share: texts for expectations and messages, files read and written whole, folder
// trees made and removed, their own copy of the sample product, and a registry record.
#pragma once

#include "common/scope_guards.h"
#include "common/text.h"
#include "tests/common/file_tree.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// UTF-8 both ways, as the product's files, logs and narrow interfaces hold text.
inline std::string Narrow(std::wstring_view wide) {
    return text::WideToUtf8(wide);
}
inline std::wstring Widen(std::string_view utf8) {
    return text::Utf8ToWide(utf8);
}

// The whole file; empty when it cannot be opened. Files a program under test still writes are read too.
inline std::string ReadBytes(const std::wstring& path) {
    guard::Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    if (!file)
        return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file.get(), chunk, sizeof(chunk), &got, nullptr) && got)
        bytes.append(chunk, got);
    return bytes;
}

inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// An empty folder TEST_TEMP_DIR\<name> (whatever an earlier run left there removed first); its path.
inline std::wstring FreshFolder(const std::wstring& name) {
    const std::wstring folder = Join(TEST_TEMP_DIR, name);
    RemoveTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

inline void CopyFolder(const std::wstring& src, const std::wstring& dst) {
    CreateDirectoryW(dst.c_str(), nullptr);
    ForEachEntry(src, [&](const WIN32_FIND_DATAW& data, const std::wstring& item) {
        const std::wstring target = Join(dst, data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyFolder(item, target);
        else
            CopyFileW(item.c_str(), target.c_str(), FALSE);
    });
}

inline std::wstring SampleFolder() {
    return std::wstring(TEST_SOURCE_DIR) + L"\\sample";
}

// A fresh setup folder TEST_TEMP_DIR\<name>\ holding the sample's configs, scripts and localize folders
// (and install.exe when asked). Returns it with a trailing backslash.
inline std::wstring MakeSetupFolder(const std::wstring& name, bool withInstallExe = false) {
    const std::wstring folder = FreshFolder(name);
    for (const wchar_t* part : {L"configs", L"scripts", L"localize"})
        CopyFolder(Join(SampleFolder(), part), Join(folder, part));
    if (withInstallExe)
        CopyFileW((std::wstring(TEST_BINARY_DIR) + L"\\bin\\install.exe").c_str(),
                  Join(folder, L"install.exe").c_str(), FALSE);
    return folder + L"\\";
}

// Replaces the line that assigns `key` in a configuration or localize script (UTF-8 text), or appends one.
inline void SetScriptLine(const std::wstring& script, const std::string& key, const std::string& assignment) {
    std::string text = ReadBytes(script);
    const std::string start = key + " = ";
    size_t at = text.compare(0, start.size(), start) == 0 ? 0 : text.find("\n" + start);
    if (at == std::string::npos) {
        text += "\n" + assignment + "\n";
    } else {
        if (at != 0)
            ++at;
        size_t end = text.find('\n', at);
        text.replace(at, end == std::string::npos ? std::string::npos : end - at, assignment);
    }
    WriteBytes(script, text);
}

inline const wchar_t* kUninstallKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// An uninstall record HKLM\<uninstall key>\<guid>, deleted again when the object goes.
class TestRecord {
public:
    explicit TestRecord(std::wstring guid) : guid_(std::move(guid)) { Remove(); }
    ~TestRecord() { Remove(); }
    TestRecord(const TestRecord&) = delete;
    TestRecord& operator=(const TestRecord&) = delete;

    void SetString(const wchar_t* name, const std::wstring& value, bool terminated = true) {
        SetRaw(name, REG_SZ, value.c_str(), (value.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
    }
    void SetRaw(const wchar_t* name, DWORD type, const void* data, size_t bytes) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Path().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(bytes));
            RegCloseKey(key);
        }
    }
    void Remove() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, Path().c_str()); }

private:
    std::wstring Path() const { return std::wstring(kUninstallKey) + L"\\" + guid_; }
    std::wstring guid_;
};

} // namespace testsupport
