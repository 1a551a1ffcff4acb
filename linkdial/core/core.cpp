/*
 * Exports the core's C functions over one process-wide service container. VKODC_Init creates the
 * container and VKODC_Destroy tears it down. Every other export enters through a VKODC_InFlight,
 * which looks up the container under the core lock and counts the call on the container's gate.
 * Admit then decides the order in which a null argument, a missing core and the device-state
 * checks are reported. Connect requests take the device's busy flag and are posted by message id
 * to the control, while disconnect and cancel are handed over directly.
 */
#include "linkdial/core/core.h"

#include <windows.h>

#include <cstring>
#include <memory>

#include "linkdial/api/text.h"
#include "linkdial/core/device_control.h"
#include "linkdial/core/ppp_link.h"
#include "linkdial/log/log.h"

namespace {

// Each row pairs a request type with the thread message id it is posted as and the name logged for
// it. Both lookups below scan the rows in order and return the first match, or null for an unknown
// value.
const VKODC_RequestInfo kRequests[] = {
    {0, 4025, "VKODC_Request_DeviceSearch"},
    {1, 4026, "VKODC_Request_DeviceUseDefault"},
    {2, 4027, "VKODC_Request_DeviceInit"},
    {3, 4028, "VKODC_Request_DeviceOnline"},
    {4, 4029, "VKODC_Request_DeviceOffline"},
    {5, 4044, "VKODC_Request_PbLoad"},
    {6, 4054, "VKODC_Request_SMSLoad"},
    {7, 4064, "VKODC_Request_OperatorNetSearchAuto"},
    {8, 4065, "VKODC_Request_OperatorNetSearchManual"},
    {9, 4066, "VKODC_Request_Ndis51Connect"},
    {10, 4067, "VKODC_Request_EcmConnect"},
    {11, 4068, "VKODC_Request_PppConnect"},
    {12, 4069, "VKODC_Request_DataDisconnect"},
    {13, 4070, "VKODC_Request_DataCancelConnect"},
    {14, 4071, "VKODC_Request_TDWlan_Connect"},
};

// The core lock lives as long as the process: a caller entering a core function must never find it
// destroyed under its feet by a tear-down on another thread. It guards the container pointer only; the
// calls in progress are counted by the container's own gate.
VKOCCriticalSection& CoreLock() {
    static VKOCCriticalSection lock;
    return lock;
}
// The container is null before VKODC_Init and again after VKODC_Destroy, and is read and written
// only under CoreLock.
VKOCDeviceService* g_core = nullptr; // guarded by CoreLock

// Each text field is copied up to its first NUL or its array size, whichever comes first, so an
// 8-byte field holding 8 non-zero characters becomes an 8-character string. Numeric fields are
// copied as they are.
VKOCConnectParaSet ToParaSet(const VKODC_ConnectParas& p) {
    // Bounded reads: the caller's fields need not be terminated.
    auto text = [](const char* field, size_t size) { return std::string(field, ::strnlen(field, size)); };
    VKOCConnectParaSet set;
    set.DeviceName = text(p.DeviceName, sizeof(p.DeviceName));
    set.APN = text(p.APN, sizeof(p.APN));
    set.PhoneNumber = text(p.PhoneNumber, sizeof(p.PhoneNumber));
    set.UserName = text(p.UserName, sizeof(p.UserName));
    set.PassWord = text(p.PassWord, sizeof(p.PassWord));
    set.PdpType = p.PdpType;
    set.AuthType = p.AuthType;
    set.MTU = p.MTU;
    set.ManuSetDNS = p.ManuSetDNS;
    set.PreferredDNS = text(p.PreferredDNS, sizeof(p.PreferredDNS));
    set.AlternateDNS = text(p.AlternateDNS, sizeof(p.AlternateDNS));
    set.ManuSetPDP = p.ManuSetPDP;
    set.PdpAddress = text(p.PdpAddress, sizeof(p.PdpAddress));
    set.ManuSetNBNS = p.ManuSetNBNS;
    set.PreferredNBNS = text(p.PreferredNBNS, sizeof(p.PreferredNBNS));
    set.AlternateNBNS = text(p.AlternateNBNS, sizeof(p.AlternateNBNS));
    set.NbnsEnabled = p.NbnsEnabled;
    set.DnsNegotiation = p.DnsNegotiation;
    return set;
}

// Only these three types pass VKODC_AsynRequest; every other type in the table is refused there
// with VKODC_ERROR_PARAS_UNVALID.
bool CarriedOut(int type) {
    return type == VKODC_Request_PppConnect || type == VKODC_Request_DataDisconnect ||
           type == VKODC_Request_DataCancelConnect;
}

} // namespace

const VKODC_RequestInfo* VKODC_FindRequestByType(int type) {
    for (const VKODC_RequestInfo& row : kRequests)
        if (row.type == type)
            return &row;
    return nullptr;
}

const VKODC_RequestInfo* VKODC_FindRequestById(unsigned id) {
    for (const VKODC_RequestInfo& row : kRequests)
        if (row.id == id)
            return &row;
    return nullptr;
}

// With no container, no control, or a gate that refuses entry, the call is left without a core,
// and Admit reports that as VKODC_ERROR_NOT_INIT.
VKODC_InFlight::VKODC_InFlight() {
    // Looked up and entered under the core lock: a tear-down that has taken the container away has
    // retired its gate under the same lock, so no call gets in after it.
    VKOCLockGuard hold(CoreLock());
    if (!g_core || !g_core->control || !g_core->calls.Enter())
        return;
    core_ = g_core;
    control_ = g_core->control.get();
}

// Leave runs only when Enter succeeded, so each admitted call is counted out exactly once and
// Destroy's wait can end.
VKODC_InFlight::~VKODC_InFlight() {
    if (core_)
        core_->calls.Leave();
}

// The position of the null test decides which error wins. For example, with a core present but the
// device removed, PppGetLastErr(nullptr) uses Last and returns VKODC_ERROR_DEVICE_NOT_INSERT,
// while a First caller gets VKODC_ERROR_PARAS_UNVALID even when no core exists.
int VKODC_InFlight::Admit(bool given, VKODC_NullTest when, bool stateChecks) const {
    const bool missing = when != VKODC_NullTest::None && !given;
    if (missing && when == VKODC_NullTest::First)
        return VKODC_ERROR_PARAS_UNVALID;
    if (!core_)
        return VKODC_ERROR_NOT_INIT;
    if (missing && when == VKODC_NullTest::AfterCore)
        return VKODC_ERROR_PARAS_UNVALID;
    if (stateChecks)
        if (int r = StateChecks())
            return r;
    return missing ? VKODC_ERROR_PARAS_UNVALID : VKODC_OK;
}

// The tests run in this order: not initialised, then device absent, then busy. Only the first
// failing one is reported.
int VKODC_InFlight::StateChecks() const {
    if (!control_)
        return VKODC_ERROR_NOT_INIT;
    if (!control_->DevicePresent())
        return VKODC_ERROR_DEVICE_NOT_INSERT;
    if (control_->Busy())
        return VKODC_ERROR_BUSY;
    return VKODC_OK;
}

// A second Init while a core exists returns VKODC_OK and ignores the new work path. The container
// is fully built and started before it is published, so a caller finds either null or a running
// control.
int VKODC_Init(const char* workPath) {
    if (!workPath)
        return VKODC_ERROR_PARAS_UNVALID;
    VKOCLockGuard hold(CoreLock());
    if (g_core)
        return VKODC_OK;
    auto core = std::make_unique<VKOCDeviceService>();
    core->control = std::make_unique<VKOCDeviceControl>();
    core->control->Pack().SetWorkPath(workPath);
    core->control->Start();
    VKO_PLAIN("DCService    instance");
    core->control->SetDevicePresent(true);
    g_core = core.release();
    return VKODC_OK;
}

int VKODC_Destroy() {
    VKO_PLAIN(" DLL *************  Destroy begin ");
    std::unique_ptr<VKOCDeviceService> core;
    {
        // The container is detached and its gate retired under the same lock the InFlight
        // constructor takes, so no call can enter after this block. The wait below runs with the
        // lock released, and new calls meanwhile find no core and return.
        VKOCLockGuard hold(CoreLock());
        core.reset(g_core);
        g_core = nullptr; // new calls now find no core
        if (core)
            core->calls.Retire();
    }
    // A second Destroy, or a Destroy before Init, ends here.
    if (!core)
        return VKODC_ERROR_NOT_INIT;
    core->calls.WaitUntilUnused(INFINITE);
    VKO_PLAIN(" DLL *************  Destroy ing...... ");
    // The result stays VKODC_ERROR_NOT_INIT only if the container had no control.
    int result = VKODC_ERROR_NOT_INIT;
    if (VKOCDeviceControl* control = core->control.get()) {
        VKO_PLAIN("DCServiceimpl    destroy begin");
        control->Stop();
        control->DestroyPppComp();
        VKO_PLAIN("DCServiceimpl destroy end");
        core->control.reset();
        result = VKODC_OK;
    }
    core.reset();
    VKO_PLAIN(" DLL *************  Destroy end ");
    return result;
}

int VKODC_RegisterCompletionCallback(VKODC_CompletionCallback callback) {
    VKODC_InFlight call;
    // A null callback is refused only after the core check, so without a core this returns
    // VKODC_ERROR_NOT_INIT.
    if (int r = call.Admit(callback != nullptr, VKODC_NullTest::AfterCore, false))
        return r;
    call.Control()->Pack().AddCallback(callback);
    return VKODC_OK;
}

int VKODC_AsynRequest(int type) {
    VKODC_InFlight call;
    if (int r = call.Admit(true, VKODC_NullTest::None, false))
        return r;
    VKOCDeviceControl& control = *call.Control();
    VKO_PLAIN("DCService    asyn request, ID check ");
    const VKODC_RequestInfo* info = VKODC_FindRequestByType(type);
    // Types this core does not carry out are refused as well: accepted, they would hold the busy flag
    // for ever and every later request would find the device busy.
    if (!info || !CarriedOut(type)) {
        VKO_PLAIN("DCService    asyn request fail, unvalid para");
        return VKODC_ERROR_PARAS_UNVALID;
    }
    VKO_PLAINF("DCService  %s", info->name);
    if (type != VKODC_Request_DeviceSearch && type != VKODC_Request_DeviceUseDefault &&
        !control.DevicePresent()) {
        VKO_PLAIN("DCService    asyn request, device not insert");
        return VKODC_ERROR_DEVICE_NOT_INSERT;
    }
    // The busy flag is set unconditionally rather than claimed, so a disconnect or cancel is never
    // refused as busy.
    if (type == VKODC_Request_DataDisconnect || type == VKODC_Request_DataCancelConnect) {
        // Accepted even while busy: a cancel must reach a dial that holds the flag.
        control.SetBusy(true);
        control.HandOverDisconnect(type);
        return VKODC_OK;
    }
    // TrySetBusy claims the flag only if it was free, so two concurrent connect requests cannot
    // both be posted.
    if (!control.TrySetBusy()) {
        VKO_PLAIN("DCService    asyn request, device busy");
        return VKODC_ERROR_BUSY;
    }
    VKO_PLAIN("DCService    asyn request succ, start deal");
    if (type == VKODC_Request_PppConnect)
        control.AcceptDial();
    // If posting fails, the connection type set by AcceptDial and the busy flag are both put back,
    // so later requests are not blocked.
    if (!control.PostThreadMsg(info->id)) {
        if (type == VKODC_Request_PppConnect)
            control.SetConnectionType(VKODC_CONNECT_TYPE_NONE);
        control.SetBusy(false); // nobody would ever complete it
        return VKODC_ERROR_SYSTEM;
    }
    return VKODC_OK;
}

int DataSetConnectParas(const VKODC_ConnectParas* paras) {
    VKODC_InFlight call;
    if (int r = call.Admit(paras != nullptr, VKODC_NullTest::First, false))
        return r;
    VKO_PLAIN(" DLL *************  DataSetConnectParas  begin ");
    // NOLINTNEXTLINE(clang-analyzer-core.NonNullParamChecker): Admit has refused a null paras above
    call.Control()->SetParas(ToParaSet(*paras));
    VKO_PLAINF(" DLL *************  DataSetConnectParas  pdpType= %d", paras->PdpType);
    return call.StateChecks();
}

int DataGetConnectStatistics(VKODC_Statistics* statistics) {
    VKODC_InFlight call;
    if (int r = call.Admit(statistics != nullptr, VKODC_NullTest::First, true))
        return r;
    VKOCDeviceControl& control = *call.Control();
    // Statistics are available only for a PPP connection; any other connection type gets
    // VKODC_ERROR_NOT_PPP.
    if (control.ConnectionType() != VKODC_CONNECT_TYPE_PPP)
        return VKODC_ERROR_NOT_PPP;
    return VKOCPppComp_GetStatistics(control.PppComp(), statistics);
}

int DataGetConnectIPInfo(VKODC_IPInfo* info) {
    VKODC_InFlight call;
    if (int r = call.Admit(info != nullptr, VKODC_NullTest::First, true))
        return r;
    VKOCDeviceControl& control = *call.Control();
    if (control.ConnectionType() != VKODC_CONNECT_TYPE_PPP)
        return VKODC_ERROR_NOT_PPP;
    std::string ip, gateway, preferred, alternate;
    int result = VKOCPppService_IPInfo(control.Pack().PppService(), ip, gateway, preferred, alternate);
    // The output is zeroed and filled even when the service call fails, and that call's result is
    // what the caller receives.
    std::memset(info, 0, sizeof(*info));
    CopyText(info->IpAddress, ip.c_str());
    CopyText(info->Gateway, gateway.c_str());
    CopyText(info->PreferredDNS, preferred.c_str());
    CopyText(info->AlternateDNS, alternate.c_str());
    return result;
}

int DataGetConnectStatus(int32_t* status) {
    VKODC_InFlight call;
    if (int r = call.Admit(status != nullptr, VKODC_NullTest::First, true))
        return r;
    VKOCDeviceControl& control = *call.Control();
    // Status is 1 only for a PPP connection with a non-empty device name that the PPP service
    // reports as connected. In every other case it is 0.
    VKOCConnectParaSet paras = control.Paras();
    *status = control.ConnectionType() == VKODC_CONNECT_TYPE_PPP && !paras.DeviceName.empty() &&
                      VKOCPppService_IsConnected(control.Pack().PppService(), paras)
                  ? 1
                  : 0;
    return VKODC_OK;
}

int DataSetAPN(const VKODC_APN* apn) {
    VKODC_InFlight call;
    if (int r = call.Admit(apn != nullptr, VKODC_NullTest::AfterCore, false))
        return r;
    VKO_PLAINF(" DLL *************  DataSetAPN  pdpType= %d", apn->PDPType);
    return call.StateChecks();
}

int DataGetCurrAPN(VKODC_APN* apn) {
    VKODC_InFlight call;
    if (int r = call.Admit(apn != nullptr, VKODC_NullTest::AfterCore, true))
        return r;
    std::memset(apn, 0, sizeof(*apn));
    return VKODC_OK;
}

int PppGetLastErr(char* text) {
    VKODC_InFlight call;
    // A null buffer is tested last, after the device-state checks. The message is copied into at
    // most 1024 bytes, and the function returns the service's error number rather than a VKODC
    // status.
    if (int r = call.Admit(text != nullptr, VKODC_NullTest::Last, true))
        return r;
    std::string message;
    int number = VKOCPppService_LastErrorText(call.Control()->Pack().PppService(), message);
    CopyText(text, 1024, message.c_str());
    return number;
}
