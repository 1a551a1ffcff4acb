// Outside programs: driver lists paired with their parameters, the maker's recorded uninstaller, the
// eject program and its batch file, the programs after an install, and the stop command.
#include "tests/install_engine/engine_fixture.h"

#include "common/win32_threads.h"
#include "install/app/run_state.h"

using namespace enginetest;

namespace {

// Registry path of the uninstall record that MakerDriverPackageRunsItsRecordedUninstaller writes
// and deletes. GetDriverUninstallString reads UninstallString from it: 1 with the text while the
// record exists, 0 once the key tree is gone.
const wchar_t kDriverRecord[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6D3A41E2-9C57-4F08-B1D4-2E7A95C0F318}_is1";

class Programs : public EngineTest {
protected:
    // An installed-looking tree with stand-ins under the given relative names.
    InstallEngine& Prepared(std::initializer_list<const wchar_t*> names) {
        // root_ is set first because Ran and the loops' expected entries join their relative
        // folders to it. A second Prepared call in a loop reuses the same folder, and CopyFileW
        // with FALSE overwrites the copies already there.
        root_ = scratch_ + L"Parvel\\";
        // The empty name creates root_ itself before Driver and Bin. CreateDirectoryW makes only
        // the last level, so this order is needed.
        for (const wchar_t* folder : {L"", L"Driver", L"Bin"})
            CreateDirectoryW((root_ + folder).c_str(), nullptr);
        // Only the listed names get a program. A configured name not in the list stays absent on
        // disk, which is how tests check that missing programs are skipped.
        for (const wchar_t* name : names)
            CopyFileW(standin_.c_str(), (root_ + name).c_str(), FALSE);
        engine_.m_dst_path = root_;
        // The source is the setup medium, so steps that look for programs under m_src_path find
        // none of the copies placed under root_.
        engine_.m_src_path = setup_;
        // 1 selects the X64 driver list. ThirtyTwoBitListOnThirtyTwoBitWindows overrides it to 0
        // after Prepared returns.
        engine_.m_Is64_flag = 1;
        return engine_;
    }
    // Expected entry for a program started with args in root_\folder. The folder is relative so
    // case tables stay independent of scratch_.
    LogEntry Ran(const wchar_t* program, const wchar_t* args, const wchar_t* folder) const {
        return {program, args, root_ + folder};
    }
    // An entry with args "end" and no folder. In DriverInstallersRunInListOrderEachWaitedFor, A's
    // End entry comes before B's Ran entry, and that order is what shows A was waited for.
    LogEntry End(const wchar_t* program) const { return {program, L"end", L""}; }

    // Shared by every Prepared call in one test, so m_options and the 64-bit flag carry over
    // between loop rounds unless a round sets them again.
    InstallEngine engine_;
    std::wstring root_;
};

TEST_F(Programs, DriverInstallersRunInListOrderEachWaitedFor) {
    // Three programs paired with three parameter elements. missing.exe has "/m" but no file, so
    // the expected log holds only A and B.
    Configure("DriverAppNameX64 = \"Driver\\\\A.exe,Driver\\\\B.exe,Driver\\\\missing.exe\"\n"
              "DriverInstallParams = \"/a,,/m\"");
    // Each copy of standin_ stays alive 300 ms. If the engine did not wait, B's entry could land
    // before A's End entry.
    SetEnvironmentVariableW(L"STANDIN_SLEEP_MS", L"300");
    Prepared({L"Driver\\A.exe", L"Driver\\B.exe"}).SetupUSBDriver();
    // An empty element between commas runs its program without parameters.
    const std::vector<LogEntry> ran = {Ran(L"A.exe", L"/a", L"Driver"), End(L"A.exe"),
                                       Ran(L"B.exe", L"", L"Driver"), End(L"B.exe")};
    // The comparison is exact, so both the order and the count of entries are checked.
    EXPECT_EQ(ran, Log());
}

TEST_F(Programs, ThirtyTwoBitListOnThirtyTwoBitWindows) {
    // Each bitness gets its own list. With the flag at 0 only the X86 list applies, so B, which is
    // named only in the X64 list, must not run.
    Configure("DriverAppNameX86 = \"Driver\\\\A.exe\"\nDriverAppNameX64 = \"Driver\\\\B.exe\"\n"
              "DriverInstallParams = \"/x\"");
    InstallEngine& engine = Prepared({L"Driver\\A.exe", L"Driver\\B.exe"});
    // Set after Prepared, which always writes 1.
    engine.m_Is64_flag = 0;
    engine.SetupUSBDriver();
    const std::vector<LogEntry> ran = {Ran(L"A.exe", L"/x", L"Driver")};
    EXPECT_EQ(ran, Log());
}

// Each case gives a two-element parameter list. The test expects the step to start nothing, not
// even the programs that do exist on disk.
TEST_F(Programs, MismatchedListsRunNothing) {
    struct Case {
        const char* config;
        // A pointer to a member function, so one loop drives SetupUSBDriver, ClearUSBDriver and
        // CallEjectDisk alike.
        void (InstallEngine::*step)();
        // ClearUSBDriver runs nothing without kOptRemoveDrivers (see
        // DriversAreRemovedOnlyWhenAsked). Its case sets the bit so that an empty log shows the
        // mismatch, not the missing option.
        unsigned options;
    };
    const Case cases[] = {
        {"DriverInstallParams = \"/a,/b\"", &InstallEngine::SetupUSBDriver, 0},
        {"DriverUninstallParams = \"/a,/b\"", &InstallEngine::ClearUSBDriver, kOptRemoveDrivers},
        {"EjectDiskAppParams = \"NULL,NULL\"", &InstallEngine::CallEjectDisk, 0},
    };
    for (const Case& c : cases) {
        Configure(c.config);
        InstallFlag = 3;
        InstallEngine& engine = Prepared({L"Driver\\DriverSetup64.exe", L"Bin\\EjectDisk.exe"});
        engine.m_options = c.options;
        (engine.*c.step)();
        // CallEjectDisk does not wait for its program (see EjectProgramParameters). The pause
        // gives a wrongly started program time to write its entry before the log is checked.
        Sleep(300);
        EXPECT_TRUE(Log().empty()) << c.config;
    }
}

TEST_F(Programs, DriversAreRemovedOnlyWhenAsked) {
    // Round 0 also sets kOptBackupSettings and kOptStartMenuShortcuts, so only the
    // kOptRemoveDrivers bit decides whether DriverSetup64.exe runs with "/uninstall /quiet".
    for (unsigned options : {0u, unsigned(kOptRemoveDrivers)}) {
        // The log is cleared each round because engine_ and the log persist across rounds.
        ClearLog();
        InstallFlag = 3;
        InstallEngine& engine = Prepared({L"Driver\\DriverSetup64.exe"});
        engine.m_options = options | kOptBackupSettings | kOptStartMenuShortcuts;
        engine.ClearUSBDriver();
        const std::vector<LogEntry> expected =
            options ? std::vector<LogEntry>{Ran(L"DriverSetup64.exe", L"/uninstall /quiet", L"Driver")}
                    : std::vector<LogEntry>{};
        EXPECT_EQ(expected, Log()) << options;
    }
}

// The maker's package is removed through the command its own record holds: a quoted program path,
// perhaps followed by switches of its own.
TEST_F(Programs, MakerDriverPackageRunsItsRecordedUninstaller) {
    Configure("DriverAppNameX64 = \"VKO Datacard Drivers.exe\"\nDriverUninstallParams = \"/NORESTART\"");
    const std::wstring uninstaller = scratch_ + L"Driver Package\\unins000.exe";
    CreateDirectoryW((scratch_ + L"Driver Package").c_str(), nullptr);
    CopyFileW(standin_.c_str(), uninstaller.c_str(), FALSE);
    // A quoted path followed by the record's own switch. The expected run puts /SILENT first and
    // appends the configured /NORESTART, with the uninstaller's own folder as working folder.
    SetStringValue(kDriverRecord, L"UninstallString", L"\"" + uninstaller + L"\" /SILENT");

    InstallFlag = 2;
    InstallEngine& engine = Prepared({L"VKO Datacard Drivers.exe"});
    engine.m_options = kOptRemoveDrivers;
    engine.ClearUSBDriver();
    const std::vector<LogEntry> ran = {
        {L"unins000.exe", L"/SILENT /NORESTART", scratch_ + L"Driver Package"}};
    EXPECT_EQ(ran, Log());

    std::wstring command;
    // The value comes back exactly as stored, quotes and switch included.
    EXPECT_EQ(1, GetDriverUninstallString(command));
    EXPECT_EQ(L"\"" + uninstaller + L"\" /SILENT", command);
    DeleteKeyTree(kDriverRecord);
    // Once the record's key tree is deleted, the lookup reports 0.
    EXPECT_EQ(0, GetDriverUninstallString(command));
}

TEST_F(Programs, EjectProgramParameters) {
    struct Case {
        const char* param;
        std::vector<LogEntry> ran; // folders relative to the root
    };
    // "NULL" gives no parameters and plain text is passed as is. A .bat path runs the batch file,
    // which starts EjectDisk.exe itself. A batch file that does not exist starts nothing.
    const Case cases[] = {
        {"NULL", {{L"EjectDisk.exe", L"", L"Bin"}}},
        {"/eject F:", {{L"EjectDisk.exe", L"/eject F:", L"Bin"}}},
        {"Bin\\\\EjectDisk.bat",
         {{L"EjectDisk.exe", L"", L"Bin"}}}, // the batch file runs the program it is given
        {"Bin\\\\Missing.bat", {}},
    };
    for (const Case& c : cases) {
        ClearLog();
        Configure(std::string("EjectDiskAppParams = \"") + c.param + "\"");
        InstallEngine& engine = Prepared({L"Bin\\EjectDisk.exe"});
        // EjectDisk.bat from the sample data is placed in every case, so only the configured
        // parameter decides whether a batch file is used.
        CopyFileW((data_ + L"Bin\\EjectDisk.bat").c_str(), (root_ + L"Bin\\EjectDisk.bat").c_str(), FALSE);
        engine.CallEjectDisk();
        std::vector<LogEntry> expected;
        for (const LogEntry& e : c.ran)
            expected.push_back({e.program, e.args, root_ + e.folder});
        // The eject program is not waited for. When something should run, the test polls up to 20
        // s; when nothing should, a 1 s pause precedes the empty-log check.
        if (!expected.empty())
            EXPECT_TRUE(WaitUntil([&] { return !Log().empty(); }, 20000)) << c.param;
        else
            Sleep(1000);
        EXPECT_EQ(expected, Log()) << c.param;
    }
}

TEST_F(Programs, AfterInstallProgramsSkipMissingOnesAndAreNotWaitedFor) {
    // missing.exe has no file and is skipped without stopping the list, so devwatch.exe after it
    // still starts.
    Configure("AfterLoadApps = \"missing.exe,devwatch.exe\"\nEjectDiskAppParams = \"NULL\"");
    // Each copy lives 3 s, so a call that returns in under 3000 ms cannot have waited for any of
    // them.
    SetEnvironmentVariableW(L"STANDIN_SLEEP_MS", L"3000");
    InstallEngine& engine = Prepared({L"Bin\\devwatch.exe", L"Bin\\Parvel.exe"});
    for (unsigned options : {0u, unsigned(kOptLaunchAfterInstall)}) {
        ClearLog();
        engine.m_options = options;
        // GetTickCount difference. Unsigned DWORD subtraction stays correct across a wrap of the
        // counter.
        const DWORD begin = GetTickCount();
        engine.LaunchAfterInstall();
        const DWORD spent = GetTickCount() - begin;
        // Two entries with kOptLaunchAfterInstall (devwatch.exe and Parvel.exe), one without
        // (devwatch.exe only).
        const size_t expected = options ? 2 : 1;
        ASSERT_TRUE(WaitUntil([&] { return Log().size() >= expected; }, 20000)) << options;
        // Membership, not order, is checked below, because programs that are not waited for may
        // log in any order.
        std::vector<LogEntry> ran = Log();
        EXPECT_LT(spent, 3000u) << "waited for a program"; // each stand-in lives 3 s
        EXPECT_NE(ran.end(), std::find(ran.begin(), ran.end(), Ran(L"devwatch.exe", L"", L"Bin")));
        EXPECT_EQ(options != 0,
                  ran.end() != std::find(ran.begin(), ran.end(), Ran(L"Parvel.exe", L"", L"Bin")));
        // 3500 ms outlasts the 3 s life of the copies, so the first round's programs cannot add
        // entries to the second round's log.
        Sleep(3500); // let them end before the next round
    }
}

// The stop command must end by itself: an empty value or one without /c would leave a hidden
// interpreter waiting for input, and the removal waiting for it.
TEST_F(Programs, StopCommandAlwaysEnds) {
    // Cases: empty, blanks only, text without a switch, /k, and an upper-case /C. Each must let
    // KillApps return within 30 s.
    for (const char* params : {"", "   ", "exit 3", "/k exit 4", "/C exit 5"}) {
        Configure(std::string("KillAppParams = \"") + params + "\"");
        InstallEngine engine;
        // Manual-reset event, initially unsignalled. The worker sets it when KillApps returns.
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // KillApps runs on a worker so this thread can give up after 30 s instead of hanging with
        // it.
        companion::Thread worker([&] {
            engine.KillApps();
            SetEvent(done);
        });
        const DWORD waited = WaitForSingleObject(done, 30000);
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), waited) << "still running: " << params;
        // Joining a worker that is still blocked would hang the test, so it is detached when the
        // wait timed out.
        if (waited != WAIT_OBJECT_0)
            worker.detach(); // the process ends with the test program
        else
            worker.join();
        CloseHandle(done);
    }
}

} // namespace
