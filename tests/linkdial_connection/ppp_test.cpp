// The PPP component and service on a device control of their own, over the scripted RAS: hang-up answers,
// adopting and replacing connections, dial refusals, parameter checks and the statistics arithmetic.
#include <gtest/gtest.h>

#include <cstring>

#include "linkdial/core/device_control.h"
#include "linkdial/ppp/ppp_comp.h"
#include "linkdial/ppp/ras_standin.h"

namespace {

class PppTest : public ::testing::Test {
protected:
    void SetUp() override { ras::Install(&ras_); }
    void TearDown() override {
        delete control_; // stops the link monitor before the stand-in goes
        control_ = nullptr;
        ras::Install(nullptr);
    }
    VKOCPppComp& Comp() { return control_->PppComp(); }
    static VKOCConnectParaSet Paras() {
        VKOCConnectParaSet p;
        p.DeviceName = "USB Modem";
        p.APN = "internet";
        p.PhoneNumber = "*99#";
        p.UserName = "user";
        p.PassWord = "pw";
        return p;
    }

    ras::StandIn ras_;
    VKOCDeviceControl* control_ = new VKOCDeviceControl();
};

} // namespace

TEST_F(PppTest, HangUpAnswers) {
    struct Case {
        std::deque<DWORD> answers;
        int result;
        int hangUpCalls;
    } cases[] = {
        {{0}, VKODC_OK, 1},           {{6}, VKODC_OK, 1}, // invalid handle: already gone
        {{668}, VKODC_OK, 2},                             // no connection: tried once more after a pause
        {{668, 668}, VKODC_OK, 2},                        // still none: taken as hung up
        {{5}, VKODC_ERROR_HANGUP, 1},                     // refused: the handle is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first answer " << c.answers.front() << ", " << c.answers.size());
        ras::StandInScript s;
        s.hangUpAnswers = c.answers;
        s.statusPollsAfterHangUp = 3;
        ras_.SetScript(s);
        ASSERT_EQ(Comp().Connect(Paras()), VKODC_OK);
        const int before = ras_.HangUpCount();
        EXPECT_EQ(Comp().DisConnect(), c.result);
        EXPECT_EQ(ras_.HangUpCount() - before, c.hangUpCalls);
        if (c.result != VKODC_OK) {
            EXPECT_EQ(Comp().DisConnect(), VKODC_OK); // the kept handle is hung up on the next try
        }
        EXPECT_EQ(Comp().DisConnect(), VKODC_OK); // nothing left: no RAS call at all
    }
}

TEST_F(PppTest, ConnectReplacesAConnectionOfTheSameEntry) {
    ras_.AddConnection(L"USB Modem");
    ASSERT_EQ(ras_.LiveConnections(), 1u);
    ASSERT_EQ(Comp().Connect(Paras()), VKODC_OK);
    EXPECT_EQ(ras_.DialCount(), 1);
    EXPECT_EQ(ras_.HangUpCount(), 1);
    EXPECT_EQ(ras_.LiveConnections(), 1u);
    EXPECT_TRUE(control_->Pack().PppService().IsConnected(Paras()));

    // An entry RAS reports disconnected is hung up and counts as not connected.
    ASSERT_EQ(Comp().DisConnect(), VKODC_OK);
    ras_.AddConnection(L"USB Modem", ras::kStateDisconnected);
    EXPECT_FALSE(control_->Pack().PppService().IsConnected(Paras()));
    EXPECT_EQ(ras_.LiveConnections(), 0u);
    // Names compare exactly.
    ras_.AddConnection(L"usb modem");
    EXPECT_FALSE(control_->Pack().PppService().IsConnected(Paras()));
}

TEST_F(PppTest, RefusalsAndParameterChecks) {
    VKOCConnectParaSet p = Paras();
    p.APN.clear();
    EXPECT_EQ(Comp().Connect(p), VKODC_ERROR_PARAS_UNVALID);
    p = Paras();
    p.ManuSetDNS = true;
    p.PreferredDNS = "1.1.1.1";
    EXPECT_EQ(Comp().Connect(p), VKODC_ERROR_PARAS_UNVALID); // the alternate is missing
    p = Paras();
    p.ManuSetPDP = true;
    EXPECT_EQ(Comp().Connect(p), VKODC_ERROR_PARAS_UNVALID);
    EXPECT_EQ(ras_.DialCount(), 0);

    ras::StandInScript s;
    s.setEntryAnswer = 621;
    ras_.SetScript(s);
    EXPECT_EQ(Comp().Connect(Paras()), VKODC_ERROR_SYSTEM);
    EXPECT_EQ(ras_.DialCount(), 0);

    // RAS refusing the dial at once, without a handle: failed without waiting for a notification.
    s = ras::StandInScript();
    s.dialReturn = 633;
    s.dialReturnsHandle = false;
    ras_.SetScript(s);
    EXPECT_EQ(Comp().Connect(Paras()), VKODC_ERROR_RAS);
    EXPECT_TRUE(ras_.DialWaitRequests().empty()) << "no wait for a notification that never comes";
    std::string text;
    EXPECT_EQ(control_->Pack().PppService().LastErrorText(text), 633);
    EXPECT_NE(text.find("already in use"), std::string::npos);

    // ... and with a handle: that handle is hung up.
    s.dialReturnsHandle = true;
    ras_.SetScript(s);
    EXPECT_EQ(Comp().Connect(Paras()), VKODC_ERROR_RAS);
    EXPECT_EQ(ras_.LiveConnections(), 0u);
    EXPECT_TRUE(ras_.DialWaitRequests().empty());
}

TEST_F(PppTest, StatisticsRatesAndElapsedTime) {
    VKODC_Statistics st;
    EXPECT_EQ(Comp().GetStatistics(&st), VKODC_ERROR_RAS); // no connection
    ASSERT_EQ(Comp().Connect(Paras()), VKODC_OK);
    ASSERT_EQ(Comp().GetStatistics(&st), VKODC_OK);
    EXPECT_EQ(st.bytesXmited, 1000u);
    EXPECT_EQ(st.bytesRcved, 4000u);
    // Twice within the same second: the interval counts as one second.
    ASSERT_EQ(Comp().GetStatistics(&st), VKODC_OK);
    EXPECT_EQ(st.bytesSendRate, 1000u);
    EXPECT_EQ(st.bytesRecRate, 4000u);
    EXPECT_LT(st.elapsedMilliseconds, 5000u);
    EXPECT_EQ(st.hours, 0u);

    // A counter that went down yields a rate the upper layer recognises as implausible.
    ras_.SetCounters(0, 0);
    ASSERT_EQ(Comp().GetStatistics(&st), VKODC_OK);
    EXPECT_GE(st.bytesRecRate, 4000000000u);

    ras_.DropLink();
    ::Sleep(200); // the monitor has seen it and cleared the handle
    EXPECT_EQ(Comp().GetStatistics(&st), VKODC_ERROR_RAS);
    const int hangUps = ras_.HangUpCount();
    EXPECT_EQ(Comp().DisConnect(), VKODC_OK);
    EXPECT_EQ(ras_.HangUpCount(), hangUps); // nothing left for RAS to hang up
}

TEST(PppAddress, DottedTextBecomesFourBytes) {
    struct Case {
        const char* text;
        BYTE a, b, c, d;
    } cases[] = {
        {"192.168.1.20", 192, 168, 1, 20},
        {"10.0", 10, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"1.2.3.4.5", 1, 2, 3, 4},
    };
    for (const Case& c : cases) {
        ras::IpAddr ip = VKOCPppServiceImpl::AddressBytes(c.text);
        EXPECT_EQ(ip.a, c.a) << c.text;
        EXPECT_EQ(ip.b, c.b) << c.text;
        EXPECT_EQ(ip.c, c.c) << c.text;
        EXPECT_EQ(ip.d, c.d) << c.text;
    }
}
