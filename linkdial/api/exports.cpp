// The exported functions besides VKOBI_Init and VKOBI_Uninit: each finds the manager (else 2) and, for
// the data exports, its connection object (else 24) before handing the call on.
#include "linkdial/api/data_connection.h"
#include "linkdial/api/linkdial.h"
#include "linkdial/api/manager.h"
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
    VKOCBIDataConnectBase& operator*() const { return *connection_; }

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
    return c ? VKOCBIDataConnect_Connect(*c, connectType, param) : r;
}

int VKOBI_CALL VKOBI_DataDisConnect(void) {
    int r;
    FindConnection c(r);
    return c ? VKOCBIDataConnect_DisConnect(*c) : r;
}

int VKOBI_CALL VKOBI_DataGetConnectStatistics(VKOBI_ConnectStatistics* statistics) {
    int r;
    FindConnection c(r);
    return c ? VKOCBIDataConnect_GetConnectStatistics(*c, statistics) : r;
}

int VKOBI_CALL VKOBI_DataGetConnectInfo(VKOBI_ConnectInfo* info) {
    int r;
    FindConnection c(r);
    return c ? VKOCBIDataConnect_GetConnectInfo(*c, info) : r;
}

int VKOBI_CALL VKOBI_DataSetAPN(VKOBI_APNInfo apn) {
    int r;
    FindConnection c(r);
    return c ? VKOCBIDataConnect_SetAPN(*c, apn) : r;
}

int VKOBI_CALL VKOBI_DataGetAPN(VKOBI_APNInfo* apn) {
    int r;
    FindConnection c(r);
    return c ? VKOCBIDataConnect_GetAPN(*c, apn) : r;
}

int VKOBI_CALL VKOBI_DataGetConnectRecord(int64_t startTime, int64_t endTime, int32_t type, int32_t* count,
                                          VKOBI_ConnectRecord* records) {
    int r;
    FindConnection c(r);
    return c ? VKOCBIDataConnect_GetConnectRecord(*c, startTime, endTime, type, count, records) : r;
}

int VKOBI_CALL VKOBI_DataSetConnectRecord(int32_t count, VKOBI_ConnectRecord* records) {
    int r;
    FindConnection c(r);
    return c ? VKOCBIDataConnect_SetConnectRecord(*c, count, records) : r;
}

int VKOBI_CALL VKOBI_DataDeleteConnectRecord(int32_t recordId) {
    int r;
    FindConnection c(r);
    return c ? VKOCBIDataConnect_DeleteConnectRecord(*c, recordId) : r;
}

int VKOBI_CALL VKOBI_DataGetStatisticsInfo(int64_t startTime, int64_t endTime, int32_t type,
                                           VKOBI_StatisticsInfo* info) {
    int r;
    FindConnection c(r);
    return c ? VKOCBIDataConnect_GetStatisticsInfo(*c, startTime, endTime, type, info) : r;
}

} // extern "C"
