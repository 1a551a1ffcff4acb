/*
 * VKOCPppComp checks connect parameters, dials through the PPP service its pack holds, and turns
 * that service's raw counters into elapsed time and per-second rates. The start time and the
 * previous counters live under statLock_: set by a successful dial, read and replaced by each
 * GetStatistics call, zeroed on every disconnect. While alive the component is the service's
 * notify target, and it relays a lost link to the pack. The trailing free functions only create,
 * destroy or forward.
 */
#include "linkdial/ppp/ppp_comp.h"

#include <cstring>

#include "linkdial/core/ppp_link.h"
#include "linkdial/log/log.h"

VKOCPppComp::VKOCPppComp(VKOCServicePack& pack) : pack_(pack) {
    ZeroStatistics();
    pack_.PppService().SetNotifyTarget(this);
}

// The target is cleared only on a service the pack hands back here, so the service keeps no
// pointer to this object once it is gone.
VKOCPppComp::~VKOCPppComp() {
    if (VKOCPppServiceImpl* service = pack_.PppServiceIfCreated())
        service->SetNotifyTarget(nullptr);
}

int64_t VKOCPppComp::NowMilliseconds() {
    FILETIME ft;
    ::GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    // FILETIME counts 100 ns ticks since 1601; subtracting the offset and dividing by 10000 gives
    // milliseconds since 1970, so the offset plus 10000 ticks yields 1.
    constexpr uint64_t kEpochDifference = 116444736000000000ULL; // 1601 to 1970 in 100 ns
    return static_cast<int64_t>((t.QuadPart - kEpochDifference) / 10000);
}

void VKOCPppComp::ZeroStatistics() {
    VKOCLockGuard hold(statLock_);
    lastSent_ = 0;
    lastReceived_ = 0;
    startMs_ = 0;
    lastSeconds_ = 0;
}

// Works on a copy so that DNS and PDP fields whose manual flag is off can be cleared; with
// ManuSetDNS set and AlternateDNS empty, for example, nothing is dialed.
int VKOCPppComp::Connect(const VKOCConnectParaSet& given) {
    VKOCConnectParaSet paras = given;
    bool usable = !paras.DeviceName.empty() && !paras.APN.empty() && !paras.PhoneNumber.empty();
    if (paras.ManuSetDNS) {
        usable = usable && !paras.PreferredDNS.empty() && !paras.AlternateDNS.empty();
    } else {
        paras.PreferredDNS.clear();
        paras.AlternateDNS.clear();
    }
    if (paras.ManuSetPDP)
        usable = usable && !paras.PdpAddress.empty();
    else
        paras.PdpAddress.clear();
    if (!usable)
        return VKODC_ERROR_PARAS_UNVALID;

    VKOCPppServiceImpl& service = pack_.PppService();
    if (!paras.DeviceName.empty() && service.IsConnected(paras))
        service.HangUpLink();
    int r = service.Dial(paras);
    if (r == VKODC_OK) {
        ZeroStatistics();
        // ZeroStatistics takes statLock_ itself, so the start time is stamped in a second locked
        // step.
        VKOCLockGuard hold(statLock_);
        startMs_ = NowMilliseconds();
    }
    return r;
}

int VKOCPppComp::DisConnect() {
    ZeroStatistics();
    VKO_PLAIN(" VKOCPppComp::DisConnect @@@@@@@@@@@@@@@@@");
    return pack_.PppService().HangUp();
}

int VKOCPppComp::GetStatistics(VKODC_Statistics* out) {
    VKODC_Statistics s;
    std::memset(&s, 0, sizeof s);
    int r = pack_.PppService().LinkStatistics(s);
    if (r != VKODC_OK)
        return r;
    VKOCLockGuard hold(statLock_);
    // With no recorded start the service's own connect duration is kept. Example: 3725000 ms gives
    // seconds 5, minutes 2, hours 1.
    if (startMs_ != 0) {
        int64_t elapsed = NowMilliseconds() - startMs_;
        s.elapsedMilliseconds = static_cast<uint32_t>(elapsed < 0 ? 0 : elapsed);
        s.seconds = s.elapsedMilliseconds / 1000 % 60;
        s.minutes = s.elapsedMilliseconds / 60000 % 60;
        s.hours = s.elapsedMilliseconds / 3600000 % 24;
    }
    const int seconds = static_cast<int>(s.elapsedMilliseconds / 1000);
    // Example: lastSeconds_ 10, now 14, received 8000 against 4000 before gives interval 4 and a
    // rate of 1000 bytes per second.
    int interval = seconds - lastSeconds_;
    if (interval <= 0) // same second, or a clock that went back
        interval = 1;
    auto rate = [interval](uint64_t now, uint64_t before) -> uint32_t {
        // A zero counter, as on a link that has moved no data yet, reports a rate of zero.
        if (now == 0)
            return 0;
        uint64_t perSecond = (now - before) / static_cast<uint64_t>(interval);
        // A counter that went down gives a huge quotient; it is kept huge (and so dropped above)
        // rather than cut to a plausible-looking 32-bit value.
        return perSecond > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(perSecond);
    };
    s.bytesRecRate = rate(s.bytesRcved, lastReceived_);
    s.bytesSendRate = rate(s.bytesXmited, lastSent_);
    // Stored after the rates so the next call measures from this reading.
    lastSent_ = s.bytesXmited;
    lastReceived_ = s.bytesRcved;
    lastSeconds_ = seconds;
    if (out)
        *out = s;
    return VKODC_OK;
}

void VKOCPppComp::PppServiceNotifyAbnormalDisconnect() {
    // Cleared first, so the next connection's figures start fresh before the pack is told the link
    // has gone.
    ZeroStatistics();
    VKO_PLAIN("PppModule(Comb), PppServiceNotifyAbnormalDisconnect");
    pack_.Complete(VKODC_Notify_DataAbnormalAbort, VKODC_OK);
}

// ---- what the core calls ---------------------------------------------------------------------------

VKOCPppServiceImpl* VKOCPppService_Create(VKOCServicePack&) {
    return new VKOCPppServiceImpl();
}
void VKOCPppService_Destroy(VKOCPppServiceImpl* service) {
    delete service;
}
VKOCPppComp* VKOCPppComp_Create(VKOCServicePack& pack) {
    return new VKOCPppComp(pack);
}
void VKOCPppComp_Destroy(VKOCPppComp* component) {
    delete component;
}

int VKOCPppComp_Connect(VKOCPppComp& component, const VKOCConnectParaSet& paras) {
    return component.Connect(paras);
}
int VKOCPppComp_DisConnect(VKOCPppComp& component) {
    return component.DisConnect();
}
int VKOCPppComp_GetStatistics(VKOCPppComp& component, VKODC_Statistics* statistics) {
    return component.GetStatistics(statistics);
}

void VKOCPppService_ArmDial(VKOCPppServiceImpl& service) {
    service.ArmDial();
}
bool VKOCPppService_IsConnected(VKOCPppServiceImpl& service, const VKOCConnectParaSet& paras) {
    return service.IsConnected(paras);
}
int VKOCPppService_IPInfo(VKOCPppServiceImpl& service, std::string& ipAddress, std::string& gateway,
                          std::string& preferredDns, std::string& alternateDns) {
    return service.IPInfo(ipAddress, gateway, preferredDns, alternateDns);
}
int VKOCPppService_LastErrorText(VKOCPppServiceImpl& service, std::string& text) {
    return service.LastErrorText(text);
}
