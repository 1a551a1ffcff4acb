// The default bindings of the stand-in build of the library (build/<arch>/standin/linkdial.dll), for the
// client tool and demonstrations on machines without RAS or the device: the scripted RAS and modems,
// steered by the environment. The shipped library is linked with the system bindings instead
// (ras_system.cpp, modem_system.cpp) and contains none of this.
//
//   LINKDIAL_RAS_STANDIN  the RAS script: "ok", "fail:<RAS error>", "never", "drop:<seconds>", comma-
//                         separated (unset: a dial that works)
//   LINKDIAL_MODEMS       the modems' names, separated by ';'
#include "linkdial/modem/modem_standin.h"
#include "linkdial/ppp/ras_standin.h"

#include <string>
#include <vector>

namespace modem {
namespace {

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

} // namespace

SetupApi& DefaultApi() {
    static SetupApi* api = new StandIn(ModemsFromEnvironment());
    return *api;
}

} // namespace modem

namespace ras {

Api& DefaultApi() {
    // Never destroyed, like the system binding: its dial thread may outlive static destruction.
    static Api* api = [] {
        wchar_t value[64] = {};
        DWORD n = ::GetEnvironmentVariableW(L"LINKDIAL_RAS_STANDIN", value, 64);
        return new StandIn(n > 0 && n < 64 ? StandIn::ScriptFromText(value) : StandIn::Script());
    }();
    return *api;
}

} // namespace ras
