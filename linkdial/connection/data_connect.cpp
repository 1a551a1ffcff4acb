/*
 * Carries one dial-up data connection from a connect request to the core, through the core's
 * asynchronous completions, back to the idle state. Each state is reported to the owning manager,
 * which passes it on to the application. VKOBI_DataConnect and VKOBI_DataDisConnect send their
 * requests under dataLock_, and VKODC_AsynRequest_Callback routes each completion to the
 * connection object the manager holds. After a successful connect, the object's own thread runs a
 * once-a-second tick chain that gathers statistics and, every third tick, asks the core whether
 * the link still exists. Core calls go through WithBusyRetry, and TranslateCoreResult turns their
 * results into export codes.
 */
#include "linkdial/connection/data_connect.h"

#include <cstring>
#include <new>
#include <ctime>
#include <vector>

#include "linkdial/api/result.h"
#include "linkdial/api/text.h"
#include "linkdial/log/log.h"

namespace {

constexpr DWORD kBusyRetryPauseMs = 200;
constexpr int kBusyCalls = 10;
constexpr DWORD kTickMs = 1000;
// Upper bound for a rate and for the growth of a byte total between two samples; a sample at or
// beyond it is discarded.
constexpr uint64_t kImplausible = 4000000000ULL;
// The password never reaches the log channel, which every local process can listen to; a fixed run
// also hides its length.
constexpr char kMaskedPassword[] = "********";

#define LABEL(op) "VKOCBIDataConnectBase::" op

// Calls a core function again while it reports the core busy: at most 10 calls, 200 ms apart.
template <typename Call> int WithBusyRetry(Call call) {
    // Example: busy three times and then OK means four calls and 600 ms of pauses. Busy every time
    // ends after the tenth call, about 1800 ms, and returns VKODC_ERROR_BUSY.
    int r = call();
    for (int calls = 1; r == VKODC_ERROR_BUSY && calls < kBusyCalls; ++calls) {
        ::Sleep(kBusyRetryPauseMs);
        r = call();
    }
    return r;
}

int64_t NowSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

} // namespace

VKOCBIDataConnectBase::VKOCBIDataConnectBase(VKOCBIManager& owner)
    : owner_(owner), timerStop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // The state-check thread starts at construction and waits for WM_STATE_CHECK_TICK, which only
    // a successful connect posts.
    Start();
}

VKOCBIDataConnectBase::~VKOCBIDataConnectBase() {
    // A tick pausing now must not hold the tear-down for its second, nor post itself again.
    stopping_ = true;
    // Clearing the timer's connection makes TimerOwnedBy false for any tick that is queued or
    // pausing, and setting timerStop_ ends a pause at once. Stop then sends WM_THREAD_QUIT and
    // waits for the thread.
    timerConnection_ = 0;
    if (timerStop_)
        ::SetEvent(timerStop_.get());
    Stop();
}

bool VKOCBIDataConnectBase::TimerOwnedBy(uint32_t connection) const {
    // A tick counts only while the object is not going away and its non-zero serial matches
    // timerConnection_. A tick left over from an earlier connection carries an older serial and is
    // dropped.
    return !stopping_ && connection != 0 && timerConnection_ == connection;
}

int32_t VKOCBIDataConnectBase::ConnectState() {
    // Read under dataLock_, so the call waits for any request or completion that holds the lock.
    VKOCLockGuard hold(dataLock_);
    return connectState_;
}

bool VKOCBIDataConnectBase::OwnerInService() const {
    // The manager must be in service and must still point at this object; a connection object it
    // has replaced or released reports nothing.
    return owner_.InService() && owner_.DataConnection() == this;
}

void VKOCBIDataConnectBase::SignalDisconnectFinished() {
    if (!OwnerInService())
        return;
    // The event comes from the manager; a null handle is skipped.
    if (HANDLE e = owner_.DisconnectFinishedEvent())
        ::SetEvent(e);
}

// ---- state reporting ---------------------------------------------------------------------------------

void VKOCBIDataConnectBase::UpdateDataState(int32_t state) {
    VKOBI_DataStateInfo info;
    std::memset(&info, 0, sizeof info);
    info.ConnectState = state;
    info.Reason = VKOBI_DATA_REASON_NONE;
    UpdateDataState(info);
}

void VKOCBIDataConnectBase::UpdateDataState(const VKOBI_DataStateInfo& info) {
    VKO_ENTER(LABEL("UpdateDataState"));
    // An owner being torn down no longer hears of this object's states.
    if (!OwnerInService())
        return;
    VKOCLockGuard hold(dataLock_);
    // Both this object's state and the manager's state record are set before the application
    // callback runs.
    connectState_ = info.ConnectState;
    // Reaching idle by any path also ends the tick chain: the next tick finds timerConnection_ at
    // 0.
    if (connectState_ == VKOBI_DATA_STATE_IDLE)
        timerConnection_ = 0; // the connection has ended, and its state-check timer with it
    VKO_LOGF(LABEL("UpdateDataState"), "ConnectState:%d", connectState_);
    owner_.StateInfo().UpdateStateInfo(static_cast<int>(connectState_));
    VKOBI_DataStateInfo copy = info; // the application sees a copy valid for the call
    owner_.DoAppCallback(&copy);
}

void VKOCBIDataConnectBase::Report(int32_t state, int32_t reason) {
    VKOBI_DataStateInfo info;
    std::memset(&info, 0, sizeof info);
    info.ConnectState = state;
    info.Reason = reason;
    UpdateDataState(info);
}

void VKOCBIDataConnectBase::OnDataConnecting(const std::string& apn, int32_t type) {
    VKO_ENTER(LABEL("OnDataConnecting"));
    {
        VKOCLockGuard hold(statLock_);
        // The statistics and the tick count start from zero for each attempt, so the plausibility
        // check compares samples only against this connection's totals.
        std::memset(&statistics_, 0, sizeof statistics_);
    }
    VKO_LOG(LABEL("OnDataConnecting"), "Empty Statistics info");
    tickCount_ = 0;
    apn_ = apn;
    connectType_ = type;
    recordText_.clear();
    UpdateDataState(VKOBI_DATA_STATE_CONNECTING);
}

// ---- connect and disconnect --------------------------------------------------------------------------

int VKOCBIDataConnectBase::VKOBI_DataConnect(int32_t connectType, VKOBI_ConnectParam* param) {
    const char* label = LABEL("VKOBI_DataConnect");
    VKO_ENTER(label);
    if (!param)
        return VKOBI_ERR_INVALID_PARAM;
    VKO_LOG(label, "VKOCLock DataLock");
    VKOCLockGuard hold(dataLock_);
    // Only an idle connection may dial; any other state, including a dial already under way, gives
    // VKOBI_ERR_FAILED.
    if (connectState_ != VKOBI_DATA_STATE_IDLE)
        return VKOBI_ERR_FAILED;
    // Only the dial-up type is handled; any other type is refused as an invalid parameter.
    if (connectType == VKOBI_CONNECT_TYPE_DIALUP)
        return RasConnect(*param);
    VKO_LOG(label, "Not Support");
    return VKOBI_ERR_INVALID_PARAM;
}

int VKOCBIDataConnectBase::RasConnect(const VKOBI_ConnectParam& given) {
    const char* label = LABEL("RasConnect");
    VKO_ENTER(label);
    // The caller's texts need not be terminated within their fields.
    VKOBI_ConnectParam param = given;
    param.DeviceName[sizeof param.DeviceName - 1] = '\0';
    param.UserName[sizeof param.UserName - 1] = '\0';
    param.PassWord[sizeof param.PassWord - 1] = '\0';
    param.PhoneNumber[sizeof param.PhoneNumber - 1] = '\0';
    param.APN[sizeof param.APN - 1] = '\0';
    param.PreferredDNS[sizeof param.PreferredDNS - 1] = '\0';
    param.AlternateDNS[sizeof param.AlternateDNS - 1] = '\0';
    param.PdpAddress[sizeof param.PdpAddress - 1] = '\0';

    VKODC_ConnectParas paras;
    std::memset(&paras, 0, sizeof paras);
    CopyText(paras.DeviceName, param.DeviceName);
    CopyText(paras.APN, param.APN);
    CopyText(paras.PhoneNumber, param.PhoneNumber);
    CopyText(paras.UserName, param.UserName);
    CopyText(paras.PassWord, param.PassWord);
    paras.PdpType = param.PdpType;
    paras.AuthType = param.AuthType;
    paras.MTU = param.MTU;
    // The export side says Auto and the core side ManuSet: AutoDNS 0 means manual DNS and any
    // non-zero value means automatic, and AutoPDP works the same way. The NBNS fields keep their
    // zeros from memset.
    paras.ManuSetDNS = param.AutoDNS == 0;
    CopyText(paras.PreferredDNS, param.PreferredDNS);
    CopyText(paras.AlternateDNS, param.AlternateDNS);
    paras.ManuSetPDP = param.AutoPDP == 0;
    CopyText(paras.PdpAddress, param.PdpAddress);
    ::SecureZeroMemory(param.PassWord, sizeof param.PassWord);

    // The log gets the core parameters with the password replaced by kMaskedPassword; the local
    // copy's password has already been wiped.
    WriteConnectParamToLog(paras);
    VKO_LOG(label, "Call DataSetConnectParas");
    // The password in paras is wiped right after this call; the connect request below passes only
    // its type.
    int r = WithBusyRetry([&] { return DataSetConnectParas(&paras); });
    ::SecureZeroMemory(paras.PassWord, sizeof paras.PassWord);
    if (r == VKODC_OK) {
        VKO_LOG(label, "Call VKODC_Request_PppConnect");
        // The request only starts the dial; the outcome arrives later through
        // VKODC_AsynRequest_Callback. The state becomes CONNECTING only when the core accepted
        // both steps.
        r = WithBusyRetry([] { return VKODC_AsynRequest(VKODC_Request_PppConnect); });
        if (r == VKODC_OK)
            OnDataConnecting(paras.APN, VKOBI_CONNECT_TYPE_DIALUP);
    }
    return TranslateCoreResult(r);
}

void VKOCBIDataConnectBase::WriteConnectParamToLog(const VKODC_ConnectParas& p) {
    const char* label = LABEL("WriteConnectParamToLog");
    VKO_ENTER(label);
    VKO_LOG(label, "***********Set Data Connect Paras Begin************");
    VKO_LOGF(label, "DeviceName: %s", p.DeviceName);
    VKO_LOGF(label, "APN: %s", p.APN);
    VKO_LOGF(label, "PhoneNumber: %s", p.PhoneNumber);
    VKO_LOGF(label, "UserName: %s", p.UserName);
    VKO_LOGF(label, "PassWord: %s", kMaskedPassword);
    VKO_LOGF(label, "PdpType: %d", p.PdpType);
    VKO_LOGF(label, "AuthType: %d", p.AuthType);
    VKO_LOGF(label, "MTU: %d", p.MTU);
    VKO_LOGF(label, "ManuSetDNS: %d", p.ManuSetDNS ? 1 : 0);
    VKO_LOGF(label, "PreferredDNS: %s", p.PreferredDNS);
    VKO_LOGF(label, "AlternateDNS: %s", p.AlternateDNS);
    VKO_LOGF(label, "ManuSetPDP: %d", p.ManuSetPDP ? 1 : 0);
    VKO_LOGF(label, "PdpAddress: %s", p.PdpAddress);
    VKO_LOGF(label, "ManuSetNBNS: %d", p.ManuSetNBNS ? 1 : 0);
    VKO_LOGF(label, "PreferredNBNS: %s", p.PreferredNBNS);
    VKO_LOGF(label, "AlternateNBNS: %s", p.AlternateNBNS);
    VKO_LOGF(label, "NbnsEnabled: %d", p.NbnsEnabled ? 1 : 0);
    VKO_LOGF(label, "DnsNegotiation: %d", p.DnsNegotiation ? 1 : 0);
    VKO_LOG(label, "********Set Data Connect Paras End********");
}

int VKOCBIDataConnectBase::VKOBI_DataDisConnect() {
    const char* label = LABEL("VKOBI_DataDisConnect");
    VKO_ENTER(label);
    VKO_LOG(label, "VKOCLock DataLock");
    VKOCLockGuard hold(dataLock_);
    int r;
    // The action depends on the state: a dial still CONNECTING is cancelled, and a CONNECTED link
    // is hung up. Idle, cancelling and disconnecting give VKOBI_ERR_FAILED without any request.
    if (connectState_ == VKOBI_DATA_STATE_CONNECTING) {
        VKO_LOG(label, "Call VKODC_Request_DataCancelConnect");
        r = WithBusyRetry([] { return VKODC_AsynRequest(VKODC_Request_DataCancelConnect); });
        // The state moves to CANCELLING or DISCONNECTING only when the core took the request; its
        // completion then settles the final state.
        if (r == VKODC_OK)
            UpdateDataState(VKOBI_DATA_STATE_CANCELLING);
    } else if (connectState_ == VKOBI_DATA_STATE_CONNECTED) {
        VKO_LOG(label, "Call VKODC_Request_DataDisconnect");
        r = WithBusyRetry([] { return VKODC_AsynRequest(VKODC_Request_DataDisconnect); });
        if (r == VKODC_OK)
            UpdateDataState(VKOBI_DATA_STATE_DISCONNECTING);
    } else {
        return VKOBI_ERR_FAILED;
    }
    return TranslateCoreResult(r);
}

// ---- completions -------------------------------------------------------------------------------------

void VKOCBIDataConnectBase::OnReceiveConnectRequestCallback(int result) {
    const char* label = LABEL("OnReceiveConnectRequestCallback");
    VKO_ENTER(label);
    VKOCLockGuard hold(dataLock_);
    if (result == VKODC_OK) {
        VKO_LOG(label, "Connect Succeed");
        startTime_ = NowSeconds();
        UpdateDataState(VKOBI_DATA_STATE_CONNECTED);
        VKO_LOG(label, "Start Connect State Check Timer");
        // Each successful connect gets a new serial, skipping 0 on wrap because 0 means no timer.
        // For example, 0xFFFFFFFF becomes 1. The first tick carries this serial, so ticks from an
        // earlier connection no longer match.
        if (++connectionSerial_ == 0)
            ++connectionSerial_;
        timerConnection_ = connectionSerial_;
        PostThreadMsg(WM_STATE_CHECK_TICK, connectionSerial_);
        return;
    }
    VKO_LOG(label, "Connect Failed");
    // A failure that finds the state already idle, because the link was ended some other way, only
    // wakes a waiting disconnect.
    if (connectState_ == VKOBI_DATA_STATE_IDLE) {
        SignalDisconnectFinished();
        return;
    }
    VKOBI_DataStateInfo info;
    std::memset(&info, 0, sizeof info);
    info.ConnectState = VKOBI_DATA_STATE_IDLE;
    // A failure while CANCELLING is the cancel taking effect and is reported as cancelled. Any
    // other failure is a failed connect; for dial-up, the PPP layer's error code and text are
    // added.
    if (connectState_ == VKOBI_DATA_STATE_CANCELLING) {
        info.Reason = VKOBI_DATA_REASON_CANCELLED;
    } else {
        info.Reason = VKOBI_DATA_REASON_CONNECT_FAILED;
        if (connectType_ == VKOBI_CONNECT_TYPE_DIALUP) {
            VKO_LOG(label, "Call PppGetLastErr");
            // The 1024-byte buffer is zero-filled, forced to end in NUL after the call, then cut
            // to the ErrorText field by CopyText.
            std::vector<char> text(1024, '\0');
            info.ErrorCode = PppGetLastErr(text.data());
            text.back() = '\0';
            CopyText(info.ErrorText, text.data());
        }
    }
    UpdateDataState(info);
}

void VKOCBIDataConnectBase::OnReceiveDisconnectRequestCallback(int result) {
    const char* label = LABEL("OnReceiveDisconnectRequestCallback");
    VKO_ENTER(label);
    VKOCLockGuard hold(dataLock_);
    // Already idle means the disconnect was overtaken, for instance by an abnormal abort, so the
    // only work left is waking the waiter.
    if (connectState_ == VKOBI_DATA_STATE_IDLE) {
        SignalDisconnectFinished();
        return;
    }
    if (result == VKODC_OK) {
        VKO_LOG(label, "Disconnect Succeed");
        // The finished connection's record is stored before idle is reported.
        AddNewDataRecord();
        Report(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_DISCONNECTED);
        SignalDisconnectFinished();
        return;
    }
    VKO_LOG(label, "Disconnect Failed");
    // The value 255 remains when the status query fails, so a failed query counts as still
    // connected. Only a confirmed 0 is taken as the link having dropped.
    int32_t status = 255;
    GetRealConnectState(status);
    if (status == 0) {
        // The link is gone even though the hang-up failed, so this takes the abnormal-disconnect
        // path.
        OnAbnormalDisconnect();
        SignalDisconnectFinished();
        return;
    }
    // A failed hang-up returns DISCONNECTING to CONNECTED; any other state is kept, and the
    // failure reason is reported.
    int32_t state =
        connectState_ == VKOBI_DATA_STATE_DISCONNECTING ? VKOBI_DATA_STATE_CONNECTED : connectState_;
    Report(state, VKOBI_DATA_REASON_DISCONNECT_FAILED);
    SignalDisconnectFinished();
}

void VKOCBIDataConnectBase::OnReceiveCancelRequestCallback(int result) {
    const char* label = LABEL("OnReceiveCancelRequestCallback");
    VKO_ENTER(label);
    VKOCLockGuard hold(dataLock_);
    if (result == VKODC_OK) {
        VKO_LOG(label, "Cancel Succeed");
        // A successful cancel reports idle unless an earlier event already did, and wakes the
        // waiter in either case.
        if (connectState_ != VKOBI_DATA_STATE_IDLE)
            Report(VKOBI_DATA_STATE_IDLE, VKOBI_DATA_REASON_CANCELLED);
        SignalDisconnectFinished();
        return;
    }
    VKO_LOG(label, "Cancel Failed");
    // A failed cancel returns CANCELLING to CONNECTING; the idle and connected states get no
    // report.
    if (connectState_ != VKOBI_DATA_STATE_IDLE && connectState_ != VKOBI_DATA_STATE_CONNECTED) {
        int32_t state =
            connectState_ == VKOBI_DATA_STATE_CANCELLING ? VKOBI_DATA_STATE_CONNECTING : connectState_;
        Report(state, VKOBI_DATA_REASON_CANCEL_FAILED);
    }
}

void VKOCBIDataConnectBase::OnReceiveAbnormalAbortCallback() {
    VKO_ENTER(LABEL("OnReceiveAbnormalAbortCallback"));
    // A core notice of a dropped link takes the same path as a tick that finds the link gone.
    OnAbnormalDisconnect();
}

void VKOCBIDataConnectBase::OnAbnormalDisconnect() {
    VKO_ENTER(LABEL("OnAbnormalDisconnect"));
    VKOCLockGuard hold(dataLock_);
    const int32_t was = connectState_;
    // An idle state means nothing remains to end; this also keeps a second idle report from going
    // out when a tick and a core notice both see the drop.
    if (was == VKOBI_DATA_STATE_IDLE)
        return;
    // Only a link that was up, whether connected or being hung up, stores its record and wakes the
    // waiter. The reason is LINK_LOST from connected, CONNECT_FAILED from connecting and
    // DISCONNECTED from disconnecting or cancelling.
    if (was == VKOBI_DATA_STATE_CONNECTED || was == VKOBI_DATA_STATE_DISCONNECTING) {
        AddNewDataRecord();
        SignalDisconnectFinished();
    }
    int32_t reason = was == VKOBI_DATA_STATE_CONNECTED    ? VKOBI_DATA_REASON_LINK_LOST
                     : was == VKOBI_DATA_STATE_CONNECTING ? VKOBI_DATA_REASON_CONNECT_FAILED
                                                          : VKOBI_DATA_REASON_DISCONNECTED;
    Report(VKOBI_DATA_STATE_IDLE, reason);
}

// ---- the state-check timer ---------------------------------------------------------------------------

void VKOCBIDataConnectBase::Run() {
    MSG msg;
    // GetMessageW returns 0 on WM_QUIT and -1 on error; either one ends the loop, just as
    // WM_THREAD_QUIT does.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_THREAD_QUIT)
            return;
        if (msg.message != WM_STATE_CHECK_TICK)
            continue;
        const uint32_t connection = static_cast<uint32_t>(msg.wParam);
        if (!TimerOwnedBy(connection))
            continue;
        // The pause is a wait on timerStop_, so the destructor can cut it short; without that
        // event the thread sleeps the full second.
        if (timerStop_)
            ::WaitForSingleObject(timerStop_.get(), kTickMs);
        else
            ::Sleep(kTickMs);
        if (!TimerOwnedBy(connection))
            continue; // the connection ended (or the object goes) during the pause
        // The tick is this object's own door: it works in the object and reports through the owner,
        // which VKOBI_Uninit then does not destroy until the tick is over; a tick of an owner being torn
        // down does nothing.
        VKOCBIManagerUse use;
        // Unless the manager held by this use is this object's owner, the tick stops here without
        // posting the next one, which ends the chain.
        if (use.get() != &owner_)
            continue;
        ++tickCount_;
        // Statistics are gathered on every tick, and ticks 3, 6, 9 and so on also check the real
        // link state. Each tick posts the next only after its own work, so ticks never overlap,
        // and a check that finds the link gone stops the chain.
        __GetConnectStatistics();
        // Every third tick goes on only while the connection is still there.
        if (tickCount_ % 3 != 0 || CheckAbnormalDisconnect())
            PostThreadMsg(WM_STATE_CHECK_TICK, connection);
    }
}

void VKOCBIDataConnectBase::__GetConnectStatistics() {
    const char* label = LABEL("__GetConnectStatistics");
    VKO_ENTER(label);
    VKO_LOG(label, "Call DataGetConnectStatistics");
    VKODC_Statistics s;
    std::memset(&s, 0, sizeof s);
    int r = WithBusyRetry([&] { return DataGetConnectStatistics(&s); });
    VKO_LOGF(label, "Call DataGetConnectStatistics Result:%d", r);
    // A sample taken after the state left CONNECTED, or a failed query, is dropped.
    if (ConnectState() != VKOBI_DATA_STATE_CONNECTED || r != VKODC_OK)
        return;
    VKO_LOG(label, "__GetConnectStatistics Succeed");
    VKOCLockGuard hold(statLock_);
    // Totals must not go backwards, and each rate and each step must stay under kImplausible.
    // Testing >= before subtracting keeps the unsigned difference from wrapping. Example: a
    // sendTotal of 1000 followed by 900 is rejected; 1000 followed by 5000 is accepted.
    const bool plausible = s.bytesRecRate < kImplausible && s.bytesSendRate < kImplausible &&
                           s.bytesXmited >= statistics_.sendTotal &&
                           s.bytesRcved >= statistics_.receiveTotal &&
                           s.bytesXmited - statistics_.sendTotal < kImplausible &&
                           s.bytesRcved - statistics_.receiveTotal < kImplausible;
    if (!plausible)
        return;
    VKO_LOGF(label, "bytesXmited: %llu", static_cast<unsigned long long>(s.bytesXmited));
    VKO_LOGF(label, "bytesRcved: %llu", static_cast<unsigned long long>(s.bytesRcved));
    VKO_LOGF(label, "bytesRecRate: %u", s.bytesRecRate);
    VKO_LOGF(label, "bytesSendRate: %u", s.bytesSendRate);
    statistics_.sendTotal = s.bytesXmited;
    statistics_.receiveTotal = s.bytesRcved;
    statistics_.receiveRate = s.bytesRecRate;
    statistics_.sendRate = s.bytesSendRate;
}

bool VKOCBIDataConnectBase::GetRealConnectState(int32_t& status) {
    const char* label = LABEL("GetRealConnectState");
    VKO_ENTER(label);
    VKO_LOG(label, "Call DataGetConnectStatus");
    // value starts as the caller's status, and status is written only on success, so a failed
    // query leaves it unchanged.
    int32_t value = status;
    int r = WithBusyRetry([&] { return DataGetConnectStatus(&value); });
    if (r != VKODC_OK)
        return false;
    status = value;
    VKO_LOGF(label, "DataGetConnectStatus:%d", status);
    return true;
}

bool VKOCBIDataConnectBase::CheckAbnormalDisconnect() {
    VKO_ENTER(LABEL("CheckAbnormalDisconnect"));
    int32_t status = 255;
    GetRealConnectState(status);
    // A non-zero status, including the 255 that a failed query leaves, means the link remains and
    // the chain continues. A status of 0 ends the connection and returns false.
    if (status != 0)
        return true;
    OnAbnormalDisconnect();
    return false;
}

// ---- queries -----------------------------------------------------------------------------------------

int VKOCBIDataConnectBase::VKOBI_DataGetConnectStatistics(VKOBI_ConnectStatistics* out) {
    const char* label = LABEL("VKOBI_DataGetConnectStatistics");
    VKO_ENTER(label);
    if (!out)
        return VKOBI_ERR_INVALID_PARAM;
    // Statistics are given only while CONNECTED.
    if (ConnectState() != VKOBI_DATA_STATE_CONNECTED)
        return VKOBI_ERR_FAILED;
    VKO_LOG(label, "VKOBI_DataGetConnectStatistics Succeed");
    VKOBI_ConnectStatistics copy;
    {
        VKOCLockGuard hold(statLock_);
        // connectDuration counts calls rather than time: each call adds 1 before the value is
        // split. Example: the 3725th call gives 1 h 2 min 5 s.
        statistics_.connectDuration += 1;
        const uint64_t d = statistics_.connectDuration;
        statistics_.durationTime.hour = static_cast<uint32_t>(d / 3600);
        statistics_.durationTime.minute = static_cast<uint32_t>(d / 60 % 60);
        statistics_.durationTime.second = static_cast<uint32_t>(d % 60);
        // Copied under the lock; the logging and the copy to the caller's buffer happen after it
        // is released.
        copy = statistics_;
    }
    VKO_LOGF(label, "sendTotal:%llu", static_cast<unsigned long long>(copy.sendTotal));
    VKO_LOGF(label, "receiveTotal:%llu", static_cast<unsigned long long>(copy.receiveTotal));
    VKO_LOGF(label, "receiveRate:%u", copy.receiveRate);
    VKO_LOGF(label, "sendRate:%u", copy.sendRate);
    VKO_LOGF(label, "connectDuration:%llu", static_cast<unsigned long long>(copy.connectDuration));
    VKO_LOGF(label, "durationTime.hour:%u", copy.durationTime.hour);
    VKO_LOGF(label, "durationTime.minute:%u", copy.durationTime.minute);
    VKO_LOGF(label, "durationTime.second:%u", copy.durationTime.second);
    std::memcpy(out, &copy, sizeof copy);
    VKO_LEAVE(label);
    return VKOBI_OK;
}

int VKOCBIDataConnectBase::VKOBI_DataGetConnectInfo(VKOBI_ConnectInfo* out) {
    const char* label = LABEL("VKOBI_DataGetConnectInfo");
    VKO_ENTER(label);
    if (!out)
        return VKOBI_ERR_INVALID_PARAM;
    if (ConnectState() != VKOBI_DATA_STATE_CONNECTED)
        return VKOBI_ERR_FAILED;
    // The output is zeroed first, so a failed IP query still returns an empty structure along with
    // the translated error.
    std::memset(out, 0, sizeof *out);
    VKO_LOG(label, "Call DataGetConnectIPInfo");
    VKODC_IPInfo ip;
    std::memset(&ip, 0, sizeof ip);
    int r = WithBusyRetry([&] { return DataGetConnectIPInfo(&ip); });
    if (r == VKODC_OK) {
        VKO_LOGF(label, "IpAddress:%s", ip.IpAddress);
        VKO_LOGF(label, "PreferredDNS:%s", ip.PreferredDNS);
        VKO_LOGF(label, "AlternateDNS:%s", ip.AlternateDNS);
        VKO_LOGF(label, "Gateway:%s", ip.Gateway);
        CopyText(out->IpAddress, ip.IpAddress);
        CopyText(out->PreferredDNS, ip.PreferredDNS);
        CopyText(out->AlternateDNS, ip.AlternateDNS);
        CopyText(out->Gateway, ip.Gateway);
    }
    VKO_LEAVE(label);
    return TranslateCoreResult(r);
}

int VKOCBIDataConnectBase::VKOBI_DataSetAPN(VKOBI_APNInfo apn) {
    const char* label = LABEL("VKOBI_DataSetAPN");
    VKO_ENTER(label);
    // apn is taken by value, so terminating its fields changes nothing for the caller.
    apn.APN[sizeof apn.APN - 1] = '\0';
    apn.PDPAddress[sizeof apn.PDPAddress - 1] = '\0';
    VKODC_APN core;
    std::memset(&core, 0, sizeof core);
    core.CID = apn.CID;
    core.PDPType = apn.PDPType;
    CopyText(core.APN, apn.APN);
    CopyText(core.PDPAddress, apn.PDPAddress);
    VKO_LOGF(label, "CID:%d", core.CID);
    VKO_LOGF(label, "APN:%s", core.APN);
    VKO_LOGF(label, "PDPAddress:%s", core.PDPAddress);
    VKO_LOGF(label, "PDPType:%d", core.PDPType);
    VKO_LOG(label, "Call DataSetAPN");
    return TranslateCoreResult(WithBusyRetry([&] { return DataSetAPN(&core); }));
}

int VKOCBIDataConnectBase::VKOBI_DataGetAPN(VKOBI_APNInfo* out) {
    const char* label = LABEL("VKOBI_DataGetAPN");
    VKO_ENTER(label);
    if (!out)
        return VKOBI_ERR_INVALID_PARAM;
    VKO_LOG(label, "Call DataGetCurrAPN");
    VKODC_APN core;
    std::memset(&core, 0, sizeof core);
    int r = WithBusyRetry([&] { return DataGetCurrAPN(&core); });
    if (r == VKODC_OK) {
        // Terminating at the last byte keeps strlen within the core fields; each memcpy includes
        // the NUL.
        core.APN[sizeof core.APN - 1] = '\0';
        core.PDPAddress[sizeof core.PDPAddress - 1] = '\0';
        out->CID = core.CID;
        out->PDPType = core.PDPType;
        std::memcpy(out->APN, core.APN, std::strlen(core.APN) + 1);
        std::memcpy(out->PDPAddress, core.PDPAddress, std::strlen(core.PDPAddress) + 1);
    }
    return TranslateCoreResult(r);
}

// ---- the core's completion callback ------------------------------------------------------------------

void VKODC_AsynRequest_Callback(int type, int result) {
    const char* label = "VKOCBICallback::VKODC_AsynRequest_Callback";
    VKO_ENTER(label);
    // Held until the completion has left the connection object: VKOBI_Uninit does not destroy it earlier.
    VKOCBIManagerUse manager;
    // With no manager in service or no connection object, the completion is dropped.
    if (!manager)
        return;
    VKOCBIDataConnectBase* c = manager->DataConnection();
    if (!c)
        return;
    // Each core request type goes to its own handler; unknown types are ignored.
    switch (type) {
    case VKODC_Request_PppConnect:
        VKO_LOG(label, "Callback: VKODC_Request_DataConnect");
        c->OnReceiveConnectRequestCallback(result);
        break;
    case VKODC_Request_DataDisconnect:
        VKO_LOG(label, "Callback: VKODC_Request_DataDisconnect");
        c->OnReceiveDisconnectRequestCallback(result);
        break;
    case VKODC_Request_DataCancelConnect:
        VKO_LOG(label, "Callback: VKODC_Request_DataCancelConnect");
        c->OnReceiveCancelRequestCallback(result);
        break;
    case VKODC_Notify_DataAbnormalAbort:
        VKO_LOG(label, "Callback: VKODC_Notify_DataAbnormalAbort");
        c->OnReceiveAbnormalAbortCallback();
        break;
    default:
        break;
    }
}

int VKODC_RegisterCallback() {
    // Registers VKODC_AsynRequest_Callback with the core, so completions reach the connection
    // object through the manager.
    return VKODC_RegisterCompletionCallback(&VKODC_AsynRequest_Callback);
}
