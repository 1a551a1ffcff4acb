#include "devwatch/parvel_launch.h"
#include "devwatch/parvel_process.h"
#include "tests/devwatch/installation_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace devwatch;
using namespace devwatch_test;

namespace {

// What one decision started, as "Program args" strings: the question first (it is waited for), then the
// rest sorted, since Loading.exe and Parvel.exe of the start sequence race to record themselves.
std::vector<std::wstring> Describe(const std::vector<StartRecord>& records) {
    std::vector<std::wstring> out;
    for (const StartRecord& r : records)
        out.push_back(ArgumentsOf(r).empty() ? r.program : r.program + L" " + ArgumentsOf(r));
    auto rest = out.begin();
    // If the first record is not the question, the whole list is sorted.
    if (rest != out.end() && *rest == L"Loading.exe MsgBox")
        ++rest;
    std::sort(rest, out.end());
    return out;
}

const std::vector<std::wstring> kStartSequence = {L"Loading.exe", L"Parvel.exe"};
const std::vector<std::wstring> kAskThenStart = {L"Loading.exe MsgBox", L"Loading.exe", L"Parvel.exe"};
const std::vector<std::wstring> kAskOnly = {L"Loading.exe MsgBox"};

struct DecisionCase {
    const char* name;
    const char* showMsgBox;
    const char* autoStart;
    DWORD answer;
    std::vector<std::wstring> started;
    const char* autoStartAfter;
};

} // namespace

TEST(LaunchDecision, Table) {
    const DecisionCase cases[] = {
        {"no question, AutoStart on", "FALSE", "True", 0, kStartSequence, "True"},
        {"no question, AutoStart off", "FALSE", "False", 0, {}, "False"},
        {"question, AutoStart on", "TRUE", "True", 0, kStartSequence, "True"},
        {"answer 1: start and remember", "TRUE", "False", 1, kAskThenStart, "True"},
        {"answer 257: low byte 1", "TRUE", "False", 257, kAskThenStart, "True"},
        {"answer 2: start this time", "TRUE", "False", 2, kAskThenStart, "False"},
        {"answer 258: low byte 2", "TRUE", "False", 258, kAskThenStart, "False"},
        {"answer 0: declined", "TRUE", "False", 0, kAskOnly, "False"},
        {"answer 3: declined", "TRUE", "False", 3, kAskOnly, "False"},
        {"answer 256: low byte 0", "TRUE", "False", 256, kAskOnly, "False"},
    };
    int n = 0;
    for (const DecisionCase& c : cases) {
        // A fresh installation per case, named by its index, so no case sees another's files or
        // start records.
        Installation inst(L"decision" + std::to_wstring(n++));
        inst.WriteHardwareIds(HardwareIdXml(c.showMsgBox, {"USB\\VID_2A45"}));
        inst.WriteGuiConfig(GuiConfigXml(c.autoStart));
        inst.SetLoadingAnswer(c.answer);
        SettingsFiles settings(inst.Bin());
        ParvelLauncher launcher(inst.Bin(), settings, [] { return false; });

        // Created after the setup, so only lines logged by RunParvel are counted.
        LogCapture log;
        EXPECT_EQ(1, launcher.RunParvel()) << c.name;
        // The question's launch logs the same Loading success line, so kAskOnly counts 1 and
        // kAskThenStart 3. Waiting for exactly this many records means a declined case waits for
        // none.
        const size_t started =
            log.Count(L"CreateProcess Loading success") + log.Count(L"CreateProcess Parvel success");
        EXPECT_EQ(c.started.size(), started) << c.name;
        const std::vector<StartRecord> records = inst.WaitForStarts(started);
        EXPECT_EQ(c.started, Describe(records)) << c.name;
        for (const StartRecord& r : records)
            EXPECT_EQ(inst.Bin(), r.folder + L"\\") << c.name << ": working folder";
        EXPECT_NE(std::string::npos, inst.ReadGuiConfig().find(std::string("<AutoStart>") + c.autoStartAfter))
            << c.name;
        // Three starts means the question was asked. Exactly one line logs the full exit code, for
        // example 257 rather than its low byte.
        if (c.started.size() == 3) {
            EXPECT_EQ(1u, log.Count(L"RunParvel:: ExitCode=" + std::to_wstring(c.answer))) << c.name;
        }
    }
}

// With neither settings file, both loads fail and the defaults apply. The folder and the Parvel
// path are logged before either process is created.
TEST(LaunchDecision, StartSequenceLogsFolderAndPathFirst) {
    Installation inst(L"sequence");
    SettingsFiles settings(inst.Bin());
    ParvelLauncher launcher(inst.Bin(), settings, [] { return false; });
    LogCapture log;
    EXPECT_EQ(1, launcher.RunParvel()) << "both files missing: no question, AutoStart on";
    const std::vector<std::wstring> messages = log.Messages();
    const std::vector<std::wstring> expected = {L"LoadFile Fail",
                                                L"LoadFile Fail",
                                                inst.Bin(),
                                                inst.Bin() + L"Parvel.exe",
                                                L"CreateProcess Loading success",
                                                L"CreateProcess Parvel success"};
    EXPECT_EQ(expected, messages);
    inst.WaitForStarts(2);
}

TEST(LaunchDecision, MissingPrograms) {
    {
        Installation inst(L"noloading");
        inst.WriteHardwareIds(HardwareIdXml("TRUE", {}));
        inst.WriteGuiConfig(GuiConfigXml("False"));
        // With nobody to ask, Parvel.exe still starts and AutoStart stays False, as for answer 2
        // in the table.
        inst.RemoveProgram(L"Loading.exe");
        SettingsFiles settings(inst.Bin());
        ParvelLauncher launcher(inst.Bin(), settings, [] { return false; });
        LogCapture log;
        EXPECT_EQ(1, launcher.RunParvel()) << "nobody to ask: started as if agreed once";
        EXPECT_EQ(std::vector<std::wstring>{L"Parvel.exe"}, Describe(inst.WaitForStarts(1)));
        EXPECT_EQ(0u, log.Count(L"CreateProcess Loading success"));
        EXPECT_NE(std::string::npos, inst.ReadGuiConfig().find("<AutoStart>False"));
    }
    {
        Installation inst(L"noparvel");
        inst.RemoveProgram(L"Parvel.exe");
        SettingsFiles settings(inst.Bin());
        ParvelLauncher launcher(inst.Bin(), settings, [] { return false; });
        LogCapture log;
        // Loading.exe of the sequence still starts, yet RunParvel returns 0 because Parvel.exe
        // failed.
        EXPECT_EQ(0, launcher.RunParvel());
        EXPECT_EQ(0u, log.Count(L"CreateProcess Parvel success"));
        EXPECT_EQ(std::vector<std::wstring>{L"Loading.exe"}, Describe(inst.WaitForStarts(1)));
    }
}

TEST(LaunchDecision, AlreadyRunningStartsNothing) {
    Installation inst(L"running");
    SettingsFiles settings(inst.Bin());
    ParvelLauncher launcher(inst.Bin(), settings, [] { return true; });
    LogCapture log;
    EXPECT_EQ(1, launcher.RunParvel());
    // Not even the settings loads are logged, so the running check comes before any file is read.
    EXPECT_TRUE(log.Messages().empty());
}

namespace {

// A process of ours that keeps running under the given file name until the test ends it.
class RunningStandIn {
public:
    RunningStandIn(const Installation& inst, const wchar_t* name) {
        const std::wstring path = inst.Root() + name;
        CopyFileW((inst.Bin() + L"Parvel.exe").c_str(), path.c_str(), FALSE);
        std::wstring line = L"\"" + path + L"\" stay";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        // CreateProcessW takes a writable command-line buffer, hence line.data() on a non-const
        // string.
        if (CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                           &pi_))
            WaitForInputIdle(pi_.hProcess, 2000);
    }
    ~RunningStandIn() {
        // A failed start leaves pi_ zeroed, so there is nothing to end or close.
        if (!pi_.hProcess)
            return;
        TerminateProcess(pi_.hProcess, 0);
        // Waits for the exit, so the check after the scope finds the process gone.
        WaitForSingleObject(pi_.hProcess, 5000);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    bool started() const { return pi_.hProcess != nullptr; }

private:
    PROCESS_INFORMATION pi_ = {};
};

} // namespace

TEST(ParvelProcess, FoundOnlyUnderItsExactName) {
    Installation inst(L"process");
    EXPECT_FALSE(IsParvelRunning());
    {
        // A name that only begins with Parvel must not count.
        RunningStandIn other(inst, L"ParvelHelper.exe");
        ASSERT_TRUE(other.started());
        EXPECT_FALSE(IsParvelRunning());
    }
    {
        RunningStandIn parvel(inst, L"Parvel.exe");
        ASSERT_TRUE(parvel.started());
        EXPECT_TRUE(IsParvelRunning());

        // The real decision sees it too and leaves everything alone.
        inst.WriteGuiConfig(GuiConfigXml("True"));
        SettingsFiles settings(inst.Bin());
        ParvelLauncher launcher(inst.Bin(), settings, IsParvelRunning);
        LogCapture log;
        EXPECT_EQ(1, launcher.RunParvel());
        EXPECT_EQ(0u, log.Count(L"CreateProcess Parvel success"));
    }
    EXPECT_FALSE(IsParvelRunning());
}
