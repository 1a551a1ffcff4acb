// The exported functions besides VKOBI_Init and VKOBI_Uninit. They are the library's front door: each
// takes a use of the manager (else 2) and, for the data exports, finds its connection object (else 24)
// once, here, before handing the call to it; the object does not look for its manager again.
#include "linkdial/api/linkdial.h"
#include "linkdial/api/manager.h"
#include "linkdial/connection/data_connect.h"
#include "linkdial/log/log.h"

namespace {
// The connection object of the current manager, held for the call (a VKOBI_Uninit on another thread
// waits for it), or the result code that says why there is none.
class FindConnection {
public:
    explicit FindConnection(int& result) {
        if (!use_) {
            result = VKOBI_ERR_NOT_INIT;
            return;
        }
        connection_ = use_->DataConnection();
        result = connection_ ? VKOBI_OK : VKOBI_ERR_NO_DATA_OBJECT;
    }
    explicit operator bool() const { return connection_ != nullptr; }
    VKOCBIDataConnectBase* operator->() const { return connection_; }

private:
    VKOCBIManagerUse use_;
    VKOCBIDataConnectBase* connection_ = nullptr;
};
} // namespace

extern "C" {

int VKOBI_CALL VKOBI_DeviceGetModems(int32_t* count, char (*names)[VKOBI_MODEM_NAME_SIZE]) {
    VKO_ENTER("VKOBI_DeviceGetModems");
    VKOCBIManagerUse manager;
    if (!manager)
        return VKOBI_ERR_NOT_INIT;
    return manager->VKOBI_DeviceGetModems(count, names);
}

int VKOBI_CALL VKOBI_DataConnect(int32_t connectType, VKOBI_ConnectParam* param) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataConnect(connectType, param) : r;
}

int VKOBI_CALL VKOBI_DataDisConnect(void) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataDisConnect() : r;
}

int VKOBI_CALL VKOBI_DataGetConnectStatistics(VKOBI_ConnectStatistics* statistics) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataGetConnectStatistics(statistics) : r;
}

int VKOBI_CALL VKOBI_DataGetConnectInfo(VKOBI_ConnectInfo* info) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataGetConnectInfo(info) : r;
}

int VKOBI_CALL VKOBI_DataSetAPN(VKOBI_APNInfo apn) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataSetAPN(apn) : r;
}

int VKOBI_CALL VKOBI_DataGetAPN(VKOBI_APNInfo* apn) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataGetAPN(apn) : r;
}

int VKOBI_CALL VKOBI_DataGetConnectRecord(int64_t startTime, int64_t endTime, int32_t type, int32_t* count,
                                          VKOBI_ConnectRecord* records) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataGetConnectRecord(startTime, endTime, type, count, records) : r;
}

int VKOBI_CALL VKOBI_DataSetConnectRecord(int32_t count, VKOBI_ConnectRecord* records) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataSetConnectRecord(count, records) : r;
}

int VKOBI_CALL VKOBI_DataDeleteConnectRecord(int32_t recordId) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataDeleteConnectRecord(recordId) : r;
}

int VKOBI_CALL VKOBI_DataGetStatisticsInfo(int64_t startTime, int64_t endTime, int32_t type,
                                           VKOBI_StatisticsInfo* info) {
    int r;
    FindConnection c(r);
    return c ? c->VKOBI_DataGetStatisticsInfo(startTime, endTime, type, info) : r;
}

} // extern "C"
