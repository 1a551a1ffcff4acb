// Runs ended halfway (power cut, task manager): the real install.exe is ended right after each step
// line of its trace ("[start]step: ..."), that is at each boundary between two steps, in a cover install
// and in an uninstall. Every such end must leave a recorded copy whose record points at an uninstaller
// that is there, in the folder the user chose. The runs form a chain: each one starts from what the
// previous one left and is ended one boundary later, so every state is taken up again by setup (cover
// install) or by the record's uninstall command (uninstall); a last whole run completes the job in that
// folder, and nothing is installed or left anywhere else.
#include "tests/install_quiet/quiet_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

using namespace quiettest;
using testsupport::PathExists;

namespace {

const wchar_t kUninstallMarker[] = L" $InstallShield Installation Information$";
const char kStepLine[] = "QX...[start]step: ";

::testing::Environment* const g_job = ::testing::AddGlobalTestEnvironment(new ProcessJob);

// The record counts once its values are there: a run ended while it writes them may leave the bare key.
bool Recorded() {
    std::wstring version;
    return ReadString(HKEY_LOCAL_MACHINE, RecordKey(), L"AppVersion", version);
}

// The program the record's uninstall command starts, without the marker text and quotes.
std::wstring RecordedUninstaller() {
    std::wstring command;
    if (!ReadString(HKEY_LOCAL_MACHINE, RecordKey(), L"UninstallString", command))
        return L"";
    const size_t marker = command.find(kUninstallMarker);
    if (marker != std::wstring::npos)
        command.resize(marker);
    if (command.size() >= 2 && command.front() == L'"' && command.back() == L'"')
        command = command.substr(1, command.size() - 2);
    return command;
}

std::wstring StartMenuLink() {
    return StartMenuFolder() + L"\\" + kLinkName;
}

std::vector<std::string> StepLines(const CaptureResult& run) {
    std::vector<std::string> steps;
    for (const std::string& line : run.lines)
        if (line.rfind(kStepLine, 0) == 0)
            steps.push_back(TrimLineBreaks(line));
    return steps;
}

class Interruptions : public MediumFixture {
protected:
    void SetUp() override {
        CopyMediumInto(L"interrupted");
        chosen_ = NewFolder(L"Chosen");
        other_ = NewFolder(L"Default");
        root_ = chosen_ + L"\\" + kProduct + L"\\";
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, RecordKey().c_str());
    }
    void TearDown() override {
        EndProgramsStartedFrom(scratch_);
        RemoveRecordAndRunValue();
    }

    void DefaultFolder(const std::wstring& folder) { SetDefaultInstallDir(setup_, folder); }

    // Runs a program under the capture; stopAt >= 0 ends it right after its stopAt-th step line.
    CaptureResult Run(const std::wstring& workdir, const std::wstring& program, const wchar_t* tail,
                      int stopAt = -1) {
        CaptureOptions options;
        int seen = 0;
        if (stopAt >= 0)
            options.stopAfter = [&seen, stopAt](const std::string& line) {
                return line.rfind(kStepLine, 0) == 0 && seen++ == stopAt;
            };
        CaptureResult result = RunCaptured(workdir, program, tail, options);
        EXPECT_EQ(stopAt >= 0, result.stopped);
        return result;
    }

    CaptureResult Install(int stopAt = -1) {
        return Run(setup_, setup_ + L"install.exe", L"install:quiet", stopAt);
    }

    // An install whose work runs to its end but which is ended before its finish starts the installed
    // programs (they would hold the copy that the next round removes).
    CaptureResult InstallWithoutFinish() {
        CaptureOptions options;
        options.stopAfter = [](const std::string& line) {
            return line.rfind(std::string(kStepLine) + "done", 0) == 0;
        };
        CaptureResult result = RunQuietInstall(setup_, options);
        EXPECT_TRUE(result.stopped);
        return result;
    }

    // The first install goes into the chosen folder; from then on setup would propose another one, so
    // a copy that lost its record would be installed again elsewhere.
    void InstallIntoTheChosenFolder() {
        DefaultFolder(chosen_);
        CaptureResult first = Install();
        ASSERT_EQ(0u, first.exitCode) << Joined(first.lines);
        ASSERT_TRUE(Recorded());
        DefaultFolder(other_);
    }

    // What an ended run must leave: a record of the chosen folder whose uninstaller is there.
    void ExpectRecoverable() {
        std::wstring location;
        EXPECT_TRUE(ReadString(HKEY_LOCAL_MACHINE, RecordKey(), L"InstallLocation", location));
        EXPECT_EQ(root_, location);
        const std::wstring uninstaller = RecordedUninstaller();
        EXPECT_EQ(root_ + L"Uninstall\\Uninstall.exe", uninstaller);
        EXPECT_TRUE(PathExists(uninstaller));
        EXPECT_TRUE(PathExists(root_ + L"Uninstall\\install.exe"));
        EXPECT_FALSE(PathExists(other_ + L"\\" + kProduct));
    }

    void ExpectCompleteCopy() {
        for (const wchar_t* file : {L"Bin\\Parvel.exe", L"Bin\\devwatch.exe", L"Bin\\library.zip",
                                    L"Bin\\Skin\\theme.ini", L"Docs\\Readme.txt", L"Uninstall\\install.exe",
                                    L"Uninstall\\Uninstall.exe", L"RunEnv\\7z\\7z.exe"})
            EXPECT_TRUE(PathExists(root_ + file)) << testsupport::Narrow(file);
        EXPECT_FALSE(PathExists(root_ + L"Data.zdata"));
        std::wstring location, run;
        EXPECT_TRUE(ReadString(HKEY_LOCAL_MACHINE, RecordKey(), L"InstallLocation", location));
        EXPECT_EQ(root_, location);
        EXPECT_TRUE(ReadString(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, run));
        EXPECT_TRUE(PathExists(StartMenuLink()));
        EXPECT_FALSE(PathExists(other_ + L"\\" + kProduct));
    }

    std::wstring chosen_, other_, root_;
};

TEST_F(Interruptions, CoverInstallEndedAtAnyStepIsCompletedBySetupInTheSameFolder) {
    InstallIntoTheChosenFolder();
    // One whole cover install names the step boundaries.
    const std::vector<std::string> steps = StepLines(Install());
    ASSERT_GE(steps.size(), 15u);
    ExpectCompleteCopy();

    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i]);
        CaptureResult ended = Install(static_cast<int>(i));
        ASSERT_TRUE(ended.stopped);
        ASSERT_EQ(steps[i], StepLines(ended).back()); // it got as far as before
        ExpectRecoverable();
    }
    CaptureResult again = Install();
    EXPECT_EQ(0u, again.exitCode);
    ExpectCompleteCopy();
}

TEST_F(Interruptions, UninstallEndedAtAnyStepIsCompletedByTheRecordedCommand) {
    // install.exe in uninstall mode as the installed launcher starts it: from the copy's Uninstall
    // folder, in the temporary folder.
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const auto uninstall = [&](int stopAt) {
        return Run(temp, root_ + L"Uninstall\\install.exe", L"Uninstall:quiet", stopAt);
    };
    const auto removed = [&] { return !Recorded() && !PathExists(root_); };

    InstallIntoTheChosenFolder();
    const std::vector<std::string> steps = StepLines(uninstall(-1));
    ASSERT_GE(steps.size(), 7u);
    ASSERT_TRUE(WaitUntil(removed, 120000));

    InstallIntoTheChosenFolder();
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i]);
        CaptureResult ended = uninstall(static_cast<int>(i));
        ASSERT_TRUE(ended.stopped);
        ASSERT_EQ(steps[i], StepLines(ended).back());
        ExpectRecoverable();
    }
    const std::wstring uninstaller = RecordedUninstaller();
    Run(root_ + L"Uninstall\\", uninstaller, L"Uninstall:quiet");
    EXPECT_TRUE(WaitUntil(removed, 120000)) << "record " << Recorded() << ", folder " << PathExists(root_);
    EXPECT_FALSE(PathExists(other_ + L"\\" + kProduct));
}

// A fresh install records itself as soon as the copy has its uninstaller; before that, an ended run has
// left at most the product folder with a part of that uninstaller, which setup run again fills in the
// same folder. Each boundary is tried on a clean machine; setup run again completes the job after an end
// right before the record and after one where the copy is recorded but not yet unpacked.
TEST_F(Interruptions, FreshInstallEndedAtAnyStepLeavesARecoverableCopy) {
    DefaultFolder(chosen_);
    const auto clean = [&] {
        EndProgramsStartedFrom(scratch_);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, RecordKey().c_str());
        testsupport::RemoveTree(root_);
    };
    const std::vector<std::string> steps = StepLines(InstallWithoutFinish());
    ASSERT_GE(steps.size(), 10u);
    const std::string recordStep = std::string(kStepLine) + "write_record";
    const auto recordAt = std::find(steps.begin(), steps.end(), recordStep);
    ASSERT_NE(steps.end(), recordAt);

    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i]);
        clean();
        CaptureResult ended = Install(static_cast<int>(i));
        ASSERT_TRUE(ended.stopped);
        if (steps.begin() + static_cast<std::ptrdiff_t>(i) > recordAt) {
            ExpectRecoverable();
        } else {
            EXPECT_FALSE(Recorded());
            const std::vector<std::wstring> names = Names(root_);
            EXPECT_TRUE(names.empty() || names == std::vector<std::wstring>{L"Uninstall"})
                << testsupport::Narrow(names.empty() ? L"" : names.front()) << " and " << names.size();
        }
        if (steps[i] == recordStep || steps[i] == std::string(kStepLine) + "Dataw.zdata") {
            InstallWithoutFinish();
            ExpectCompleteCopy();
        }
    }
    clean();
}

} // namespace
