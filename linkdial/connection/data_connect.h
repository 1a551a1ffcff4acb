// VKOCBIDataConnectBase: the upper layer's connection object. It turns the connection exports into core
// requests, keeps the connection state and the live statistics, reacts to the core's completions,
// watches an established connection with a once-a-second timer on its own thread, keeps the connection
// records (records/) and reports every state change to the application through the manager.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "common/scope_guards.h"
#include "linkdial/api/linkdial.h"
#include "linkdial/api/lock.h"
#include "linkdial/api/manager.h"
#include "linkdial/api/thread.h"
#include "linkdial/core/core.h"

enum : UINT { WM_STATE_CHECK_TICK = 4025 };

// The completion callback the manager registers with the core. It is one of the library's doors: it
// takes a use of the manager for the completion and hands the manager's connection object the work.
void VKODC_AsynRequest_Callback(int type, int result);
// Registers VKODC_AsynRequest_Callback with the core (a core result code).
int VKODC_RegisterCallback();

// Every operation runs under a use of its owner that the caller took at the library's door (an export,
// a core completion, a power event, or the object's own state-check tick), so the owner is there for
// the whole call and is not looked up again inside.
class VKOCBIDataConnectBase : public VKOCThread, public VKOCBIBase {
public:
    // Construction starts the state-check timer's thread.
    explicit VKOCBIDataConnectBase(VKOCBIManager& owner);
    ~VKOCBIDataConnectBase() override;

    virtual int VKOBI_DataConnect(int32_t connectType, VKOBI_ConnectParam* param);
    virtual int VKOBI_DataDisConnect();
    virtual int VKOBI_DataGetConnectStatistics(VKOBI_ConnectStatistics* out);
    virtual int VKOBI_DataGetConnectInfo(VKOBI_ConnectInfo* out);
    virtual int VKOBI_DataSetAPN(VKOBI_APNInfo apn);
    virtual int VKOBI_DataGetAPN(VKOBI_APNInfo* out);
    virtual int VKOBI_DataGetConnectRecord(int64_t startTime, int64_t endTime, int32_t type, int32_t* count,
                                           VKOBI_ConnectRecord* records);
    virtual int VKOBI_DataSetConnectRecord(int32_t count, VKOBI_ConnectRecord* records);
    virtual int VKOBI_DataDeleteConnectRecord(int32_t recordId);
    virtual int VKOBI_DataGetStatisticsInfo(int64_t startTime, int64_t endTime, int32_t type,
                                            VKOBI_StatisticsInfo* out);
    virtual void UpdateDataState(const VKOBI_DataStateInfo& info);
    virtual void OnDataConnecting(const std::string& apn, int32_t type);

    void UpdateDataState(int32_t state);

    // Completions from the core (VKODC_AsynRequest_Callback).
    void OnReceiveConnectRequestCallback(int result);
    void OnReceiveDisconnectRequestCallback(int result);
    void OnReceiveCancelRequestCallback(int result);
    void OnReceiveAbnormalAbortCallback();

    int32_t ConnectState();

protected:
    void Run() override; // the state-check timer

private:
    int RasConnect(const VKOBI_ConnectParam& param);
    void WriteConnectParamToLog(const VKODC_ConnectParas& paras);
    void __GetConnectStatistics(); // NOLINT(bugprone-reserved-identifier): the name its log lines carry
    bool GetRealConnectState(int32_t& status);
    bool CheckAbnormalDisconnect();
    void OnAbnormalDisconnect();
    void Report(int32_t state, int32_t reason);
    void SignalDisconnectFinished();
    // Whether a tick of the given connection's state-check timer may still run.
    bool TimerOwnedBy(uint32_t connection) const;

    // Whether state changes and records still reach the owner: not once its tear-down has begun.
    bool OwnerInService() const;

    // Records (records/connection_records.cpp).
    void SyncRecordFromDB();
    void GetAllConnectRecord();
    void AddNewDataRecord();
    bool MatchDataRecord(int32_t type, const VKOBI_ConnectRecord& record, int64_t startTime, int64_t endTime);

    VKOCBIManager& owner_;
    std::string recordText_; // the record's second text; empty
    std::string apn_;
    int64_t startTime_ = 0;
    int32_t connectType_ = -1;
    int32_t connectState_ = VKOBI_DATA_STATE_IDLE;
    VKOBI_ConnectStatistics statistics_{};
    std::atomic<int32_t> tickCount_{0};
    // Each established connection owns one state-check timer, identified by the connection's serial
    // number carried in its tick message. A tick whose connection is no longer the timer's owner ends
    // that chain, so ticks of earlier connections never pile up behind a new one.
    uint32_t connectionSerial_ = 0;            // under DataLock
    std::atomic<uint32_t> timerConnection_{0}; // 0: no timer may run
    std::atomic<bool> stopping_{false};        // set when the object goes
    guard::Event timerStop_;                   // wakes the tick's pause when the object goes
    VKOCCriticalSection dataLock_;
    VKOCCriticalSection statLock_;
    VKOCCriticalSection recordLock_;
    int32_t recordReserved_ = 0;
};
