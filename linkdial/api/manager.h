// The process-wide manager the exports reach through: created by VKOBI_Init, destroyed by VKOBI_Uninit.
// It owns the record store, the connection object, the state record, the power-monitor record and an
// idle thread of its own, and delivers state changes to the application's callback.
//
// Export calls, core completions and power events arrive on threads of their own at any time. Each
// takes a VKOCBIManagerUse at its door (the exports, VKODC_AsynRequest_Callback, PMMonitor_Callback; the
// connection object's state-check tick on its own thread) and hands the manager in; nothing behind a
// door looks the manager up again. VKOBI_Uninit destroys a manager only after its last use has left.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "common/scope_guards.h"
#include "linkdial/api/linkdial.h"
#include "linkdial/api/lock.h"
#include "linkdial/api/power_monitor.h"
#include "linkdial/api/record_store.h"
#include "linkdial/api/state_info.h"
#include "linkdial/api/thread.h"
#include "linkdial/api/use_gate.h"

class VKOCBIBase {};
class VKOCBIDataConnectBase; // linkdial/connection/

class VKOCBIManager : public VKOCThread, public VKOCBIBase {
public:
    VKOCBIManager();
    ~VKOCBIManager() override;

    // The manager of the process, or null (before VKOBI_Init, after VKOBI_Uninit). Only good for as long
    // as the caller holds a VKOCBIManagerUse.
    static VKOCBIManager* Current();

    int Instance(const std::string& path, VKOBI_Callback callback);
    int InitCoreSDK(const std::string& path);
    int DoCoreSDKAndDeviceInit();
    void RegisterNotifyCallback(VKOBI_Callback callback);
    // Delivers a state change to the application on the calling thread; false when no callback is set.
    bool DoAppCallback(VKOBI_DataStateInfo* info);

    // Suspend and resume handling (linkdial/power/).
    void OnOSSuspend(const char* eventName);
    void OnOSResume(const char* eventName);

    // Modem enumeration (linkdial/modem/).
    int VKOBI_DeviceGetModems(int32_t* count, char (*names)[VKOBI_MODEM_NAME_SIZE]);

    VKOCBIDataConnectBase* DataConnection() const { return dataConnection_.get(); }
    VKOCRecordStore& RecordStore() { return recordStore_; }
    // Manual reset; the connection logic sets it when a connection has ended.
    HANDLE DisconnectFinishedEvent() const { return disconnectFinished_.get(); }
    // False once VKOBI_Uninit has begun to take the manager down: uses still in progress finish, but
    // the application hears of nothing more.
    bool InService() const { return !uses_.Retired(); }
    VKOCBIStateInfo& StateInfo() { return stateInfo_; }
    VKOCCriticalSection& PowerLock() { return powerLock_; }
    VKOCPMMonitorRecord& PowerMonitor() { return *powerMonitor_; }
    const std::string& AppPath() const { return appPath_; }

protected:
    void Run() override;

private:
    friend int VKOBI_CALL ::VKOBI_Init(VKOBI_Callback, const char*);
    friend int VKOBI_CALL ::VKOBI_Uninit(void);
    friend class VKOCBIManagerUse;
    static void SetCurrent(VKOCBIManager* manager);
    // Takes the current manager out of reach of new uses; null when there is none.
    static VKOCBIManager* Retire();
    // Destroys a retired manager once its last use has left: here, after a bounded wait, or else on a
    // thread of its own (always so when the caller itself holds a use, as from the application's
    // callback, which must not wait for itself).
    static void Dispose(VKOCBIManager* manager);
    static DWORD WINAPI DisposeThread(LPVOID param);
    // Waits (bounded) until no earlier manager is still being destroyed on a thread of its own: the two
    // would share the record store, which the old one closes as it goes. False when one still is, or
    // when the caller holds a use (that manager's destruction may be waiting for this very caller).
    static bool WaitForDisposals();

    VKOCUseGate uses_;
    VKOCRecordStore recordStore_;
    std::unique_ptr<VKOCBIDataConnectBase> dataConnection_;
    std::string appPath_;
    guard::Event disconnectFinished_;
    VKOCBIStateInfo stateInfo_;
    VKOBI_Callback callback_ = nullptr;
    VKOCCriticalSection powerLock_;
    // On the heap: a window thread that would not stop keeps it for good (see the destructor).
    std::unique_ptr<VKOCPMMonitorRecord> powerMonitor_;
};

// A use of the current manager: while it lasts, the manager and its connection object stay alive. Empty
// when there is no manager (or it is being torn down). Uses nest.
class VKOCBIManagerUse {
public:
    VKOCBIManagerUse();
    ~VKOCBIManagerUse();
    VKOCBIManagerUse(const VKOCBIManagerUse&) = delete;
    VKOCBIManagerUse& operator=(const VKOCBIManagerUse&) = delete;
    VKOCBIManager* get() const { return manager_; }
    VKOCBIManager* operator->() const { return manager_; }
    explicit operator bool() const { return manager_ != nullptr; }

private:
    VKOCBIManager* manager_ = nullptr;
};
