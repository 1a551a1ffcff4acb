// The real uninstall launcher under Wine, on scratch folders: the hand-over to install, DelSelf with its
// folder guard and retry rounds, self-deletion and the single-instance guard. COMSPEC points at a
// stand-in that records every command and hands rmdir and del to the real cmd.exe.
#include "tests/launchers/launcher_harness.h"

#include "common/scope_guards.h"
#include "tests/common/test_support.h"
#include "common/win32_threads.h"

#include "install/app/exit_codes.h"

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <windows.h>

#include <optional>

using namespace harness;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const char kStamp[] = "[Uninstall.exe]Compiled Date: ";

std::string TempFolderOfTest() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    return testsupport::Narrow(temp);
}

std::string WithoutTrailingBackslash(std::string path) {
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

class UninstallLauncher : public ::testing::Test {
protected:
    // A fresh case folder with a copy of the launcher in its own "work" folder: DelSelf deletes the copy.
    void Prepare(const std::wstring& caseName, const wchar_t* program = L"uninstall.exe",
                 const std::wstring& workName = L"work") {
        root_ = FreshScratch(caseName);
        ASSERT_FALSE(root_.empty());
        MakeFolders(root_ + L"\\" + workName);
        exe_ = root_ + L"\\" + workName + L"\\Uninstall.exe";
        ASSERT_TRUE(CopyProgram(program, exe_));
        log_ = root_ + L"\\cmd.log";
        comspec_.emplace(L"COMSPEC", BinPath(L"standin_cmd.exe"));
        cmdLog_.emplace(L"LAUNCHER_TEST_CMD_LOG", log_);
    }

    // A small installed tree: the folder, a file in it and the copy's "Uninstall" sub-folder with its
    // launcher and installer (what install leaves for the DelSelf copy); without them just a folder.
    std::wstring MakeProductTree(const std::wstring& relative, bool installedCopy = true) {
        const std::wstring folder = root_ + L"\\" + relative;
        MakeFolders(folder + L"\\Uninstall");
        MakeFile(folder + L"\\app.dat");
        MakeFile(folder + L"\\Uninstall\\configs.lua");
        if (installedCopy) {
            MakeFile(folder + L"\\Uninstall\\install.exe");
            MakeFile(folder + L"\\Uninstall\\Uninstall.exe");
        }
        return folder;
    }

    // Runs the copy; it must end with the expected code, and its file must be gone soon after.
    std::vector<std::string> RunDelSelf(const std::wstring& tail, unsigned expectedExit = kExitSuccess) {
        CaptureResult r = RunLauncher(exe_, tail);
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(expectedExit, r.exitCode);
        EXPECT_TRUE(WaitFor([&] { return !Exists(exe_); })) << "the launcher did not delete itself";
        EXPECT_TRUE(WaitFor([&] { return !Starting(ReadLines(log_), "/c del ").empty(); }));
        return Untraced(r.lines);
    }

    std::vector<std::string> Commands(const char* prefix) { return Starting(ReadLines(log_), prefix); }

    std::wstring root_, exe_, log_;
    std::optional<ScopedEnv> comspec_, cmdLog_;
};

struct FormCase {
    const wchar_t* id;
    const wchar_t* create; // product tree made under the case folder
    const wchar_t* prefix; // command line: prefix, then the tree's full path when passFolder, then suffix
    bool passFolder;
    const wchar_t* suffix;
    bool removed;
    unsigned exitCode;
    bool installedCopy = true;
};

TEST_F(UninstallLauncher, DelSelfRemovesOnlyAProductFolderAndAlwaysItself) {
    const FormCase cases[] = {
        {L"exact", L"Apps\\Parvel", L"DelSelf;", true, L"", true, kExitSuccess},
        {L"lowercase", L"Apps\\Parvel", L"delself;", true, L"", true, kExitSuccess},
        {L"spaces", L"My Apps\\Parvel Mobile Suite", L"DELSELF;", true, L"", true, kExitSuccess},
        {L"trailing_backslash", L"Apps\\Parvel", L"DelSelf;", true, L"\\", true, kExitSuccess},
        {L"word_alone", L"Apps\\Parvel", L"DelSelf", false, L"", false, kExitSuccess},
        {L"no_folder", L"Apps\\Parvel", L"DelSelf;", false, L"", false, kExitSuccess},
        {L"not_a_product_folder", L"Vendor\\App", L"DelSelf;", true, L"", false, kExitDestinationRefused},
        {L"inside_a_product_folder", L"Parvel\\App", L"DelSelf;", true, L"", false, kExitDestinationRefused},
        {L"marker_in_other_case", L"Apps\\parvel", L"DelSelf;", true, L"", false, kExitDestinationRefused},
        {L"further_part", L"Apps\\Parvel", L"DelSelf;", true, L";D:\\other", false, kExitDestinationRefused},
        // A user's folder: named like the product or not, it holds no installed copy.
        {L"user_profile", L"Users\\Someone", L"DelSelf;", true, L"", false, kExitDestinationRefused, false},
        {L"named_like_the_product", L"Users\\Parvelina", L"DelSelf;", true, L"", false,
         kExitDestinationRefused, false},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(testsupport::Narrow(c.id));
        Prepare(std::wstring(L"forms\\") + c.id);
        const std::wstring folder = MakeProductTree(c.create, c.installedCopy);
        std::wstring tail = c.prefix;
        if (c.passFolder)
            tail += folder;
        tail += c.suffix;

        std::vector<std::string> lines = RunDelSelf(tail, c.exitCode);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(0u, lines[0].rfind(kStamp, 0)) << lines[0];
        EXPECT_THAT(lines, ::testing::Contains("[UninstallEnv::Start]pCmd = " + testsupport::Narrow(tail)));
        EXPECT_EQ(!c.removed, Exists(folder));
        if (c.removed) {
            EXPECT_THAT(Commands("/c rmdir "),
                        ElementsAre("/c rmdir /S /Q \"" + testsupport::Narrow(folder) + "\" > nul"));
            EXPECT_THAT(lines, ::testing::Contains("Before while:: res : 0"));
        } else {
            EXPECT_THAT(Commands("/c rmdir "), IsEmpty());
        }
        EXPECT_THAT(Commands("/c taskkill"), IsEmpty()); // Explorer untouched
        EXPECT_THAT(Commands("/c del "), ElementsAre(::testing::StartsWith("/c del \"")));
    }
}

// The folder and the launcher's own file are handed to the interpreter as wide text.
TEST_F(UninstallLauncher, RemovesFolderAndItselfWithNamesOutsideTheAnsiCodePage) {
    Prepare(L"outside_code_page", L"uninstall.exe", L"work \u4e2d\u6587");
    const std::wstring folder =
        MakeProductTree(L"\u0423\u0441\u0442\\Parvel \u0423\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430");
    ASSERT_TRUE(Exists(exe_));

    RunDelSelf(L"DelSelf;" + folder);
    EXPECT_FALSE(Exists(folder));
    EXPECT_THAT(Commands("/c rmdir "),
                ElementsAre("/c rmdir /S /Q \"" + testsupport::Narrow(folder) + "\" > nul"));
}

TEST_F(UninstallLauncher, RefusesFolderTextsThatWouldReachTheInterpreterAsSyntax) {
    // Each text would remove the "victim" folder (or write into it) if the interpreter saw it as it is.
    struct UnsafeCase {
        const wchar_t* id;
        std::wstring (*text)(const std::wstring& root);
    };
    const UnsafeCase cases[] = {
        {L"quote_and",
         [](const std::wstring& r) { return r + L"\\Parvel\\App\" & rmdir /S /Q \"" + r + L"\\victim"; }},
        {L"quote_pipe",
         [](const std::wstring& r) { return r + L"\\Parvel\\App\" | rmdir /S /Q \"" + r + L"\\victim"; }},
        {L"caret_quote",
         [](const std::wstring& r) { return r + L"\\Parvel\\App^\" & rmdir /S /Q \"" + r + L"\\victim"; }},
        {L"redirect_out",
         [](const std::wstring& r) { return r + L"\\Parvel\\App\" > \"" + r + L"\\victim\\out.txt"; }},
        {L"redirect_in",
         [](const std::wstring& r) { return r + L"\\Parvel\\App\" < \"" + r + L"\\victim\\keep.txt"; }},
        {L"percent", [](const std::wstring& r) { return r + L"\\Parvel\\%LAUNCHER_TEST_ESCAPE%"; }},
        {L"dot_segments", [](const std::wstring& r) { return r + L"\\Parvel\\App\\..\\..\\victim"; }},
        {L"relative", [](const std::wstring&) { return std::wstring(L"Parvel\\..\\victim"); }},
    };
    ScopedEnv escape(L"LAUNCHER_TEST_ESCAPE", L"..\\victim");
    for (const UnsafeCase& c : cases) {
        SCOPED_TRACE(testsupport::Narrow(c.id));
        Prepare(std::wstring(L"unsafe\\") + c.id);
        const std::wstring product = MakeProductTree(L"Parvel\\App");
        const std::wstring victim = MakeProductTree(L"victim");
        const std::wstring text = c.text(root_);

        std::vector<std::string> lines = RunDelSelf(L"DelSelf;" + text, kExitDestinationRefused);
        EXPECT_TRUE(Exists(victim + L"\\app.dat"));
        EXPECT_FALSE(Exists(victim + L"\\out.txt"));
        EXPECT_TRUE(Exists(product + L"\\app.dat"));
        EXPECT_THAT(Commands("/c rmdir "), IsEmpty());
        EXPECT_THAT(lines, ::testing::Contains(HasSubstr("[DelSelf]Folder left in place")));
    }
}

struct RoundsCase {
    int passOn; // the rmdir call that finally removes the folder (1 = the first)
    std::vector<std::string> rounds;
    size_t rmdirCalls;
    bool removed;
    int taskkillExit = 0; // 128: no Explorer was running, so none is started afterwards
};

TEST_F(UninstallLauncher, StopsExplorerAndRetriesWhileTheFolderResists) {
    const RoundsCase cases[] = {
        {1, {}, 1, true},
        {4, {"1", "1", "0"}, 4, true},
        {100, {"1", "1", "1", "1", "1"}, 7, false}, // five rounds, then one last try
        {3, {"1", "0"}, 3, true, 128},
    };
    const std::string temp = TempFolderOfTest();
    for (const RoundsCase& c : cases) {
        SCOPED_TRACE(c.passOn);
        Prepare(L"rounds\\" + std::to_wstring(c.passOn), L"uninstall_probe.exe");
        ScopedEnv passOn(L"LAUNCHER_TEST_RMDIR_PASS_ON", std::to_wstring(c.passOn));
        ScopedEnv taskkill(L"LAUNCHER_TEST_TASKKILL_EXIT", std::to_wstring(c.taskkillExit));
        const std::wstring folder = MakeProductTree(L"Apps\\Parvel");

        std::vector<std::string> lines =
            RunDelSelf(L"DelSelf;" + folder, c.removed ? kExitSuccess : kExitWorkFailed);
        EXPECT_EQ(!c.removed, Exists(folder));
        EXPECT_EQ(c.rmdirCalls, Commands("/c rmdir ").size());

        // Only what the loop itself says, in order.
        std::vector<std::string> flow;
        for (const std::string& line : lines)
            if (line.rfind("Before while", 0) == 0 || line.rfind("IN while", 0) == 0 ||
                line.rfind("[TestExplorer]", 0) == 0)
                flow.push_back(line);
        std::vector<std::string> expected;
        expected.push_back(std::string("Before while:: res : ") + (c.passOn == 1 ? "0" : "1"));
        if (c.passOn != 1) {
            expected.push_back("[TestExplorer]Stop via " + testsupport::Narrow(BinPath(L"standin_cmd.exe")));
            for (const std::string& r : c.rounds)
                expected.push_back("IN while:: [dir_exist]res : " + r);
            if (c.taskkillExit == 0)
                expected.push_back("[TestExplorer]Start in " + temp);
        }
        EXPECT_THAT(flow, ElementsAreArray(expected));
        if (c.passOn == 1)
            EXPECT_THAT(Commands("/c taskkill"), IsEmpty());
        else
            EXPECT_THAT(Commands("/c taskkill"), ElementsAre("/c taskkill /F /IM explorer.exe > nul"));
    }
}

// On more than one processor the interpreter's first del can come while the launcher is still ending
// and its file is in use; the launcher must not be left behind for that.
TEST_F(UninstallLauncher, DeletesItselfWhenItsFileIsStillInUseAtTheFirstTry) {
    Prepare(L"in_use");
    guard::Handle inUse(
        CreateFileW(exe_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(inUse);

    CaptureResult r = RunLauncher(exe_, L"DelSelf");
    EXPECT_EQ(0u, r.exitCode);
    ASSERT_TRUE(WaitFor([&] { return !Commands("/c del ").empty(); }));
    ::Sleep(1500); // the first del has failed by now
    EXPECT_TRUE(Exists(exe_));
    inUse.reset();
    EXPECT_TRUE(WaitFor([&] { return !Exists(exe_); }, 15000)) << "the launcher did not delete itself";
}

TEST_F(UninstallLauncher, WithoutAnInterpreterEverythingStaysAndTheShellIsLeftAlone) {
    Prepare(L"no_comspec", L"uninstall_probe.exe");
    const std::wstring folder = MakeProductTree(L"Apps\\Parvel");
    ScopedEnv noComspec(L"COMSPEC", L"");
    SetEnvironmentVariableW(L"COMSPEC", nullptr);

    CaptureResult r = RunLauncher(exe_, L"DelSelf;" + folder);
    EXPECT_EQ(static_cast<unsigned>(kExitWorkFailed), r.exitCode);
    EXPECT_FALSE(r.timedOut);
    std::vector<std::string> lines = Untraced(r.lines);
    EXPECT_TRUE(Exists(folder + L"\\app.dat"));
    EXPECT_TRUE(Exists(exe_));
    EXPECT_THAT(lines, ::testing::Contains("IN while:: [dir_exist]res : 1"));
    EXPECT_THAT(lines, ::testing::Not(::testing::Contains(HasSubstr("[TestExplorer]Start"))));
}

TEST_F(UninstallLauncher, SecondInstanceEndsAtOnceAndTouchesNothing) {
    Prepare(L"single");
    const std::wstring folder = MakeProductTree(L"Apps\\Parvel");
    guard::KernelObject first(CreateMutexW(nullptr, TRUE, L"VKO_Install_K27R_Parvel_Mutex_2"));
    ASSERT_TRUE(first);

    CaptureResult r = RunLauncher(exe_, L"Uninstall");
    EXPECT_EQ(static_cast<unsigned>(kExitAnotherInstance), r.exitCode);
    ASSERT_EQ(1u, r.lines.size()) << r.lines.back();
    EXPECT_EQ(0u, Untraced(r.lines)[0].rfind(kStamp, 0));
    EXPECT_TRUE(Exists(folder + L"\\app.dat"));
    EXPECT_TRUE(Exists(exe_));
    ReleaseMutex(first.get());
}

struct HandOverCase {
    const wchar_t* tail;
    const char* installTail;
};

TEST_F(UninstallLauncher, StartsInstallFromItsOwnFolderInTempWaitingOnlyInQuietMode) {
    const HandOverCase cases[] = {
        {L"", "Uninstall"},
        {L" $InstallShield Installation Information$", "Uninstall"},
        {L"Uninstall", "Uninstall"},
        {L"Uninstall:quiet", "Uninstall:quiet"},
        {L"UNINSTALL:QUIET", "UNINSTALL:QUIET"},
        {L"uninstall:quiet and more", "uninstall:quiet and more"},
        {L"Uninstall:qui", "Uninstall"},
        {L"Repair", "Uninstall"},
    };
    const std::string temp = TempFolderOfTest();
    int n = 0;
    for (const HandOverCase& c : cases) {
        SCOPED_TRACE(testsupport::Narrow(c.tail));
        root_ = FreshScratch(L"handover\\" + std::to_wstring(n++));
        const std::wstring folder = root_ + L"\\Parvel Suite\\Uninstall";
        MakeFolders(folder);
        exe_ = folder + L"\\Uninstall.exe";
        ASSERT_TRUE(CopyProgram(L"uninstall.exe", exe_));
        ASSERT_TRUE(CopyProgram(L"standin_install.exe", folder + L"\\install.exe"));
        // An interactive uninstall is not waited for: the launcher must already be gone while install
        // still holds on. A quiet one is what a script runs: it waits and ends with install's code.
        const bool quiet = std::string(c.installTail) != "Uninstall";
        ScopedEnv hold(L"LAUNCHER_TEST_INSTALL_HOLD", L"LauncherTestHandOverHold");
        ScopedEnv code(L"LAUNCHER_TEST_INSTALL_EXIT", L"7");
        guard::KernelObject release(CreateEventW(nullptr, TRUE, FALSE, L"LauncherTestHandOverHold"));
        companion::Thread releaser;
        if (quiet)
            releaser = companion::Thread([&] {
                EXPECT_TRUE(WaitFor([&] { return !InstallRecords(folder).empty(); }));
                SetEvent(release.get());
            });

        CaptureResult r = RunLauncher(exe_, c.tail);
        EXPECT_FALSE(r.timedOut);
        if (quiet) {
            releaser.join();
            EXPECT_EQ(7u, r.exitCode);
            EXPECT_EQ(1, InstallDoneCount(folder));
        } else {
            EXPECT_EQ(0u, r.exitCode);
            EXPECT_TRUE(WaitFor([&] { return !InstallRecords(folder).empty(); }));
            EXPECT_EQ(0, InstallDoneCount(folder));
        }
        SetEvent(release.get());

        std::vector<InstallRecord> records = InstallRecords(folder);
        ASSERT_EQ(1u, records.size());
        EXPECT_EQ(c.installTail, records[0].tail);
        EXPECT_EQ(Lower(WithoutTrailingBackslash(temp)),
                  Lower(WithoutTrailingBackslash(records[0].currentFolder)));
        std::vector<std::string> lines = Untraced(r.lines);
        EXPECT_THAT(lines, ::testing::Contains("[CallUninstall]SetCurrentDirectory Success\n"));
        EXPECT_THAT(lines, ::testing::Contains("[RunCommand]App: " + testsupport::Narrow(folder) +
                                               "\\install.exe param:" + c.installTail + " "));
        EXPECT_TRUE(WaitFor([&] { return InstallDoneCount(folder) == 1; }));
    }
}

TEST_F(UninstallLauncher, MissingInstallIsTracedAndEndsWithWorkFailed) {
    root_ = FreshScratch(L"no_install");
    exe_ = root_ + L"\\Uninstall.exe";
    ASSERT_TRUE(CopyProgram(L"uninstall.exe", exe_));
    CaptureResult r = RunLauncher(exe_, L"Uninstall");
    EXPECT_EQ(static_cast<unsigned>(kExitWorkFailed), r.exitCode);
    EXPECT_THAT(Untraced(r.lines), ::testing::Contains(HasSubstr("[RunCommand]ShellExecuteEx ERROR[")));
}

} // namespace

// The install that started this copy still runs from the folder for a moment: the folder is removed
// once it has ended, at the first try and without stopping the shell.
TEST_F(UninstallLauncher, WaitsForTheInstallProgramToEndBeforeRemoving) {
    Prepare(L"install_running");
    const std::wstring folder = MakeProductTree(L"Apps\\Parvel");
    guard::KernelObject install(CreateMutexW(nullptr, TRUE, L"VKO_Install_K27R_Parvel_Mutex_1"));
    ASSERT_TRUE(install);
    std::vector<std::string> lines;
    companion::Thread launcher([&] { lines = RunDelSelf(L"DelSelf;" + folder); });
    ::Sleep(2000);
    EXPECT_TRUE(Exists(folder));
    EXPECT_THAT(Commands("/c rmdir "), IsEmpty());
    ReleaseMutex(install.get());
    launcher.join();
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(1u, Commands("/c rmdir ").size());
    EXPECT_THAT(Commands("/c taskkill"), IsEmpty());
}
