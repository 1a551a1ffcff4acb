/*
 * Decides whether a folder is the product's folder. The usable names come from the configuration
 * list "AppSubPathList", and matching tests the folder's tail against them in list order.
 * ResolveProductFolder adds the absolute-path, root and link checks before a tree is treated as
 * the product's.
 */
#include "install/engine/product_folder.h"

#include "install/config/tiny_lua.h"
#include "common/paths.h"

#include <windows.h>

bool IsUsableSubPath(const std::wstring& element) {
    if (element.empty())
        return false;
    size_t begin = 0;
    while (true) {
        // The text is split at each backslash, so "A\B" is accepted only when both "A" and "B" are
        // plain names.
        const size_t end = element.find(L'\\', begin);
        if (!IsPlainName(element.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin)))
            return false;
        if (end == std::wstring::npos)
            return true;
        begin = end + 1;
    }
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::wstring> ProductSubPaths() {
    const std::vector<std::wstring> elements = ConfigList(L"AppSubPathList");
    std::vector<std::wstring> usable;
    for (const std::wstring& e : elements)
        if (IsUsableSubPath(e))
            usable.push_back(e);
    return usable;
}

bool MatchProductSubPath(const std::wstring& folder, std::wstring& sub) {
    for (const std::wstring& e : ProductSubPaths()) {
        // Both tests must hold: the case-sensitive text tail and the element-wise tail from
        // common/paths. The first element in list order that passes both wins.
        if (EndsWith(folder, e + L"\\") && paths::EndsWithElements(folder, e)) {
            sub = e;
            return true;
        }
    }
    return false;
}

bool ResolveProductFolder(const std::wstring& folder, std::wstring& resolved, std::wstring& sub) {
    const std::wstring full = WithTrailingBackslash(paths::FullPath(folder));
    if (full.size() <= 1 || paths::IsRootOnly(full))
        return false;
    // EndsWithElements also makes sure the element lies below the root, not in the root's own text.
    if (!MatchProductSubPath(full, sub))
        return false;
    // A junction or symbolic link named like the product would hand its target's contents over.
    const DWORD attributes = GetFileAttributesW(full.c_str());
    // A folder that does not exist yet gives INVALID_FILE_ATTRIBUTES and is still accepted. Only
    // the final folder's own attributes are looked at.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    resolved = full;
    return true;
}
