// VKOBI_Init and VKOBI_Uninit, and what every export answers before, during and after the manager's life.
#include "tests/linkdial/udp_listener.h" // first: it brings the Windows Sockets headers

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "linkdial/api/linkdial.h"
#include "linkdial/api/manager.h"
#include "linkdial/ppp/ras_standin.h"
#include "tests/common/test_support.h"

#include <atomic>
#include <cstring>

namespace {

// Does nothing. VKOBI_Init refuses a null callback (see InitRefusesNullCallbackAndSecondInit), so
// tests that don't care about state changes pass this instead.
void VKOBI_CALL OnState(int, void*) {}

// Counts the state changes the application sees, by new state.
std::atomic<int> g_states[5];
// Only VKOBI_CB_DATASTATE callbacks with data are counted. States outside 0..4 are dropped, which
// keeps the index into the five counters in range.
void VKOBI_CALL CountStates(int type, void* data) {
    auto* info = static_cast<VKOBI_DataStateInfo*>(data);
    if (type == VKOBI_CB_DATASTATE && info && info->ConnectState >= 0 && info->ConnectState < 5)
        ++g_states[info->ConnectState];
}

// Polls every 10 ms until done() holds or timeoutMs has passed. The final check after the loop
// catches a condition met during the last sleep. With the default 10000 that is 1000 polls plus
// one.
bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
    for (DWORD waited = 0; waited < timeoutMs; waited += 10) {
        if (done())
            return true;
        ::Sleep(10);
    }
    return done();
}

// VKOBI_Init takes a narrow path while TEST_TEMP_DIR is wide. The same string is compared against
// AppPath(), so both sides must be converted the same way.
std::string TempDirUtf8() {
    return testsupport::Narrow(TEST_TEMP_DIR);
}

// Every export except VKOBI_Init, called with harmless arguments (null where a pointer is asked for).
std::vector<std::pair<const char*, std::function<int()>>> ExportsButInit() {
    // Built fresh on each call. Every pointer argument is null and every index is -1, 0 or 1, so a
    // manager that let a call through would fail on the argument check instead of answering
    // NOT_INIT.
    return {
        {"VKOBI_Uninit", [] { return VKOBI_Uninit(); }},
        {"VKOBI_DeviceGetModems", [] { return VKOBI_DeviceGetModems(nullptr, nullptr); }},
        {"VKOBI_DataConnect", [] { return VKOBI_DataConnect(1, nullptr); }},
        {"VKOBI_DataDisConnect", [] { return VKOBI_DataDisConnect(); }},
        {"VKOBI_DataGetConnectStatistics", [] { return VKOBI_DataGetConnectStatistics(nullptr); }},
        {"VKOBI_DataGetConnectInfo", [] { return VKOBI_DataGetConnectInfo(nullptr); }},
        {"VKOBI_DataSetAPN", [] { return VKOBI_DataSetAPN(VKOBI_APNInfo{}); }},
        {"VKOBI_DataGetAPN", [] { return VKOBI_DataGetAPN(nullptr); }},
        {"VKOBI_DataGetConnectRecord",
         [] { return VKOBI_DataGetConnectRecord(-1, -1, 0, nullptr, nullptr); }},
        {"VKOBI_DataSetConnectRecord", [] { return VKOBI_DataSetConnectRecord(1, nullptr); }},
        {"VKOBI_DataDeleteConnectRecord", [] { return VKOBI_DataDeleteConnectRecord(-1); }},
        {"VKOBI_DataGetStatisticsInfo", [] { return VKOBI_DataGetStatisticsInfo(-1, -1, 0, nullptr); }},
    };
}

// SetUp routes the library's log lines as datagrams to this fixture's collector. TearDown always
// calls VKOBI_Uninit and ignores its result, so a test stopped by a failed ASSERT leaves no
// manager behind for the next test. VKOLog_Teardown comes after it because Uninit itself logs.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { PointLogChannelAt(TEST_TEMP_DIR, collector.Port()); }
    void TearDown() override {
        VKOBI_Uninit();
        VKOLog_Teardown();
    }
    // Matches on substrings, not whole lines, so a prefix like "  Corekit[VKOBI_Uninit:" counts
    // every line logged from that function.
    size_t Count(const std::vector<std::string>& lines, const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // A member, so it exists before SetUp asks for its port.
    UdpListener collector;
};

TEST_F(Lifecycle, EveryExportAnswersNotInitWithoutManager) {
    for (auto& [name, call] : ExportsButInit())
        EXPECT_EQ(call(), VKOBI_ERR_NOT_INIT) << name << " before VKOBI_Init";

    ASSERT_EQ(VKOBI_Init(&OnState, TempDirUtf8().c_str()), VKOBI_OK);
    ASSERT_EQ(VKOBI_Uninit(), VKOBI_OK);
    for (auto& [name, call] : ExportsButInit())
        EXPECT_EQ(call(), VKOBI_ERR_NOT_INIT) << name << " after VKOBI_Uninit";
    // The modem export says it was entered, also when it has no manager to go to.
    std::vector<std::string> lines = collector.Lines();
    // The modem export was refused twice, once before Init and once after Uninit, and each call
    // logged its entry: 2.
    EXPECT_EQ(Count(lines, "  Corekit[VKOBI_DeviceGetModems:"), 2u);
    EXPECT_EQ(Count(lines, "  Corekit[VKOBI_Uninit:"), 2u + 2u); // Enter twice refused, Enter and Leave once
}

// In these cases a manager exists, so refusals come from argument or state checks and not from the
// NOT_INIT guard.
TEST_F(Lifecycle, WithManagerNullPointersAndWrongStatesAreRefused) {
    ASSERT_EQ(VKOBI_Init(&OnState, TempDirUtf8().c_str()), VKOBI_OK);
    ASSERT_NE(VKOCBIManager::Current()->DataConnection(), nullptr);
    VKOBI_ConnectParam param{};
    VKOBI_ConnectStatistics statistics{};
    VKOBI_ConnectInfo info{};
    // Cases run in order. None of them is accepted, so no case changes the state seen by a later
    // one.
    struct Case {
        const char* call;
        std::function<int()> run;
        int expected;
    } cases[] = {
        {"DataConnect(null)", [] { return VKOBI_DataConnect(1, nullptr); }, VKOBI_ERR_INVALID_PARAM},
        {"DataConnect(type 2)", [&] { return VKOBI_DataConnect(2, &param); }, VKOBI_ERR_INVALID_PARAM},
        {"DataGetConnectStatistics(null)", [] { return VKOBI_DataGetConnectStatistics(nullptr); },
         VKOBI_ERR_INVALID_PARAM},
        {"DataGetConnectInfo(null)", [] { return VKOBI_DataGetConnectInfo(nullptr); },
         VKOBI_ERR_INVALID_PARAM},
        {"DataGetAPN(null)", [] { return VKOBI_DataGetAPN(nullptr); }, VKOBI_ERR_INVALID_PARAM},
        {"DataGetConnectRecord(null count)",
         [] { return VKOBI_DataGetConnectRecord(-1, -1, 0, nullptr, nullptr); }, VKOBI_ERR_INVALID_PARAM},
        {"DataSetConnectRecord(null)", [] { return VKOBI_DataSetConnectRecord(1, nullptr); },
         VKOBI_ERR_INVALID_PARAM},
        {"DataGetStatisticsInfo(null)", [] { return VKOBI_DataGetStatisticsInfo(-1, -1, 0, nullptr); },
         VKOBI_ERR_INVALID_PARAM},
        {"DeviceGetModems(null count)", [] { return VKOBI_DeviceGetModems(nullptr, nullptr); },
         VKOBI_ERR_INVALID_PARAM},
        {"DataSetConnectRecord(count 0)", [] { return VKOBI_DataSetConnectRecord(0, nullptr); },
         VKOBI_ERR_INVALID_PARAM},
        // No record store in this application folder: deletions fail, queries find nothing.
        {"DataDeleteConnectRecord without a store", [] { return VKOBI_DataDeleteConnectRecord(-1); },
         VKOBI_ERR_DB},
        {"DataDeleteConnectRecord(7) without a store", [] { return VKOBI_DataDeleteConnectRecord(7); },
         VKOBI_ERR_DB},
        // Idle: nothing to end, no statistics or addresses.
        {"DataDisConnect while idle", [] { return VKOBI_DataDisConnect(); }, VKOBI_ERR_FAILED},
        {"DataGetConnectStatistics while idle", [&] { return VKOBI_DataGetConnectStatistics(&statistics); },
         VKOBI_ERR_FAILED},
        {"DataGetConnectInfo while idle", [&] { return VKOBI_DataGetConnectInfo(&info); }, VKOBI_ERR_FAILED},
    };
    // Streaming c.call names the failing case, because all cases share one EXPECT.
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.call;
}

TEST_F(Lifecycle, InitRefusesNullCallbackAndSecondInit) {
    EXPECT_EQ(VKOBI_Init(nullptr, TempDirUtf8().c_str()), VKOBI_ERR_INVALID_PARAM);
    // A refused Init must not leave a half-built manager behind.
    EXPECT_EQ(VKOCBIManager::Current(), nullptr) << "nothing was created";

    ASSERT_EQ(VKOBI_Init(&OnState, TempDirUtf8().c_str()), VKOBI_OK);
    VKOCBIManager* manager = VKOCBIManager::Current();
    ASSERT_NE(manager, nullptr);
    // A different path makes it visible if the second call had overwritten anything.
    EXPECT_EQ(VKOBI_Init(&OnState, "elsewhere"), VKOBI_ERR_ALREADY_INIT);
    EXPECT_EQ(VKOCBIManager::Current(), manager);
    EXPECT_EQ(manager->AppPath(), TempDirUtf8()) << "the second call changed nothing";
    EXPECT_EQ(manager->StateInfo().GetStateInfo(), "Normal");

    EXPECT_EQ(VKOBI_Uninit(), VKOBI_OK);
    // Only the first Uninit finds a manager.
    EXPECT_EQ(VKOBI_Uninit(), VKOBI_ERR_NOT_INIT);

    std::vector<std::string> lines = collector.Lines();
    // Each call logs the start-up header, also those that are refused.
    EXPECT_EQ(
        Count(lines, "]: ================================= SDK Start ===============================\n"), 3u);
    // Three Init calls were made (null callback, success, second Init), and each one logs the
    // header before deciding to refuse.
    EXPECT_EQ(Count(lines, "]: SDK Version: 1.0.0.2\n"), 3u);
    EXPECT_EQ(Count(lines, "]: SDK Release Time: Dec  6 2012 - 10:04:35\n"), 3u);
    // Only the one successful Init creates a manager and logs its path.
    EXPECT_EQ(Count(lines, "]: Creat VKOCBIManager\n"), 1u);
    EXPECT_EQ(Count(lines, "]: App Path:" + TempDirUtf8() + "\n"), 1u);
    EXPECT_EQ(Count(lines, "Corekit[VKOCBIManager::~VKOCBIManager:"), 3u); // Enter, destroyed store, Leave
}

TEST_F(Lifecycle, InitWithoutPathUsesTheProgramFolder) {
    // With a null path the manager falls back to the folder of the running program.
    ASSERT_EQ(VKOBI_Init(&OnState, nullptr), VKOBI_OK);
    wchar_t program[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring dir(program, n);
    // Keeps the trailing separator. For example, "C:\b\t.exe" becomes "C:\b\", which is the form
    // AppPath() is compared against.
    dir.resize(dir.rfind(L'\\') + 1);
    EXPECT_EQ(VKOCBIManager::Current()->AppPath(), testsupport::Narrow(dir));
    // The store library is looked for with the doubled separator the path gives ("...\\\\Recbase.dll"),
    // which the file system accepts: found exactly when the program folder holds one.
    const bool present = ::GetFileAttributesW((dir + L"Recbase.dll").c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(VKOCBIManager::Current()->RecordStore().Loaded(), present);
}

TEST_F(Lifecycle, RecordStoreIsLoadedFromTheApplicationPath) {
    std::wstring app = std::wstring(TEST_TEMP_DIR) + L"\\with_store";
    ::CreateDirectoryW(app.c_str(), nullptr);
    ::DeleteFileW((app + L"\\native.db").c_str());
    // The store library is copied next to the application path, so loading it depends on that path
    // and not on the program folder.
    ASSERT_TRUE(::CopyFileW((std::wstring(TEST_BINARY_DIR) + L"\\bin\\Recbase.dll").c_str(),
                            (app + L"\\Recbase.dll").c_str(), FALSE));
    ASSERT_EQ(VKOBI_Init(&OnState, testsupport::Narrow(app).c_str()), VKOBI_OK);
    EXPECT_TRUE(VKOCBIManager::Current()->RecordStore().Loaded());
    ASSERT_EQ(VKOBI_Uninit(), VKOBI_OK);
    std::vector<std::string> lines = collector.Lines();
    EXPECT_EQ(Count(lines, "]: Load DB dll success\n"), 1u);
    EXPECT_EQ(Count(lines, "]: DB File Not Found\n"), 1u) << "no store file: start-up goes on without one";
    // The single destroy line shows Uninit released the library it loaded.
    EXPECT_EQ(Count(lines, "]: Recbase Lib Destroy Finished\n"), 1u);
}

// The core outlives VKOBI_Uninit; the next VKOBI_Init registers with it again, and each completion must
// still reach the application once.
TEST_F(Lifecycle, SecondInitWithCoreLeftRunningReportsEachChangeOnce) {
    ras::StandIn standIn;
    ras::Install(&standIn);
    ASSERT_EQ(VKOBI_Init(&OnState, TempDirUtf8().c_str()), VKOBI_OK);
    // Uninit leaves the core running with the first registration still known to it.
    ASSERT_EQ(VKOBI_Uninit(), VKOBI_OK);
    // Cleared after the first round, so only callbacks delivered through the second registration
    // are counted.
    for (auto& count : g_states)
        count = 0;
    ASSERT_EQ(VKOBI_Init(&CountStates, TempDirUtf8().c_str()), VKOBI_OK);

    VKOBI_ConnectParam param{};
    std::strcpy(param.DeviceName, "Test Modem");
    std::strcpy(param.APN, "internet");
    std::strcpy(param.PhoneNumber, "*99#");
    param.AutoDNS = param.AutoPDP = 1;
    ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &param), VKOBI_OK);
    // Connecting is asynchronous. WaitFor bounds the wait at 10 s instead of hanging the run.
    ASSERT_TRUE(WaitFor([] { return g_states[VKOBI_DATA_STATE_CONNECTED] > 0; }));
    ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
    ASSERT_TRUE(WaitFor([] { return g_states[VKOBI_DATA_STATE_IDLE] > 0; }));
    ::Sleep(300); // room for a duplicate to show
    // Exactly one of each state shows the second Init did not register the callback twice, and
    // that nothing from the first registration got through.
    EXPECT_EQ(g_states[VKOBI_DATA_STATE_CONNECTING], 1);
    EXPECT_EQ(g_states[VKOBI_DATA_STATE_CONNECTED], 1);
    EXPECT_EQ(g_states[VKOBI_DATA_STATE_DISCONNECTING], 1);
    EXPECT_EQ(g_states[VKOBI_DATA_STATE_IDLE], 1);
    ASSERT_EQ(VKOBI_Uninit(), VKOBI_OK);
    ras::Install(nullptr);
}

TEST_F(Lifecycle, InitAfterUninitWorksAgainAndTheCrashHandlerIsInstalledOnce) {
    // Three full rounds show that Uninit leaves nothing that makes the next Init fail.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(VKOBI_Init(&OnState, TempDirUtf8().c_str()), VKOBI_OK) << round;
        ASSERT_EQ(VKOBI_Uninit(), VKOBI_OK) << round;
    }
    // Earlier tests of this program may have installed it already; in no case more than once.
    EXPECT_LE(Count(collector.Lines(), "]: Dump Path:"), 1u);
}

} // namespace
