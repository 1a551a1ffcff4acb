// The log collector tool: it prints the lines it receives, joining the datagrams of a long line.
#include "tests/linkdial/udp_listener.h" // first: it brings the Windows Sockets headers

#include <gtest/gtest.h>

#include <string>

#include "linkdial/log/log.h"

namespace {

// A port that is free now: bound once by the system's choice, then released.
uint16_t FreePort() {
    UdpListener probe;
    return probe.Port();
}

// Reads from a pipe until it holds `until` or the deadline passes.
bool ReadUntil(HANDLE pipe, std::string& text, const std::string& until, DWORD timeoutMs) {
    DWORD deadline = ::GetTickCount() + timeoutMs;
    while (text.find(until) == std::string::npos) {
        DWORD available = 0;
        if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr))
            return false;
        if (available) {
            char buffer[4096];
            DWORD n = 0;
            if (!::ReadFile(pipe, buffer, sizeof(buffer), &n, nullptr))
                return false;
            text.append(buffer, n);
        } else if (static_cast<LONG>(::GetTickCount() - deadline) > 0) {
            return false;
        } else {
            ::Sleep(10);
        }
    }
    return true;
}

TEST(LogCollector, PrintsWholeLinesAndStopsAfterTheCount) {
    const uint16_t port = FreePort();
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    ASSERT_TRUE(::CreatePipe(&outRead, &outWrite, &inherit, 1 << 16));
    ASSERT_TRUE(::CreatePipe(&errRead, &errWrite, &inherit, 1 << 16));
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = L"\"" + std::wstring(TEST_BINARY_DIR) + L"\\bin\\logcollector.exe\" " +
                           std::to_wstring(port) + L" --lines 2 --idle 10000";
    STARTUPINFOW si{sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = outWrite;
    si.hStdError = errWrite;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(
        ::CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);

    std::string status, output;
    EXPECT_TRUE(ReadUntil(errRead, status, "listening", 10000)) << status;
    {
        VKOCLogSender sender(port);
        std::string shortLine = "first line\n", longLine = std::string(1500, 'z') + "\n";
        sender.Send(shortLine.data(), shortLine.size());
        sender.Send(longLine.data(), longLine.size()); // two datagrams
        EXPECT_TRUE(ReadUntil(outRead, output, longLine, 10000));
        EXPECT_TRUE(output == shortLine + longLine) << output.size() << " bytes: " << output.substr(0, 40);
    }
    EXPECT_EQ(::WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0) << "ends after two lines";
    DWORD code = 1;
    ::GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    ::TerminateProcess(pi.hProcess, 1); // no effect once it has ended
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
}

} // namespace
