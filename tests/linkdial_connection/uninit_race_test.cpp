// VKOBI_Uninit while a completion (a lost link, a finished dial or hang-up, a state-check tick) is still
// running inside the connection object: the tear-down must wait for it or leave the destruction to the
// last one out, never free the object under it, and never hang, also when called from the callback.
#include <atomic>
#include <string>

#include "tests/linkdial_connection/linkdial_fixture.h"

namespace {

// Runs a function on a thread of its own and waits a bounded time for it; a hang fails instead of
// blocking the test run.
template <typename Fn> bool RunBounded(Fn fn, DWORD ms) {
    struct Call {
        Fn fn;
        static DWORD WINAPI Run(LPVOID self) {
            static_cast<Call*>(self)->fn();
            return 0;
        }
    };
    auto* call = new Call{fn};
    HANDLE thread = ::CreateThread(nullptr, 0, &Call::Run, call, 0, nullptr);
    if (!thread) {
        delete call;
        return false;
    }
    const bool back = ::WaitForSingleObject(thread, ms) == WAIT_OBJECT_0;
    if (back)
        delete call; // a hung call keeps its closure
    ::CloseHandle(thread);
    return back;
}

// An application callback that, for one chosen report, lingers or calls VKOBI_Uninit itself.
struct Hook {
    std::atomic<int> state{-1};
    std::atomic<int> reason{-1};
    std::atomic<bool> uninitInside{false}; // the callback itself calls VKOBI_Uninit
    std::atomic<DWORD> lingerMs{0};
    std::atomic<bool> fired{false};
    std::atomic<bool> left{false};
    std::atomic<int> uninitResult{-1};
    std::atomic<int> initResult{-1}; // of a VKOBI_Init right after the VKOBI_Uninit in the callback
    std::string appPath;
    HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

    void Arm(int s, int r, bool inside, DWORD linger) {
        fired = false;
        left = false;
        uninitResult = -1;
        initResult = -1;
        ::ResetEvent(entered);
        uninitInside = inside;
        lingerMs = linger;
        reason = r;
        state = s; // last: arms
    }
};

Hook& TheHook() {
    static Hook hook;
    return hook;
}

void VKOBI_CALL HookCallback(int type, void* data) {
    RecordingCallback(type, data);
    if (type != VKOBI_CB_DATASTATE || !data)
        return;
    Hook& h = TheHook();
    const auto* info = static_cast<VKOBI_DataStateInfo*>(data);
    if (info->ConnectState != h.state || (h.reason >= 0 && info->Reason != h.reason) ||
        h.fired.exchange(true))
        return;
    ::SetEvent(h.entered);
    if (h.uninitInside) {
        h.uninitResult = VKOBI_Uninit();
        h.initResult = VKOBI_Init(&HookCallback, h.appPath.c_str());
    }
    if (h.lingerMs)
        ::Sleep(h.lingerMs);
    h.left = true;
}

class UninitRaceTest : public LinkdialTest {
protected:
    void SetUp() override {
        LinkdialTest::SetUp();
        TheHook().state = -1;
        TheHook().appPath = AppPath();
        ASSERT_EQ(VKOBI_Uninit(), VKOBI_OK);
        ASSERT_EQ(VKOBI_Init(&HookCallback, AppPath().c_str()), VKOBI_OK);
    }
    void TearDown() override {
        TheHook().state = -1;
        LinkdialTest::TearDown();
    }
    // A manager of its own with the link up, the one before torn down first where it is not yet.
    void NewManagerWithLinkUp() {
        VKOBI_Uninit(); // refused when already torn down
        VKODC_Destroy();
        StateLog::Get().Clear();
        ASSERT_EQ(VKOBI_Init(&HookCallback, AppPath().c_str()), VKOBI_OK);
        ConnectAndWait();
    }
    // After a tear-down: the library starts again and dials as usual.
    void ExpectUsableAgain() {
        TheHook().state = -1;
        NewManagerWithLinkUp();
    }
};

} // namespace

// A completion lingering in the application's callback while another thread tears the library down:
// VKOBI_Uninit comes back only after the completion has left the connection object.
TEST_F(UninitRaceTest, UninitFromAnotherThreadWaitsForTheCompletionInside) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(NewManagerWithLinkUp());
        Hook& h = TheHook();
        h.Arm(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_LINK_LOST, false, 300);
        ASSERT_TRUE(ras_.DropLink());
        ASSERT_EQ(::WaitForSingleObject(h.entered, 5000), WAIT_OBJECT_0);
        std::atomic<bool> leftFirst{false};
        std::atomic<int> result{-1};
        ASSERT_TRUE(RunBounded(
            [&] {
                result = VKOBI_Uninit();
                leftFirst = h.left.load();
            },
            30000))
            << "VKOBI_Uninit hung";
        EXPECT_EQ(result.load(), VKOBI_OK);
        EXPECT_TRUE(leftFirst.load()) << "the connection object went while a completion was inside it";
        ASSERT_TRUE(Eventually([&] { return h.left.load(); }, 10000));
    }
}

// The application tears the library down from inside its callback, on each thread that reports a
// state: the call returns (it cannot wait for itself), and nothing runs on in freed memory.
TEST_F(UninitRaceTest, UninitFromInsideTheCallbackOnEachReportingThread) {
    struct Case {
        const char* what;
        int state;
        int reason;
        bool linkMonitor; // false: the link monitor cannot register, the state-check timer finds the loss
        bool hangUp;      // the report comes from the hang-up's completion
    };
    const Case cases[] = {
        {"dial completion", VKOBI_DATA_STATE_CONNECTED, -1, true, false},
        {"link monitor", VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_LINK_LOST, true, false},
        {"state-check timer", VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_LINK_LOST, false, false},
        {"hang-up completion", VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ras::StandInScript s;
        if (!c.linkMonitor)
            s.notificationAnswer = 87;
        ras_.SetScript(s);
        ExpectUsableAgain(); // a fresh manager with the link up
        if (HasFatalFailure())
            return;
        Hook& h = TheHook();
        if (c.state == VKOBI_DATA_STATE_CONNECTED) {
            // Up again, this time with the hook armed for the dial's report.
            ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
            ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED));
            h.Arm(c.state, c.reason, true, 50);
            VKOBI_ConnectParam p = DefaultParam();
            ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK);
        } else {
            h.Arm(c.state, c.reason, true, 50);
            if (c.hangUp)
                ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
            else
                ASSERT_TRUE(ras_.DropLink());
        }
        ASSERT_EQ(::WaitForSingleObject(h.entered, 10000), WAIT_OBJECT_0);
        ASSERT_TRUE(Eventually([&] { return h.left.load(); }, 30000)) << "VKOBI_Uninit hung in the callback";
        EXPECT_EQ(h.uninitResult.load(), VKOBI_OK);
        // The old manager waits for this very callback to end before it goes: a new one cannot start yet.
        EXPECT_EQ(h.initResult.load(), VKOBI_ERR_ALREADY_INIT);
        EXPECT_EQ(VKOBI_DataDisConnect(), VKOBI_ERR_NOT_INIT);
    }
    ExpectUsableAgain();
}

// Many rounds of a link lost by the network with VKOBI_Uninit racing the completion at varying
// moments: no crash and no hang.
TEST_F(UninitRaceTest, UninitRacingLostLinksForManyRounds) {
    ras::StandInScript s;
    s.dialStepMs = 1;
    ras_.SetScript(s);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(NewManagerWithLinkUp());
        ASSERT_TRUE(ras_.DropLink());
        if (round % 3)
            ::Sleep(static_cast<DWORD>(round % 7));
        ASSERT_TRUE(RunBounded([] { VKOBI_Uninit(); }, 30000)) << "VKOBI_Uninit hung";
    }
    ExpectUsableAgain();
}
