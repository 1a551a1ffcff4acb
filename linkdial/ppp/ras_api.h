// The narrow interface through which every Remote Access Service call of the library goes. The system
// binding forwards to rasapi32.dll; a scripted stand-in (ras_standin.h) answers in its place where the
// platform has no working RAS. The structures below are the wide-character RAS layouts of the versions
// this library was written against; sizes are fixed per target and checked at compile time.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace ras {

constexpr int kMaxEntryName = 256;
constexpr int kMaxPhoneNumber = 128;
constexpr int kMaxCallbackNumber = 128;
constexpr int kMaxUserName = 256;
constexpr int kMaxPassword = 256;
constexpr int kMaxDomain = 15;
constexpr int kMaxAreaCode = 10;
constexpr int kMaxDeviceType = 16;
constexpr int kMaxDeviceName = 128;
constexpr int kMaxPadType = 32;
constexpr int kMaxX25Address = 200;
constexpr int kMaxFacilities = 200;
constexpr int kMaxUserData = 200;
constexpr int kMaxIpAddress = 15;

// Connection states and the numbers the library acts on.
constexpr DWORD kStateConnected = 0x2000;    // 8192
constexpr DWORD kStateDisconnected = 0x2001; // 8193
constexpr UINT kDialEventMessage = 0xCCCD;   // 52429, the message of every dial notification
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorAlreadyExists = 183;
constexpr DWORD kErrorNoConnection = 668;
constexpr DWORD kNotifyDisconnection = 2;
constexpr DWORD kProjectionPppIp = 0x8021;

// Entry options and protocol numbers written into the phonebook entry.
constexpr DWORD kOptSpecificIpAddr = 0x00000002;
constexpr DWORD kOptSpecificNameServers = 0x00000004;
constexpr DWORD kOptRemoteDefaultGateway = 0x00000010;
constexpr DWORD kOptRequirePap = 0x00040000;
constexpr DWORD kOptRequireChap = 0x08000000;
constexpr DWORD kNetProtocolIp = 0x00000004;
constexpr DWORD kFramingPpp = 0x00000001;
constexpr DWORD kEntryTypePhone = 1;

DECLARE_HANDLE(HConn);

struct IpAddr {
    BYTE a, b, c, d;
};

struct DialParams {
    DWORD dwSize;
    WCHAR szEntryName[kMaxEntryName + 1];
    WCHAR szPhoneNumber[kMaxPhoneNumber + 1];
    WCHAR szCallbackNumber[kMaxCallbackNumber + 1];
    WCHAR szUserName[kMaxUserName + 1];
    WCHAR szPassword[kMaxPassword + 1];
    WCHAR szDomain[kMaxDomain + 1];
    DWORD dwSubEntry;
    ULONG_PTR dwCallbackId;
};

struct Entry {
    DWORD dwSize;
    DWORD dwfOptions;
    DWORD dwCountryID;
    DWORD dwCountryCode;
    WCHAR szAreaCode[kMaxAreaCode + 1];
    WCHAR szLocalPhoneNumber[kMaxPhoneNumber + 1];
    DWORD dwAlternateOffset;
    IpAddr ipaddr;
    IpAddr ipaddrDns;
    IpAddr ipaddrDnsAlt;
    IpAddr ipaddrWins;
    IpAddr ipaddrWinsAlt;
    DWORD dwFrameSize;
    DWORD dwfNetProtocols;
    DWORD dwFramingProtocol;
    WCHAR szScript[MAX_PATH];
    WCHAR szAutodialDll[MAX_PATH];
    WCHAR szAutodialFunc[MAX_PATH];
    WCHAR szDeviceType[kMaxDeviceType + 1];
    WCHAR szDeviceName[kMaxDeviceName + 1];
    WCHAR szX25PadType[kMaxPadType + 1];
    WCHAR szX25Address[kMaxX25Address + 1];
    WCHAR szX25Facilities[kMaxFacilities + 1];
    WCHAR szX25UserData[kMaxUserData + 1];
    DWORD dwChannels;
    DWORD dwReserved1;
    DWORD dwReserved2;
    DWORD dwSubEntries;
    DWORD dwDialMode;
    DWORD dwDialExtraPercent;
    DWORD dwDialExtraSampleSeconds;
    DWORD dwHangUpExtraPercent;
    DWORD dwHangUpExtraSampleSeconds;
    DWORD dwIdleDisconnectSeconds;
    DWORD dwType;
    DWORD dwEncryptionType;
    DWORD dwCustomAuthKey;
    GUID guidId;
    WCHAR szCustomDialDll[MAX_PATH];
    DWORD dwVpnStrategy;
};

struct Conn {
    DWORD dwSize;
    HConn hrasconn;
    WCHAR szEntryName[kMaxEntryName + 1];
    WCHAR szDeviceType[kMaxDeviceType + 1];
    WCHAR szDeviceName[kMaxDeviceName + 1];
    WCHAR szPhonebook[MAX_PATH];
    DWORD dwSubEntry;
    GUID guidEntry;
};

struct ConnStatus {
    DWORD dwSize;
    DWORD rasconnstate;
    DWORD dwError;
    WCHAR szDeviceType[kMaxDeviceType + 1];
    WCHAR szDeviceName[kMaxDeviceName + 1];
    WCHAR szPhoneNumber[kMaxPhoneNumber + 1];
};

struct LinkStats {
    DWORD dwSize;
    DWORD dwBytesXmited;
    DWORD dwBytesRcved;
    DWORD dwFramesXmited;
    DWORD dwFramesRcved;
    DWORD dwCrcErr;
    DWORD dwTimeoutErr;
    DWORD dwAlignmentErr;
    DWORD dwHardwareOverrunErr;
    DWORD dwFramingErr;
    DWORD dwBufferOverrunErr;
    DWORD dwCompressionRatioIn;
    DWORD dwCompressionRatioOut;
    DWORD dwBps;
    DWORD dwConnectDuration;
};

struct PppIp {
    DWORD dwSize;
    DWORD dwError;
    WCHAR szIpAddress[kMaxIpAddress + 1];
    WCHAR szServerIpAddress[kMaxIpAddress + 1];
    DWORD dwOptions;
    DWORD dwServerOptions;
};

// RAS hands the pointer-sized fields their natural width; everything else is fixed.
constexpr bool kWide = sizeof(void*) == 8;
static_assert(sizeof(DialParams) == (kWide ? 2112 : 2104), "dial parameters");
static_assert(offsetof(DialParams, szEntryName) == 4 && offsetof(DialParams, szPhoneNumber) == 518 &&
                  offsetof(DialParams, szUserName) == 1034 && offsetof(DialParams, szPassword) == 1548 &&
                  offsetof(DialParams, dwSubEntry) == 2096 &&
                  offsetof(DialParams, dwCallbackId) == (kWide ? 2104 : 2100),
              "dial parameter offsets");
static_assert(sizeof(Entry) == 4048, "phonebook entry");
static_assert(offsetof(Entry, szLocalPhoneNumber) == 38 && offsetof(Entry, ipaddr) == 300 &&
                  offsetof(Entry, dwfNetProtocols) == 324 && offsetof(Entry, szDeviceType) == 1892 &&
                  offsetof(Entry, szDeviceName) == 1926 && offsetof(Entry, dwChannels) == 3456 &&
                  offsetof(Entry, dwType) == 3496 && offsetof(Entry, guidId) == 3508 &&
                  offsetof(Entry, dwVpnStrategy) == 4044,
              "phonebook entry offsets");
static_assert(sizeof(Conn) == (kWide ? 1368 : 1356), "connection");
static_assert(offsetof(Conn, szEntryName) == (kWide ? 16 : 8), "connection entry name");
static_assert(sizeof(ConnStatus) == 564, "connection status");
static_assert(sizeof(LinkStats) == 60, "link statistics");
static_assert(sizeof(PppIp) == 80 && offsetof(PppIp, szServerIpAddress) == 40, "PPP IP projection");

// Dial notifier of type 0: message, connection state, error.
using DialFunc = void(WINAPI*)(UINT message, DWORD state, DWORD error);

class Api {
public:
    virtual ~Api() = default;
    virtual DWORD Dial(const wchar_t* phonebook, DialParams* params, DialFunc notifier, HConn* conn) = 0;
    virtual DWORD HangUp(HConn conn) = 0;
    virtual DWORD GetConnectStatus(HConn conn, ConnStatus* status) = 0;
    virtual DWORD ConnectionNotification(HConn conn, HANDLE event, DWORD flags) = 0;
    virtual DWORD ValidateEntryName(const wchar_t* phonebook, const wchar_t* entry) = 0;
    virtual DWORD GetEntryProperties(const wchar_t* phonebook, const wchar_t* entry, Entry* out,
                                     DWORD* size) = 0;
    virtual DWORD SetEntryProperties(const wchar_t* phonebook, const wchar_t* entry, const Entry* in,
                                     DWORD size) = 0;
    virtual DWORD SetEntryDialParams(const wchar_t* phonebook, DialParams* params, BOOL removePassword) = 0;
    virtual DWORD EnumConnections(Conn* conns, DWORD* bytes, DWORD* count) = 0;
    virtual DWORD GetProjectionInfo(HConn conn, DWORD projection, void* out, DWORD* size) = 0;
    virtual DWORD GetLinkStatistics(HConn conn, DWORD subEntry, LinkStats* out) = 0;
    virtual DWORD GetErrorString(UINT error, wchar_t* text, DWORD chars) = 0;
    // How long a dial may wait for its completion; the system binding always grants the full time asked.
    virtual DWORD DialWaitLimit(DWORD requestedMs) { return requestedMs; }
};

// The binding in use: one installed by a test, else the one the library was linked with.
Api& Current();
// Installs (or, with null, removes) a binding for the process; the caller keeps it alive while in use.
void Install(Api* api);
// rasapi32.dll in the shipped library (ras_system.cpp); the scripted stand-in in the stand-in build.
// Nothing at run time chooses between them.
Api& DefaultApi();

} // namespace ras
