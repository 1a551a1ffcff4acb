// Several threads call the exports at once for a bounded time, against the scripted RAS: no deadlock
// (every wait is bounded), no crash, and every log line arrives whole.
#include "tests/linkdial/udp_listener.h" // first: it brings the Windows Sockets headers

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <regex>

#include "common/win32_threads.h"
#include "linkdial/api/linkdial.h"
#include "linkdial/ppp/ras_standin.h"
#include "tests/common/test_support.h"

namespace {

std::atomic<int> g_callbacks{0};
void VKOBI_CALL OnState(int type, void* data) {
    if (type == VKOBI_CB_DATASTATE && data)
        ++g_callbacks;
}

VKOBI_ConnectParam Param() {
    VKOBI_ConnectParam p{};
    std::strcpy(p.DeviceName, "Test Modem");
    std::strcpy(p.APN, "internet");
    std::strcpy(p.PhoneNumber, "*99#");
    p.AutoDNS = 1;
    p.AutoPDP = 1;
    return p;
}

// One caller: a fixed mix of exports, in a loop until stop.
void Caller(int seed, const std::atomic<bool>& stop, std::atomic<int>& calls) {
    VKOBI_ConnectParam param = Param();
    unsigned n = static_cast<unsigned>(seed);
    while (!stop) {
        n = n * 1103515245u + 12345u;
        switch ((n >> 16) % 9) {
        case 0:
            VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &param);
            break;
        case 1:
            VKOBI_DataDisConnect();
            break;
        case 2: {
            VKOBI_ConnectStatistics s;
            VKOBI_DataGetConnectStatistics(&s);
            break;
        }
        case 3: {
            VKOBI_ConnectInfo info;
            VKOBI_DataGetConnectInfo(&info);
            break;
        }
        case 4: {
            VKOBI_APNInfo apn{};
            VKOBI_DataSetAPN(apn);
            VKOBI_DataGetAPN(&apn);
            break;
        }
        case 5: {
            int32_t count = 0;
            VKOBI_DataGetConnectRecord(-1, -1, 0, &count, nullptr);
            break;
        }
        case 6: {
            VKOBI_StatisticsInfo info;
            VKOBI_DataGetStatisticsInfo(-1, -1, 0, &info);
            break;
        }
        case 7: {
            int32_t count = 4;
            char names[4][VKOBI_MODEM_NAME_SIZE];
            VKOBI_DeviceGetModems(&count, names);
            break;
        }
        default:
            VKOBI_DataGetConnectStatistics(nullptr);
            break;
        }
        ++calls;
    }
}

TEST(ExportStress, ConcurrentCallersNeitherDeadlockNorBreakLogLines) {
    UdpListener collector;
    std::atomic<bool> collecting{true};
    std::vector<std::string> datagrams;
    companion::Thread drain([&] {
        std::string d;
        for (;;) {
            if (collector.Receive(d, 200))
                datagrams.push_back(d);
            else if (!collecting)
                break;
        }
    });
    PointLogChannelAt(TEST_TEMP_DIR, collector.Port());

    ras::StandIn::Script script;
    script.dialStepMs = 1;
    ras::StandIn standIn(script);
    ras::Install(&standIn);
    std::wstring temp = TEST_TEMP_DIR;
    ASSERT_EQ(VKOBI_Init(&OnState, testsupport::Narrow(temp).c_str()), VKOBI_OK);

    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::vector<HANDLE> threads;
    for (int t = 0; t < 4; ++t) {
        auto* arg = new std::function<void()>([t, &stop, &calls] { Caller(t + 1, stop, calls); });
        threads.push_back(::CreateThread(
            nullptr, 0,
            [](LPVOID p) WINAPI -> DWORD {
                auto* f = static_cast<std::function<void()>*>(p);
                (*f)();
                delete f;
                return 0;
            },
            arg, 0, nullptr));
    }
    ::Sleep(3000);
    stop = true;
    DWORD joined = ::WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 30000);
    if (joined == WAIT_TIMEOUT) {
        ADD_FAILURE() << "callers still blocked 30 s after being told to stop: deadlock";
        std::fflush(stdout);
        ::TerminateProcess(::GetCurrentProcess(), 1); // the blocked threads cannot be joined
    }
    for (HANDLE h : threads)
        ::CloseHandle(h);
    EXPECT_GT(calls, 100);

    // Let a dial or hang-up in progress finish, then end the manager (bounded by the same rule).
    VKOBI_DataDisConnect();
    ::Sleep(500);
    EXPECT_EQ(VKOBI_Uninit(), VKOBI_OK);
    ras::Install(nullptr);
    collecting = false;
    drain.join();
    VKOLog_Teardown();

    // Each line here is shorter than one datagram: every datagram is exactly one whole line.
    std::regex form(
        R"(\d\d:\d\d:\d\d:\d\d\d  VKOLogTrace:  (  Corekit\[[^\]:]+(::[^\]:]+)*:\d+ ThreadID:\d+\]: )?[^\n]*\n)");
    ASSERT_GT(datagrams.size(), 10u);
    for (const std::string& d : datagrams)
        ASSERT_TRUE(std::regex_match(d, form)) << d;
}

} // namespace
