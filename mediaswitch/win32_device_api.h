// The device calls bound to the running system.
#pragma once

#include "mediaswitch/device_api.h"

namespace mediaswitch {

// Binds each DeviceApi call to the running system; code that takes a DeviceApi& can be given
// another implementation instead.
class Win32DeviceApi final : public DeviceApi {
public:
    // Failure comes back as INVALID_HANDLE_VALUE, unchanged from the system call.
    HDEVINFO getClassDevs(const GUID& cls, const char* enumerator, DWORD flags) override;
    bool enumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA& device) override;
    bool getDeviceInstanceId(HDEVINFO set, SP_DEVINFO_DATA& device, char* id, DWORD size) override;
    bool enumDeviceInterfaces(HDEVINFO set, const GUID& cls, DWORD index,
                              SP_DEVICE_INTERFACE_DATA& iface) override;
    bool getDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& iface,
                                  SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size, DWORD* required,
                                  SP_DEVINFO_DATA* device) override;
    void destroyDeviceInfoList(HDEVINFO set) override;
    CONFIGRET getParent(DEVINST& parent, DEVINST node) override;
    // length excludes the terminating zero, so callers allocate length + 1.
    CONFIGRET getDeviceIdSize(ULONG& length, DEVINST node) override;
    CONFIGRET getDeviceId(DEVINST node, char* id, ULONG size) override;
    DWORD getLogicalDrives() override;
    UINT getDriveType(const char* root) override;
    DWORD queryDosDevice(const char* name, char* target, DWORD size) override;
    HANDLE createFile(const char* path, DWORD access, DWORD share, DWORD disposition) override;
    bool deviceIoControl(HANDLE file, DWORD code, void* in, DWORD in_size, void* out, DWORD out_size,
                         DWORD* returned) override;
    // Read it right after the failing call, before another system call can overwrite it.
    DWORD lastError() override;
    void closeHandle(HANDLE file) override;
    // The caller must set dwOSVersionInfoSize first, as GetVersionExA requires.
    bool getVersion(OSVERSIONINFOA& version) override;
    // Sleeps, then returns true; false would end a watch with 1.
    bool pause(DWORD milliseconds) override;
};

// The one instance the exports use; it holds no state.
DeviceApi& system_device_api();

} // namespace mediaswitch
