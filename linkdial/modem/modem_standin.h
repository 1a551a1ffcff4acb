// A scripted modem list for machines without the device (tests, demonstrations under Wine). Built only
// into the tests and the stand-in build of the library, never into the shipped one.
#pragma once

#include "linkdial/modem/modem_setup.h"

#include <atomic>
#include <string>
#include <vector>

namespace modem {

// A modem as the stand-in presents it; an empty friendly name means the device has none.
struct ScriptedModem {
    std::wstring friendlyName;
    std::wstring description;
};

class StandIn : public SetupApi {
public:
    explicit StandIn(std::vector<ScriptedModem> modems = {}) : modems_(std::move(modems)) {}
    void SetModems(std::vector<ScriptedModem> modems) { modems_ = std::move(modems); }
    void SetSetFails(bool fails) { setFails_ = fails; }
    int OpenSets() const { return openSets_; }

    HDEVINFO GetClassDevs(const GUID* interfaceClass, DWORD flags) override;
    BOOL EnumDeviceInterfaces(HDEVINFO set, const GUID* interfaceClass, DWORD index,
                              SP_DEVICE_INTERFACE_DATA* data) override;
    BOOL GetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                  SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD size, DWORD* required,
                                  SP_DEVINFO_DATA* device) override;
    BOOL GetDeviceRegistryProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property, BYTE* buffer,
                                   DWORD size, DWORD* required) override;
    BOOL DestroyDeviceInfoList(HDEVINFO set) override;

private:
    std::vector<ScriptedModem> modems_;
    bool setFails_ = false;
    std::atomic<int> openSets_{0};
};

} // namespace modem
