#include "linkdial/modem/modem_setup.h"

#include <atomic>
#include <cstddef>
#include <cwchar>

namespace modem {
namespace {

class SystemSetupApi : public SetupApi {
public:
    HDEVINFO GetClassDevs(const GUID* interfaceClass, DWORD flags) override {
        return ::SetupDiGetClassDevsW(interfaceClass, nullptr, nullptr, flags);
    }
    BOOL EnumDeviceInterfaces(HDEVINFO set, const GUID* interfaceClass, DWORD index,
                              SP_DEVICE_INTERFACE_DATA* data) override {
        return ::SetupDiEnumDeviceInterfaces(set, nullptr, interfaceClass, index, data);
    }
    BOOL GetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                  SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD size, DWORD* required,
                                  SP_DEVINFO_DATA* device) override {
        return ::SetupDiGetDeviceInterfaceDetailW(set, data, detail, size, required, device);
    }
    BOOL GetDeviceRegistryProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, BYTE* buffer,
                                   DWORD size, DWORD* required) override {
        return ::SetupDiGetDeviceRegistryPropertyW(set, device, property, nullptr, buffer, size, required);
    }
    BOOL DestroyDeviceInfoList(HDEVINFO set) override { return ::SetupDiDestroyDeviceInfoList(set); }
};

std::atomic<SetupApi*> g_installed{nullptr};

std::vector<ScriptedModem> ModemsFromEnvironment() {
    wchar_t text[1024] = {};
    DWORD n = ::GetEnvironmentVariableW(L"LINKDIAL_MODEMS", text, 1024);
    std::wstring all = n > 0 && n < 1024 ? std::wstring(text) : std::wstring(L"USB Modem (stand-in)");
    std::vector<ScriptedModem> modems;
    size_t pos = 0;
    while (pos <= all.size()) {
        size_t end = all.find(L';', pos);
        std::wstring name = all.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
        if (!name.empty())
            modems.push_back({name, name});
        if (end == std::wstring::npos)
            break;
        pos = end + 1;
    }
    return modems;
}

SetupApi& Default() {
    static SetupApi* api = []() -> SetupApi* {
        wchar_t value[64] = {};
        DWORD n = ::GetEnvironmentVariableW(L"LINKDIAL_RAS_STANDIN", value, 64);
        if (n > 0 && n < 64)
            return new StandIn(ModemsFromEnvironment());
        return new SystemSetupApi();
    }();
    return *api;
}

const HDEVINFO kStandInSet = reinterpret_cast<HDEVINFO>(static_cast<uintptr_t>(0x4D0D));

} // namespace

SetupApi& Current() {
    SetupApi* api = g_installed.load();
    return api ? *api : Default();
}

void Install(SetupApi* api) {
    g_installed.store(api);
}

HDEVINFO StandIn::GetClassDevs(const GUID*, DWORD) {
    if (setFails_) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    ++openSets_;
    return kStandInSet;
}

BOOL StandIn::EnumDeviceInterfaces(HDEVINFO set, const GUID*, DWORD index, SP_DEVICE_INTERFACE_DATA* data) {
    if (set != kStandInSet || !data || data->cbSize != sizeof(SP_DEVICE_INTERFACE_DATA)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (index >= modems_.size()) {
        ::SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    data->Flags = SPINT_ACTIVE;
    data->Reserved = index + 1;
    return TRUE;
}

BOOL StandIn::GetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                       SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD size, DWORD* required,
                                       SP_DEVINFO_DATA* device) {
    if (set != kStandInSet || !data || data->Reserved == 0 || data->Reserved > modems_.size()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    wchar_t path[64];
    std::swprintf(path, 64, L"\\\\?\\usb#vid_1234&pid_5678#%u#modem", static_cast<unsigned>(data->Reserved));
    const DWORD need = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                          (std::wcslen(path) + 1) * sizeof(WCHAR));
    if (required)
        *required = need;
    if (!detail || size < need) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    if (detail->cbSize != kDetailHeaderSize) {
        ::SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    std::wcscpy(detail->DevicePath, path);
    if (device) {
        if (device->cbSize != sizeof(SP_DEVINFO_DATA)) {
            ::SetLastError(ERROR_INVALID_USER_BUFFER);
            return FALSE;
        }
        device->DevInst = static_cast<DWORD>(data->Reserved);
    }
    return TRUE;
}

BOOL StandIn::GetDeviceRegistryProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, BYTE* buffer,
                                        DWORD size, DWORD* required) {
    if (set != kStandInSet || !device || device->DevInst == 0 || device->DevInst > modems_.size()) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ScriptedModem& m = modems_[device->DevInst - 1];
    const std::wstring* text = property == SPDRP_FRIENDLYNAME ? &m.friendlyName
                               : property == SPDRP_DEVICEDESC ? &m.description
                                                              : nullptr;
    if (!text || text->empty()) {
        ::SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const DWORD need = static_cast<DWORD>((text->size() + 1) * sizeof(WCHAR));
    if (required)
        *required = need;
    if (!buffer || size < need) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wmemcpy(reinterpret_cast<wchar_t*>(buffer), text->c_str(), text->size() + 1);
    return TRUE;
}

BOOL StandIn::DestroyDeviceInfoList(HDEVINFO set) {
    if (set != kStandInSet)
        return FALSE;
    --openSets_;
    return TRUE;
}

} // namespace modem
