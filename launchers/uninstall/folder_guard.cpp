#include "launchers/uninstall/folder_guard.h"

#include <windows.h>

#include <cwctype>

namespace {

// Only a folder inside one of the product's folders may be removed.
constexpr wchar_t kProductMarker[] = L"\\Parvel";

// Inside double quotes cmd still expands %VAR% (and !VAR! where delayed expansion is switched on in the
// registry), a quote ends the quoting and lets & | < > ^ act as syntax again. Wildcards would make the
// existence test match a different entry than rmdir removes.
bool HasUnsafeCharacter(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < 0x20)
            return true;
        switch (c) {
        case L'"':
        case L'&':
        case L'|':
        case L'<':
        case L'>':
        case L'^':
        case L'%':
        case L'!':
        case L'*':
        case L'?':
            return true;
        default:
            break;
        }
    }
    return false;
}

bool IsSlash(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// "X:\..." or "\\server\share\..."; no "\\?\" or "\\.\" device forms.
bool IsFullyQualified(const std::wstring& text) {
    if (text.size() >= 3 && std::iswalpha(text[0]) && text[1] == L':' && IsSlash(text[2]))
        return true;
    if (text.size() >= 3 && IsSlash(text[0]) && IsSlash(text[1]))
        return text[2] != L'?' && text[2] != L'.' && !IsSlash(text[2]);
    return false;
}

std::wstring FullPathOf(const std::wstring& text) {
    DWORD needed = GetFullPathNameW(text.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    DWORD got = GetFullPathNameW(text.c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed)
        return {};
    full.resize(got);
    return full;
}

} // namespace

FolderVerdict CheckFolderToRemove(const std::wstring& text, std::wstring& resolved) {
    resolved.clear();
    if (text.find(L';') != std::wstring::npos)
        return FolderVerdict::MultipleParts;
    if (HasUnsafeCharacter(text))
        return FolderVerdict::UnsafeText;
    if (!IsFullyQualified(text))
        return FolderVerdict::NotAbsolute;

    // The guard has to hold for the folder rmdir would really remove, not for the text: a text like
    // "C:\Parvel\..\.." names the drive root.
    std::wstring full = FullPathOf(text);
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back(); // the existence test cannot find a folder named with a trailing backslash
    if (full.empty() || full.find(kProductMarker) == std::wstring::npos)
        return FolderVerdict::NotProduct;
    resolved = full;
    return FolderVerdict::Remove;
}

const wchar_t* FolderVerdictName(FolderVerdict verdict) {
    switch (verdict) {
    case FolderVerdict::Remove:
        return L"remove";
    case FolderVerdict::NotProduct:
        return L"not inside a product folder";
    case FolderVerdict::UnsafeText:
        return L"characters the command interpreter would read as syntax";
    case FolderVerdict::NotAbsolute:
        return L"not a full path";
    case FolderVerdict::MultipleParts:
        return L"more than one folder part";
    }
    return L"";
}
