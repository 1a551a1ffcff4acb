// The core's inner objects: the device control (worker thread, flags, parameter set, PPP objects) and
// the worker that carries out a disconnect or cancel on a thread of its own.
#pragma once

#include <memory>

#include "linkdial/core/core.h"

class VKOCDeviceControl;

class VKOCDataCancel : public VKOCThread {
public:
    explicit VKOCDataCancel(VKOCDeviceControl& control) : control_(control) {}
    ~VKOCDataCancel() override;
    // Stores the type (disconnect or cancel) and starts a fresh thread that carries it out.
    void HandOver(int type);

protected:
    void Run() override;

private:
    VKOCDeviceControl& control_;
    int type_ = VKODC_Request_DataCancelConnect;
};

class VKOCDeviceControl : public VKOCThread {
public:
    VKOCDeviceControl();
    ~VKOCDeviceControl() override;

    VKOCServicePack& Pack() { return pack_; }
    // The PPP component, created on first use.
    VKOCPppComp& PppComp();
    void DestroyPppComp();

    void SetParas(const VKOCConnectParaSet& paras);
    VKOCConnectParaSet Paras();
    int ConnectionType();
    void SetConnectionType(int type);

    bool Busy();
    void SetBusy(bool busy);
    // Sets the busy flag unless it is already set; false then.
    bool TrySetBusy();
    bool DevicePresent();
    void SetDevicePresent(bool present);

    // A connect request was accepted: from now on a cancel must reach it, also before the worker has
    // picked it up, so the connection counts as dial-up and the dial is armed.
    void AcceptDial();
    // The worker has picked up the connect request: false when a cancel or disconnect came first, in
    // which case that stop is returned in stopType and the dial must not be made.
    bool BeginDial(int& stopType);
    // Hands a disconnect or cancel to the disconnect/cancel worker.
    void HandOverDisconnect(int type);
    // The disconnect procedure for a type 12 or 13, on the calling thread.
    void Disconnect(int type);
    void Complete(int type, int result);

private:
    // Completes a connect request that a stop reached before the worker picked it up, and that stop.
    void SkipStoppedDial(int stopType);
    // Reports a finished request to every registered completion callback.
    void Notify(int type, int result);

protected:
    void Run() override;

private:
    VKOCServicePack pack_;
    VKOCPppComp* pppComp_ = nullptr;
    VKOCConnectParaSet paras_;
    int connectionType_ = VKODC_CONNECT_TYPE_NONE;
    // A connect request accepted but not yet picked up by the worker, and a stop (12 or 13) that came
    // for it meanwhile (0: none). Such a stop is completed by the worker, after the connect, so the
    // busy flag stays set until the queued request is gone.
    bool dialAccepted_ = false;
    int stopBeforeDial_ = 0;
    bool busy_ = false;
    bool devicePresent_ = false;
    // Disconnect/cancel workers, released once their thread has ended.
    std::vector<std::unique_ptr<VKOCDataCancel>> workers_;
    VKOCCriticalSection objectsLock_; // PPP component, parameter set, connection type, worker
    VKOCCriticalSection busyLock_;
    VKOCCriticalSection deviceLock_;
};

// The core container: holds the device control and the gate every core call passes; no thread is ever
// started for it.
class VKOCDeviceService : public VKOCThread {
public:
    std::unique_ptr<VKOCDeviceControl> control;
    VKOCUseGate calls;

protected:
    void Run() override {}
};
