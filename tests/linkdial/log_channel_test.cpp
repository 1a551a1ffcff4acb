// The log channel against a real UDP socket on 127.0.0.1: line forms, 1024-byte pieces, the port file,
// and whole lines from several threads.
#include "tests/linkdial/udp_listener.h" // first: it brings the Windows Sockets headers

#include <gtest/gtest.h>

#include <regex>

#include "common/win32_threads.h"
#include "linkdial/log/log.h"
#include "tests/common/test_support.h"

namespace {

// Builds a path inside the test temporary directory, joined with a backslash; the port-file cases
// reuse one such name.
std::wstring TempFile(const wchar_t* name) {
    return std::wstring(TEST_TEMP_DIR) + L"\\" + name;
}

// ASSERT_TRUE inside a void helper ends only this helper on failure, so the calling test still
// runs the check that follows.
void WriteFileText(const std::wstring& path, const char* text) {
    ASSERT_TRUE(testsupport::WriteBytes(path, text));
}

TEST(LogChannel, LineForms) {
    std::string trace = VKOLog_FormatTrace("VKOCBIDataConnectBase::RasConnect", 42, "Enter");
    std::regex traceForm(
        R"(\d\d:\d\d:\d\d:\d\d\d  VKOLogTrace:    Corekit\[VKOCBIDataConnectBase::RasConnect:42 )"
        R"(ThreadID:(\d+)\]: Enter\n)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(trace, m, traceForm)) << trace;
    // The captured group is the thread id written into the line, and it must equal the calling
    // thread's id.
    EXPECT_EQ(std::stoul(m[1].str()), ::GetCurrentThreadId());

    std::string plain = VKOLog_FormatPlain("DCService    thread quit ");
    EXPECT_TRUE(std::regex_match(
        plain, std::regex(R"(\d\d:\d\d:\d\d:\d\d\d  VKOLogTrace:  DCService    thread quit \n)")))
        << plain;

    // Nothing is cut, however long the message.
    std::string longMessage(5000, 'x');
    // Worked size: 12 bytes of "hh:mm:ss:mmm", 16 of "  VKOLogTrace:  ", the 5000-byte message and
    // 1 line feed, so 5029.
    EXPECT_EQ(VKOLog_FormatPlain(longMessage.c_str()).size(), 12 + 16 + 5000 + 1u);
}

TEST(LogChannel, SplitsIntoPiecesOf1024Bytes) {
    UdpListener collector;
    VKOCLogSender sender(collector.Port());
    ASSERT_TRUE(sender.Enabled());
    struct Case {
        size_t length;
        std::vector<size_t> pieces;
    } cases[] = {
        {1, {1}}, {1024, {1024}}, {1025, {1024, 1}}, {2048, {1024, 1024}}, {3000, {1024, 1024, 952}}};
    for (const Case& c : cases) {
        std::string text(c.length, 'a');
        // Letters cycle a to z, so a piece sent out of order or twice changes the joined text,
        // which a run of one letter would hide.
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        sender.Send(text.data(), text.size());
        // Drain returns once the socket has stayed quiet for 300 ms, so every piece of this case
        // is taken before the next case is sent.
        std::vector<std::string> got = collector.Drain();
        std::vector<size_t> sizes;
        std::string joined;
        for (const std::string& d : got) {
            sizes.push_back(d.size());
            joined += d;
        }
        EXPECT_EQ(sizes, c.pieces) << "length " << c.length;
        EXPECT_EQ(joined, text) << "length " << c.length;
    }
}

TEST(LogChannel, PortFile) {
    struct Case {
        const char* name;
        const char* content; // null: no file
        uint16_t port;
    } cases[] = {
        {"missing", nullptr, 61403},
        {"one line", "5000", 61403},
        {"one line with end", "5000\n", 61403},
        {"two lines", "x\n5000", 5000},
        {"digits then text", "x\n5000abc\n", 5000},
        {"no digits", "x\nabc\n", 0},
        {"long first line", "aaaaaaaaaaaaaaa4321\nzzz\n", 4321}, // the second read gets the rest of line one
        {"empty file", "", 61403},
    };
    for (const Case& c : cases) {
        std::wstring path = TempFile(L"logport_case");
        ::DeleteFileW(path.c_str());
        if (c.content)
            WriteFileText(path, c.content);
        EXPECT_EQ(VKOLog_ReadPortFile(path.c_str()), c.port) << c.name;
    }
}

TEST(LogChannel, ProcessChannelReadsLogportOfCurrentDirectory) {
    UdpListener collector;
    // The logport written here holds "collector" on line one and the port on line two, matching
    // the "two lines" case of the port-file test.
    PointLogChannelAt(TEST_TEMP_DIR, collector.Port());
    ASSERT_NE(VKOLog_Sender(), nullptr);
    EXPECT_EQ(VKOLog_Sender()->Port(), collector.Port());

    VKO_LOG("VKOBI_Init", "Enter");
    VKO_PLAINF("DCService    call back --  %s    err= %d", "VKODC_Request_PppConnect", 27);
    std::vector<std::string> lines = collector.Lines();
    // Each of these lines is shorter than 1024 bytes, so each travels as one datagram.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("  Corekit[VKOBI_Init:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("]: Enter\n"), std::string::npos) << lines[0];
    EXPECT_NE(
        lines[1].find("  VKOLogTrace:  DCService    call back --  VKODC_Request_PppConnect    err= 27\n"),
        std::string::npos)
        << lines[1];
    VKOLog_Teardown();
}

// Lines longer than one datagram, from several threads at once: each arrives whole, its pieces never
// interleaved with another line's.
TEST(LogChannel, LinesFromSeveralThreadsArriveWhole) {
    UdpListener collector;
    PointLogChannelAt(TEST_TEMP_DIR, collector.Port());
    // A 1500-byte body plus the line prefix is more than 1024 bytes, so every line needs two
    // datagrams, and pieces from different threads could interleave.
    const int threads = 4, perThread = 200;
    std::vector<companion::Thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            std::string body(1500, static_cast<char>('A' + t));
            for (int i = 0; i < perThread; ++i)
                VKO_LOGF("Stress::Run", "T%d #%d %s", t, i, body.c_str());
        });
    for (companion::Thread& w : workers)
        w.join();
    // Lines waits for 500 ms of silence here because 800 lines of two datagrams each take longer
    // to arrive than the short default allows.
    std::vector<std::string> lines = collector.Lines(500);
    VKOLog_Teardown();

    std::regex form(
        R"(\d\d:\d\d:\d\d:\d\d\d  VKOLogTrace:    Corekit\[Stress::Run:\d+ ThreadID:\d+\]: T(\d) #(\d+) ([A-Z]+)\n)");
    // next holds, for each thread, the number its following line must carry, so a reordering
    // within one thread fails the check.
    std::vector<int> next(threads, 0);
    int whole = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, form)) << line.substr(0, 120);
        int t = std::stoi(m[1].str());
        EXPECT_EQ(m[3].str(), std::string(1500, static_cast<char>('A' + t)));
        EXPECT_EQ(std::stoi(m[2].str()), next[t]++) << "lines of one thread arrive in order";
        ++whole;
    }
    // Local datagrams are not dropped with a receive buffer this large; every line is there.
    EXPECT_EQ(whole, threads * perThread);
}

} // namespace
