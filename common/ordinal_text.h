// Text helpers for paths that Windows XP can run: CompareStringOrdinal and the secure CRT's
// _wsplitpath_s do not exist there.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Equal ignoring case, unit by unit, as file names compare: both sides are upper-cased with the
// invariant locale (no user-language rule such as the Turkish dotless i) and then compared exactly.
inline bool OrdinalEqualNoCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    if (a.empty())
        return true;
    const int n = static_cast<int>(a.size());
    std::wstring upperA(a.size(), L'\0');
    std::wstring upperB(b.size(), L'\0');
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, a.data(), n, upperA.data(), n) != n ||
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, b.data(), n, upperB.data(), n) != n)
        return a == b; // no case mapping to be had: only identical texts are the same
    return upperA == upperB;
}

// The drive and folder part of a path, up to and including its last separator ("C:\a\b\x.exe" gives
// "C:\a\b\"); just the drive for "C:x.exe"; empty for a bare name.
inline std::wstring DriveAndFolderOf(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    if (separator != std::wstring::npos)
        return path.substr(0, separator + 1);
    if (path.size() >= 2 && path[1] == L':')
        return path.substr(0, 2);
    return std::wstring();
}
