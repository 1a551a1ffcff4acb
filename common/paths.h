// Judging Windows paths: what a path really names, where its root ends, whether one folder lies inside
// another. install (destination rule, delete guards) and the uninstall launcher (its DelSelf guard)
// decide what may be written or deleted through these functions only, so that they agree.
#pragma once

#include <string>

namespace paths {

// The absolute path the system would use for `path` (dot elements folded, '/' turned into '\'), with
// the trailing backslash the text had; empty when the system cannot resolve it.
std::wstring FullPath(const std::wstring& path);

// Length of the root part, its closing backslash included when there is one:
//   "C:\x" 3, "C:x" 2 (drive-relative), "\x" 1 (root of the current drive),
//   "\\server\share\x" up to and including the backslash after the share, "\\server\share" all of it,
//   "\\?\C:\x" and "\\.\C:\x" 7, "\\?\UNC\server\share\x" up to the backslash after the share;
//   0 for a relative path.
size_t RootLength(const std::wstring& path);

// A drive root ("X:\") or a network share ("\\server\share") begins the path: it means the same
// whatever the current folder and drive are. Device forms ("\\?\", "\\.\") are not accepted here: the
// command interpreter and most programs do not take them.
bool IsFullyQualified(const std::wstring& path);

// True when the path names nothing but a root (a drive root, a share, or nothing at all).
bool IsRootOnly(const std::wstring& path);

// True when `inner` is `outer` or lies below it: both resolved, letter case ignored, compared by whole
// elements ("C:\ab" is not inside "C:\a").
bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer);
// Both name the same place (resolved, letter case ignored, trailing backslash ignored).
bool SamePath(const std::wstring& a, const std::wstring& b);

// A name that stays inside the folder it is joined to: not empty, not "." or "..", and free of path
// separators, drive colons, wildcards, quotes, redirections and control characters.
bool IsPlainName(const std::wstring& name);

// Characters the command interpreter reads as syntax even inside double quotes, or that make a name
// match something else (wildcards), plus control characters. The uninstall launcher refuses to remove
// a folder whose path holds one, so no destination may hold one either.
bool HasCommandUnsafeCharacter(const std::wstring& text);
// The characters above that can be typed, for messages.
const wchar_t* CommandUnsafeCharacters();

// True when the last element(s) of `folder` (with or without a trailing backslash) are exactly `sub`
// (case-sensitive; `sub` may itself hold several elements) and something lies before them.
bool EndsWithElements(const std::wstring& folder, const std::wstring& sub);

// The last element (without trailing backslashes); empty for a root.
std::wstring LastElement(const std::wstring& path);

// Joins a folder and a name with exactly one backslash between them.
std::wstring Join(const std::wstring& folder, const std::wstring& name);

// A file path as narrow-name calls (Lua, the C library) can open it: its ANSI form when the code page
// spells it exactly, otherwise its short form, which is plain ASCII (a Cyrillic folder on a Western
// system is still reachable that way); the ANSI form with substitutes when there is no short form.
std::string AnsiPath(const std::wstring& path);

std::wstring WithTrailingBackslash(const std::wstring& path);
std::wstring WithoutTrailingBackslash(const std::wstring& path);

} // namespace paths
