// The public interface of linkdial.dll: thirteen C exports, the application callback and the structures
// that cross the boundary. The application is compiled separately, so every offset and size below is
// fixed for both targets and checked at compile time.
#pragma once

#include <cstddef>
#include <cstdint>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_M_IX86) || defined(__i386__)
// On 32-bit x86 the caller-cleans convention is spelled out so both sides agree whatever their
// compiler's default is; on other targets the macro is empty and the target's default convention
// applies.
#define VKOBI_CALL __cdecl
#else
#define VKOBI_CALL
#endif

// Result codes of the exports.
enum {
    // These are fixed numbers shared with the separately compiled application. The export front
    // door returns VKOBI_ERR_NOT_INIT (2) when no manager is current and VKOBI_ERR_NO_DATA_OBJECT
    // (24) when the manager has no connection object. VKOBI_Init returns 3 both when a manager is
    // current and when an earlier one is still being destroyed.
    VKOBI_OK = 0,
    VKOBI_ERR_FAILED = 1,
    VKOBI_ERR_NOT_INIT = 2,
    VKOBI_ERR_ALREADY_INIT = 3,
    VKOBI_ERR_NO_MEMORY = 4,
    VKOBI_ERR_NOT_SUPPORTED = 5,
    VKOBI_ERR_NO_DEVICE = 8,
    VKOBI_ERR_BUSY = 9,
    VKOBI_ERR_INVALID_PARAM = 18,
    VKOBI_ERR_BUFFER = 19,
    VKOBI_ERR_DB = 23,
    VKOBI_ERR_NO_DATA_OBJECT = 24,
    VKOBI_ERR_BUFFER_TOO_SMALL = 25,
};

enum { VKOBI_CONNECT_TYPE_DIALUP = 1 };

// The one callback type the library delivers.
enum { VKOBI_CB_DATASTATE = 7 };

enum {
    VKOBI_DATA_STATE_IDLE = 0,
    VKOBI_DATA_STATE_CONNECTING = 1,
    VKOBI_DATA_STATE_CONNECTED = 2,
    VKOBI_DATA_STATE_DISCONNECTING = 3,
    VKOBI_DATA_STATE_CANCELLING = 4,
};

enum {
    VKOBI_DATA_REASON_NONE = 0,
    VKOBI_DATA_REASON_LINK_LOST = 1,
    VKOBI_DATA_REASON_DISCONNECTED = 2,
    VKOBI_DATA_REASON_DISCONNECT_FAILED = 3,
    VKOBI_DATA_REASON_CONNECT_FAILED = 4,
    VKOBI_DATA_REASON_CANCELLED = 5,
    VKOBI_DATA_REASON_CANCEL_FAILED = 6,
};

// Size of one modem-name slot of VKOBI_DeviceGetModems.
enum { VKOBI_MODEM_NAME_SIZE = 128 };

// Called with VKOBI_CB_DATASTATE and data pointing to a VKOBI_DataStateInfo, on whatever thread
// delivers the state change; VKOBI_Init refuses a null callback with 18.
typedef void(VKOBI_CALL* VKOBI_Callback)(int type, void* data);

// The 32-bit layout: 4-byte alignment, 8 for 64-bit members. The explicit 8-byte alignment keeps that
// true for compilers that would align 64-bit members to 4 inside structures; Microsoft's compilers
// align them to 8 already.
#if defined(__GNUC__)
typedef uint64_t VKOBI_U64 __attribute__((aligned(8)));
typedef int64_t VKOBI_I64 __attribute__((aligned(8)));
#else
typedef uint64_t VKOBI_U64;
typedef int64_t VKOBI_I64;
#endif

// The offsets run without gaps: AlternateDNS at 749 plus 65 bytes ends at 814, so Padding1's 2
// bytes bring AutoPDP to 816, a multiple of 4. MTU at 896 plus 4 gives the checked size of 900.
typedef struct VKOBI_ConnectParam {
    char DeviceName[256];
    char UserName[128];
    char PassWord[128];
    char PhoneNumber[64];
    char APN[104];
    int32_t AutoDNS;
    char PreferredDNS[65];
    char AlternateDNS[65];
    char Padding1[2];
    int32_t AutoPDP;
    char PdpAddress[68];
    int32_t PdpType;
    int32_t AuthType;
    int32_t MTU;
} VKOBI_ConnectParam;

typedef struct VKOBI_DurationTime {
    uint32_t hour;
    uint32_t minute;
    uint32_t second;
} VKOBI_DurationTime;

// Three 64-bit totals fill 0 to 24, the two rates reach 32 and the 12-byte durationTime reaches
// 44. Padding1 makes 48, a multiple of the 8-byte alignment, so array strides agree on both
// targets.
typedef struct VKOBI_ConnectStatistics {
    VKOBI_U64 sendTotal;
    VKOBI_U64 receiveTotal;
    VKOBI_U64 connectDuration;
    uint32_t receiveRate;
    uint32_t sendRate;
    VKOBI_DurationTime durationTime;
    uint32_t Padding1;
} VKOBI_ConnectStatistics;

// The struct holds only char arrays, so no padding arises: four 65-byte fields end at 260 and
// Reserved's 260 bytes make 520.
typedef struct VKOBI_ConnectInfo {
    char IpAddress[65];
    char PreferredDNS[65];
    char AlternateDNS[65];
    char Gateway[65];
    char Reserved[260];
} VKOBI_ConnectInfo;

// APN at 8 plus 101 ends at 109 and PDPAddress ends at 174; Padding1 rounds up to 176 for the
// 4-byte alignment of the int32 fields. VKOBI_DataSetAPN takes the whole struct by value, so its
// size is part of that call's stack layout.
typedef struct VKOBI_APNInfo {
    int32_t CID;
    int32_t PDPType;
    char APN[101];
    char PDPAddress[65];
    char Padding1[2];
} VKOBI_APNInfo;

// The 104-byte APN after two int32s ends at 112, already 8-aligned for ReceiveBytes. Four 64-bit
// fields then reach 144, Reserved1 reaches 272, Reserved2 reaches 276, and Padding1 rounds up to
// 280.
typedef struct VKOBI_ConnectRecord {
    int32_t RecordID;
    int32_t ConnectType;
    char APN[104];
    VKOBI_U64 ReceiveBytes;
    VKOBI_U64 SendBytes;
    VKOBI_I64 StartTime;
    VKOBI_U64 Duration;
    char Reserved1[128];
    int32_t Reserved2;
    int32_t Padding1;
} VKOBI_ConnectRecord;

// Three 64-bit totals with no padding, 24 bytes.
typedef struct VKOBI_StatisticsInfo {
    VKOBI_U64 ReceiveTotal;
    VKOBI_U64 SendTotal;
    VKOBI_U64 DurationTotal;
} VKOBI_StatisticsInfo;

// The struct is delivered through the callback: 12 bytes of int32 followed by 256 of text, 268 in
// all, 4-aligned with no padding.
typedef struct VKOBI_DataStateInfo {
    int32_t ConnectState;
    int32_t Reason;
    int32_t ErrorCode;
    char ErrorText[256];
} VKOBI_DataStateInfo;

// The exports. The names are undecorated and the convention is the caller-cleans-stack C one on both
// targets (the .def file of the library lists exactly these).
int VKOBI_CALL VKOBI_Init(VKOBI_Callback callback, const char* appPath);
// Returns 2 when no manager is current. Otherwise the manager is first taken out of reach of new
// calls, then destroyed once its last use leaves, possibly on a thread of its own after this call
// has returned.
int VKOBI_CALL VKOBI_Uninit(void);
// Returns 2 before any work when no manager is current.
int VKOBI_CALL VKOBI_DeviceGetModems(int32_t* count, char (*names)[VKOBI_MODEM_NAME_SIZE]);
// Each data export first finds the current manager and its connection object, and returns 2 or 24
// without touching its arguments when either is missing.
int VKOBI_CALL VKOBI_DataConnect(int32_t connectType, VKOBI_ConnectParam* param);
int VKOBI_CALL VKOBI_DataDisConnect(void);
int VKOBI_CALL VKOBI_DataGetConnectStatistics(VKOBI_ConnectStatistics* statistics);
int VKOBI_CALL VKOBI_DataGetConnectInfo(VKOBI_ConnectInfo* info);
int VKOBI_CALL VKOBI_DataSetAPN(VKOBI_APNInfo apn);
int VKOBI_CALL VKOBI_DataGetAPN(VKOBI_APNInfo* apn);
int VKOBI_CALL VKOBI_DataGetConnectRecord(int64_t startTime, int64_t endTime, int32_t type, int32_t* count,
                                          VKOBI_ConnectRecord* records);
int VKOBI_CALL VKOBI_DataSetConnectRecord(int32_t count, VKOBI_ConnectRecord* records);
int VKOBI_CALL VKOBI_DataDeleteConnectRecord(int32_t recordId);
int VKOBI_CALL VKOBI_DataGetStatisticsInfo(int64_t startTime, int64_t endTime, int32_t type,
                                           VKOBI_StatisticsInfo* info);

#ifdef __cplusplus
} // extern "C"

// The field may be a nested path such as durationTime.hour; the failure message names both the
// type and the field.
#define VKOBI_CHECK_FIELD(type, field, offset)                                                               \
    static_assert(offsetof(type, field) == (offset), #type "." #field)

// These checks sit inside the C++ block, so compiling this header as C checks nothing.
static_assert(sizeof(VKOBI_ConnectParam) == 900, "VKOBI_ConnectParam size");
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, DeviceName, 0);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, UserName, 256);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, PassWord, 384);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, PhoneNumber, 512);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, APN, 576);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, AutoDNS, 680);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, PreferredDNS, 684);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, AlternateDNS, 749);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, Padding1, 814);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, AutoPDP, 816);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, PdpAddress, 820);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, PdpType, 888);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, AuthType, 892);
VKOBI_CHECK_FIELD(VKOBI_ConnectParam, MTU, 896);

static_assert(sizeof(VKOBI_ConnectStatistics) == 48, "VKOBI_ConnectStatistics size");
VKOBI_CHECK_FIELD(VKOBI_ConnectStatistics, sendTotal, 0);
VKOBI_CHECK_FIELD(VKOBI_ConnectStatistics, receiveTotal, 8);
VKOBI_CHECK_FIELD(VKOBI_ConnectStatistics, connectDuration, 16);
VKOBI_CHECK_FIELD(VKOBI_ConnectStatistics, receiveRate, 24);
VKOBI_CHECK_FIELD(VKOBI_ConnectStatistics, sendRate, 28);
VKOBI_CHECK_FIELD(VKOBI_ConnectStatistics, durationTime.hour, 32);
VKOBI_CHECK_FIELD(VKOBI_ConnectStatistics, durationTime.minute, 36);
VKOBI_CHECK_FIELD(VKOBI_ConnectStatistics, durationTime.second, 40);
VKOBI_CHECK_FIELD(VKOBI_ConnectStatistics, Padding1, 44);

static_assert(sizeof(VKOBI_ConnectInfo) == 520, "VKOBI_ConnectInfo size");
VKOBI_CHECK_FIELD(VKOBI_ConnectInfo, IpAddress, 0);
VKOBI_CHECK_FIELD(VKOBI_ConnectInfo, PreferredDNS, 65);
VKOBI_CHECK_FIELD(VKOBI_ConnectInfo, AlternateDNS, 130);
VKOBI_CHECK_FIELD(VKOBI_ConnectInfo, Gateway, 195);
VKOBI_CHECK_FIELD(VKOBI_ConnectInfo, Reserved, 260);

static_assert(sizeof(VKOBI_APNInfo) == 176, "VKOBI_APNInfo size");
VKOBI_CHECK_FIELD(VKOBI_APNInfo, CID, 0);
VKOBI_CHECK_FIELD(VKOBI_APNInfo, PDPType, 4);
VKOBI_CHECK_FIELD(VKOBI_APNInfo, APN, 8);
VKOBI_CHECK_FIELD(VKOBI_APNInfo, PDPAddress, 109);
VKOBI_CHECK_FIELD(VKOBI_APNInfo, Padding1, 174);

static_assert(sizeof(VKOBI_ConnectRecord) == 280, "VKOBI_ConnectRecord size");
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, RecordID, 0);
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, ConnectType, 4);
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, APN, 8);
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, ReceiveBytes, 112);
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, SendBytes, 120);
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, StartTime, 128);
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, Duration, 136);
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, Reserved1, 144);
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, Reserved2, 272);
VKOBI_CHECK_FIELD(VKOBI_ConnectRecord, Padding1, 276);

static_assert(sizeof(VKOBI_StatisticsInfo) == 24, "VKOBI_StatisticsInfo size");
VKOBI_CHECK_FIELD(VKOBI_StatisticsInfo, ReceiveTotal, 0);
VKOBI_CHECK_FIELD(VKOBI_StatisticsInfo, SendTotal, 8);
VKOBI_CHECK_FIELD(VKOBI_StatisticsInfo, DurationTotal, 16);

static_assert(sizeof(VKOBI_DataStateInfo) == 268, "VKOBI_DataStateInfo size");
VKOBI_CHECK_FIELD(VKOBI_DataStateInfo, ConnectState, 0);
VKOBI_CHECK_FIELD(VKOBI_DataStateInfo, Reason, 4);
VKOBI_CHECK_FIELD(VKOBI_DataStateInfo, ErrorCode, 8);
VKOBI_CHECK_FIELD(VKOBI_DataStateInfo, ErrorText, 12);

#endif // __cplusplus
