// Quiet installs that meet a fault on the way: the real install.exe from a copy of the sample medium
// with a damaged or missing archive, a file where the product folder belongs, a source file another
// program holds open, or a full disk. Each must end with its own exit code and leave the machine as it
// was: no record, no Run value, no shortcut, no program started, nothing of the product on disk. A
// read-only medium (the device's CD) must install a copy whose settings can be edited.
#include "install/app/exit_codes.h"
#include "tests/common/test_support.h"
#include "tests/install_quiet/started_programs.h"
#include "tools/dbgcap/capture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <functional>

using testsupport::Join;
using testsupport::PathExists;

namespace {

const wchar_t kGuid[] = L"{5B1E7C3A-8F24-4D6B-9A0E-3C7F21D84B69}"; // the sample product's record
const wchar_t kProduct[] = L"Parvel Mobile Suite";
const wchar_t kLinkName[] = L"Parvel Mobile Suite.lnk";
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"ParvelDeviceWatch";

// A successful install starts the main program and the device watcher. Everything this test process
// starts is in a job that ends with it; TearDown ends what runs from the scratch folder by then.
HANDLE g_job = nullptr;

class ProcessJob : public ::testing::Environment {
public:
    void SetUp() override {
        g_job = ::CreateJobObjectW(nullptr, nullptr);
        ASSERT_TRUE(g_job);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        EXPECT_TRUE(
            ::SetInformationJobObject(g_job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)));
        EXPECT_TRUE(::AssignProcessToJobObject(g_job, ::GetCurrentProcess()));
    }
};
::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new ProcessJob);

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

bool RecordPresent() {
    HKEY key = nullptr;
    const std::wstring path = std::wstring(testsupport::kUninstallKey) + L"\\" + kGuid;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(key);
    return true;
}

bool RunValuePresent() {
    return ::RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, RRF_RT_REG_SZ, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    return ::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) ? path : L"";
}

std::wstring StartMenuFolder() {
    return ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + kProduct;
}

std::wstring DesktopLink() {
    return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + kLinkName;
}

std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(Join(folder, L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (wcscmp(data.cFileName, L".") != 0 && wcscmp(data.cFileName, L"..") != 0)
            names.push_back(data.cFileName);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// Marks every file of a tree read-only, as a CD presents them.
void MarkReadOnly(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(Join(folder, L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring item = Join(folder, name);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            MarkReadOnly(item);
        else
            ::SetFileAttributesW(item.c_str(), data.dwFileAttributes | FILE_ATTRIBUTE_READONLY);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
}

std::wstring LuaString(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text)
        out += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
    return out + L"\"";
}

std::wstring IniValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t value[512] = {};
    ::GetPrivateProfileStringW(section, key, L"", value, 512, file.c_str());
    return value;
}

class FailedSteps : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_ = Join(TEST_TEMP_DIR, L"faults");
        testsupport::RemoveTree(scratch_);
        ::CreateDirectoryW(scratch_.c_str(), nullptr);
        medium_ = Join(scratch_, L"medium");
        testsupport::CopyFolder(std::wstring(TEST_BINARY_DIR) + L"\\medium", medium_);
        setup_ = medium_ + L"\\setup\\";
        data_ = medium_ + L"\\data\\";
        programs_ = Join(scratch_, L"Programs");
        ::CreateDirectoryW(programs_.c_str(), nullptr);
        testsupport::WriteBytes(Join(programs_, L"someone else's.txt"), "was here before");
        root_ = programs_ + L"\\" + kProduct;
        InstallInto(programs_);
        log_ = Join(scratch_, L"standins.log");
        ::SetEnvironmentVariableW(L"STANDIN_LOG", log_.c_str());
        RemoveTraces();
    }
    void TearDown() override {
        testsupport::EndProgramsStartedFrom(scratch_);
        ::SetEnvironmentVariableW(L"STANDIN_LOG", nullptr);
        RemoveTraces();
        if (!HasFailure()) {
            MarkWritable(scratch_);
            testsupport::RemoveTree(scratch_);
        }
    }

    // The default destination of a quiet install: folder + "\" + the product sub-folder.
    void InstallInto(const std::wstring& folder) {
        testsupport::SetScriptLine(setup_ + L"configs\\configs.lua", "DefaultInstallDir",
                                   "DefaultInstallDir = " + testsupport::Narrow(LuaString(folder)));
    }

    CaptureResult RunQuietInstall() {
        CaptureOptions options;
        options.workdir = setup_;
        options.timeoutMs = 240000;
        CaptureResult result = CaptureDebugOutput(L"\"" + setup_ + L"install.exe\" install:quiet", options);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        return result;
    }

    // What a run that did not install must leave: nothing of the product anywhere.
    void ExpectNothingInstalled() {
        EXPECT_FALSE(RecordPresent());
        EXPECT_FALSE(RunValuePresent());
        EXPECT_FALSE(PathExists(StartMenuFolder()));
        EXPECT_FALSE(PathExists(DesktopLink()));
        EXPECT_TRUE(testsupport::ReadBytes(log_).empty()) << "started: " << testsupport::ReadBytes(log_);
    }

    static void MarkWritable(const std::wstring& folder) {
        WIN32_FIND_DATAW data;
        HANDLE find = ::FindFirstFileW(Join(folder, L"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            return;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring item = Join(folder, name);
            ::SetFileAttributesW(item.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                MarkWritable(item);
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }

    static void RemoveTraces() {
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE,
                        (std::wstring(testsupport::kUninstallKey) + L"\\" + kGuid).c_str());
        HKEY run = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, &run) == ERROR_SUCCESS) {
            ::RegDeleteValueW(run, kRunValue);
            ::RegCloseKey(run);
        }
        testsupport::RemoveTree(StartMenuFolder());
        ::DeleteFileW(DesktopLink().c_str());
    }

    std::wstring scratch_, medium_, setup_, data_, programs_, root_, log_;
};

TEST_F(FailedSteps, EachFaultEndsTheRunWithItsCodeAndLeavesNothing) {
    HANDLE held = INVALID_HANDLE_VALUE;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        unsigned long exitCode;
        const char* traceLine;  // what the trace must say about it
        bool somethingInTheWay; // a file that was there before lies at the product folder's place
    };
    const Case cases[] = {
        {"damaged archive",
         [&] {
             ::SetFileAttributesW((data_ + L"Data.zdata").c_str(), FILE_ATTRIBUTE_NORMAL);
             testsupport::WriteBytes(data_ + L"Data.zdata", std::string(4096, 'x'));
         },
         kExitWorkFailed, "[ExtractPayload]archiver ended with 2: ", false},
        {"missing archive", [&] { ::DeleteFileW((data_ + L"Dataw.zdata").c_str()); }, kExitWorkFailed,
         "[ExtractPayload]archive missing: ", false},
        {"file in the way", [&] { testsupport::WriteBytes(root_, "a file, not a folder"); }, kExitWorkFailed,
         "[start]Install_Error_CreateFolder: ", true},
        {"source file held open",
         [&] {
             // Another program reads the file without sharing it, as a scanner or an open viewer may.
             held = ::CreateFileW((data_ + L"Bin\\Parvel.exe").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
             ASSERT_NE(INVALID_HANDLE_VALUE, held);
         },
         kExitWorkFailed, "[start]Install_Error_CopyPayload: ", false},
        {"full disk", // drive Q: of the test prefix reports no free space at all
         [&] {
             programs_ = L"Q:\\Programs";
             root_ = programs_ + L"\\" + kProduct;
             InstallInto(programs_);
         },
         kExitDestinationRefused, "[EntrySetupDlg]Install Path is Error!!", false},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        c.arrange();
        const std::vector<std::wstring> before = Names(programs_);
        CaptureResult run = RunQuietInstall();
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
        EXPECT_EQ(c.exitCode, run.exitCode);
        EXPECT_TRUE(Contains(run.lines, c.traceLine)) << Joined(run.lines);
        ExpectNothingInstalled();
        if (c.somethingInTheWay) {
            EXPECT_EQ("a file, not a folder", testsupport::ReadBytes(root_));
        } else {
            EXPECT_FALSE(PathExists(root_));
        }
        EXPECT_EQ(before, Names(programs_)); // what was there before stays, nothing else
    }
}

// The device's CD presents every file read-only. The installed copy must still take the settings edits
// and keep the language chosen for it.
TEST_F(FailedSteps, ReadOnlyMediumInstallsAWritableCopy) {
    MarkReadOnly(medium_);
    CaptureResult run = RunQuietInstall();
    EXPECT_EQ(static_cast<unsigned long>(kExitSuccess), run.exitCode) << Joined(run.lines);
    EXPECT_TRUE(RecordPresent());
    EXPECT_FALSE(Contains(run.lines, "WinBackUpDir[")) << Joined(run.lines);
    EXPECT_FALSE(Contains(run.lines, "InitLanguage[")) << Joined(run.lines);
    const std::wstring root = root_ + L"\\";
    EXPECT_FALSE(IniValue(root + L"RunEnv\\SaveSetting.ini", L"SaveSetting", L"WinBackUpDir").empty());
    EXPECT_EQ(L"ENGLISH", IniValue(root + L"RunEnv\\Init-Language.ini", L"Localize", L"Language"));
    for (const wchar_t* file : {L"Uninstall\\configs\\configs.lua", L"Uninstall\\install.exe",
                                L"Bin\\Parvel.exe", L"RunEnv\\SaveSetting.ini"}) {
        const DWORD attributes = ::GetFileAttributesW((root + file).c_str());
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, attributes) << testsupport::Narrow(file);
        EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY) << testsupport::Narrow(file);
    }
}

} // namespace
