// The process-wide manager the exports reach through: created by VKOBI_Init, destroyed by VKOBI_Uninit.
// It owns the record store, the connection object, the state record, the power-monitor record and an
// idle thread of its own, and delivers state changes to the application's callback.
#pragma once

#include <windows.h>

#include <string>

#include "linkdial/api/data_connection.h"
#include "linkdial/api/linkdial.h"
#include "linkdial/api/lock.h"
#include "linkdial/api/power_monitor.h"
#include "linkdial/api/record_store.h"
#include "linkdial/api/state_info.h"
#include "linkdial/api/thread.h"

class VKOCBIBase {};

class VKOCBIManager : public VKOCThread, public VKOCBIBase {
public:
    VKOCBIManager();
    ~VKOCBIManager() override;

    // The manager of the process, or null (before VKOBI_Init, after VKOBI_Uninit).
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

    VKOCBIDataConnectBase* DataConnection() const { return dataConnection_; }
    VKOCRecordStore& RecordStore() { return recordStore_; }
    // Manual reset; the connection logic sets it when a connection has ended.
    HANDLE DisconnectFinishedEvent() const { return disconnectFinished_; }
    VKOCBIStateInfo& StateInfo() { return stateInfo_; }
    VKOCCriticalSection& PowerLock() { return powerLock_; }
    VKOCPMMonitorRecord& PowerMonitor() { return powerMonitor_; }
    const std::string& AppPath() const { return appPath_; }

protected:
    void Run() override;

private:
    friend int VKOBI_CALL ::VKOBI_Init(VKOBI_Callback, const char*);
    friend int VKOBI_CALL ::VKOBI_Uninit(void);
    static void SetCurrent(VKOCBIManager* manager);

    VKOCRecordStore recordStore_;
    VKOCBIDataConnectBase* dataConnection_ = nullptr;
    std::string appPath_;
    HANDLE disconnectFinished_ = nullptr;
    VKOCBIStateInfo stateInfo_;
    VKOBI_Callback callback_ = nullptr;
    VKOCCriticalSection powerLock_;
    VKOCPMMonitorRecord powerMonitor_;
};
