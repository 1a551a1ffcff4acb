// The narrow interface through which the modem enumeration reaches the device-installation functions
// (SetupAPI). The system binding forwards to setupapi.dll; a scripted stand-in lists modems of its own
// for machines without the device (tests, demonstrations under Wine).
#pragma once

#include <windows.h>
#include <setupapi.h>

#include <atomic>
#include <string>
#include <vector>

namespace modem {

// The size field of an interface detail is the size of its header as the system's own declaration packs
// it: 6 bytes on 32-bit Windows, 8 on 64-bit (which refuses anything else).
constexpr DWORD kDetailHeaderSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
static_assert(kDetailHeaderSize == (sizeof(void*) == 8 ? 8 : 6), "interface detail header");

class SetupApi {
public:
    virtual ~SetupApi() = default;
    virtual HDEVINFO GetClassDevs(const GUID* interfaceClass, DWORD flags) = 0;
    virtual BOOL EnumDeviceInterfaces(HDEVINFO set, const GUID* interfaceClass, DWORD index,
                                      SP_DEVICE_INTERFACE_DATA* data) = 0;
    virtual BOOL GetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                          SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD size,
                                          DWORD* required, SP_DEVINFO_DATA* device) = 0;
    virtual BOOL GetDeviceRegistryProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property,
                                           BYTE* buffer, DWORD size, DWORD* required) = 0;
    virtual BOOL DestroyDeviceInfoList(HDEVINFO set) = 0;
};

// The binding in use: one installed by a test, else the stand-in when LINKDIAL_RAS_STANDIN is set
// (modem names from LINKDIAL_MODEMS, separated by ";"), else setupapi.dll.
SetupApi& Current();
void Install(SetupApi* api);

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

// The names of the modems present, in enumeration order (UTF-8, each at most 255 bytes).
std::vector<std::string> PresentModems();

} // namespace modem
