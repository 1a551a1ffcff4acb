/*
 * Judges Windows paths, mostly as text. FullPath resolves a path through GetFullPathNameW and
 * RootLength measures the root that the other helpers never strip or step past; Canonical combines
 * the two, so IsSameOrInside and SamePath compare resolved spellings with letter case ignored. The
 * name, command-character, element and backslash helpers read only the text, and AnsiPath converts
 * a path for narrow-name calls. No state is shared between calls.
 */
#include "common/paths.h"

#include "common/ordinal_text.h"
#include "common/text.h"

#include <windows.h>

#include <cwctype>

namespace paths {
namespace {

bool IsSlash(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Position after "server\share" that begins at `from` (the backslash after the share included when
// there is one); the whole length when the share part is missing.
size_t AfterShare(const std::wstring& path, size_t from) {
    // Example: "\\srv\sh\x" from 2: the server scan stops at 5, the share scan runs from 6 to 8,
    // and the result is 9, just past the share's backslash.
    size_t server = from;
    while (server < path.size() && !IsSlash(path[server]))
        ++server;
    if (server >= path.size())
        return path.size();
    size_t share = server + 1;
    while (share < path.size() && !IsSlash(path[share]))
        ++share;
    return share < path.size() ? share + 1 : path.size();
}

bool SameTextIgnoringCase(const wchar_t* a, size_t n, const wchar_t* b, size_t m) {
    return OrdinalEqualNoCase(std::wstring_view(a, n), std::wstring_view(b, m));
}

// Resolved and without trailing backslashes beyond the root, so that two spellings compare equal.
std::wstring Canonical(const std::wstring& path) {
    std::wstring full = FullPath(path);
    if (full.empty())
        return full;
    const size_t root = RootLength(full);
    while (full.size() > root && IsSlash(full.back()))
        full.pop_back();
    return full;
}

} // namespace

std::wstring FullPath(const std::wstring& path) {
    if (path.empty())
        return {};
    // With no buffer the call returns the size needed, terminator included; a later result at or
    // above that size means the text did not fit, so it is treated as failure.
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), needed, &full[0], nullptr);
    if (written == 0 || written >= needed)
        return {};
    full.resize(written);
    return full;
}

size_t RootLength(const std::wstring& path) {
    // "\\?\UNC\srv\sh" hands AfterShare position 8, just after "UNC\"; "\\?\C:\x" gives 4 + 3 = 7.
    if (path.size() >= 4 && IsSlash(path[0]) && IsSlash(path[1]) && (path[2] == L'?' || path[2] == L'.') &&
        IsSlash(path[3])) {
        const std::wstring rest = path.substr(4);
        if (rest.size() >= 4 && SameTextIgnoringCase(rest.c_str(), 3, L"UNC", 3) && IsSlash(rest[3]))
            return AfterShare(path, 8);
        if (rest.size() >= 2 && std::iswalpha(rest[0]) && rest[1] == L':')
            return 4 + (rest.size() >= 3 && IsSlash(rest[2]) ? 3 : 2);
        // A volume name or another device: up to and including its first backslash.
        size_t end = 4;
        while (end < path.size() && !IsSlash(path[end]))
            ++end;
        return end < path.size() ? end + 1 : path.size();
    }
    if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1]))
        return AfterShare(path, 2);
    if (path.size() >= 2 && std::iswalpha(path[0]) && path[1] == L':')
        return path.size() >= 3 && IsSlash(path[2]) ? 3 : 2;
    if (!path.empty() && IsSlash(path[0]))
        return 1;
    return 0;
}

bool IsFullyQualified(const std::wstring& path) {
    if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && IsSlash(path[2]))
        return true;
    // Five units is the shortest share form, "\\a\b"; a server named "?" or "." is a device prefix
    // and is rejected, as is "\\srv\" with no share after it.
    if (path.size() < 5 || !IsSlash(path[0]) || !IsSlash(path[1]))
        return false;
    size_t server = 2;
    while (server < path.size() && !IsSlash(path[server]))
        ++server;
    const std::wstring serverName = path.substr(2, server - 2);
    if (serverName.empty() || serverName == L"?" || serverName == L"." || server + 1 >= path.size())
        return false;
    return !IsSlash(path[server + 1]); // a share name follows
}

bool IsRootOnly(const std::wstring& path) {
    return RootLength(path) >= path.size();
}

bool IsSameOrInside(const std::wstring& inner, const std::wstring& outer) {
    const std::wstring in = Canonical(inner);
    const std::wstring out = Canonical(outer);
    if (in.empty() || out.empty() || in.size() < out.size())
        return false;
    // The prefix matches, so only the element boundary is left: for "C:\ab" against "C:\a", in[4]
    // is 'b' and the result is false. out ends in a slash only when it is a root such as "C:\".
    if (!SameTextIgnoringCase(in.c_str(), out.size(), out.c_str(), out.size()))
        return false;
    return in.size() == out.size() || IsSlash(out.back()) || IsSlash(in[out.size()]);
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
    const std::wstring x = Canonical(a);
    const std::wstring y = Canonical(b);
    // If y is empty while x is not, the lengths differ, so the comparison fails.
    return !x.empty() && SameTextIgnoringCase(x.c_str(), x.size(), y.c_str(), y.size());
}

bool IsPlainName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..")
        return false;
    // Control characters, NUL included, make the name unusable.
    for (wchar_t c : name)
        if (c < 0x20)
            return false;
    return name.find_first_of(L"\\/:*?\"<>|") == std::wstring::npos;
}

const wchar_t* CommandUnsafeCharacters() {
    return L"\" & | < > ^ % ! * ?";
}

// Tests the same characters that CommandUnsafeCharacters lists, plus every unit below 0x20.
bool HasCommandUnsafeCharacter(const std::wstring& text) {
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

bool EndsWithElements(const std::wstring& folder, const std::wstring& sub) {
    if (sub.empty())
        return false;
    const std::wstring f = WithoutTrailingBackslash(folder);
    // Example: "C:\a\b\" with sub "a\b" gives f "C:\a\b" and start 3; f[2] is a backslash and 3 is
    // not below the root length 3, so the result is true. For "\\srv\sh" with sub "sh", start 5
    // lies inside the root of 7, so the result is false.
    if (f.size() <= sub.size() || f.compare(f.size() - sub.size(), sub.size(), sub) != 0)
        return false;
    const size_t start = f.size() - sub.size();
    return f[start - 1] == L'\\' && start >= RootLength(f);
}

std::wstring LastElement(const std::wstring& path) {
    std::wstring p = path;
    const size_t root = RootLength(p);
    // "C:\a\b\\" is cut to "C:\a\b", then scanned back to "b"; "C:\" leaves nothing past its root
    // and gives empty.
    while (p.size() > root && IsSlash(p.back()))
        p.pop_back();
    if (p.size() <= root)
        return {};
    size_t start = p.size();
    while (start > root && !IsSlash(p[start - 1]))
        --start;
    return p.substr(start);
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    return WithTrailingBackslash(folder) + name;
}

std::string AnsiPath(const std::wstring& path) {
    std::string ansi;
    if (text::WideToCodePageExact(text::kAnsiCodePage, path, ansi))
        return ansi;
    // Reached only when the ANSI round trip changes the text.
    const DWORD needed = GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0)
        return text::WideToAnsi(path);
    std::wstring shortPath(needed, L'\0');
    const DWORD got = GetShortPathNameW(path.c_str(), shortPath.data(), needed);
    // A result of needed or more reports a buffer size rather than a written path, so it is
    // dropped in favour of the lossy ANSI form.
    shortPath.resize(got < needed ? got : 0);
    return text::WideToAnsi(shortPath.empty() ? path : shortPath);
}

std::wstring WithTrailingBackslash(const std::wstring& path) {
    // Only a backslash counts as already there; an empty folder gives "\", so Join("", name)
    // yields "\name".
    return !path.empty() && path.back() == L'\\' ? path : path + L"\\";
}

std::wstring WithoutTrailingBackslash(const std::wstring& path) {
    std::wstring p = path;
    // Root backslashes go too: "C:\" becomes "C:".
    while (!p.empty() && p.back() == L'\\')
        p.pop_back();
    return p;
}

} // namespace paths
