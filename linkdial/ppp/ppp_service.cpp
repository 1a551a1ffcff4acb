#include "linkdial/ppp/ppp_service.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "common/scope_guards.h"
#include "linkdial/api/text.h"
#include "linkdial/log/log.h"

namespace {

constexpr DWORD kDialWaitMs = 150000;
constexpr DWORD kHangUpRetryPauseMs = 2000;
constexpr DWORD kHangUpPollLimitMs = 10000;
constexpr DWORD kEnumRoom = 256;
constexpr DWORD kErrorTextChars = 1024;
constexpr wchar_t kInterfacesKey[] = L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";

// The RAS dial notifier carries no context: it reaches the dialing service through this pointer,
// which the service clears under the same lock before it goes away.
VKOCPppServiceImpl* g_dialService = nullptr;
VKOCCriticalSection& DialServiceLock() {
    static VKOCCriticalSection* lock = new VKOCCriticalSection; // outlives every RAS thread
    return *lock;
}

void SetDialService(VKOCPppServiceImpl* service, VKOCPppServiceImpl* onlyIf = nullptr) {
    VKOCLockGuard hold(DialServiceLock());
    if (!onlyIf || g_dialService == onlyIf)
        g_dialService = service;
}

template <size_t N> void CopyWide(wchar_t (&field)[N], const std::string& utf8) {
    std::wstring wide = Utf8ToWide(utf8);
    size_t n = wide.size() < N - 1 ? wide.size() : N - 1;
    std::wmemcpy(field, wide.c_str(), n);
    field[n] = L'\0';
}

// Reads a REG_SZ value into text; false when it is missing or not a string.
bool ReadString(HKEY key, const wchar_t* name, std::wstring& text) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return false;
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = bytes;
    if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    buffer.back() = L'\0'; // the stored value need not be terminated
    text = buffer.data();
    return true;
}

} // namespace

VKOCPppServiceImpl::VKOCPppServiceImpl() : stopEvent_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

VKOCPppServiceImpl::~VKOCPppServiceImpl() {
    SetDialService(nullptr, this);
    if (stopEvent_)
        ::SetEvent(stopEvent_.get());
    Stop(); // the monitor ends on the stop event; a monitor that has ended is only released
    VKOCLockGuard hold(dialLock_);
    dialDone_.reset();
}

void VKOCPppServiceImpl::SetNotifyTarget(VKOCPppServiceNotify* target) {
    VKOCLockGuard hold(targetLock_);
    target_ = target;
}

ras::IpAddr VKOCPppServiceImpl::AddressBytes(const std::string& text) {
    BYTE bytes[4] = {0, 0, 0, 0};
    std::string head = text.substr(0, 32);
    size_t pos = 0;
    for (int part = 0; part < 4 && pos <= head.size(); ++part) {
        size_t dot = head.find('.', pos);
        std::string piece = head.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
        bytes[part] = static_cast<BYTE>(std::atoi(piece.c_str()));
        if (dot == std::string::npos)
            break;
        pos = dot + 1;
    }
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

void WINAPI VKOCPppServiceImpl::DialCallback(UINT message, DWORD state, DWORD error) {
    VKOCLockGuard hold(DialServiceLock());
    if (g_dialService)
        g_dialService->OnDialEvent(message, state, error);
}

void VKOCPppServiceImpl::OnDialEvent(UINT message, DWORD state, DWORD error) {
    VKOCLockGuard hold(dialLock_);
    if (dialAbandoned_)
        return; // hung up meanwhile: the dial stays failed whatever RAS still reports
    bool done = false;
    if (message != ras::kDialEventMessage) {
        dialResult_ = ras::kStateDisconnected;
        done = true;
    } else {
        lastError_ = error;
        if (error != 0) {
            dialResult_ = ras::kStateDisconnected;
            done = true;
        } else if (state == ras::kStateConnected || state == ras::kStateDisconnected) {
            dialResult_ = state;
            done = true;
        }
    }
    if (done && dialDone_)
        ::SetEvent(dialDone_.get());
}

void VKOCPppServiceImpl::FinishDial() {
    VKOCLockGuard hold(dialLock_);
    dialDone_.reset();
}

void VKOCPppServiceImpl::HangUpDirectly() {
    ras::HConn h = conn_.exchange(nullptr);
    if (h)
        ras::Current().HangUp(h);
}

void VKOCPppServiceImpl::ArmDial() {
    VKOCLockGuard hold(dialLock_);
    dialArmed_ = true;
    dialAbandoned_ = false;
    dialResult_ = ras::kStateDisconnected;
}

bool VKOCPppServiceImpl::ArmedDialAbandoned() {
    VKOCLockGuard hold(dialLock_);
    return dialArmed_ && dialAbandoned_;
}

int VKOCPppServiceImpl::Dial(const VKOCConnectParaSet& paras) {
    {
        VKOCLockGuard hold(parasLock_);
        paras_ = paras;
    }
    if (paras.DeviceName.empty())
        return VKODC_ERROR_DEVICE_NOT_INSERT;
    if (ArmedDialAbandoned()) {
        // Cancelled before it began: the application has been told so and no link may come up now.
        VKO_PLAIN("VKOCPppServiceImpl RasDial cancelled before dialing");
        return VKODC_ERROR_RAS;
    }
    if (IsConnected(paras)) {
        StartMonitor();
        return VKODC_OK;
    }

    ras::DialParams dialParams;
    std::memset(&dialParams, 0, sizeof dialParams);
    dialParams.dwSize = sizeof dialParams;
    CopyWide(dialParams.szEntryName, paras.DeviceName);
    CopyWide(dialParams.szPhoneNumber, paras.PhoneNumber);
    CopyWide(dialParams.szUserName, paras.UserName);
    CopyWide(dialParams.szPassword, paras.PassWord);
    dialParams.dwSubEntry = 0;
    bool written = WriteEntry(paras, dialParams);
    if (!written) {
        ::SecureZeroMemory(dialParams.szPassword, sizeof dialParams.szPassword);
        return VKODC_ERROR_SYSTEM;
    }

    guard::Event created(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // Owned by dialDone_ from below until FinishDial, which comes only after the wait on it.
    const HANDLE done = created.get();
    {
        VKOCLockGuard hold(dialLock_);
        // A hang-up that came while the entry was written ends the dial here; one that comes later
        // finds the event and releases the wait below.
        if (dialArmed_ && dialAbandoned_) {
            ::SecureZeroMemory(dialParams.szPassword, sizeof dialParams.szPassword);
            VKO_PLAIN("VKOCPppServiceImpl RasDial cancelled before dialing");
            return VKODC_ERROR_RAS;
        }
        dialArmed_ = false; // from here a hang-up finds the event and releases the wait below
        dialDone_ = std::move(created);
        dialResult_ = ras::kStateDisconnected;
        dialAbandoned_ = false;
    }
    VKO_PLAIN("VKOCPppServiceImpl RasDial begin");
    SetDialService(this);
    ras::HConn h = nullptr;
    DWORD r = ras::Current().Dial(nullptr, &dialParams, &VKOCPppServiceImpl::DialCallback, &h);
    ::SecureZeroMemory(dialParams.szPassword, sizeof dialParams.szPassword);
    conn_ = h;
    lastError_ = r;
    if (r != 0) {
        // Whether RAS returned a handle or not, a dial it refused at once sends no notification:
        // waiting for one would only hold the worker for the full dial time.
        HangUpDirectly();
        VKO_PLAINF("VKOCPppServiceImpl RasDial fail, ret= %lu m_HRasConn=%p", static_cast<unsigned long>(r),
                   static_cast<void*>(conn_.load()));
        FinishDial();
        return VKODC_ERROR_RAS;
    }

    VKO_PLAIN("VKOCPppServiceImpl RasDial wait");
    DWORD waited =
        done ? ::WaitForSingleObject(done, ras::Current().DialWaitLimit(kDialWaitMs)) : WAIT_FAILED;
    if (waited != WAIT_OBJECT_0) {
        VKO_PLAIN("VKOCPppServiceImpl RasDial wait fail");
        {
            VKOCLockGuard hold(dialLock_);
            dialAbandoned_ = true;
        }
        HangUpDirectly();
        FinishDial();
        return VKODC_ERROR_RAS;
    }
    DWORD result;
    {
        VKOCLockGuard hold(dialLock_);
        result = dialResult_;
        dialAbandoned_ = true; // later notifications of this dial change nothing
    }
    FinishDial();
    if (result == ras::kStateConnected) {
        VKO_PLAIN("VKOCPppServiceImpl RasDial wait, dial succ");
        StartMonitor();
        return VKODC_OK;
    }
    VKO_PLAINF("VKOCPppServiceImpl RasDial Fail, error code: %lu",
               static_cast<unsigned long>(lastError_.load()));
    HangUpDirectly();
    return VKODC_ERROR_RAS;
}

bool VKOCPppServiceImpl::WriteEntry(const VKOCConnectParaSet& paras, ras::DialParams& dialParams) {
    ras::Api& api = ras::Current();
    std::wstring name = Utf8ToWide(paras.DeviceName);
    DWORD valid = api.ValidateEntryName(nullptr, name.c_str());
    if (valid != 0 && valid != ras::kErrorAlreadyExists)
        return false;

    // Large structure: kept off the worker's stack.
    std::vector<ras::Entry> holder(1);
    ras::Entry& entry = holder[0];
    std::memset(&entry, 0, sizeof entry);
    entry.dwSize = sizeof entry;
    DWORD size = sizeof entry;
    if (api.GetEntryProperties(nullptr, L"", &entry, &size) == 0) {
        entry.dwfOptions = ras::kOptRemoteDefaultGateway;
        entry.dwCountryID = 0;
        entry.dwCountryCode = 0;
        std::wcscpy(entry.szAreaCode, L"0");
        entry.szLocalPhoneNumber[0] = L'\0';
        entry.dwAlternateOffset = 0;
        entry.dwFrameSize = 0;
        entry.dwfNetProtocols = ras::kNetProtocolIp;
        entry.dwFramingProtocol = ras::kFramingPpp;
        std::wcscpy(entry.szDeviceType, L"modem");
    } else {
        std::memset(&entry, 0, sizeof entry);
        entry.dwSize = sizeof entry;
    }
    CopyWide(entry.szDeviceName, paras.DeviceName);
    CopyWide(entry.szLocalPhoneNumber, paras.PhoneNumber);
    if (paras.ManuSetPDP) {
        entry.dwfOptions = ras::kOptSpecificIpAddr | ras::kOptRemoteDefaultGateway;
        entry.ipaddr = AddressBytes(paras.PdpAddress);
    } else {
        entry.dwfOptions = ras::kOptRemoteDefaultGateway;
    }
    entry.dwfOptions |= paras.AuthType == 2 ? ras::kOptRequireChap : ras::kOptRequirePap;
    if (paras.ManuSetDNS) {
        entry.dwfOptions |= ras::kOptSpecificNameServers;
        entry.ipaddrDns = AddressBytes(paras.PreferredDNS);
        entry.ipaddrDnsAlt = AddressBytes(paras.AlternateDNS);
    }
    entry.dwType = ras::kEntryTypePhone;
    if (api.SetEntryProperties(nullptr, name.c_str(), &entry, sizeof entry) != 0)
        return false;
    return api.SetEntryDialParams(nullptr, &dialParams, FALSE) == 0;
}

bool VKOCPppServiceImpl::IsConnected(const VKOCConnectParaSet& paras) {
    ras::Api& api = ras::Current();
    std::vector<ras::Conn> conns(kEnumRoom);
    std::memset(conns.data(), 0, conns.size() * sizeof(ras::Conn));
    conns[0].dwSize = sizeof(ras::Conn);
    DWORD bytes = static_cast<DWORD>(conns.size() * sizeof(ras::Conn));
    DWORD count = 0;
    if (api.EnumConnections(conns.data(), &bytes, &count) != 0)
        return false;
    std::wstring name = Utf8ToWide(paras.DeviceName);
    for (DWORD i = 0; i < count && i < kEnumRoom; ++i) {
        conns[i].szEntryName[ras::kMaxEntryName] = L'\0';
        if (name != conns[i].szEntryName)
            continue;
        ras::HConn h = conns[i].hrasconn;
        conn_ = h;
        ras::ConnStatus status;
        std::memset(&status, 0, sizeof status);
        status.dwSize = sizeof status;
        if (api.GetConnectStatus(h, &status) == 0 && status.rasconnstate == ras::kStateDisconnected) {
            api.HangUp(h);
            ras::HConn expected = h;
            conn_.compare_exchange_strong(expected, nullptr);
            return false;
        }
        return true;
    }
    return false;
}

void VKOCPppServiceImpl::StartMonitor() {
    if (monitorRunning_.exchange(true))
        return;
    // A monitor told to stop by a hang-up may still be on its way out; it is waited for, and its stop
    // signal must not end the new one.
    Stop();
    if (stopEvent_)
        ::ResetEvent(stopEvent_.get());
    if (!Start())
        monitorRunning_ = false;
}

void VKOCPppServiceImpl::Run() {
    guard::Event notify(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    ras::HConn h = conn_;
    if (!notify || ras::Current().ConnectionNotification(h, notify.get(), ras::kNotifyDisconnection) != 0) {
        VKO_PLAIN("VKOCPppServiceImpl    monitor reg fail");
        return;
    }
    HANDLE waits[2] = {stopEvent_.get(), notify.get()};
    DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    notify.reset();
    // Cleared before the target is told: a connection made again from its handlers gets a monitor of
    // its own (started once this thread has ended).
    monitorRunning_ = false;
    if (which == WAIT_OBJECT_0 + 1) {
        conn_ = nullptr;
        VKOCLockGuard hold(targetLock_);
        if (target_)
            target_->PppServiceNotifyAbnormalDisconnect();
    }
    VKO_PLAIN("VKOCPppServiceImpl    monitor thread quit");
}

int VKOCPppServiceImpl::HangUp() {
    // A dial under way ends as failed, also one whose handle RAS has not handed back yet (its own
    // failure path then hangs that handle up) and one accepted but not yet begun.
    {
        VKOCLockGuard hold(dialLock_);
        dialResult_ = ras::kStateDisconnected;
        dialAbandoned_ = true;
        if (dialDone_)
            ::SetEvent(dialDone_.get());
    }
    return HangUpLink();
}

int VKOCPppServiceImpl::HangUpLink() {
    ras::HConn h = conn_;
    if (!h)
        return VKODC_OK;
    if (monitorRunning_.exchange(false) && stopEvent_)
        ::SetEvent(stopEvent_.get());
    ras::Api& api = ras::Current();
    DWORD r = api.HangUp(h);
    if (r == ras::kErrorNoConnection) {
        ::Sleep(kHangUpRetryPauseMs);
        r = api.HangUp(h);
    }
    if (r == 0 || r == ras::kErrorNoConnection) {
        // RAS needs the handle to become invalid before the port can be used again. A RAS that never
        // lets go must not hold the hang-up for ever.
        const DWORD pollStart = ::GetTickCount();
        while (::GetTickCount() - pollStart < kHangUpPollLimitMs) {
            ras::ConnStatus status;
            std::memset(&status, 0, sizeof status);
            status.dwSize = sizeof status;
            if (api.GetConnectStatus(h, &status) == ras::kErrorInvalidHandle)
                break;
            VKO_PLAIN("VKOCPppServiceImpl ERROR_INVALID_HANDLE != RasGetConnectStatusW");
        }
    } else if (r == ras::kErrorInvalidHandle) {
        VKO_PLAINF("VKOCPppServiceImpl RasHangUp fail, ret =%lu", static_cast<unsigned long>(r));
    } else {
        VKO_PLAINF("VKOCPppServiceImpl RasHangUp fail, ret=%lu", static_cast<unsigned long>(r));
        return VKODC_ERROR_HANGUP;
    }
    ras::HConn expected = h;
    conn_.compare_exchange_strong(expected, nullptr);
    return VKODC_OK;
}

int VKOCPppServiceImpl::LinkStatistics(VKODC_Statistics& statistics) {
    ras::HConn h = conn_;
    if (!h)
        return VKODC_ERROR_RAS;
    ras::LinkStats stats;
    std::memset(&stats, 0, sizeof stats);
    stats.dwSize = sizeof stats;
    if (ras::Current().GetLinkStatistics(h, 1, &stats) != 0)
        return VKODC_ERROR_SYSTEM;
    statistics.bytesXmited = stats.dwBytesXmited;
    statistics.bytesRcved = stats.dwBytesRcved;
    statistics.elapsedMilliseconds = stats.dwConnectDuration;
    return VKODC_OK;
}

bool VKOCPppServiceImpl::LookUpDns(const std::string& ipAddress, std::string& nameServers) {
    guard::RegKey interfaces;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInterfacesKey, 0, KEY_READ, interfaces.out()) != ERROR_SUCCESS)
        return false;
    std::wstring wantedIp = Utf8ToWide(ipAddress);
    for (DWORD index = 0;; ++index) {
        wchar_t subName[256];
        DWORD nameChars = 256;
        LONG e =
            ::RegEnumKeyExW(interfaces.get(), index, subName, &nameChars, nullptr, nullptr, nullptr, nullptr);
        if (e == ERROR_MORE_DATA)
            continue; // a name no interface has; skip it
        if (e != ERROR_SUCCESS)
            return false;
        guard::RegKey sub;
        if (::RegOpenKeyExW(interfaces.get(), subName, 0, KEY_READ, sub.out()) != ERROR_SUCCESS)
            continue;
        std::wstring dhcpIp;
        std::wstring servers;
        if (ReadString(sub.get(), L"DhcpIPAddress", dhcpIp) && dhcpIp == wantedIp &&
            ReadString(sub.get(), L"NameServer", servers)) {
            nameServers = WideToUtf8(servers);
            return true;
        }
    }
}

int VKOCPppServiceImpl::IPInfo(std::string& ipAddress, std::string& gateway, std::string& preferredDns,
                               std::string& alternateDns) {
    ras::HConn h = conn_;
    if (!h)
        return VKODC_ERROR_RAS;
    ras::PppIp ip;
    std::memset(&ip, 0, sizeof ip);
    ip.dwSize = sizeof ip;
    DWORD size = sizeof ip;
    if (ras::Current().GetProjectionInfo(h, ras::kProjectionPppIp, &ip, &size) != 0)
        return VKODC_ERROR_SYSTEM;
    ip.szIpAddress[ras::kMaxIpAddress] = L'\0';
    ipAddress = WideToUtf8(ip.szIpAddress);
    std::string servers;
    if (LookUpDns(ipAddress, servers)) {
        gateway = ipAddress;
        char preferred[64] = {};
        char alternate[64] = {};
        std::sscanf(servers.c_str(), "%63s %63s", preferred, alternate);
        preferredDns = preferred;
        alternateDns = alternate;
        VKO_PLAINF("preferredDNS: %s", preferred);
        VKO_PLAINF("alternateDNS: %s", alternate);
    }
    return VKODC_OK;
}

int VKOCPppServiceImpl::LastErrorText(std::string& text) {
    DWORD number = lastError_;
    std::vector<wchar_t> buffer(kErrorTextChars, L'\0');
    if (ras::Current().GetErrorString(number, buffer.data(), kErrorTextChars) == 0) {
        buffer.back() = L'\0';
        text = WideToUtf8(buffer.data());
    }
    return static_cast<int>(number);
}
