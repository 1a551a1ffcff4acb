/*
 * Runs two built programs under the debug-output capture, stopping each at its first debug string
 * and checking that string's prefix. It also checks that a missing program is reported as not
 * started, and how TrimLineBreaks treats breaks.
 */
#include "tools/dbgcap/capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::wstring Bin(const wchar_t* name) {
    // The path is quoted because CaptureDebugOutput passes the command line on as it is, so a
    // folder with spaces stays one word.
    return std::wstring(L"\"") + TEST_BINARY_DIR + L"\\bin\\" + name + L"\"";
}

// Both programs go on to open windows or start others: they are stopped at their first line.
CaptureOptions StopAtFirstLine() {
    CaptureOptions options;
    options.timeoutMs = 30000;
    // Returning true for any string ends the program at its first one, so exactly one line is
    // collected and the exit code is kStoppedExitCode.
    options.stopAfter = [](const std::string&) { return true; };
    return options;
}
} // namespace

TEST(DebugCapture, CollectsWideAndNarrowStringsAndCanStopTheProgram) {
    CaptureResult wide = CaptureDebugOutput(Bin(L"install.exe"), StopAtFirstLine());
    ASSERT_TRUE(wide.started);
    ASSERT_EQ(1u, wide.lines.size());
    // rfind with position 0 only matches at the start, so 0 means the line begins with this
    // prefix.
    EXPECT_EQ(0u, wide.lines[0].rfind("QX...[install.exe]Compiled Date: ", 0)) << wide.lines[0];
    EXPECT_TRUE(wide.stopped);
    EXPECT_FALSE(wide.timedOut);
    EXPECT_EQ(kStoppedExitCode, wide.exitCode);

    CaptureResult narrow = CaptureDebugOutput(Bin(L"setuplaunch.exe"), StopAtFirstLine());
    ASSERT_TRUE(narrow.started);
    ASSERT_EQ(1u, narrow.lines.size());
    EXPECT_EQ(0u, narrow.lines[0].rfind("[setuplaunch.exe]Compiled Date: ", 0)) << narrow.lines[0];
}

TEST(DebugCapture, ReportsAProgramThatCannotStart) {
    CaptureResult r = CaptureDebugOutput(L"\"C:\\no\\such\\program.exe\"", {});
    EXPECT_FALSE(r.started);
}

TEST(DebugCapture, TrimsLineBreaksAtBothEnds) {
    EXPECT_EQ("abc", TrimLineBreaks("\r\nabc\r\n"));
    EXPECT_EQ("a\nb", TrimLineBreaks("a\nb\n"));
    // A string made only of breaks has no kept character, so the result is empty.
    EXPECT_EQ("", TrimLineBreaks("\r\n"));
}
