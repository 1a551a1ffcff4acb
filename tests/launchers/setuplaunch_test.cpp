// The real setup launcher under Wine, beside a stand-in install.exe in a scratch folder.
#include "tests/launchers/launcher_harness.h"

#include "common/scope_guards.h"
#include "tests/common/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

using namespace harness;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

// The launcher's first debug line on every run, matched as a prefix.
const char kStamp[] = "[setuplaunch.exe]Compiled Date: ";

struct Medium {
    std::wstring folder; // the setup folder on the medium
    std::wstring launcher;
};

Medium MakeMedium(const std::wstring& caseName, bool withInstall,
                  const std::wstring& setupFolder = L"Setup Folder") {
    Medium m;
    m.folder = FreshScratch(caseName) + L"\\" + setupFolder;
    MakeFolders(m.folder);
    m.launcher = m.folder + L"\\setup.exe";
    CopyProgram(L"setuplaunch.exe", m.launcher);
    if (withInstall)
        CopyProgram(L"standin_install.exe", m.folder + L"\\install.exe");
    return m;
}

TEST(SetupLauncher, RunsInstallFromItsOwnFolderAndWaitsForIt) {
    const Medium m = MakeMedium(L"runs", true);
    ScopedEnv code(L"LAUNCHER_TEST_INSTALL_EXIT", L"7");
    ScopedEnv delay(L"LAUNCHER_TEST_INSTALL_DELAY_MS", L"400");

    CaptureResult r = RunLauncher(m.launcher, L""); // started from another folder (the test's scratch root)
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(0u, r.exitCode);
    EXPECT_EQ(1, InstallDoneCount(m.folder)) << "install had not ended when the launcher did";
    std::vector<InstallRecord> records = InstallRecords(m.folder);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("", records[0].tail);
    // Compared case-insensitively, because only the letter case of the current folder may differ.
    EXPECT_EQ(Lower(testsupport::Narrow(m.folder)), Lower(records[0].currentFolder));
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_THAT(r.lines[0], StartsWith(kStamp));
    // There are two spaces between install.exe and "exit code" (an empty tail).
    EXPECT_EQ("command " + testsupport::Narrow(m.folder) + "\\install.exe  exit code: 7\n", r.lines[1]);
}

// The folder is handled as wide text: its 8-bit form would name no folder at all.
TEST(SetupLauncher, RunsInstallFromAFolderOutsideTheAnsiCodePage) {
    const Medium m = MakeMedium(L"outside_code_page", true,
                                L"\u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430 \u4e2d\u6587");
    ASSERT_TRUE(Exists(m.launcher));

    CaptureResult r = RunLauncher(m.launcher, L"");
    EXPECT_EQ(0u, r.exitCode);
    EXPECT_EQ(1, InstallDoneCount(m.folder)) << "install beside the launcher did not run";
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_THAT(r.lines[1], StartsWith("command "));
}

TEST(SetupLauncher, CutsADebugLineAt255Bytes) {
    // A setup folder of 235 characters wherever the scratch folder is: the line is longer than 255 bytes,
    // and the programs' paths stay within MAX_PATH.
    const Medium m = MakeMedium(L"cut", true, std::wstring(235 - TempPath(L"cut").size() - 1, L'd'));
    ASSERT_TRUE(Exists(m.launcher));
    // If the prefix is n characters, the setup folder is 235 - n - 1 'd's, so its full path is 235
    // characters. install.exe is then at 247 characters, and the line is 8 + 235 + 12 + 15 = 270
    // bytes.
    const std::string full = "command " + testsupport::Narrow(m.folder) + "\\install.exe  exit code: 0\n";
    ASSERT_GT(full.size(), 255u);

    CaptureResult r = RunLauncher(m.launcher, L"");
    EXPECT_EQ(1, InstallDoneCount(m.folder));
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_EQ(full.substr(0, 255), r.lines[1]);
}

TEST(SetupLauncher, MissingInstallGivesOneLine) {
    const Medium m = MakeMedium(L"missing", false);
    CaptureResult r = RunLauncher(m.launcher, L"");
    // A missing install.exe still gives exit code 0; only the second debug line reports the
    // failure.
    EXPECT_EQ(0u, r.exitCode);
    ASSERT_EQ(2u, r.lines.size());
    EXPECT_THAT(r.lines[1], StartsWith("run_bat_command() error, Code = "));
}

TEST(SetupLauncher, SecondInstanceRunsNothingWhileTheFirstWaits) {
    const Medium m = MakeMedium(L"twice", true);
    ScopedEnv hold(L"LAUNCHER_TEST_INSTALL_HOLD", L"LauncherTestSetupHold");
    guard::KernelObject release(CreateEventW(nullptr, TRUE, FALSE, L"LauncherTestSetupHold"));

    std::wstring line = L"\"" + m.launcher + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // The first launcher is started directly, not through RunLauncher, so the test goes on while
    // it waits. Its record shows that install is running before the second launch.
    ASSERT_TRUE(
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, TEST_TEMP_DIR, &si, &pi));
    guard::KernelObject first(pi.hProcess);
    guard::KernelObject firstThread(pi.hThread);
    ASSERT_TRUE(WaitFor([&] { return InstallRecords(m.folder).size() == 1; }));

    CaptureResult second = RunLauncher(m.launcher, L"");
    EXPECT_EQ(0u, second.exitCode);
    ASSERT_EQ(1u, second.lines.size());
    EXPECT_THAT(second.lines[0], StartsWith(kStamp));
    // A zero-timeout wait returning WAIT_TIMEOUT shows that the first launcher was still waiting
    // after the second one ended.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(first.get(), 0)) << "the first launcher stopped waiting";

    SetEvent(release.get());
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first.get(), 20000));
    // After the release, one record and one done file show that the second instance started no
    // install.
    EXPECT_EQ(1u, InstallRecords(m.folder).size());
    EXPECT_EQ(1, InstallDoneCount(m.folder));
}

} // namespace
