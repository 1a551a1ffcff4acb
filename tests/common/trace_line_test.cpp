#include "tools/dbgcap/capture.h"

#include <gtest/gtest.h>

TEST(TraceLine, PrefixesFormatsAndCutsAt1019Characters) {
    CaptureResult r = CaptureDebugOutput(std::wstring(L"\"") + TRACE_PROBE_EXE + L"\"");
    ASSERT_TRUE(r.started);
    ASSERT_EQ(4u, r.lines.size());
    EXPECT_EQ("QX...[probe]42-text\n", r.lines[0]); // no line break added, the format's own kept
    EXPECT_EQ("QX...[probe]" + std::string(1012, 'f'), r.lines[1]);
    EXPECT_EQ("QX...[probe]" + std::string(1012, 'x'), r.lines[2]); // cut, not dropped
    EXPECT_EQ("QX...", r.lines[3]);
}
