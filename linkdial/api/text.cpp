/*
 * Converts library text between UTF-8 and UTF-16, fills fixed-size char fields and names the
 * running Windows version. The std::string overloads pass c_str, so conversion stops at the first
 * NUL. GetOSName reads the version through ReadVersion, which prefers ntdll's RtlGetVersion over
 * GetVersionExW. It then picks a name by major and minor version and, for shared version numbers,
 * by product type or processor architecture.
 */
#include "linkdial/api/text.h"

#include "common/text.h"

#include <windows.h>

#include <cstring>

// The library's texts come from C callers and fixed fields: they end at their first NUL, whatever a
// std::string may hold beyond it.
std::wstring Utf8ToWide(const char* text) {
    return text::Utf8ToWide(text);
}

std::wstring Utf8ToWide(const std::string& text) {
    return text::Utf8ToWide(text.c_str());
}

std::string WideToUtf8(const wchar_t* text) {
    return text::WideToUtf8(text);
}

std::string WideToUtf8(const std::wstring& text) {
    return text::WideToUtf8(text.c_str());
}

void CopyText(char* field, size_t fieldSize, const char* text) {
    // A null or zero-size field is left alone, since there is no room even for the terminator.
    if (!field || fieldSize == 0)
        return;
    // strnlen reads at most fieldSize - 1 bytes, so an unterminated source is never read past that
    // point. Example: fieldSize 4 and "abcdef" give n = 3 and the field "abc" with its NUL at
    // index 3. A null text leaves an empty field.
    size_t n = text ? ::strnlen(text, fieldSize - 1) : 0;
    if (n)
        std::memcpy(field, text, n);
    field[n] = '\0';
}

namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

// GetVersionEx lies to programs without a compatibility manifest; the loaded library cannot rely on
// the host's manifest, so the version is read from ntdll when it offers it.
bool ReadVersion(OSVERSIONINFOEXW& info) {
    // The size member must be set before either call; zeroing first leaves any member a call does
    // not fill at 0.
    info = OSVERSIONINFOEXW{};
    info.dwOSVersionInfoSize = sizeof(info);
    HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                     reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                               : nullptr;
    // RtlGetVersion reports success as 0; if the export is missing or fails, GetVersionExW answers
    // instead.
    if (rtlGetVersion && rtlGetVersion(&info) == 0)
        return true;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)) != FALSE;
#pragma GCC diagnostic pop
}

} // namespace

std::string GetOSName() {
    OSVERSIONINFOEXW info;
    if (!ReadVersion(info))
        return "Microsoft Windows";
    const bool workstation = info.wProductType == VER_NT_WORKSTATION;
    const DWORD major = info.dwMajorVersion, minor = info.dwMinorVersion;
    if (major == 5) {
        if (minor == 0)
            return "Microsoft Windows 2000";
        if (minor == 1)
            return "Microsoft Windows XP";
        // Version 5.2 covers both the x64 XP workstation and Server 2003. The native architecture
        // together with the workstation flag tells them apart, and SM_SERVERR2 separates Server
        // 2003 from its R2.
        if (minor == 2) {
            SYSTEM_INFO si{};
            ::GetNativeSystemInfo(&si);
            if (workstation && si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64)
                return "Microsoft Windows XP Professional x64 Edition";
            return ::GetSystemMetrics(SM_SERVERR2) == 0 ? "Microsoft Windows Server 2003"
                                                        : "Microsoft Windows Server 2003 R2";
        }
        return "Microsoft Windows Unknown";
    }
    if (major == 6) {
        // Versions 6.0 and 6.1 are each shared by a client and a server release, told apart by the
        // product type.
        if (minor == 0)
            return workstation ? "Microsoft Windows Vista" : "Microsoft Windows Server 2008";
        if (minor == 1)
            return workstation ? "Microsoft Windows 7" : "Microsoft Windows Server 2008 R2";
        return "Microsoft Windows Unknown";
    }
    // Major 4 is named 98 whatever the minor value; any other major, such as 10, gives "Unknown".
    if (major == 4)
        return "Microsoft Windows 98";
    return "Microsoft Windows Unknown";
}
