#include "install/engine/product_folder.h"

#include "common/ordinal_text.h"
#include "install/config/tiny_lua.h"

#include <windows.h>

#include <vector>

namespace {

// Each backslash-separated part of a list element must be a plain name.
bool IsUsableSubPath(const std::wstring& element) {
    if (element.empty())
        return false;
    size_t begin = 0;
    while (true) {
        const size_t end = element.find(L'\\', begin);
        if (!IsPlainName(element.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin)))
            return false;
        if (end == std::wstring::npos)
            return true;
        begin = end + 1;
    }
}

// Length of the root part: "C:\" (3), "\\server\share\" and "\\?\C:\" forms; 0 when there is none.
size_t RootLength(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\')
        return 3;
    if (path.compare(0, 4, L"\\\\?\\") == 0 || path.compare(0, 4, L"\\\\.\\") == 0) {
        const std::wstring rest = path.substr(4);
        if (rest.compare(0, 4, L"UNC\\") == 0) {
            const size_t server = path.find(L'\\', 8);
            const size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
            return share == std::wstring::npos ? path.size() : share + 1;
        }
        return 4 + RootLength(rest);
    }
    if (path.compare(0, 2, L"\\\\") == 0) {
        const size_t server = path.find(L'\\', 2);
        const size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path.size() : share + 1;
    }
    return 0;
}

} // namespace

bool IsPlainName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..")
        return false;
    return name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

std::wstring WithTrailingBackslash(const std::wstring& path) {
    return !path.empty() && path.back() == L'\\' ? path : path + L"\\";
}

std::wstring WithoutTrailingBackslash(const std::wstring& path) {
    return !path.empty() && path.back() == L'\\' ? path.substr(0, path.size() - 1) : path;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool MatchProductSubPath(const std::wstring& folder, std::wstring& sub) {
    std::wstring list;
    GetConfigs(list, L"AppSubPathList");
    std::vector<std::wstring> elements;
    SplitString(list, L',', elements, TRUE);
    for (const std::wstring& e : elements) {
        if (IsUsableSubPath(e) && EndsWith(folder, e + L"\\")) {
            sub = e;
            return true;
        }
    }
    return false;
}

bool ResolveProductFolder(const std::wstring& folder, std::wstring& resolved, std::wstring& sub) {
    if (folder.empty())
        return false;
    const DWORD needed = GetFullPathNameW(folder.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return false;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(folder.c_str(), needed, &full[0], nullptr);
    if (written == 0 || written >= needed)
        return false;
    full.resize(written);
    full = WithTrailingBackslash(full);

    const size_t root = RootLength(full);
    if (root == 0 || full.size() <= root)
        return false;
    if (!MatchProductSubPath(full, sub))
        return false;
    // The element must lie below the root, not be the root's own text.
    if (full.size() - sub.size() - 1 < root)
        return false;
    // A junction or symbolic link named like the product would hand its target's contents over.
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    resolved = full;
    return true;
}

namespace {

std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return WithTrailingBackslash(path);
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
    if (written == 0 || written >= needed)
        return WithTrailingBackslash(path);
    full.resize(written);
    return WithTrailingBackslash(full);
}

} // namespace

bool IsSameOrInside(const std::wstring& folder, const std::wstring& outer) {
    const std::wstring inner = FullPath(folder);
    const std::wstring container = FullPath(outer);
    return inner.size() >= container.size() &&
           OrdinalEqualNoCase(std::wstring_view(inner).substr(0, container.size()), container);
}
