// Connect, disconnect and cancel end to end through the exports, over the scripted RAS.
#include "tests/linkdial/udp_listener.h" // Windows Sockets before windows.h

#include <algorithm>

#include "linkdial/log/log.h"
#include "tests/linkdial_connection/linkdial_fixture.h"

namespace {

using Changes = std::vector<StateChange>;

void ExpectSequence(const Changes& got, const std::vector<std::pair<int, int>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].state, want[i].first) << "change " << i;
        EXPECT_EQ(got[i].reason, want[i].second) << "change " << i;
    }
}

int RecordCount() {
    int32_t n = -1;
    EXPECT_EQ(VKOBI_DataGetConnectRecord(-1, -1, 0, &n, nullptr), VKOBI_OK);
    return n;
}

VKOBI_ConnectRecord LastRecord() {
    int32_t n = 0;
    VKOBI_DataGetConnectRecord(-1, -1, 0, &n, nullptr);
    std::vector<VKOBI_ConnectRecord> all(static_cast<size_t>(std::max(n, 1)));
    VKOBI_DataGetConnectRecord(-1, -1, 0, &n, all.data());
    return all[static_cast<size_t>(std::max(n, 1) - 1)];
}

} // namespace

TEST_F(LinkdialTest, ConnectThenDisconnectReportsEachStateAndSavesARecord) {
    const int recordsBefore = RecordCount();
    ConnectAndWait();
    VKOBI_ConnectParam again = DefaultParam();
    EXPECT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &again), VKOBI_ERR_FAILED); // not idle

    ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
    ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED));
    ExpectSequence(StateLog::Get().Snapshot(), {{1, 0}, {2, 0}, {3, 0}, {0, 2}});
    EXPECT_EQ(VKOBI_DataDisConnect(), VKOBI_ERR_FAILED); // idle now

    ASSERT_EQ(RecordCount(), recordsBefore + 1);
    VKOBI_ConnectRecord r = LastRecord();
    EXPECT_EQ(r.ConnectType, 1);
    EXPECT_STREQ(r.APN, "internet");
    EXPECT_GT(r.RecordID, 0); // the store's id, so the record can be deleted by it
    EXPECT_EQ(ras_.LiveConnections(), 0u);
}

TEST_F(LinkdialTest, PhonebookEntryFollowsTheParameters) {
    struct Case {
        int autoDns, autoPdp, auth;
        DWORD options;
        ras::IpAddr dns, ip;
    } cases[] = {
        // DNS texts given with AutoDNS: cleared, no name servers in the entry.
        {1, 1, 1, ras::kOptRemoteDefaultGateway | ras::kOptRequirePap, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0,
         0,
         2,
         ras::kOptSpecificIpAddr | ras::kOptRemoteDefaultGateway | ras::kOptRequireChap |
             ras::kOptSpecificNameServers,
         {8, 8, 8, 8},
         {192, 168, 1, 20}},
    };
    for (const Case& c : cases) {
        StateLog::Get().Clear();
        VKOBI_ConnectParam p = DefaultParam();
        p.AutoDNS = c.autoDns;
        p.AutoPDP = c.autoPdp;
        p.AuthType = c.auth;
        std::strcpy(p.PdpAddress, "192.168.1.20");
        ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK);
        ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_CONNECTED));
        ras::Entry e;
        ASSERT_TRUE(ras_.HasEntry(L"USB Modem", &e));
        EXPECT_EQ(e.dwfOptions, c.options);
        if (!c.autoDns) { // otherwise RAS ignores the address fields: no specific name servers
            EXPECT_EQ(std::memcmp(&e.ipaddrDns, &c.dns, 4), 0);
        }
        EXPECT_EQ(std::memcmp(&e.ipaddr, &c.ip, 4), 0);
        EXPECT_STREQ(e.szDeviceName, L"USB Modem");
        EXPECT_STREQ(e.szLocalPhoneNumber, L"*99#");
        EXPECT_STREQ(e.szDeviceType, L"modem");
        EXPECT_STREQ(e.szAreaCode, L"0");
        EXPECT_EQ(e.dwCountryID, 0u);
        EXPECT_EQ(e.dwfNetProtocols, ras::kNetProtocolIp);
        EXPECT_EQ(e.dwFramingProtocol, ras::kFramingPpp);
        EXPECT_EQ(e.dwType, ras::kEntryTypePhone);
        ras::DialParams d;
        ASSERT_TRUE(ras_.LastDialParams(&d));
        EXPECT_STREQ(d.szUserName, L"user");
        EXPECT_STREQ(d.szPassword, L"s3cret-pass");
        ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
        ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED));
    }
}

TEST_F(LinkdialTest, FailedDialReportsTheRasErrorNumberAndText) {
    ras::StandInScript s;
    s.dialError = 678;
    ras_.SetScript(s);
    VKOBI_ConnectParam p = DefaultParam();
    ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK); // the dial started
    ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE));
    Changes got = StateLog::Get().Snapshot();
    ExpectSequence(got, {{1, 0}, {0, 4}});
    EXPECT_EQ(got[1].error, 678);
    EXPECT_EQ(got[1].text, "The remote computer did not respond.");
    EXPECT_EQ(ras_.LiveConnections(), 0u); // the failed attempt was hung up
}

TEST_F(LinkdialTest, UnusableRequestsAreRefusedWithoutAStateChange) {
    VKOBI_ConnectParam p = DefaultParam();
    EXPECT_EQ(VKOBI_DataConnect(2, &p), VKOBI_ERR_INVALID_PARAM);
    EXPECT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, nullptr), VKOBI_ERR_INVALID_PARAM);
    EXPECT_EQ(VKOBI_DataDisConnect(), VKOBI_ERR_FAILED);
    VKOBI_ConnectStatistics st;
    EXPECT_EQ(VKOBI_DataGetConnectStatistics(&st), VKOBI_ERR_FAILED);
    EXPECT_EQ(VKOBI_DataGetConnectStatistics(nullptr), VKOBI_ERR_INVALID_PARAM);
    VKOBI_ConnectInfo info;
    EXPECT_EQ(VKOBI_DataGetConnectInfo(&info), VKOBI_ERR_FAILED);
    EXPECT_TRUE(StateLog::Get().Snapshot().empty());

    // Texts that fill their fields without a terminator are cut, not read past.
    std::memset(p.DeviceName, 'M', sizeof p.DeviceName);
    std::memset(p.APN, 'A', sizeof p.APN);
    ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK);
    ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_CONNECTED));
    EXPECT_TRUE(ras_.HasEntry(std::wstring(127, L'M')));
}

TEST_F(LinkdialTest, CancelWhileDialingReportsCancelledOnce) {
    ras::StandInScript s;
    s.dialNeverEnds = true;
    s.dialWaitMs = 10000;
    ras_.SetScript(s);
    VKOBI_ConnectParam p = DefaultParam();
    ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK);
    ASSERT_TRUE(Eventually([&] { return ras_.DialCount() == 1; })); // the dial is under way in RAS
    ::Sleep(50);
    ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
    EXPECT_EQ(StateLog::Get().Snapshot().back().state, VKOBI_DATA_STATE_CANCELLING); // at once
    ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE));
    ::Sleep(500); // both the dial failure and the cancel completion have arrived by now
    Changes got = StateLog::Get().Snapshot();
    ExpectSequence(got, {{1, 0}, {4, 0}, {0, 5}});
    EXPECT_EQ(ras_.LiveConnections(), 0u);
}

TEST_F(LinkdialTest, CancelRightAfterTheConnectRequestKeepsTheLinkDown) {
    // The cancel races the worker picking up the dial; whichever wins, the application is told
    // "cancelled" once and no link comes up afterwards. Several rounds meet both orders.
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        StateLog::Get().Clear();
        VKOBI_ConnectParam p = DefaultParam();
        ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK);
        ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
        ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_CANCELLED));
        ::Sleep(400); // longer than the scripted dial takes to connect
        ExpectSequence(StateLog::Get().Snapshot(), {{1, 0}, {4, 0}, {0, 5}});
        EXPECT_EQ(ras_.LiveConnections(), 0u);
    }
    // The core is free again: a connect right after works as usual.
    StateLog::Get().Clear();
    ConnectAndWait();
    EXPECT_EQ(ras_.LiveConnections(), 1u);
}

TEST_F(LinkdialTest, StateCheckTimerEndsWithItsConnection) {
    for (int cycle = 0; cycle < 8; ++cycle) {
        SCOPED_TRACE(cycle);
        StateLog::Get().Clear();
        ConnectAndWait();
        ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
        ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED));
    }
    // One timer ticks for the last connection: each tick reads the link's counters once, and the
    // stand-in adds 1000 bytes sent per reading. Timers left by the earlier connections would read
    // them several times a second.
    StateLog::Get().Clear();
    ConnectAndWait();
    ::Sleep(3500);
    VKOBI_ConnectStatistics st;
    ASSERT_EQ(VKOBI_DataGetConnectStatistics(&st), VKOBI_OK);
    EXPECT_GE(st.sendTotal, 1000u);
    EXPECT_LE(st.sendTotal, 5000u);

    // Tear-down with the link up is not held by pending ticks (a hang, not a speed, is what fails).
    HANDLE uninit = ::CreateThread(
        nullptr, 0, [](LPVOID) WINAPI -> DWORD { return static_cast<DWORD>(VKOBI_Uninit()); }, nullptr, 0,
        nullptr);
    ASSERT_NE(uninit, nullptr);
    EXPECT_EQ(::WaitForSingleObject(uninit, 5000), WAIT_OBJECT_0);
    ::WaitForSingleObject(uninit, 60000); // never leave it running into the next test
    DWORD code = 1;
    ::GetExitCodeThread(uninit, &code);
    ::CloseHandle(uninit);
    EXPECT_EQ(code, static_cast<DWORD>(VKOBI_OK));
}

TEST_F(LinkdialTest, DialThatNeverCompletesGivesUpAtTheDialTimeLimit) {
    ras::StandInScript s;
    s.dialNeverEnds = true;
    s.dialWaitMs = 400; // the stand-in shortens the 150 s wait
    ras_.SetScript(s);
    VKOBI_ConnectParam p = DefaultParam();
    ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK);
    ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_CONNECT_FAILED, 5000));
    EXPECT_EQ(ras_.LiveConnections(), 0u);
    // The library itself asks for the full 150 s; only the stand-in's answer made the wait short.
    EXPECT_EQ(ras_.DialWaitRequests(), std::vector<DWORD>{150000});
}

TEST_F(LinkdialTest, BusyCoreIsRetriedForAboutTwoSeconds) {
    // Hold the core busy with a dial of our own that RAS never completes.
    ras::StandInScript s;
    s.dialNeverEnds = true;
    s.dialWaitMs = 3000;
    ras_.SetScript(s);
    VKODC_ConnectParas paras = {};
    std::strcpy(paras.DeviceName, "USB Modem");
    std::strcpy(paras.APN, "internet");
    std::strcpy(paras.PhoneNumber, "*99#");
    ASSERT_EQ(DataSetConnectParas(&paras), VKODC_OK);
    ASSERT_EQ(VKODC_AsynRequest(VKODC_Request_PppConnect), VKODC_OK);

    UdpListener listener;
    PointLogChannelAt(TEST_TEMP_DIR, listener.Port());
    VKOBI_ConnectParam p = DefaultParam();
    EXPECT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_ERR_BUSY);
    EXPECT_TRUE(StateLog::Get().Snapshot().empty());
    // The core was asked ten times in all, 200 ms apart, before the busy answer stood.
    std::vector<std::string> lines = listener.Lines(300);
    VKOLog_Teardown();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) {
                      return l.find("  VKOLogTrace:   DLL *************  DataSetConnectParas  begin \n") !=
                             std::string::npos;
                  }),
              10);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("]: Call VKODC_Request_PppConnect") != std::string::npos;
                            }),
              0);

    // A query made while the core is still busy succeeds once the busy dial has given up (at 3 s).
    VKOBI_APNInfo apn;
    std::memset(&apn, 0x55, sizeof apn);
    EXPECT_EQ(VKOBI_DataGetAPN(&apn), VKOBI_OK);
    EXPECT_EQ(apn.CID, 0);
    EXPECT_STREQ(apn.APN, "");
    EXPECT_TRUE(StateLog::Get().Snapshot().empty()); // the failures found the state idle
}

TEST_F(LinkdialTest, LinkLostByTheNetworkIsReportedAndRecorded) {
    const int before = RecordCount();
    ConnectAndWait();
    ASSERT_TRUE(ras_.DropLink());
    ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_LINK_LOST));
    ::Sleep(3500); // the third-tick check finds the state idle and reports nothing more
    ExpectSequence(StateLog::Get().Snapshot(), {{1, 0}, {2, 0}, {0, 1}});
    EXPECT_EQ(RecordCount(), before + 1);
    EXPECT_EQ(VKOBI_DataDisConnect(), VKOBI_ERR_FAILED);
}

TEST_F(LinkdialTest, StateCheckTimerFindsALostLinkThatRasDidNotReport) {
    ras::StandInScript s;
    s.notificationAnswer = 87; // the link monitor cannot register
    ras_.SetScript(s);
    ConnectAndWait();
    ASSERT_TRUE(ras_.DropLink());
    ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_LINK_LOST, 8000));
    ExpectSequence(StateLog::Get().Snapshot(), {{1, 0}, {2, 0}, {0, 1}});
}

TEST_F(LinkdialTest, StatisticsGrowAndImplausibleSamplesAreDropped) {
    ConnectAndWait();
    ASSERT_TRUE(Eventually(
        [] {
            VKOBI_ConnectStatistics st;
            return VKOBI_DataGetConnectStatistics(&st) == VKOBI_OK && st.sendTotal > 0;
        },
        5000));
    VKOBI_ConnectStatistics a, b;
    ASSERT_EQ(VKOBI_DataGetConnectStatistics(&a), VKOBI_OK);
    ASSERT_EQ(VKOBI_DataGetConnectStatistics(&b), VKOBI_OK);
    EXPECT_EQ(b.connectDuration, a.connectDuration + 1); // counts calls
    EXPECT_GT(a.receiveTotal, a.sendTotal);              // the stand-in receives four times what it sends

    // RAS counters reset below the totals: the samples are ignored and the totals stay.
    ras::StandInScript s = ras_.GetScript();
    s.sendStep = 1;
    s.receiveStep = 1;
    ras_.SetScript(s);
    ras_.SetCounters(5, 5);
    ::Sleep(2500);
    VKOBI_ConnectStatistics c;
    ASSERT_EQ(VKOBI_DataGetConnectStatistics(&c), VKOBI_OK);
    EXPECT_EQ(c.sendTotal, b.sendTotal);
    EXPECT_EQ(c.receiveTotal, b.receiveTotal);

    for (int i = 0; i < 3661; ++i)
        VKOBI_DataGetConnectStatistics(&c);
    EXPECT_EQ(c.connectDuration, b.connectDuration + 3662);
    EXPECT_EQ(c.durationTime.hour, c.connectDuration / 3600);
    EXPECT_EQ(c.durationTime.minute, c.connectDuration / 60 % 60);
    EXPECT_EQ(c.durationTime.second, c.connectDuration % 60);
}

TEST_F(LinkdialTest, ConnectInfoCarriesTheProjectedAddressAndRegistryNameServers) {
    const wchar_t* key =
        L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\{linkdial-test}";
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const wchar_t ip[] = L"10.64.12.7";
    const wchar_t servers[] = L"10.11.12.13 10.11.12.14";
    ::RegSetValueExW(k, L"DhcpIPAddress", 0, REG_SZ, reinterpret_cast<const BYTE*>(ip), sizeof ip);
    ::RegSetValueExW(k, L"NameServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(servers), sizeof servers);
    ::RegCloseKey(k);

    ConnectAndWait();
    VKOBI_ConnectInfo info;
    std::memset(&info, 0x55, sizeof info);
    ASSERT_EQ(VKOBI_DataGetConnectInfo(&info), VKOBI_OK);
    EXPECT_STREQ(info.IpAddress, "10.64.12.7");
    EXPECT_STREQ(info.Gateway, "10.64.12.7");
    EXPECT_STREQ(info.PreferredDNS, "10.11.12.13");
    EXPECT_STREQ(info.AlternateDNS, "10.11.12.14");
    EXPECT_TRUE(
        std::all_of(info.Reserved, info.Reserved + sizeof info.Reserved, [](char ch) { return ch == 0; }));
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, key);
}

TEST_F(LinkdialTest, ConnectParametersAreLoggedWithThePasswordMasked) {
    UdpListener listener;
    PointLogChannelAt(TEST_TEMP_DIR, listener.Port());
    ConnectAndWait();
    std::vector<std::string> lines = listener.Lines(500);
    VKOLog_Teardown();

    auto find = [&](const std::string& label) -> std::string {
        for (const std::string& l : lines)
            if (l.find("RasConnect") != std::string::npos ||
                l.find("WriteConnectParamToLog") != std::string::npos)
                if (size_t at = l.find("]: " + label); at != std::string::npos)
                    return l.substr(at + 3);
        return "<missing>";
    };
    EXPECT_EQ(find("PassWord: "), "PassWord: ********\n");
    EXPECT_EQ(find("UserName: "), "UserName: user\n");
    EXPECT_EQ(find("APN: "), "APN: internet\n");
    EXPECT_EQ(find("ManuSetDNS: "), "ManuSetDNS: 0\n");
    for (const std::string& l : lines)
        EXPECT_EQ(l.find("s3cret-pass"), std::string::npos) << l;
}

TEST_F(LinkdialTest, SetApnIsAcceptedAndGetApnReportsTheCoresEmptyApn) {
    VKOBI_APNInfo apn;
    std::memset(&apn, 0, sizeof apn);
    apn.CID = 3;
    std::memset(apn.APN, 'x', sizeof apn.APN); // unterminated
    EXPECT_EQ(VKOBI_DataSetAPN(apn), VKOBI_OK);
    VKOBI_APNInfo out;
    std::memset(&out, 0x55, sizeof out);
    EXPECT_EQ(VKOBI_DataGetAPN(&out), VKOBI_OK);
    EXPECT_EQ(out.CID, 0);
    EXPECT_STREQ(out.PDPAddress, "");
    EXPECT_EQ(VKOBI_DataGetAPN(nullptr), VKOBI_ERR_INVALID_PARAM);
}

TEST_F(LinkdialTest, ConnectParameterLinesAreThoseOfTheSystemWithAFixedMask) {
    // Every password, whatever its length, is written as the same run of asterisks; every other line
    // is written as it is, in its place.
    const std::string passwords[] = {"s3cret-pass", "", "p", std::string(127, 'q')};
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password.size());
        StateLog::Get().Clear();
        UdpListener listener;
        PointLogChannelAt(TEST_TEMP_DIR, listener.Port());
        VKOBI_ConnectParam p = DefaultParam();
        std::memcpy(p.PassWord, password.c_str(), password.size() + 1);
        ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK);
        ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_CONNECTED));
        std::vector<std::string> lines = listener.Lines(300);
        VKOLog_Teardown();

        std::vector<std::string> got;
        for (const std::string& l : lines) {
            if (l.find("  Corekit[VKOCBIDataConnectBase::WriteConnectParamToLog:") == std::string::npos)
                continue;
            const size_t at = l.find("]: ");
            got.push_back(l.substr(at + 3, l.size() - at - 4));
            if (password.size() > 3) { // shorter ones occur in ordinary words
                EXPECT_EQ(l.find(password), std::string::npos) << l;
            }
        }
        const std::vector<std::string> want = {
            "Enter",
            "***********Set Data Connect Paras Begin************",
            "DeviceName: USB Modem",
            "APN: internet",
            "PhoneNumber: *99#",
            "UserName: user",
            "PassWord: ********",
            "PdpType: 0",
            "AuthType: 1",
            "MTU: 1500",
            "ManuSetDNS: 0",
            "PreferredDNS: 8.8.8.8",
            "AlternateDNS: 8.8.4.4",
            "ManuSetPDP: 0",
            "PdpAddress: ",
            "ManuSetNBNS: 0",
            "PreferredNBNS: ",
            "AlternateNBNS: ",
            "NbnsEnabled: 0",
            "DnsNegotiation: 0",
            "********Set Data Connect Paras End********",
        };
        EXPECT_EQ(got, want);
        ras::DialParams d;
        ASSERT_TRUE(ras_.LastDialParams(&d));
        EXPECT_EQ(testsupport::Narrow(d.szPassword), password) << "RAS itself gets the password as given";
        ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
        ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED));
    }
}

TEST_F(LinkdialTest, DisconnectRefusedByRas) {
    struct Case {
        const char* name;
        bool linkGone; // the network dropped the link unnoticed before the refused hang-up
        std::vector<std::pair<int, int>> changes;
        int recordsAdded;
    } cases[] = {
        {"link still up", false, {{1, 0}, {2, 0}, {3, 0}, {2, 3}}, 0},
        {"link gone", true, {{1, 0}, {2, 0}, {3, 0}, {0, 2}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateLog::Get().Clear();
        ras::StandInScript s;
        s.hangUpAnswers = {5};     // access denied: the first hang-up is refused
        s.notificationAnswer = 87; // no link monitor, so only the failed disconnect finds the loss
        ras_.SetScript(s);
        const int before = RecordCount();
        ConnectAndWait(); // the state check's third tick is seconds away; all below happens before it
        if (c.linkGone) {
            ASSERT_TRUE(ras_.DropLink());
        }
        ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
        const auto& last = c.changes.back();
        ASSERT_TRUE(StateLog::Get().WaitFor(last.first, last.second));
        ExpectSequence(StateLog::Get().Snapshot(), c.changes);
        EXPECT_EQ(RecordCount(), before + c.recordsAdded);
        if (!c.linkGone) {
            // Still connected: a second disconnect goes through.
            ASSERT_EQ(VKOBI_DataDisConnect(), VKOBI_OK);
            ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED));
            EXPECT_EQ(RecordCount(), before + 1);
        }
        EXPECT_EQ(ras_.LiveConnections(), 0u);
    }
}
