// Stands in for a host that unloads mediaswitch.dll right after starting a watch, as a host may:
//   mediaswitch_unload_host <library path> watch|refused
// Exit code 0 when the library behaved: with a watch running it stays mapped and the watch keeps
// polling; with a refused list nothing holds it. Any other code names what went wrong; a watch thread
// running in an unmapped library ends the process with an access violation instead.
#include "mediaswitch/mediaswitch.h"

#include <windows.h>

#include <string>

namespace {

void on_found(const char*) {}

template <typename F> F entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 20;
    const bool refused = std::wstring(argv[2]) == L"refused";
    HMODULE library = ::LoadLibraryW(argv[1]);
    if (!library)
        return 21;
    using StartCheck = void* (*)(const char*);
    using RegisterCallback = found_callback (*)(found_callback);
    const auto start = entry<StartCheck>(library, "start_check");
    const auto reg = entry<RegisterCallback>(library, "register_callback");
    if (!start || !reg)
        return 22;
    reg(on_found);
    const std::string list =
        refused ? std::string(MEDIASWITCH_MAX_LIST_LENGTH + 1, 'U') : "USB\\VID_12D1&PID_1F01";
    HANDLE watch = start(list.c_str());
    if ((watch == nullptr) != refused)
        return 23;
    if (!::FreeLibrary(library))
        return 24;
    const bool mapped = ::GetModuleHandleW(L"mediaswitch.dll") != nullptr;
    if (refused)
        return mapped ? 25 : 0;
    if (!mapped)
        return 26;
    // A whole pause and the pass after it run in the library the host has let go of.
    const DWORD waited = ::WaitForSingleObject(watch, 4000);
    ::CloseHandle(watch);
    return waited == WAIT_TIMEOUT ? 0 : 27;
}
