#include "common/run_command.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <cwctype>

using testsupport::Join;

namespace {

std::wstring SystemFolder() {
    wchar_t path[MAX_PATH] = {};
    GetSystemDirectoryW(path, MAX_PATH);
    return path;
}

std::wstring Cmd() {
    return Join(SystemFolder(), L"cmd.exe");
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// The first line of a file written by cmd, without its line break.
std::wstring FirstLine(const std::wstring& file) {
    std::string text = testsupport::ReadBytes(file);
    text = text.substr(0, text.find_first_of("\r\n"));
    return text::AnsiToWide(text);
}

class RunCommandTest : public ::testing::Test {
protected:
    void SetUp() override { folder_ = testsupport::FreshFolder(L"run"); }
    std::wstring folder_;
};

} // namespace

TEST_F(RunCommandTest, AProgramThatIsNotThereIsNotStarted) {
    EXPECT_EQ(-1, RunCommand(L"", L"", L"", 1));
    EXPECT_EQ(-1, RunCommand(L"", Join(folder_, L"missing.exe"), L"", 1));
    // A folder is no program (a configuration value naming one must not open it in Explorer).
    EXPECT_EQ(-1, RunCommand(L"", folder_, L"", 1));
    EXPECT_EQ(-1, RunCommand(L"", SystemFolder(), L"", 0));
    // A bare name is only looked up in the current folder.
    wchar_t previous[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryW(folder_.c_str()));
    EXPECT_EQ(-1, RunCommand(L"", L"msiexec.exe", L"/?", 1));
    EXPECT_EQ(-1, RunCommand(L"", L"cmd.exe", L"/c exit 4", 1));
    testsupport::WriteBytes(Join(folder_, L"local.cmd"), "@exit 3\r\n");
    EXPECT_EQ(3, RunCommand(L"", L"local.cmd", L"", 1));
    // The uninstall launcher leaves the search to the shell.
    EXPECT_EQ(4, RunCommand(L"", L"cmd.exe", L"/c exit 4", 1, RunCheck::NoFileCheck));
    SetCurrentDirectoryW(previous);
}

TEST_F(RunCommandTest, WaitingGivesTheExitCodeNotWaitingGivesZero) {
    const struct {
        const wchar_t* params;
        int code;
    } cases[] = {{L"/c exit 0", 0}, {L"/c exit 7", 7}, {L"/c exit 255", 255}, {L"/c exit 1000", 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(c.code, RunCommand(L"", Cmd(), c.params, 1)) << testsupport::Narrow(c.params);

    const std::wstring marker = Join(folder_, L"ran.txt");
    EXPECT_EQ(0, RunCommand(L"", Cmd(), L"/c echo ran> \"" + marker + L"\" & exit 9", 0));
    for (int i = 0; i < 100 && !testsupport::PathExists(marker); ++i)
        Sleep(100); // the program goes on by itself; give it up to ten seconds
    EXPECT_TRUE(testsupport::PathExists(marker));
}

TEST_F(RunCommandTest, RunsInTheGivenFolderOrElseInTheProgramsOwn) {
    const std::wstring work = Join(folder_, L"work dir");
    CreateDirectoryW(work.c_str(), nullptr);
    const std::wstring out = Join(folder_, L"cwd.txt");
    const std::wstring params = L"/c cd > \"" + out + L"\"";

    ASSERT_EQ(0, RunCommand(work, Cmd(), params, 1));
    EXPECT_EQ(Lower(work), Lower(FirstLine(out)));

    ASSERT_EQ(0, RunCommand(L"", Cmd(), params, 1));
    EXPECT_EQ(Lower(SystemFolder()), Lower(FirstLine(out)));
}

namespace {

// Static: a run that never ends outlives the test that started it, and its thread still writes here.
struct {
    std::wstring app;
    int result = -2;
} g_waitedRun;

DWORD WINAPI RunAndWait(void*) {
    g_waitedRun.result = RunCommand(L"", g_waitedRun.app, L"", 1);
    return 0;
}

} // namespace

// Nobody sees or answers a console program started hidden: one that waits for a key or asks a question
// reads the end of its input and goes on, instead of keeping the installation waiting for ever.
TEST_F(RunCommandTest, AHiddenConsoleProgramThatAsksForInputGoesOn) {
    const std::wstring batch = Join(folder_, L"asks.bat");
    ASSERT_TRUE(testsupport::WriteBytes(
        batch, "@echo off\r\necho Press a key\r\npause\r\nset /p answer=Go on? \r\nexit /b 6\r\n"));
    g_waitedRun.app = batch;
    guard::Thread worker(CreateThread(nullptr, 0, RunAndWait, nullptr, 0, nullptr));
    ASSERT_TRUE(worker);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(worker.get(), 60000)) << "the batch still waits for input";
    EXPECT_EQ(6, g_waitedRun.result);
}
