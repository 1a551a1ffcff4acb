// The narrow interface through which the modem enumeration reaches the device-installation functions
// (SetupAPI). The system binding forwards to setupapi.dll; a scripted stand-in (modem_standin.h, built
// only into tests and the stand-in build of the library) lists modems of its own.
#pragma once

#include <windows.h>
#include <setupapi.h>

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

// The binding in use: one installed by a test, else the one the library was linked with (DefaultApi).
SetupApi& Current();
void Install(SetupApi* api);
// setupapi.dll in the shipped library (modem_system.cpp); the scripted stand-in in the stand-in build.
SetupApi& DefaultApi();

// The names of the modems present, in enumeration order (UTF-8, each at most 255 bytes).
std::vector<std::string> PresentModems();

} // namespace modem
