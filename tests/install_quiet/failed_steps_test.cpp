// Quiet installs that meet a fault on the way: the real install.exe from a copy of the sample medium
// with a damaged or missing archive, a file where the product folder belongs, a source file another
// program holds open, or a full disk. Each must end with its own exit code and leave the machine as it
// was: no record, no Run value, no shortcut, no program started, nothing of the product on disk. A
// read-only medium (the device's CD) must install a copy whose settings can be edited.
#include "install/app/exit_codes.h"
#include "tests/install_quiet/quiet_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

using namespace quiettest;
using testsupport::PathExists;

namespace {

// A successful install starts the main program and the device watcher; TearDown ends what runs from
// the scratch folder by then.
::testing::Environment* const g_job = ::testing::AddGlobalTestEnvironment(new ProcessJob);

std::wstring DesktopLink() {
    return ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + kLinkName;
}

// Marks every file of a tree read-only, as a CD presents them, or clears the mark from every file and
// folder of it again.
void MarkReadOnly(const std::wstring& folder, bool readOnly) {
    testsupport::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data, const std::wstring& item) {
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!readOnly)
            ::SetFileAttributesW(item.c_str(), data.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
        else if (!isFolder)
            ::SetFileAttributesW(item.c_str(), data.dwFileAttributes | FILE_ATTRIBUTE_READONLY);
        if (isFolder)
            MarkReadOnly(item, readOnly);
    });
}

std::wstring IniValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t value[512] = {};
    ::GetPrivateProfileStringW(section, key, L"", value, 512, file.c_str());
    return value;
}

class FailedSteps : public MediumFixture {
protected:
    void SetUp() override {
        CopyMediumInto(L"faults");
        data_ = medium_ + L"\\data\\";
        programs_ = NewFolder(L"Programs");
        testsupport::WriteBytes(Join(programs_, L"someone else's.txt"), "was here before");
        root_ = programs_ + L"\\" + kProduct;
        InstallInto(programs_);
        log_ = Join(scratch_, L"standins.log");
        ::SetEnvironmentVariableW(L"STANDIN_LOG", log_.c_str());
        RemoveTraces();
    }
    void TearDown() override {
        EndProgramsStartedFrom(scratch_);
        ::SetEnvironmentVariableW(L"STANDIN_LOG", nullptr);
        RemoveTraces();
        if (!HasFailure()) {
            MarkReadOnly(scratch_, false);
            testsupport::RemoveTree(scratch_);
        }
    }

    void InstallInto(const std::wstring& folder) { SetDefaultInstallDir(setup_, folder); }

    // What a run that did not install must leave: nothing of the product anywhere.
    void ExpectNothingInstalled() {
        EXPECT_FALSE(RecordPresent());
        EXPECT_FALSE(RunValuePresent());
        EXPECT_FALSE(PathExists(StartMenuFolder()));
        EXPECT_FALSE(PathExists(DesktopLink()));
        EXPECT_TRUE(testsupport::ReadBytes(log_).empty()) << "started: " << testsupport::ReadBytes(log_);
    }

    static void RemoveTraces() {
        RemoveRecordAndRunValue();
        testsupport::RemoveTree(StartMenuFolder());
        ::DeleteFileW(DesktopLink().c_str());
    }

    std::wstring data_, programs_, root_, log_;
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
        CaptureResult run = RunQuietInstall(setup_);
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
    MarkReadOnly(medium_, true);
    CaptureResult run = RunQuietInstall(setup_);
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
