// Measures the log channel: the cost of one trace line (format and send), and the lines per second from
// 1 and from 4 threads, beside a bare socket loop that sends the same datagrams in the same run. A
// receiver drains the port throughout, as a collector would.
//
//   logbench [lines per thread]   (default 20000)
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/win32_threads.h"
#include "linkdial/log/log.h"

namespace {

const char kLabel[] = "VKOCBIDataConnectBase::__GetConnectStatistics";
const char kMessage[] = "Call DataGetConnectStatistics Result:0";

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs body(threadIndex) on n threads at once; returns the seconds from the common start to the last end.
template <typename Body> double OnThreads(int n, Body body) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<companion::Thread> threads;
    for (int t = 0; t < n; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (!go)
                SwitchToThread();
            body(t);
        });
    while (ready < n)
        SwitchToThread();
    double start = Now();
    go = true;
    for (companion::Thread& t : threads)
        t.join();
    return Now() - start;
}

struct Receiver {
    SOCKET socket = INVALID_SOCKET;
    uint16_t port = 0;
    std::atomic<bool> stop{false};
    std::atomic<long long> datagrams{0};
    companion::Thread thread;

    Receiver() {
        socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        ::bind(socket, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        int length = sizeof(a);
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        int buffer = 8 << 20;
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer), sizeof(buffer));
        DWORD timeout = 100;
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                     sizeof(timeout));
        thread = companion::Thread([this] {
            char b[2048];
            while (!stop)
                if (::recv(socket, b, sizeof(b), 0) > 0)
                    ++datagrams;
        });
    }
    ~Receiver() {
        stop = true;
        thread.join();
        ::closesocket(socket);
    }
};

// Points the process's log channel at the receiver through a port file, as a collector would.
bool PointChannelAt(uint16_t port) {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    std::wstring dir = std::wstring(temp) + L"logbench";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    FILE* f = ::_wfopen((dir + L"\\logport").c_str(), L"w");
    if (!f)
        return false;
    std::fprintf(f, "logbench\n%u\n", static_cast<unsigned>(port));
    std::fclose(f);
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(dir.c_str());
    VKOLog_Setup();
    ::SetCurrentDirectoryW(previous);
    return VKOLog_Sender() && VKOLog_Sender()->Enabled() && VKOLog_Sender()->Port() == port;
}

} // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    Receiver receiver;
    if (!PointChannelAt(receiver.port)) {
        std::fprintf(stderr, "logbench: the log channel could not be set up\n");
        return 1;
    }
    SOCKET bare = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    target.sin_port = htons(receiver.port);
    // The bare loop sends what the channel sends: a formatted trace line of the same size.
    const std::string datagram = VKOLog_FormatTrace(kLabel, 123, kMessage);

    auto bareLoop = [&](int) {
        for (int i = 0; i < lines; ++i)
            ::sendto(bare, datagram.data(), static_cast<int>(datagram.size()), 0,
                     reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    };
    auto channelLoop = [&](int) {
        for (int i = 0; i < lines; ++i)
            VKO_LOG(kLabel, kMessage);
    };
    auto formatLoop = [&](int) {
        for (int i = 0; i < lines; ++i) {
            std::string s = VKOLog_FormatTrace(kLabel, 123, kMessage);
            if (s.empty())
                std::abort();
        }
    };

    // Best of five rounds, the two kinds interleaved so that both see the same machine load.
    double bare1 = 1e9, chan1 = 1e9, bare4 = 1e9, chan4 = 1e9, format1 = 1e9;
    for (int round = 0; round < 5; ++round) {
        bare1 = std::min(bare1, OnThreads(1, bareLoop));
        chan1 = std::min(chan1, OnThreads(1, channelLoop));
        bare4 = std::min(bare4, OnThreads(4, bareLoop));
        chan4 = std::min(chan4, OnThreads(4, channelLoop));
        format1 = std::min(format1, OnThreads(1, formatLoop));
    }
    ::closesocket(bare);
    VKOLog_Teardown();

    const double n1 = lines, n4 = 4.0 * lines;
    std::printf("log line: %zu bytes, %d lines per thread, best of 5 rounds\n", datagram.size(), lines);
    std::printf("cost of one trace line (format and send): %.2f us (format alone %.2f us)\n",
                chan1 / n1 * 1e6, format1 / n1 * 1e6);
    std::printf("1 thread : channel %10.0f lines/s   bare socket %10.0f datagrams/s   ratio %.2f\n",
                n1 / chan1, n1 / bare1, bare1 / chan1);
    std::printf("4 threads: channel %10.0f lines/s   bare socket %10.0f datagrams/s   ratio %.2f\n",
                n4 / chan4, n4 / bare4, bare4 / chan4);
    std::printf("target: ratio at least 0.80\n");
    ::WSACleanup();
    return 0;
}
