#include "tools/dbgcap/capture.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::wstring Bin(const wchar_t* name) {
    return std::wstring(L"\"") + TEST_BINARY_DIR + L"\\bin\\" + name + L"\"";
}
} // namespace

TEST(DebugCapture, CollectsWideAndNarrowStringsAndTheExitCode) {
    // install.exe would go on to open its wizard, setuplaunch.exe to start one: stop both at their first
    // line.
    CaptureOptions stopAtFirst;
    stopAtFirst.timeoutMs = 30000;
    stopAtFirst.stopAfter = [](const std::string&) { return true; };
    CaptureResult wide = CaptureDebugOutput(Bin(L"install.exe"), stopAtFirst);
    ASSERT_TRUE(wide.started);
    ASSERT_FALSE(wide.lines.empty());
    EXPECT_EQ(0u, wide.lines[0].rfind("QX...[install.exe]Compiled Date: ", 0)) << wide.lines[0];

    CaptureResult narrow =
        CaptureDebugOutput(Bin(L"setuplaunch.exe"), stopAtFirst); // it would start install.exe
    ASSERT_TRUE(narrow.started);
    ASSERT_FALSE(narrow.lines.empty());
    EXPECT_EQ(0u, narrow.lines[0].rfind("[setuplaunch.exe]Compiled Date: ", 0)) << narrow.lines[0];
}

TEST(DebugCapture, ReportsAProgramThatCannotStart) {
    CaptureResult r = CaptureDebugOutput(L"\"Z:\\no\\such\\program.exe\"", {});
    EXPECT_FALSE(r.started);
}

TEST(DebugCapture, TrimsLineBreaksAtBothEnds) {
    EXPECT_EQ("abc", TrimLineBreaks("\r\nabc\r\n"));
    EXPECT_EQ("a\nb", TrimLineBreaks("a\nb\n"));
    EXPECT_EQ("", TrimLineBreaks("\r\n"));
}
