/*
 * Drives install.exe through its start-up choices. A scratch setup folder is shared by the whole
 * suite, and its GUID is the one each test's record is kept under. Each case sets or removes that
 * record, runs install.exe with a command-line tail, and reads the InstallFlag and QuietFlag the
 * wizard line reports. Uninstall without a record is the one case that must end early. Other tests
 * check the first two trace lines and the single-instance rule, which holds a first run at its
 * wizard line while a second one starts.
 */
#include "common/win32_threads.h"
#include "tests/install_startup/install_run.h"

#include "install/app/exit_codes.h"

#include <gtest/gtest.h>

#include <regex>

using namespace startup;
using testsupport::TestRecord;

namespace {

// Written into configs.lua and used as the record key, so the record install.exe looks up is the
// one the tests set or remove.
const wchar_t* kGuid = L"{0F6A9C1E-3B7D-4E25-A8C4-91D2E5B7F360}";

class RunModes : public ::testing::Test {
protected:
    // Runs once for the suite, so every test shares one setup folder and one configured GUID.
    static void SetUpTestSuite() {
        setup_ = testsupport::MakeSetupFolder(L"setup", true);
        testsupport::SetScriptLine(setup_ + L"configs\\configs.lua", "GUID",
                                   "GUID = \"" + testsupport::Narrow(kGuid) + "\"");
    }
    static std::wstring setup_;
    // Per test, so each test sets or removes the record on its own.
    TestRecord record_{kGuid};
};
std::wstring RunModes::setup_;

struct ModeCase {
    const wchar_t* tail;
    bool recorded;
    const char* wizardLine; // nullptr: the program ends without the wizard
};

// The cases expect case-insensitive, prefix-based matching ("UNINSTALL:QUIET", "Uninstallation",
// "installer", "install:quietly"). A tail that does not start with a keyword, as in "xUninstall",
// gets the plain install. Install cases report InstallFlag 2 with a record and 1 without.
const ModeCase kModeCases[] = {
    {L"Uninstall:quiet", true, "InstallFlag 0, QuietFlag 1"},
    {L"UNINSTALL:QUIET", true, "InstallFlag 0, QuietFlag 1"},
    {L"Uninstall:quiet", false, nullptr},
    {L"Uninstall", true, "InstallFlag 0, QuietFlag 0"},
    {L"Uninstallation", true, "InstallFlag 0, QuietFlag 0"},
    {L"uninstall", false, nullptr},
    {L"install:quiet", false, "InstallFlag 1, QuietFlag 1"},
    {L"install:quiet", true, "InstallFlag 2, QuietFlag 1"},
    {L"install:quietly", false, "InstallFlag 1, QuietFlag 1"},
    {L"Install", true, "InstallFlag 2, QuietFlag 0"},
    {L"installer", false, "InstallFlag 1, QuietFlag 0"},
    {L"-update", false, "InstallFlag 1, QuietFlag 1"},
    {L"-UPDATE", true, "InstallFlag 2, QuietFlag 1"},
    {L"", false, "InstallFlag 1, QuietFlag 0"},
    {L"", true, "InstallFlag 2, QuietFlag 0"},
    {L"xUninstall", true, "InstallFlag 2, QuietFlag 0"},
};

} // namespace

TEST_F(RunModes, CommandLineAndRecordDecideTheMode) {
    for (const ModeCase& c : kModeCases) {
        // Names the failing row, because every case runs inside one test.
        SCOPED_TRACE(RecordedCase(c.tail, c.recorded));
        CaptureResult r = RunInstallRecorded(record_, c.recorded, setup_, c.tail);
        ASSERT_TRUE(r.started);
        ASSERT_FALSE(r.timedOut);
        if (c.wizardLine) {
            EXPECT_TRUE(r.stopped);
            EXPECT_TRUE(HasLine(r.lines, std::string(kWizardLine) + c.wizardLine)) << r.lines.back();
        } else {
            // Uninstall mode without a record: a trace line and a quiet end with its own code, no wizard.
            EXPECT_FALSE(r.stopped);
            EXPECT_EQ(static_cast<unsigned>(kExitNotInstalled), r.exitCode);
            EXPECT_TRUE(HasLine(r.lines, "QX...Exit:: is not installed!!"));
            EXPECT_FALSE(HasLine(r.lines, "QX...[CinstallDlg]"));
        }
    }
}

TEST_F(RunModes, TracesTheBuildStampAndTheCommandTailFirst) {
    CaptureResult r = RunInstall(setup_, L"install:quiet extra words");
    ASSERT_GE(r.lines.size(), 2u);
    // The stamp has the layout of __DATE__ and __TIME__: a three-letter month, a day padded with a
    // space, and then the year and the time.
    EXPECT_TRUE(std::regex_match(r.lines[0],
                                 std::regex("QX\\.\\.\\.\\[install\\.exe\\]Compiled Date: [A-Z][a-z]{2} "
                                            "[ 0-9][0-9] [0-9]{4} , and Time: [0-9]{2}:[0-9]{2}:[0-9]{2}")))
        << r.lines[0];
    // The whole tail is traced as given, spaces included, and the program name here is spelled
    // differently from the first line.
    EXPECT_EQ("QX...[Install.exe]pCmd = install:quiet extra words", r.lines[1]);
}

TEST_F(RunModes, SecondInstanceEndsWithCodeOneWhileTheFirstRuns) {
    // Without a record the first run is a fresh install that reaches its wizard line.
    record_.Remove();
    CaptureResult second;
    // The first instance is held at its wizard line, mutex in hand, while the second one starts.
    CaptureResult first = RunInstall(setup_, L"", [&](const std::string&) {
        // The second run starts and is joined inside the callback, so the first stays held at its
        // wizard line until the second has ended.
        companion::Thread other([&] { second = RunInstall(setup_, L"Uninstall"); });
        other.join();
    });
    ASSERT_TRUE(first.stopped);
    ASSERT_TRUE(second.started);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(1u, second.exitCode);
    // The second instance ends before it writes anything.
    EXPECT_TRUE(second.lines.empty()) << second.lines.front(); // not even the build stamp

    // Once the first has gone, the next start runs normally again.
    CaptureResult third = RunInstall(setup_, L"");
    // Reaching the wizard again shows the first instance gave up what blocked the second.
    EXPECT_TRUE(third.stopped);
}
