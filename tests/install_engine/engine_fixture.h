// Shared ground for the install-engine tests: a private copy of the sample medium per test, a clean
// machine (uninstall record, Run values, shortcuts, backup folder, work folder) before and after each
// test, the progress reports the engine made, and the stand-in programs' log.
#pragma once

#include "install/engine/install_engine.h"
#include "common/scope_guards.h"
#include "install/config/tiny_lua.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace enginetest {

// Names of the sample configuration (sample/configs/configs.lua).
extern const wchar_t kGuid[];
extern const wchar_t kUninstallKey[];
extern const wchar_t kRunKey[];
extern const wchar_t kProduct[]; // "AppSubPath", also "SoftwareName"
extern const wchar_t kLinkName[];

struct Report {
    int mode;
    int from;
    int to;
    std::wstring key;
    HWND owner;
    bool operator==(const Report& o) const {
        return mode == o.mode && from == o.from && to == o.to && key == o.key && owner == o.owner;
    }
};
void PrintTo(const Report& r, std::ostream* os);

struct LogEntry {
    std::wstring program; // file name of the stand-in
    std::wstring args;    // command-line tail
    std::wstring folder;  // working folder (no trailing backslash); empty on an "end" line (args "end")
    bool operator==(const LogEntry& o) const {
        return lstrcmpiW(program.c_str(), o.program.c_str()) == 0 && args == o.args &&
               lstrcmpiW(folder.c_str(), o.folder.c_str()) == 0;
    }
};
void PrintTo(const LogEntry& e, std::ostream* os);

// Files and folders
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
using testsupport::CopyFolder;
using testsupport::ReadBytes;
using testsupport::RemoveTree;
using testsupport::WriteBytes;
// Every file and folder below `path`, one per line (for failure messages).
std::string ListTree(const std::wstring& path);
std::wstring WithSlash(const std::wstring& path);
std::wstring ShellFolder(int csidl);
std::wstring TempFolder();
// The all-users documents folder + "\\Parvel Mobile Suite\\SettingsBackup\\".
std::wstring BackupFolder();

// Registry (HKEY_LOCAL_MACHINE)
bool ReadValue(const std::wstring& key, const std::wstring& name, std::wstring& text, DWORD& type);
bool KeyExists(const std::wstring& key);
void SetStringValue(const std::wstring& key, const std::wstring& name, const std::wstring& text);
void DeleteKeyTree(const std::wstring& key);

struct LinkInfo {
    std::wstring target, workdir, icon;
    int iconIndex = -1;
};
bool ReadLink(const std::wstring& file, LinkInfo& info);

std::wstring IniValue(const std::wstring& file, const std::wstring& section, const std::wstring& key);
std::string XmlText(const std::wstring& file, const char* element); // text of Config_GUI/<element>

// Polls until `done` holds or `ms` have passed; the result says whether it held.
template <typename F> bool WaitUntil(F done, unsigned ms) {
    for (unsigned waited = 0;; waited += 50) {
        if (done())
            return true;
        if (waited >= ms)
            return false;
        Sleep(50);
    }
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Appends Lua assignments to the configuration of the copy's setup folder (later ones win).
    void Configure(const std::string& lines) const { Configure(setup_, lines); }
    static void Configure(const std::wstring& setupFolder, const std::string& lines);

    // Mode 1 into programs_, with the given option bits; returns the installed root.
    std::wstring InstallFresh(InstallEngine& engine, unsigned options);

    std::vector<LogEntry> Log() const;
    void ClearLog() const;
    static std::vector<Report>& Reports();
    static void CleanMachine();

    std::wstring scratch_;  // private folder of this test, with a trailing backslash
    std::wstring medium_;   // copy of the sample medium
    std::wstring setup_;    // its setup folder (program folder of the engine)
    std::wstring data_;     // its payload folder
    std::wstring programs_; // parent folder offered as destination
    std::wstring log_;      // stand-in log
    std::wstring standin_;  // the stand-in program, to copy under other names
};

} // namespace enginetest
