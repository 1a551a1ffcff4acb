// Modem enumeration through the export, and the power and session window driven by its real messages.
#include "tests/linkdial_connection/linkdial_fixture.h"

namespace {

using Slots = char[8][VKOBI_MODEM_NAME_SIZE];

HWND MonitorWindow() {
    HWND w = nullptr;
    Eventually([&] { return (w = ::FindWindowW(L"VKOBI PowerManage Monitor", nullptr)) != nullptr; }, 3000);
    return w;
}

// Delivers a message to the monitor window as the system would, waiting at most 30 s for its handling.
void Send(UINT message, WPARAM wParam) {
    HWND w = MonitorWindow();
    ASSERT_NE(w, nullptr);
    DWORD_PTR result = 0;
    ASSERT_NE(::SendMessageTimeoutW(w, message, wParam, 0, SMTO_BLOCK, 30000, &result), 0);
}

constexpr UINT kSessionChange = 0x02B1;

} // namespace

TEST_F(LinkdialTest, ModemListFollowsTheTwoCallProtocol) {
    struct Case {
        std::vector<modem::ScriptedModem> modems;
        int32_t capacity;
        bool withNames;
        int result;
        int32_t count;
        std::vector<std::string> names;
    } cases[] = {
        {{{L"Modem A", L"A"}, {L"Modem B", L"B"}}, 1, true, VKOBI_ERR_BUFFER_TOO_SMALL, 2, {}},
        {{{L"Modem A", L"A"}, {L"Modem B", L"B"}}, 5, true, VKOBI_OK, 2, {"Modem A", "Modem B"}},
        {{{L"", L"Description only"}}, 1, true, VKOBI_OK, 1, {"Description only"}},
        {{{L"Modem A", L"A"}}, 1, false, VKOBI_ERR_INVALID_PARAM, 1, {}},
        {{}, 4, true, VKOBI_ERR_NO_DEVICE, 4, {}},
        {{{std::wstring(200, L'\x00e9'), L"long"}}, 1, true, VKOBI_OK, 1, {std::string(126, 'x')}},
    };
    for (const Case& c : cases) {
        modems_.SetModems(c.modems);
        Slots names;
        std::memset(names, 0x7F, sizeof names);
        int32_t count = c.capacity;
        EXPECT_EQ(VKOBI_DeviceGetModems(&count, c.withNames ? names : nullptr), c.result);
        EXPECT_EQ(count, c.count);
        for (size_t i = 0; c.result == VKOBI_OK && i < c.names.size(); ++i) {
            if (c.names[i][0] == 'x') // 200 two-byte characters: cut at a character boundary, 126 bytes
                EXPECT_EQ(std::strlen(names[i]), 126u);
            else
                EXPECT_STREQ(names[i], c.names[i].c_str());
        }
        if (c.result == VKOBI_OK) {
            for (int32_t i = count; i < c.capacity; ++i)
                EXPECT_EQ(names[i][0], 0x7F) << "slot " << i << " must stay untouched";
        }
        EXPECT_EQ(modems_.OpenSets(), 0); // every device set was given back
    }
    modems_.SetSetFails(true);
    int32_t count = 3;
    EXPECT_EQ(VKOBI_DeviceGetModems(&count, nullptr), VKOBI_ERR_NO_DEVICE);
    EXPECT_EQ(VKOBI_DeviceGetModems(nullptr, nullptr), VKOBI_ERR_INVALID_PARAM);
}

TEST_F(LinkdialTest, SuspendWhileIdleTearsTheCoreDownAndResumeBuildsItAgain) {
    Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND); // logged only
    VKOBI_ConnectParam p = DefaultParam();
    Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
    EXPECT_TRUE(StateLog::Get().Snapshot().empty());
    int32_t count = 1;
    EXPECT_EQ(VKOBI_DeviceGetModems(&count, nullptr), VKOBI_ERR_NO_DEVICE); // no core
    EXPECT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_ERR_NOT_INIT);

    Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
    ConnectAndWait();
}

TEST_F(LinkdialTest, SuspendWhileConnectedDisconnectsAndSavesARecord) {
    int32_t before = 0;
    VKOBI_DataGetConnectRecord(-1, -1, 0, &before, nullptr);
    ConnectAndWait();
    Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
    std::vector<StateChange> got = StateLog::Get().Snapshot();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].state, VKOBI_DATA_STATE_DISCONNECTING);
    EXPECT_EQ(got[3].state, VKOBI_DATA_STATE_IDLE);
    EXPECT_EQ(got[3].reason, VKOBI_DATA_REASON_DISCONNECTED);
    int32_t after = 0;
    VKOBI_DataGetConnectRecord(-1, -1, 0, &after, nullptr);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(ras_.LiveConnections(), 0u);
    Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
}

TEST_F(LinkdialTest, SuspendWhileDialingCancelsTheDial) {
    ras::StandInScript s;
    s.dialNeverEnds = true;
    s.dialWaitMs = 10000;
    ras_.SetScript(s);
    VKOBI_ConnectParam p = DefaultParam();
    ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK);
    ASSERT_TRUE(Eventually([&] { return ras_.DialCount() == 1; }));
    ::Sleep(50);
    Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
    ::Sleep(300);
    std::vector<StateChange> got = StateLog::Get().Snapshot();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].state, VKOBI_DATA_STATE_CANCELLING);
    EXPECT_EQ(got[2].state, VKOBI_DATA_STATE_IDLE);
    EXPECT_EQ(got[2].reason, VKOBI_DATA_REASON_CANCELLED);
    Send(kSessionChange, 1); // SessionIn resumes as well
    ras_.SetScript(ras::StandInScript());
    StateLog::Get().Clear();
    ConnectAndWait();
}

TEST_F(LinkdialTest, RepeatedOrUnmatchedPowerEventsChangeNothing) {
    // A resume without a suspend: the core stays as it is (a connection still works).
    Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND);
    ConnectAndWait();
    // SessionOut ends the connection; the Suspend that follows finds the library already suspended.
    Send(kSessionChange, 2);
    ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED));
    const size_t changes = StateLog::Get().Snapshot().size();
    Send(WM_POWERBROADCAST, PBT_APMSUSPEND);
    Send(WM_ENDSESSION, 0); // the session goes on: no event
    EXPECT_EQ(StateLog::Get().Snapshot().size(), changes);
    Send(WM_ENDSESSION, 0x10001);     // low 16 bits 1: the session ends, still already suspended
    Send(WM_POWERBROADCAST, 0x10007); // low 16 bits: a resume
    StateLog::Get().Clear();
    ConnectAndWait();
}
