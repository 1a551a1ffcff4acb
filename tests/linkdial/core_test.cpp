// The request core: its life cycle, which requests it accepts or refuses, and completions through
// registered callbacks, with the log lines that go with them.
#include "tests/linkdial/udp_listener.h" // first: it brings the Windows Sockets headers

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "common/win32_threads.h"
#include "linkdial/connection/data_connect.h" // VKODC_RegisterCallback, the upper layer's registration
#include "linkdial/core/core.h"
#include "linkdial/ppp/ras_standin.h"

namespace {

struct Completion {
    int type, result;
};
companion::Mutex g_mutex;
std::vector<Completion> g_completions;
HANDLE g_completed = nullptr; // auto reset, set on every completion

void Record(int type, int result) {
    {
        std::lock_guard<companion::Mutex> hold(g_mutex);
        g_completions.push_back({type, result});
    }
    ::SetEvent(g_completed);
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        PointLogChannelAt(TEST_TEMP_DIR, collector.Port());
        g_completed = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        g_completions.clear();
        ASSERT_EQ(VKODC_Init("C:\\work"), VKODC_OK);
        ASSERT_EQ(VKODC_RegisterCompletionCallback(&Record), VKODC_OK);
    }
    void TearDown() override {
        VKODC_Destroy();
        VKOLog_Teardown();
        ::CloseHandle(g_completed);
    }
    // The next completion, or type -1 when none arrives in time.
    Completion Next(DWORD timeoutMs = 10000) {
        for (;;) {
            {
                std::lock_guard<companion::Mutex> hold(g_mutex);
                if (!g_completions.empty()) {
                    Completion c = g_completions.front();
                    g_completions.erase(g_completions.begin());
                    return c;
                }
            }
            if (::WaitForSingleObject(g_completed, timeoutMs) != WAIT_OBJECT_0)
                return {-1, -1};
        }
    }
    bool LogHas(const std::vector<std::string>& lines, const std::string& text) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find("  VKOLogTrace:  " + text + "\n") != std::string::npos;
        });
    }
    UdpListener collector;
};

TEST_F(CoreTest, RefusesRequestsItDoesNotCarryOut) {
    // Unknown types, and table types this core never completes (accepting them would leave the device
    // busy for good).
    for (int type : {-1, 15, 16, 0, 1, 2, 10, 14})
        EXPECT_EQ(VKODC_AsynRequest(type), VKODC_ERROR_PARAS_UNVALID) << type;
    EXPECT_TRUE(LogHas(collector.Lines(), "DCService    asyn request fail, unvalid para"));
    // Nothing was left busy.
    int32_t status = -1;
    EXPECT_EQ(DataGetConnectStatus(&status), VKODC_OK);
    EXPECT_EQ(status, 0);
}

TEST_F(CoreTest, DisconnectWithoutConnectionCompletesWithSuccess) {
    for (int type : {VKODC_Request_DataDisconnect, VKODC_Request_DataCancelConnect}) {
        ASSERT_EQ(VKODC_AsynRequest(type), VKODC_OK);
        Completion c = Next();
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.result, VKODC_OK);
    }
    std::vector<std::string> lines = collector.Lines();
    EXPECT_TRUE(LogHas(lines, "DCService    data not connected "));
    EXPECT_TRUE(LogHas(lines, "DCService    call back --  VKODC_Request_DataDisconnect    err= 0"));
    EXPECT_TRUE(LogHas(lines, "DCService    call back --  VKODC_Request_DataCancelConnect    err= 0"));
}

TEST_F(CoreTest, ConnectCompletesOnWorkerAndClearsBusy) {
    // Parameters the dial layer refuses: the request itself is accepted; its failure is the completion.
    VKODC_ConnectParas paras{};
    EXPECT_EQ(DataSetConnectParas(&paras), VKODC_OK);
    ASSERT_EQ(VKODC_AsynRequest(VKODC_Request_PppConnect), VKODC_OK);
    Completion c = Next();
    EXPECT_EQ(c.type, VKODC_Request_PppConnect);
    EXPECT_NE(c.result, VKODC_OK);
    // The failed dial left no dial-up connection and no busy flag behind.
    VKODC_Statistics statistics{};
    EXPECT_EQ(DataGetConnectStatistics(&statistics), VKODC_ERROR_NOT_PPP);
    ASSERT_EQ(VKODC_AsynRequest(VKODC_Request_PppConnect), VKODC_OK);
    EXPECT_EQ(Next().type, VKODC_Request_PppConnect);
    std::vector<std::string> lines = collector.Lines();
    EXPECT_TRUE(LogHas(lines, "DCService  Exec, asyn deal  VKODC_Request_PppConnect"));
    EXPECT_TRUE(LogHas(lines, "DCService    ppp connect done "));
}

VKODC_ConnectParas UsableParas() {
    VKODC_ConnectParas paras{};
    std::strcpy(paras.DeviceName, "Test Modem");
    std::strcpy(paras.APN, "internet");
    std::strcpy(paras.PhoneNumber, "*99#");
    return paras;
}

// Dials against the scripted RAS whose dial never completes, so that the request stays in progress.
class CoreDialTest : public CoreTest {
protected:
    void SetUp() override {
        ras::StandIn::Script script;
        script.dialNeverEnds = true;
        standIn.SetScript(script);
        ras::Install(&standIn);
        CoreTest::SetUp();
        VKODC_ConnectParas paras = UsableParas();
        ASSERT_EQ(DataSetConnectParas(&paras), VKODC_OK);
    }
    void TearDown() override {
        CoreTest::TearDown();
        ras::Install(nullptr);
    }
    // Waits (bounded) until the stand-in has been asked to dial.
    bool DialStarted() {
        for (int i = 0; i < 500; ++i) {
            if (standIn.DialCount() > 0)
                return true;
            ::Sleep(10);
        }
        return false;
    }
    ras::StandIn standIn;
};

TEST_F(CoreDialTest, SecondConnectIsBusyUntilTheFirstCompletes) {
    ASSERT_EQ(VKODC_AsynRequest(VKODC_Request_PppConnect), VKODC_OK);
    ASSERT_TRUE(DialStarted());
    EXPECT_EQ(VKODC_AsynRequest(VKODC_Request_PppConnect), VKODC_ERROR_BUSY);
    int32_t status = 0;
    EXPECT_EQ(DataGetConnectStatus(&status), VKODC_ERROR_BUSY); // the synchronous checks see it too
    EXPECT_TRUE(LogHas(collector.Lines(), "DCService    asyn request, device busy"));

    // A cancel is accepted while the dial holds the flag; it releases the dial, which fails.
    ASSERT_EQ(VKODC_AsynRequest(VKODC_Request_DataCancelConnect), VKODC_OK);
    // The two complete on different threads, in either order.
    Completion first = Next(), second = Next();
    if (first.type > second.type)
        std::swap(first, second);
    EXPECT_EQ(first.type, VKODC_Request_PppConnect);
    EXPECT_NE(first.result, VKODC_OK);
    EXPECT_EQ(second.type, VKODC_Request_DataCancelConnect);
    EXPECT_EQ(second.result, VKODC_OK);

    // Both completed: the device is free again.
    EXPECT_EQ(DataGetConnectStatus(&status), VKODC_OK);
    EXPECT_EQ(status, 0);
}

TEST_F(CoreDialTest, DestroyAfterCancelWaitsForBothCompletions) {
    ASSERT_EQ(VKODC_AsynRequest(VKODC_Request_PppConnect), VKODC_OK);
    ASSERT_TRUE(DialStarted());
    // The suspend path cancels before it destroys the core; the tear-down then finds both workers done.
    ASSERT_EQ(VKODC_AsynRequest(VKODC_Request_DataCancelConnect), VKODC_OK);
    EXPECT_EQ(VKODC_Destroy(), VKODC_OK);
    std::lock_guard<companion::Mutex> hold(g_mutex);
    ASSERT_EQ(g_completions.size(), 2u) << "every accepted request completed before the core went";
}

TEST_F(CoreTest, NullPointersAreRefused) {
    EXPECT_EQ(DataSetConnectParas(nullptr), VKODC_ERROR_PARAS_UNVALID);
    EXPECT_EQ(DataGetConnectStatistics(nullptr), VKODC_ERROR_PARAS_UNVALID);
    EXPECT_EQ(DataGetConnectIPInfo(nullptr), VKODC_ERROR_PARAS_UNVALID);
    EXPECT_EQ(DataGetConnectStatus(nullptr), VKODC_ERROR_PARAS_UNVALID);
    EXPECT_EQ(DataSetAPN(nullptr), VKODC_ERROR_PARAS_UNVALID);
    EXPECT_EQ(DataGetCurrAPN(nullptr), VKODC_ERROR_PARAS_UNVALID);
    EXPECT_EQ(PppGetLastErr(nullptr), VKODC_ERROR_PARAS_UNVALID);
    EXPECT_EQ(VKODC_RegisterCompletionCallback(nullptr), VKODC_ERROR_PARAS_UNVALID);
}

TEST_F(CoreTest, SynchronousQueriesWithoutConnection) {
    VKODC_APN apn;
    std::memset(&apn, 0x55, sizeof(apn));
    EXPECT_EQ(DataGetCurrAPN(&apn), VKODC_OK);
    EXPECT_EQ(apn.CID, 0);
    EXPECT_EQ(apn.APN[0], '\0');
    EXPECT_EQ(DataSetAPN(&apn), VKODC_OK);
    VKODC_IPInfo info{};
    EXPECT_EQ(DataGetConnectIPInfo(&info), VKODC_ERROR_NOT_PPP);
    EXPECT_TRUE(LogHas(collector.Lines(), " DLL *************  DataSetAPN  pdpType= 0"));
}

TEST_F(CoreTest, InitTwiceKeepsCoreAndDestroyEndsIt) {
    EXPECT_EQ(VKODC_Init(nullptr), VKODC_ERROR_PARAS_UNVALID);
    EXPECT_EQ(VKODC_Init("elsewhere"), VKODC_OK); // the core exists: nothing changes
    // Registering again (as a later VKOBI_Init does with a core left running) adds no second delivery.
    EXPECT_EQ(VKODC_RegisterCompletionCallback(&Record), VKODC_OK);
    ASSERT_EQ(VKODC_AsynRequest(VKODC_Request_DataDisconnect), VKODC_OK);
    EXPECT_EQ(Next().type, VKODC_Request_DataDisconnect);
    EXPECT_EQ(Next(500).type, -1);

    EXPECT_EQ(VKODC_Destroy(), VKODC_OK);
    EXPECT_EQ(VKODC_Destroy(), VKODC_ERROR_NOT_INIT);
    int32_t status = 0;
    VKODC_APN apn{};
    EXPECT_EQ(VKODC_AsynRequest(VKODC_Request_PppConnect), VKODC_ERROR_NOT_INIT);
    EXPECT_EQ(VKODC_RegisterCallback(), VKODC_ERROR_NOT_INIT);
    EXPECT_EQ(DataGetConnectStatus(&status), VKODC_ERROR_NOT_INIT);
    EXPECT_EQ(DataSetAPN(&apn), VKODC_ERROR_NOT_INIT);
    std::vector<std::string> lines = collector.Lines();
    EXPECT_TRUE(LogHas(lines, " DLL *************  Destroy begin "));
    EXPECT_TRUE(LogHas(lines, "DCService    thread quit "));
    EXPECT_TRUE(LogHas(lines, " DLL *************  Destroy end "));
}

TEST_F(CoreTest, DestroyWaitsForCallsInProgress) {
    std::atomic<bool> inside{false}, left{false};
    companion::Thread caller([&] {
        VKODC_InFlight call;
        inside = true;
        ::Sleep(600);
        left = true;
    });
    while (!inside)
        ::Sleep(1);
    EXPECT_EQ(VKODC_Destroy(), VKODC_OK);
    EXPECT_TRUE(left) << "the core went while a call was still in it";
    caller.join();
}

} // namespace
