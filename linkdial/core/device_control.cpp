#include "linkdial/core/device_control.h"

#include <windows.h>

#include "linkdial/core/ppp_link.h"
#include "linkdial/log/log.h"

// ---- service pack -------------------------------------------------------------------------------

VKOCServicePack::~VKOCServicePack() {
    if (pppService_)
        VKOCPppService_Destroy(pppService_);
    delete callbacks_;
}

VKOCPppServiceImpl& VKOCServicePack::PppService() {
    VKOCLockGuard hold(lock_);
    if (!pppService_) {
        VKO_PLAIN("servicePack    create ppp pack");
        pppService_ = VKOCPppService_Create(*this);
    }
    return *pppService_;
}

void VKOCServicePack::AddCallback(VKODC_CompletionCallback callback) {
    VKOCLockGuard hold(lock_);
    if (!callbacks_) {
        VKO_PLAIN("servicePack    create app pack");
        callbacks_ = new std::vector<VKODC_CompletionCallback>;
    }
    // A core left running by an earlier VKOBI_Uninit is registered with again by the next VKOBI_Init;
    // a second entry would deliver every completion twice (two state reports, two saved records).
    for (VKODC_CompletionCallback known : *callbacks_)
        if (known == callback)
            return;
    callbacks_->push_back(callback);
}

void VKOCServicePack::SetWorkPath(const std::string& path) {
    VKOCLockGuard hold(lock_);
    workPath_ = path;
    VKO_PLAIN("servicePack    save work path");
}

std::string VKOCServicePack::WorkPath() const {
    VKOCLockGuard hold(lock_);
    return workPath_;
}

std::vector<VKODC_CompletionCallback> VKOCServicePack::CallbacksCopy() {
    VKOCLockGuard hold(lock_);
    return callbacks_ ? *callbacks_ : std::vector<VKODC_CompletionCallback>();
}

void VKOCServicePack::Complete(int type, int result) {
    control_.Complete(type, result);
}

// ---- disconnect / cancel worker ------------------------------------------------------------------

VKOCDataCancel::~VKOCDataCancel() {
    Stop();
}

void VKOCDataCancel::HandOver(int type) {
    type_ = type;
    VKO_PLAIN(type == VKODC_Request_DataCancelConnect ? "DCService    _CancelDataConnect, thread work "
                                                      : "DCService    _DisConnectDataConnect, thread work ");
    Start();
}

void VKOCDataCancel::Run() {
    const bool cancel = type_ == VKODC_Request_DataCancelConnect;
    VKO_PLAIN(cancel ? "DCService    _CancelDataConnect, thread work...... "
                     : "DCService    _DisConnectDataConnect, thread work......");
    control_.Disconnect(type_);
    VKO_PLAIN("DCService    _Cancel(_DisConnect) DataConnect, thread end......");
}

// ---- device control ------------------------------------------------------------------------------

VKOCDeviceControl::VKOCDeviceControl() : pack_(*this) {}

VKOCDeviceControl::~VKOCDeviceControl() {
    Stop();
    // Each disconnect or cancel worker finishes its hang-up and completion before it goes.
    std::vector<std::unique_ptr<VKOCDataCancel>> workers;
    {
        VKOCLockGuard hold(objectsLock_);
        workers.swap(workers_);
    }
    workers.clear();
    DestroyPppComp();
}

VKOCPppComp& VKOCDeviceControl::PppComp() {
    VKOCLockGuard hold(objectsLock_);
    if (!pppComp_)
        pppComp_ = VKOCPppComp_Create(pack_);
    return *pppComp_;
}

void VKOCDeviceControl::DestroyPppComp() {
    VKOCPppComp* comp = nullptr;
    {
        VKOCLockGuard hold(objectsLock_);
        comp = pppComp_;
        pppComp_ = nullptr;
    }
    if (comp)
        VKOCPppComp_Destroy(comp);
}

void VKOCDeviceControl::SetParas(const VKOCConnectParaSet& paras) {
    VKOCLockGuard hold(objectsLock_);
    paras_ = paras;
}

VKOCConnectParaSet VKOCDeviceControl::Paras() {
    VKOCLockGuard hold(objectsLock_);
    return paras_;
}

int VKOCDeviceControl::ConnectionType() {
    VKOCLockGuard hold(objectsLock_);
    return connectionType_;
}

void VKOCDeviceControl::SetConnectionType(int type) {
    VKOCLockGuard hold(objectsLock_);
    connectionType_ = type;
}

bool VKOCDeviceControl::Busy() {
    VKOCLockGuard hold(busyLock_);
    return busy_;
}

void VKOCDeviceControl::SetBusy(bool busy) {
    VKOCLockGuard hold(busyLock_);
    busy_ = busy;
}

bool VKOCDeviceControl::TrySetBusy() {
    VKOCLockGuard hold(busyLock_);
    if (busy_)
        return false;
    busy_ = true;
    return true;
}

bool VKOCDeviceControl::DevicePresent() {
    VKOCLockGuard hold(deviceLock_);
    return devicePresent_;
}

void VKOCDeviceControl::SetDevicePresent(bool present) {
    VKOCLockGuard hold(deviceLock_);
    devicePresent_ = present;
}

void VKOCDeviceControl::AcceptDial() {
    VKOCPppService_ArmDial(pack_.PppService());
    VKOCLockGuard hold(objectsLock_);
    connectionType_ = VKODC_CONNECT_TYPE_PPP;
    dialAccepted_ = true;
    stopBeforeDial_ = 0;
}

bool VKOCDeviceControl::BeginDial(int& stopType) {
    VKOCLockGuard hold(objectsLock_);
    dialAccepted_ = false;
    stopType = stopBeforeDial_;
    stopBeforeDial_ = 0;
    return stopType == 0;
}

void VKOCDeviceControl::HandOverDisconnect(int type) {
    VKO_PLAIN("DCService    _CancelDataConnect or disconnect start thread to work ");
    {
        VKOCLockGuard hold(objectsLock_);
        // A cancel may still be finishing when a disconnect follows (the dial came up first); each
        // request gets a worker of its own, and the ones whose thread has ended are released here.
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (!(*it)->IsRunning())
                it = workers_.erase(it);
            else
                ++it;
        }
        // Started under the lock, so that no other hand-over can take the new worker for an ended one.
        workers_.push_back(std::make_unique<VKOCDataCancel>(*this));
        workers_.back()->HandOver(type);
    }
}

void VKOCDeviceControl::Disconnect(int type) {
    {
        VKOCLockGuard hold(objectsLock_);
        if (dialAccepted_) {
            // The dial has not begun: the worker drops it and completes this stop after it.
            VKO_PLAIN("DCService    ppp connect not begun, stopped before dialing ");
            stopBeforeDial_ = type;
            return;
        }
    }
    int result = VKODC_OK;
    if (ConnectionType() == VKODC_CONNECT_TYPE_PPP) {
        VKO_PLAIN("DCService    ppp disConnect... ");
        result = VKOCPppComp_DisConnect(PppComp());
    } else {
        VKO_PLAIN("DCService    data not connected ");
    }
    if (result == VKODC_OK) {
        VKO_PLAIN("DCService    data disConnect done, succ ");
        SetConnectionType(VKODC_CONNECT_TYPE_NONE);
    }
    VKO_PLAIN(type == VKODC_Request_DataCancelConnect ? "DCService    data cancel Connect done, callback "
                                                      : "DCService    data disConnect done, callback ");
    Complete(type, result);
}

void VKOCDeviceControl::SkipStoppedDial(int stopType) {
    // As a dial that a hang-up ended: the connect fails, then the stop succeeds. Only the stop's
    // completion clears the busy flag, so no new request slips in between the two.
    VKO_PLAIN("DCService    ppp connect cancelled before dialing ");
    SetConnectionType(VKODC_CONNECT_TYPE_NONE);
    Notify(VKODC_Request_PppConnect, VKODC_ERROR_RAS);
    VKO_PLAIN("DCService    data disConnect done, succ ");
    VKO_PLAIN(stopType == VKODC_Request_DataCancelConnect ? "DCService    data cancel Connect done, callback "
                                                          : "DCService    data disConnect done, callback ");
    Complete(stopType, VKODC_OK);
}

void VKOCDeviceControl::Complete(int type, int result) {
    SetBusy(false);
    Notify(type, result);
}

void VKOCDeviceControl::Notify(int type, int result) {
    if (const VKODC_RequestInfo* info = VKODC_FindRequestByType(type))
        VKO_PLAINF("DCService    call back --  %s    err= %d", info->name, result);
    else
        VKO_PLAIN("DCService    call back --  ERROR unvalid para");
    for (VKODC_CompletionCallback callback : pack_.CallbacksCopy())
        if (callback)
            callback(type, result);
}

void VKOCDeviceControl::Run() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_THREAD_QUIT) {
            VKO_PLAIN("DCService    thread quit ");
            return;
        }
        const VKODC_RequestInfo* info = VKODC_FindRequestById(msg.message);
        VKO_PLAINF("DCService  Exec, asyn deal  %s", info ? info->name : "");
        if (info && info->type == VKODC_Request_PppConnect) {
            // The connection type was set to dial-up when the request was accepted (AcceptDial). A
            // stop that came before this point is carried out here; one that comes later hangs up,
            // which ends the dial whether RAS has begun it or not.
            int stopType = 0;
            if (!BeginDial(stopType)) {
                SkipStoppedDial(stopType);
                continue;
            }
            VKO_PLAIN("DCService    ppp connect... ");
            int result = VKOCPppComp_Connect(PppComp(), Paras());
            VKO_PLAIN("DCService    ppp connect done ");
            if (result == VKODC_OK)
                VKO_PLAIN("DCService    ppp connect done, succ ");
            else
                SetConnectionType(VKODC_CONNECT_TYPE_NONE);
            Complete(VKODC_Request_PppConnect, result);
        } else if (info && info->type == VKODC_Request_DataDisconnect) {
            Disconnect(VKODC_Request_DataDisconnect);
        } else {
            VKO_PLAIN(" Exec unvalid para ");
        }
    }
}
