// Several threads on the exports while connections are made, ended and cancelled: bounded in time, and
// every thread must come back.
#include "tests/linkdial/udp_listener.h" // Windows Sockets before windows.h

#include <atomic>
#include <cctype>

#include "common/win32_threads.h"
#include "tests/linkdial_connection/linkdial_fixture.h"

namespace {

// "hh:mm:ss:mmm  VKOLogTrace:  " ... line feed, nothing else in between.
bool IsWholeLine(const std::string& l) {
    if (l.size() < 29 || l.back() != '\n' || l.find('\n') != l.size() - 1)
        return false;
    for (size_t i : {0, 1, 3, 4, 6, 7, 9, 10, 11})
        if (!std::isdigit(static_cast<unsigned char>(l[i])))
            return false;
    return l.compare(12, 16, "  VKOLogTrace:  ") == 0;
}

} // namespace

TEST_F(LinkdialTest, ExportsFromManyThreadsWhileConnectionsCycle) {
    ras::StandInScript s;
    s.dialStepMs = 2;
    ras_.SetScript(s);
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    UdpListener listener;
    PointLogChannelAt(TEST_TEMP_DIR, listener.Port());

    auto cycler = [&] {
        VKOBI_ConnectParam p = DefaultParam();
        for (int i = 0; !stop; ++i) {
            VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p);
            ::Sleep(i % 3 == 0 ? 0 : 40); // sometimes a cancel, sometimes a disconnect
            VKOBI_DataDisConnect();
            ::Sleep(20);
            ++calls;
        }
    };
    auto reader = [&](int seed) {
        for (int i = seed; !stop; ++i) {
            VKOBI_ConnectStatistics st;
            VKOBI_ConnectInfo info;
            VKOBI_StatisticsInfo sum;
            VKOBI_APNInfo apn;
            int32_t n = 0;
            switch (i % 5) {
            case 0:
                VKOBI_DataGetConnectStatistics(&st);
                break;
            case 1:
                VKOBI_DataGetConnectInfo(&info);
                break;
            case 2:
                VKOBI_DataGetStatisticsInfo(-1, -1, 0, &sum);
                break;
            case 3:
                VKOBI_DataGetConnectRecord(-1, -1, 0, &n, nullptr);
                break;
            default:
                VKOBI_DeviceGetModems(&n, nullptr);
                VKOBI_DataGetAPN(&apn);
                break;
            }
            ++calls;
        }
    };

    std::vector<companion::Thread> threads;
    threads.emplace_back(cycler);
    threads.emplace_back(cycler); // two applications' threads competing for the same connection
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(reader, t);
    ::Sleep(4000);
    stop = true;

    // Each thread gets a bounded time to come back; a deadlock fails here instead of hanging.
    std::atomic<int> joined{0};
    companion::Thread joiner([&] {
        for (companion::Thread& t : threads) {
            t.join();
            ++joined;
        }
    });
    const bool back = Eventually([&] { return joined == static_cast<int>(threads.size()); }, 30000);
    if (!back) {
        joiner.detach();
        FAIL() << "export calls did not come back: deadlock";
    }
    joiner.join();
    EXPECT_GT(calls.load(), 100);

    // Lines from all those threads arrive whole: none cut, none run into another.
    std::vector<std::string> lines = listener.Lines(500);
    VKOLog_Teardown();
    EXPECT_GT(lines.size(), 100u);
    size_t broken = 0;
    for (const std::string& l : lines)
        broken += !IsWholeLine(l);
    EXPECT_EQ(broken, 0u);

    // The library is still usable and settles to idle.
    ASSERT_TRUE(Eventually(
        [] {
            int r = VKOBI_DataDisConnect();
            return r == VKOBI_ERR_FAILED; // idle
        },
        10000));
    StateLog::Get().Clear();
    ConnectAndWait();
}
