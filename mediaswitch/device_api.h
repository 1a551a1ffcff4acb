// The narrow set of platform calls the storage-mode switch makes: device sets, device nodes, volumes
// and their requests, the system version and the pause between watch passes. Production binds them
// one to one to the system (win32_device_api.h); the tests script a device tree behind them.
#pragma once

#include <windows.h>
#include <setupapi.h>
#include <cfgmgr32.h>

#include <utility>

namespace mediaswitch {

class DeviceApi {
public:
    virtual ~DeviceApi() = default;

    // SetupAPI: device and interface sets. A failed open gives INVALID_HANDLE_VALUE.
    virtual HDEVINFO getClassDevs(const GUID& cls, const char* enumerator, DWORD flags) = 0;
    virtual bool enumDeviceInfo(HDEVINFO set, DWORD index, SP_DEVINFO_DATA& device) = 0;
    virtual bool getDeviceInstanceId(HDEVINFO set, SP_DEVINFO_DATA& device, char* id, DWORD size) = 0;
    virtual bool enumDeviceInterfaces(HDEVINFO set, const GUID& cls, DWORD index,
                                      SP_DEVICE_INTERFACE_DATA& iface) = 0;
    // With detail == nullptr and size 0 only *required is filled (the call then fails as the system's does).
    virtual bool getDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA& iface,
                                          SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size,
                                          DWORD* required, SP_DEVINFO_DATA* device) = 0;
    virtual void destroyDeviceInfoList(HDEVINFO set) = 0;

    // Configuration manager: the parent node and its instance ID.
    virtual CONFIGRET getParent(DEVINST& parent, DEVINST node) = 0;
    virtual CONFIGRET getDeviceIdSize(ULONG& length, DEVINST node) = 0;
    virtual CONFIGRET getDeviceId(DEVINST node, char* id, ULONG size) = 0;

    // Drive letters and volumes.
    virtual DWORD getLogicalDrives() = 0;
    virtual UINT getDriveType(const char* root) = 0;
    virtual DWORD queryDosDevice(const char* name, char* target, DWORD size) = 0;
    virtual HANDLE createFile(const char* path, DWORD access, DWORD share, DWORD disposition) = 0;
    virtual bool deviceIoControl(HANDLE file, DWORD code, void* in, DWORD in_size, void* out, DWORD out_size,
                                 DWORD* returned) = 0;
    virtual DWORD lastError() = 0;
    virtual void closeHandle(HANDLE file) = 0;

    virtual bool getVersion(OSVERSIONINFOA& version) = 0;

    // The pause between two watch passes. Production always goes on; a test may end the watch here.
    virtual bool pause(DWORD milliseconds) = 0;
};

// A device or interface set of `api`, destroyed at scope end.
class DeviceSet {
public:
    DeviceSet(DeviceApi& api, HDEVINFO set) : api_(api), set_(set) {}
    ~DeviceSet() {
        if (set_ != INVALID_HANDLE_VALUE)
            api_.destroyDeviceInfoList(set_);
    }
    DeviceSet(const DeviceSet&) = delete;
    DeviceSet& operator=(const DeviceSet&) = delete;
    HDEVINFO get() const { return set_; }
    explicit operator bool() const { return set_ != INVALID_HANDLE_VALUE; }

private:
    DeviceApi& api_;
    HDEVINFO set_;
};

// A volume or device handle of `api`, closed at scope end (or earlier with close()).
class DeviceFile {
public:
    DeviceFile(DeviceApi& api, HANDLE file) : api_(api), file_(file) {}
    ~DeviceFile() { close(); }
    DeviceFile(const DeviceFile&) = delete;
    DeviceFile& operator=(const DeviceFile&) = delete;
    HANDLE get() const { return file_; }
    explicit operator bool() const { return file_ != INVALID_HANDLE_VALUE; }
    void close() {
        if (file_ != INVALID_HANDLE_VALUE)
            api_.closeHandle(std::exchange(file_, INVALID_HANDLE_VALUE));
    }

private:
    DeviceApi& api_;
    HANDLE file_;
};

} // namespace mediaswitch
