// Recognising the product folder of an installation: the folder whose last element(s) are one of the
// names in "AppSubPathList". Every step that deletes or hands over a whole tree asks here first. The
// path judgements themselves are those of common/paths.h.
#pragma once

#include "common/paths.h"

#include <string>
#include <vector>

using paths::IsPlainName;
using paths::IsSameOrInside;
using paths::WithoutTrailingBackslash;
using paths::WithTrailingBackslash;

// The usable elements of "AppSubPathList" (an element whose parts are not all plain names is left out:
// it would match any folder).
std::vector<std::wstring> ProductSubPaths();

// True when every backslash-separated part of `element` is a plain name.
bool IsUsableSubPath(const std::wstring& element);

// First usable element e of "AppSubPathList" for which `folder` ends with e + "\" (case-sensitive).
bool MatchProductSubPath(const std::wstring& folder, std::wstring& sub);

// Resolves `folder` to the absolute folder it really names and accepts it only when the result is a
// product folder: it ends with a list element, is not a drive or share root and is not a link to some
// other place. `resolved` ends with a backslash.
bool ResolveProductFolder(const std::wstring& folder, std::wstring& resolved, std::wstring& sub);

bool EndsWith(const std::wstring& text, const std::wstring& tail);
