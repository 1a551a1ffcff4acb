// Stands in for the companion application: loads linkdial.dll from its own folder like the application
// does, calls VKOBI_Init with the given application path, then
//   access, raise: crashes (an access violation, or an exception of its own code);
//   unload:        calls VKOBI_Uninit and unloads the library; exits 0 when the library's threads kept
//                  it loaded, 6 when it is gone.
//   linkdial_crash_host <access|raise|unload> <application path>
#include <windows.h>

#include <cstdio>
#include <string>

#include "common/text.h"
#include "linkdial/api/linkdial.h"

namespace {
void VKOBI_CALL OnState(int, void*) {}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    wchar_t self[MAX_PATH];
    DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dll(self, n);
    dll = dll.substr(0, dll.rfind(L'\\') + 1) + L"linkdial.dll";
    HMODULE library = ::LoadLibraryW(dll.c_str());
    if (!library)
        return 3;
    using InitFn = int(VKOBI_CALL*)(VKOBI_Callback, const char*);
    auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(::GetProcAddress(library, "VKOBI_Init")));
    if (!init)
        return 4;
    std::string path = text::WideToUtf8(argv[2]);
    if (init(&OnState, path.c_str()) != VKOBI_OK)
        return 5;
    std::fflush(stdout);
    if (std::wstring(argv[1]) == L"unload") {
        using UninitFn = int(VKOBI_CALL*)();
        auto uninit =
            reinterpret_cast<UninitFn>(reinterpret_cast<void*>(::GetProcAddress(library, "VKOBI_Uninit")));
        if (!uninit || uninit() != VKOBI_OK)
            return 7;
        ::FreeLibrary(library);
        ::Sleep(200);
        return ::GetModuleHandleW(L"linkdial.dll") ? 0 : 6;
    }
    if (std::wstring(argv[1]) == L"raise")
        ::RaiseException(0xE0000001, 0, 0, nullptr);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
