// Stand-ins for the parts of the library that the connection side provides (connection logic, PPP
// layer, modem enumeration, power monitor). Each block compiles only while its folder has no sources,
// so the library links and behaves safely (no connection object, no dial, no modems) before they exist.
#include "linkdial/api/data_connection.h"
#include "linkdial/api/manager.h"
#include "linkdial/core/core.h"
#include "linkdial/core/ppp_link.h"

#ifndef LINKDIAL_HAS_CONNECTION
// No connection object is ever made. While LINKDIAL_HAS_CONNECTION is undefined, every
// int-returning data-connection function below answers VKOBI_ERR_NO_DATA_OBJECT without reading
// its arguments.
VKOCBIDataConnectBase* VKOCBIDataConnect_Create() {
    return nullptr;
}
// Accepts any pointer, null included, and frees nothing.
void VKOCBIDataConnect_Destroy(VKOCBIDataConnectBase*) {}
// Core completions are dropped, since no connection object exists for them to reach.
void VKODC_AsynRequest_Callback(int, int) {}
int VKOCBIDataConnect_Connect(VKOCBIDataConnectBase&, int32_t, VKOBI_ConnectParam*) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
int VKOCBIDataConnect_DisConnect(VKOCBIDataConnectBase&) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
int VKOCBIDataConnect_GetConnectStatistics(VKOCBIDataConnectBase&, VKOBI_ConnectStatistics*) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
int VKOCBIDataConnect_GetConnectInfo(VKOCBIDataConnectBase&, VKOBI_ConnectInfo*) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
int VKOCBIDataConnect_SetAPN(VKOCBIDataConnectBase&, VKOBI_APNInfo) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
int VKOCBIDataConnect_GetAPN(VKOCBIDataConnectBase&, VKOBI_APNInfo*) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
int VKOCBIDataConnect_GetConnectRecord(VKOCBIDataConnectBase&, int64_t, int64_t, int32_t, int32_t*,
                                       VKOBI_ConnectRecord*) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
int VKOCBIDataConnect_SetConnectRecord(VKOCBIDataConnectBase&, int32_t, VKOBI_ConnectRecord*) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
int VKOCBIDataConnect_DeleteConnectRecord(VKOCBIDataConnectBase&, int32_t) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
int VKOCBIDataConnect_GetStatisticsInfo(VKOCBIDataConnectBase&, int64_t, int64_t, int32_t,
                                        VKOBI_StatisticsInfo*) {
    return VKOBI_ERR_NO_DATA_OBJECT;
}
#endif

#ifndef LINKDIAL_HAS_PPP
// The PPP service and component are empty types, yet Create allocates real objects so the matching
// Destroy calls have something to delete.
class VKOCPppServiceImpl {};
class VKOCPppComp {};
// Returns a heap object that the caller hands back to VKOCPppService_Destroy; the service pack is
// not read.
VKOCPppServiceImpl* VKOCPppService_Create(VKOCServicePack&) {
    return new VKOCPppServiceImpl;
}
void VKOCPppService_Destroy(VKOCPppServiceImpl* service) {
    delete service;
}
VKOCPppComp* VKOCPppComp_Create(VKOCServicePack&) {
    return new VKOCPppComp;
}
void VKOCPppComp_Destroy(VKOCPppComp* component) {
    delete component;
}
// Dialing always fails with VKODC_ERROR_SYSTEM.
int VKOCPppComp_Connect(VKOCPppComp&, const VKOCConnectParaSet&) {
    return VKODC_ERROR_SYSTEM;
}
// Hanging up reports VKODC_OK, as no link exists to tear down.
int VKOCPppComp_DisConnect(VKOCPppComp&) {
    return VKODC_OK;
}
// Gives no statistics: returns VKODC_ERROR_RAS and leaves the output untouched.
int VKOCPppComp_GetStatistics(VKOCPppComp&, VKODC_Statistics*) {
    return VKODC_ERROR_RAS;
}
// Never connected, whatever parameters are given.
bool VKOCPppService_IsConnected(VKOCPppServiceImpl&, const VKOCConnectParaSet&) {
    return false;
}
// The four IP strings keep whatever the caller passed in.
int VKOCPppService_IPInfo(VKOCPppServiceImpl&, std::string&, std::string&, std::string&, std::string&) {
    return VKODC_ERROR_RAS;
}
// No error text: clears the caller's string and returns 0.
int VKOCPppService_LastErrorText(VKOCPppServiceImpl&, std::string& text) {
    text.clear();
    return 0;
}
#endif

#ifndef LINKDIAL_HAS_MODEM
// Enumerates no modems: the count becomes 0 and the name array is not written. Only a null count
// is refused.
int VKODC_GetDeviceModems(int32_t* count, char (*)[128]) {
    if (!count)
        return VKODC_ERROR_PARAS_UNVALID;
    *count = 0;
    return VKODC_OK;
}
// The same empty enumeration at the export level, but reported as VKOBI_ERR_NO_DEVICE rather than
// success; a null count gives VKOBI_ERR_INVALID_PARAM.
int VKOCBIManager::VKOBI_DeviceGetModems(int32_t* count, char (*)[VKOBI_MODEM_NAME_SIZE]) {
    if (!count)
        return VKOBI_ERR_INVALID_PARAM;
    *count = 0;
    return VKOBI_ERR_NO_DEVICE;
}
#endif

#ifndef LINKDIAL_HAS_POWER
// Creates no window thread, so the record's window stays null.
void VKOCPMMonitor_Start(VKOCPMMonitorRecord&) {}
void VKOCPMMonitor_Stop(VKOCPMMonitorRecord&) {}
// Power events are ignored, and the manager's suspend and resume hooks do nothing.
void PMMonitor_Callback(int) {}
void VKOCBIManager::OnOSSuspend(const char*) {}
void VKOCBIManager::OnOSResume(const char*) {}
#endif
