// Recognising the product folder of an installation: the folder whose last element(s) are one of the
// names in "AppSubPathList". Every step that deletes or hands over a whole tree asks here first.
#pragma once

#include <string>

// First usable element e of "AppSubPathList" for which `folder` ends with e + "\" (case-sensitive).
// Empty elements and elements with "." or ".." parts are never used: they would match any folder.
bool MatchProductSubPath(const std::wstring& folder, std::wstring& sub);

// Resolves `folder` to the absolute folder it really names and accepts it only when the result is a
// product folder: it ends with a list element, is not a drive or share root and is not a link to some
// other place. `resolved` ends with a backslash.
bool ResolveProductFolder(const std::wstring& folder, std::wstring& resolved, std::wstring& sub);

// True for a name that stays inside the folder it is joined to: not empty, not "." or "..", and free of
// path separators, drive colons and wildcards.
bool IsPlainName(const std::wstring& name);

// True when `folder` is `outer` or lies below it (both resolved, letter case ignored).
bool IsSameOrInside(const std::wstring& folder, const std::wstring& outer);

std::wstring WithTrailingBackslash(const std::wstring& path);
std::wstring WithoutTrailingBackslash(const std::wstring& path);
bool EndsWith(const std::wstring& text, const std::wstring& tail);
