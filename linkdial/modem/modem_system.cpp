// The binding of the shipped library: setupapi.dll itself.
#include "linkdial/modem/modem_setup.h"

namespace modem {
namespace {

// Each override passes straight to the setupapi call, filling the arguments the interface leaves
// out with nullptr: no enumerator or parent window, no device filter, no registry-type output.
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

} // namespace

// The function-local static is initialised once, on the first call, and every caller gets that
// same instance; it is never deleted.
SetupApi& DefaultApi() {
    // Never destroyed: a modem query may still be running on another thread while the process ends.
    static SetupApi* api = new SystemSetupApi();
    return *api;
}

} // namespace modem
