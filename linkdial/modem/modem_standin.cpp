/*
 * Answers the SetupApi calls from a scripted modem list instead of the system. GetClassDevs hands
 * out one fixed set handle, and each other call rejects any other handle. Interfaces and devices
 * are numbered from 1 by list position, so the index from EnumDeviceInterfaces carries through
 * GetDeviceInterfaceDetail into GetDeviceRegistryProperty. openSets_ counts sets opened and not
 * yet destroyed, so balanced use returns it to zero.
 */
#include "linkdial/modem/modem_standin.h"

#include <cstddef>
#include <cstdint>
#include <cwchar>

namespace modem {
namespace {

// Any non-null value different from INVALID_HANDLE_VALUE serves here. The calls only compare
// handles against it.
const HDEVINFO kStandInSet = reinterpret_cast<HDEVINFO>(static_cast<uintptr_t>(0x4D0D));

} // namespace

HDEVINFO StandIn::GetClassDevs(const GUID*, DWORD) {
    if (setFails_) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Counted so that a test can check that each opened set was destroyed.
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
    // For index 0 the path has 33 characters, so need is 4 + 34 × 2 = 72 bytes. PresentModems then
    // allocates 20 DWORDs (80 bytes) and offers 73.
    const DWORD need = static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) +
                                          (std::wcslen(path) + 1) * sizeof(WCHAR));
    // Reports the needed size before checking the buffer, so a size query with a null detail still
    // learns it.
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
        // Carries the same 1-based number on to GetDeviceRegistryProperty.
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
    // An empty name fails here, so PresentModems falls back to the description, and then skips the
    // modem if both are empty.
    if (!text || text->empty()) {
        ::SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    const DWORD need = static_cast<DWORD>((text->size() + 1) * sizeof(WCHAR));
    if (required)
        *required = need;
    // ReadName offers 510 bytes. A 254-character name needs 510 and fits, while a 255-character
    // name needs 512 and fails.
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
    // Brings the count back down after a matching GetClassDevs.
    --openSets_;
    return TRUE;
}

} // namespace modem
