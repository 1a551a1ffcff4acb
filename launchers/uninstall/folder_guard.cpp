#include "launchers/uninstall/folder_guard.h"

#include "common/paths.h"

#include <windows.h>

namespace {

// The product folders of this product all begin so ("AppSubPathList"); the launcher reads no
// configuration, so the name is built in.
constexpr wchar_t kProductFolderPrefix[] = L"Parvel";

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsPlainDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace

FolderVerdict CheckFolderText(const std::wstring& text, std::wstring& resolved) {
    resolved.clear();
    if (text.find(L';') != std::wstring::npos)
        return FolderVerdict::MultipleParts;
    // Inside double quotes cmd still expands %VAR% (and !VAR! where delayed expansion is switched on),
    // a quote ends the quoting and lets & | < > ^ act as syntax again; wildcards would make the
    // existence test match a different entry than rmdir removes.
    if (paths::HasCommandUnsafeCharacter(text))
        return FolderVerdict::UnsafeText;
    if (!paths::IsFullyQualified(text))
        return FolderVerdict::NotAbsolute;

    // The guard has to hold for the folder rmdir would really remove, not for the text: a text like
    // "C:\Parvel\..\.." names the drive root.
    std::wstring full = paths::FullPath(text);
    const size_t root = paths::RootLength(full);
    while (full.size() > root && full.back() == L'\\')
        full.pop_back(); // the existence test cannot find a folder named with a trailing backslash
    // The last element must be a product folder's name; a share or drive root never is.
    const std::wstring last = paths::LastElement(full);
    if (full.empty() || paths::IsRootOnly(full) ||
        last.compare(0, wcslen(kProductFolderPrefix), kProductFolderPrefix) != 0)
        return FolderVerdict::NotProduct;
    resolved = full;
    return FolderVerdict::Remove;
}

FolderVerdict CheckFolderToRemove(const std::wstring& text, std::wstring& resolved) {
    const FolderVerdict verdict = CheckFolderText(text, resolved);
    if (verdict != FolderVerdict::Remove)
        return verdict;
    // A user's folder that happens to be named like the product ("C:\Users\Parvelina") holds no
    // installed copy: install leaves the copy's Uninstall folder in place for this launcher to remove.
    if (!IsPlainDirectory(resolved) || !IsPlainDirectory(resolved + L"\\Uninstall") ||
        !IsFile(resolved + L"\\Uninstall\\Uninstall.exe") ||
        !IsFile(resolved + L"\\Uninstall\\install.exe")) {
        resolved.clear();
        return FolderVerdict::NotInstalledCopy;
    }
    return FolderVerdict::Remove;
}

const wchar_t* FolderVerdictName(FolderVerdict verdict) {
    switch (verdict) {
    case FolderVerdict::Remove:
        return L"remove";
    case FolderVerdict::NotProduct:
        return L"not a product folder";
    case FolderVerdict::UnsafeText:
        return L"characters the command interpreter would read as syntax";
    case FolderVerdict::NotAbsolute:
        return L"not a full path";
    case FolderVerdict::MultipleParts:
        return L"more than one folder part";
    case FolderVerdict::NotInstalledCopy:
        return L"not an installed copy";
    }
    return L"";
}
