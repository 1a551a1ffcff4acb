// The connection object the manager creates and the exports forward to: VKOCBIDataConnectBase, defined by
// the connection logic (linkdial/connection/). These functions are that side's part of the bargain.
#pragma once

#include "linkdial/api/linkdial.h"

class VKOCBIDataConnectBase;

// Creates the object (its construction starts its timer thread); null when it cannot be made.
VKOCBIDataConnectBase* VKOCBIDataConnect_Create();
// Stops its timer thread and destroys it.
void VKOCBIDataConnect_Destroy(VKOCBIDataConnectBase* connection);

// The completion callback the manager registers with the core.
void VKODC_AsynRequest_Callback(int type, int result);

// The data exports, after the manager and the object have been found to exist.
int VKOCBIDataConnect_Connect(VKOCBIDataConnectBase& c, int32_t connectType, VKOBI_ConnectParam* param);
int VKOCBIDataConnect_DisConnect(VKOCBIDataConnectBase& c);
int VKOCBIDataConnect_GetConnectStatistics(VKOCBIDataConnectBase& c, VKOBI_ConnectStatistics* statistics);
int VKOCBIDataConnect_GetConnectInfo(VKOCBIDataConnectBase& c, VKOBI_ConnectInfo* info);
int VKOCBIDataConnect_SetAPN(VKOCBIDataConnectBase& c, VKOBI_APNInfo apn);
int VKOCBIDataConnect_GetAPN(VKOCBIDataConnectBase& c, VKOBI_APNInfo* apn);
int VKOCBIDataConnect_GetConnectRecord(VKOCBIDataConnectBase& c, int64_t startTime, int64_t endTime,
                                       int32_t type, int32_t* count, VKOBI_ConnectRecord* records);
int VKOCBIDataConnect_SetConnectRecord(VKOCBIDataConnectBase& c, int32_t count, VKOBI_ConnectRecord* records);
int VKOCBIDataConnect_DeleteConnectRecord(VKOCBIDataConnectBase& c, int32_t recordId);
int VKOCBIDataConnect_GetStatisticsInfo(VKOCBIDataConnectBase& c, int64_t startTime, int64_t endTime,
                                        int32_t type, VKOBI_StatisticsInfo* info);
