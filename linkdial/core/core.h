// The core: the lower layer of the library. It accepts asynchronous requests (dial, hang up, cancel),
// carries them out on worker threads and reports each completion to the registered callbacks; a few
// synchronous functions answer questions about the connection. All functions return a core result code
// (VKODC_...); the upper layer translates it with TranslateCoreResult.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "linkdial/api/lock.h"
#include "linkdial/api/thread.h"
#include "linkdial/api/use_gate.h"

// Core result codes this core produces.
enum {
    VKODC_OK = 0,
    VKODC_ERROR_NOT_INIT = 1,
    VKODC_ERROR_NOT_PPP = 4,
    VKODC_ERROR_BUSY = 5,
    VKODC_ERROR_PARAS_UNVALID = 13,
    VKODC_ERROR_BUFFER_NOT_ENOUGH = 14,
    VKODC_ERROR_DEVICE_NOT_INSERT = 18,
    VKODC_ERROR_HANGUP = 24,
    VKODC_ERROR_RAS = 27,
    VKODC_ERROR_SYSTEM = 30,
};

// Request types: the number the upper layer passes and completions report. Only PppConnect,
// DataDisconnect and DataCancelConnect are carried out here.
enum {
    VKODC_Request_DeviceSearch = 0,
    VKODC_Request_DeviceUseDefault = 1,
    VKODC_Request_DeviceInit = 2,
    VKODC_Request_DeviceOnline = 3,
    VKODC_Request_DeviceOffline = 4,
    VKODC_Request_PbLoad = 5,
    VKODC_Request_SMSLoad = 6,
    VKODC_Request_OperatorNetSearchAuto = 7,
    VKODC_Request_OperatorNetSearchManual = 8,
    VKODC_Request_Ndis51Connect = 9,
    VKODC_Request_EcmConnect = 10,
    VKODC_Request_PppConnect = 11,
    VKODC_Request_DataDisconnect = 12,
    VKODC_Request_DataCancelConnect = 13,
    VKODC_Request_TDWlan_Connect = 14,
    // Never requested: completed with 0 when RAS reports that an established link was lost.
    VKODC_Notify_DataAbnormalAbort = 15,
};

// Connection types held by the device control.
enum { VKODC_CONNECT_TYPE_PPP = 11, VKODC_CONNECT_TYPE_NONE = 12 };

// One row of the request table: type, the thread message that carries it, its name in log lines.
struct VKODC_RequestInfo {
    int type;
    unsigned id;
    const char* name;
};
// The row of a type or of a thread message id; null when there is none.
const VKODC_RequestInfo* VKODC_FindRequestByType(int type);
const VKODC_RequestInfo* VKODC_FindRequestById(unsigned id);

// Structures between the two layers: fixed-size zero-terminated UTF-8 texts.
struct VKODC_ConnectParas {
    char DeviceName[128];
    char APN[101];
    char PhoneNumber[64];
    char UserName[128];
    char PassWord[128];
    int32_t PdpType;
    int32_t AuthType;
    int32_t MTU;
    bool ManuSetDNS;
    char PreferredDNS[65];
    char AlternateDNS[65];
    bool ManuSetPDP;
    char PdpAddress[32];
    bool ManuSetNBNS;
    char PreferredNBNS[65];
    char AlternateNBNS[65];
    bool NbnsEnabled;
    bool DnsNegotiation;
};

struct VKODC_Statistics {
    uint64_t bytesXmited;
    uint64_t bytesRcved;
    uint32_t bytesRecRate;
    uint32_t bytesSendRate;
    uint32_t elapsedMilliseconds;
    uint32_t hours;
    uint32_t minutes;
    uint32_t seconds;
};

struct VKODC_IPInfo {
    char IpAddress[64];
    char Gateway[64];
    char PreferredDNS[64];
    char AlternateDNS[64];
};

struct VKODC_APN {
    int32_t CID;
    int32_t PDPType;
    char APN[101];
    char PDPAddress[32];
};

// The two layers are built together, but the layouts are kept identical on both targets all the same.
#define VKODC_CHECK_FIELD(type, field, offset)                                                               \
    static_assert(offsetof(type, field) == (offset), #type "." #field)
VKODC_CHECK_FIELD(VKODC_ConnectParas, DeviceName, 0);
VKODC_CHECK_FIELD(VKODC_ConnectParas, APN, 128);
VKODC_CHECK_FIELD(VKODC_ConnectParas, PhoneNumber, 229);
VKODC_CHECK_FIELD(VKODC_ConnectParas, UserName, 293);
VKODC_CHECK_FIELD(VKODC_ConnectParas, PassWord, 421);
VKODC_CHECK_FIELD(VKODC_ConnectParas, PdpType, 552);
VKODC_CHECK_FIELD(VKODC_ConnectParas, AuthType, 556);
VKODC_CHECK_FIELD(VKODC_ConnectParas, MTU, 560);
VKODC_CHECK_FIELD(VKODC_ConnectParas, ManuSetDNS, 564);
VKODC_CHECK_FIELD(VKODC_ConnectParas, PreferredDNS, 565);
VKODC_CHECK_FIELD(VKODC_ConnectParas, AlternateDNS, 630);
VKODC_CHECK_FIELD(VKODC_ConnectParas, ManuSetPDP, 695);
VKODC_CHECK_FIELD(VKODC_ConnectParas, PdpAddress, 696);
VKODC_CHECK_FIELD(VKODC_ConnectParas, ManuSetNBNS, 728);
VKODC_CHECK_FIELD(VKODC_ConnectParas, PreferredNBNS, 729);
VKODC_CHECK_FIELD(VKODC_ConnectParas, AlternateNBNS, 794);
VKODC_CHECK_FIELD(VKODC_ConnectParas, NbnsEnabled, 859);
VKODC_CHECK_FIELD(VKODC_ConnectParas, DnsNegotiation, 860);
static_assert(sizeof(VKODC_ConnectParas) == 864, "VKODC_ConnectParas size");
VKODC_CHECK_FIELD(VKODC_Statistics, bytesXmited, 0);
VKODC_CHECK_FIELD(VKODC_Statistics, bytesRcved, 8);
VKODC_CHECK_FIELD(VKODC_Statistics, bytesRecRate, 16);
VKODC_CHECK_FIELD(VKODC_Statistics, bytesSendRate, 20);
VKODC_CHECK_FIELD(VKODC_Statistics, elapsedMilliseconds, 24);
VKODC_CHECK_FIELD(VKODC_Statistics, hours, 28);
VKODC_CHECK_FIELD(VKODC_Statistics, minutes, 32);
VKODC_CHECK_FIELD(VKODC_Statistics, seconds, 36);
static_assert(sizeof(VKODC_Statistics) == 40, "VKODC_Statistics size");
VKODC_CHECK_FIELD(VKODC_IPInfo, IpAddress, 0);
VKODC_CHECK_FIELD(VKODC_IPInfo, Gateway, 64);
VKODC_CHECK_FIELD(VKODC_IPInfo, PreferredDNS, 128);
VKODC_CHECK_FIELD(VKODC_IPInfo, AlternateDNS, 192);
static_assert(sizeof(VKODC_IPInfo) == 256, "VKODC_IPInfo size");
VKODC_CHECK_FIELD(VKODC_APN, CID, 0);
VKODC_CHECK_FIELD(VKODC_APN, PDPType, 4);
VKODC_CHECK_FIELD(VKODC_APN, APN, 8);
VKODC_CHECK_FIELD(VKODC_APN, PDPAddress, 109);
static_assert(sizeof(VKODC_APN) == 144, "VKODC_APN size");
#undef VKODC_CHECK_FIELD

// The connection parameter set the device control keeps (copied from VKODC_ConnectParas).
struct VKOCConnectParaSet {
    std::string DeviceName;
    std::string Unused; // a text nothing fills
    std::string APN;
    std::string PhoneNumber;
    std::string UserName;
    std::string PassWord;
    int32_t PdpType = 0;
    int32_t AuthType = 0;
    int32_t MTU = 0;
    bool ManuSetDNS = false;
    std::string PreferredDNS;
    std::string AlternateDNS;
    bool ManuSetPDP = false;
    std::string PdpAddress;
    bool ManuSetNBNS = false;
    std::string PreferredNBNS;
    std::string AlternateNBNS;
    bool NbnsEnabled = false;
    bool DnsNegotiation = false;
};

// Completion callback: (request type, core result).
typedef void (*VKODC_CompletionCallback)(int type, int result);

class VKOCPppServiceImpl; // the PPP layer (linkdial/ppp/)
class VKOCPppComp;
class VKOCDeviceControl;
class VKOCDeviceService;

// What the device control shares with the PPP layer.
class VKOCServicePack {
public:
    explicit VKOCServicePack(VKOCDeviceControl& control) : control_(control) {}
    ~VKOCServicePack();
    VKOCServicePack(const VKOCServicePack&) = delete;
    VKOCServicePack& operator=(const VKOCServicePack&) = delete;

    // The PPP service, created on first use.
    VKOCPppServiceImpl& PppService();
    VKOCPppServiceImpl* PppServiceIfCreated() const { return pppService_; }
    void AddCallback(VKODC_CompletionCallback callback);
    void SetWorkPath(const std::string& path);
    std::string WorkPath() const;
    // Completes a request: clears the busy flag, logs, and calls every registered callback, in the order
    // of registration, on the current thread. The link monitor uses it for VKODC_Notify_DataAbnormalAbort.
    void Complete(int type, int result);

private:
    friend class VKOCDeviceControl;
    std::vector<VKODC_CompletionCallback> CallbacksCopy();

    VKOCDeviceControl& control_;
    VKOCPppServiceImpl* pppService_ = nullptr;
    std::vector<VKODC_CompletionCallback>* callbacks_ = nullptr;
    std::string workPath_;
    mutable VKOCCriticalSection lock_; // guards the members above, never held across a call out
};

// Core functions.
int VKODC_Init(const char* workPath);
int VKODC_Destroy();
// Appends a completion callback unless it is already in the list: each completion is delivered once to
// each callback. The upper layer registers its own through VKODC_RegisterCallback (linkdial/connection/);
// tools and tests that watch the core directly register theirs here.
int VKODC_RegisterCompletionCallback(VKODC_CompletionCallback callback);
int VKODC_AsynRequest(int type);
int DataSetConnectParas(const VKODC_ConnectParas* paras);
int DataGetConnectStatistics(VKODC_Statistics* statistics);
int DataGetConnectIPInfo(VKODC_IPInfo* info);
int DataGetConnectStatus(int32_t* status);
int DataSetAPN(const VKODC_APN* apn);
int DataGetCurrAPN(VKODC_APN* apn);
// text: 1024 bytes; receives the UTF-8 text of the last RAS error; returns its number.
int PppGetLastErr(char* text);
// Modem enumeration (linkdial/modem/): count in = capacity, out = number; names: 128-byte slots.
int VKODC_GetDeviceModems(int32_t* count, char (*names)[128]);

// Where a synchronous core function tests its required pointer among its entry checks (13 when null):
// before the core test, right after it, after the state checks, or not at all.
enum class VKODC_NullTest { First, AfterCore, Last, None };

// A call in the core: entered through the core's use gate, so that VKODC_Destroy waits until it has
// left. Entered() is false when there is no core (or it is being torn down); otherwise Control() is the
// device control of the core that was entered, which stays until the call has left.
class VKODC_InFlight {
public:
    VKODC_InFlight();
    ~VKODC_InFlight();
    VKODC_InFlight(const VKODC_InFlight&) = delete;
    VKODC_InFlight& operator=(const VKODC_InFlight&) = delete;
    bool Entered() const { return core_ != nullptr; }
    VKOCDeviceControl* Control() const { return control_; }

    // The entry checks of a synchronous core function, in the order it states them: the test of its
    // required pointer (`given`: not null) where `when` puts it, the core test (1) and, with
    // `stateChecks`, the state checks. 0: go on.
    int Admit(bool given, VKODC_NullTest when, bool stateChecks) const;
    // The state checks on their own, for a function that does some work before them: no device control
    // 1, device-present flag not set 18, busy flag set 5; otherwise 0.
    int StateChecks() const;

private:
    VKOCDeviceService* core_ = nullptr;
    VKOCDeviceControl* control_ = nullptr;
};
