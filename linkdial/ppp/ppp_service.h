// The PPP service: dials, watches and hangs up the dial-up connection through RAS, one per device
// control. Its own thread is the link monitor, which waits for RAS to report the link lost.
#pragma once

#include <atomic>
#include <string>

#include "common/scope_guards.h"
#include "linkdial/core/core.h"
#include "linkdial/ppp/ras_api.h"

class VKOCPppServiceNotify {
public:
    virtual ~VKOCPppServiceNotify() = default;
    virtual void PppServiceNotifyAbnormalDisconnect() = 0;
};

class VKOCPppServiceImpl : public VKOCThread {
public:
    VKOCPppServiceImpl();
    ~VKOCPppServiceImpl() override;

    // Called when a connect request is accepted: a HangUp from then on ends the next Dial as failed,
    // also when it comes before that dial has begun. Without it, Dial forgets earlier hang-ups.
    void ArmDial();
    // Core results: 0 connected (or an existing connection adopted), 18 no device name, 27 RAS refused,
    // gave up or the dial was hung up (before or while dialing), 30 the phonebook entry could not be
    // written.
    int Dial(const VKOCConnectParaSet& paras);
    // Ends a dial under way or still to come (see ArmDial) and hangs up the link.
    // 0, or 24 when RAS refuses to hang up (the handle is kept for another try).
    int HangUp();
    // Hangs up the link only, leaving the armed dial alone (an old link given way to a new dial).
    int HangUpLink();
    bool IsConnected(const VKOCConnectParaSet& paras);
    int LinkStatistics(VKODC_Statistics& statistics);
    int IPInfo(std::string& ipAddress, std::string& gateway, std::string& preferredDns,
               std::string& alternateDns);
    int LastErrorText(std::string& text);

    // The target told of a lost link; null to stop telling (set before the target goes away).
    void SetNotifyTarget(VKOCPppServiceNotify* target);

    // The phonebook entry as the service writes it, exposed for the address rules.
    static ras::IpAddr AddressBytes(const std::string& text);

protected:
    void Run() override; // the link monitor

private:
    static void WINAPI DialCallback(UINT message, DWORD state, DWORD error);
    void OnDialEvent(UINT message, DWORD state, DWORD error);
    bool WriteEntry(const VKOCConnectParaSet& paras, ras::DialParams& dialParams);
    void StartMonitor();
    void FinishDial(); // closes the dial-completion event
    void HangUpDirectly();
    bool ArmedDialAbandoned();
    bool LookUpDns(const std::string& ipAddress, std::string& nameServers);

    std::atomic<ras::HConn> conn_{nullptr};
    VKOCConnectParaSet paras_;
    VKOCCriticalSection parasLock_;
    VKOCPppServiceNotify* target_ = nullptr;
    VKOCCriticalSection targetLock_; // held while the target is told, so it cannot vanish meanwhile
    std::atomic<DWORD> lastError_{0};
    guard::Event stopEvent_; // auto reset
    // The dial-completion event and the result live under one lock: a notifier that RAS delivers late
    // must neither signal a closed (and perhaps reused) handle nor turn an abandoned dial into a success.
    guard::Event dialDone_;
    DWORD dialResult_ = ras::kStateDisconnected;
    bool dialAbandoned_ = false;
    bool dialArmed_ = false; // a hang-up since ArmDial ends the coming dial before it begins
    VKOCCriticalSection dialLock_;
    std::atomic<bool> monitorRunning_{false};
};
