// Text conversions between the system's wide strings (UTF-16) and UTF-8 or a code page. Every
// deliverable, test and tool converts through these functions, so that they all treat bad text alike.
//
// The policy, for every function below:
// - A conversion never fails as a whole and never drops the rest of the text: a byte sequence that is
//   not valid UTF-8 (or not valid in the code page) becomes U+FFFD, the replacement character; a lone
//   surrogate becomes U+FFFD in UTF-8; a character a code page cannot hold becomes its nearest
//   look-alike or the code page's default character ('?'). The system performs the conversion, so
//   Windows XP, whose converter drops invalid UTF-8 instead of replacing it, drops it.
// - Empty in, empty out; a null pointer is an empty text; an unknown code page gives an empty text.
// - The length of a view is the length converted: embedded NULs pass through like any other character.
//   The pointer forms stop at the terminator.
// - Texts longer than the system's converter takes at once (its lengths are int) are converted piece by
//   piece; a piece never ends inside a UTF-8 sequence or a surrogate pair.
// Where a caller must know that nothing was replaced (a file name that must stay exact),
// WideToCodePageExact answers that instead of substituting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

// The code pages the product uses (the values of CP_ACP and CP_UTF8).
constexpr unsigned kAnsiCodePage = 0;
constexpr unsigned kUtf8CodePage = 65001;

std::wstring Utf8ToWide(std::string_view utf8);
std::wstring Utf8ToWide(const char* utf8);
std::string WideToUtf8(std::wstring_view wide);
std::string WideToUtf8(const wchar_t* wide);

std::wstring CodePageToWide(unsigned codePage, std::string_view bytes);
std::string WideToCodePage(unsigned codePage, std::wstring_view wide);

// The ANSI code page of the system (what narrow Win32 calls, the C library and Lua use for names).
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);

// The text in the code page only when every character converts to itself (no best fit, no default
// character, no lone surrogate for UTF-8); false otherwise, `out` then empty. An empty text is exact.
bool WideToCodePageExact(unsigned codePage, std::wstring_view wide, std::string& out);

// Comma lists and the like: empty elements between delimiters are kept, a trailing delimiter adds no
// element, an empty text gives none, nothing is trimmed. Without dropDelimiter each element keeps its
// delimiter. The elements are appended to `out`.
void SplitString(std::wstring_view list, wchar_t delimiter, std::vector<std::wstring>& out,
                 bool dropDelimiter);

namespace detail {
// The conversions above with a chosen piece length, so that tests can reach the piecewise path with
// small texts.
std::wstring CodePageToWide(unsigned codePage, std::string_view bytes, size_t pieceUnits);
std::string WideToCodePage(unsigned codePage, std::wstring_view wide, size_t pieceUnits);
} // namespace detail

} // namespace text
