#include "common/text.h"

#include <windows.h>

#include <algorithm>

namespace text {
namespace {

// Small enough that no piece's result overflows the converter's int lengths (a wide unit takes at
// most four bytes in any code page), large enough that real texts are converted in one go.
constexpr size_t kPieceUnits = size_t{1} << 28;

// How far back a code page piece looks for a byte that cannot be inside a character: no multi-byte
// code page uses a byte below 0x30 as a lead or trail byte (GB18030 uses the digits inside its
// four-byte characters, so the bound is not 0x40).
constexpr size_t kCodePageBoundarySearch = 4096;

bool IsUtf8Continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

size_t NarrowPieceLength(unsigned codePage, std::string_view bytes, size_t at, size_t piece) {
    size_t n = std::min(piece, bytes.size() - at);
    if (at + n == bytes.size())
        return n;
    if (codePage == kUtf8CodePage) {
        size_t cut = n;
        for (int back = 0; back < 3 && cut > 1 && IsUtf8Continuation(bytes[at + cut]); ++back)
            --cut;
        return IsUtf8Continuation(bytes[at + cut]) ? n : cut;
    }
    const size_t floor = n > kCodePageBoundarySearch ? n - kCodePageBoundarySearch : 0;
    for (size_t cut = n; cut > floor && cut > 1; --cut) {
        if (static_cast<unsigned char>(bytes[at + cut - 1]) < 0x30)
            return cut;
    }
    return n;
}

size_t WidePieceLength(std::wstring_view wide, size_t at, size_t piece) {
    size_t n = std::min(piece, wide.size() - at);
    if (at + n < wide.size() && n > 1 && IS_HIGH_SURROGATE(wide[at + n - 1]))
        --n; // the pair goes to the next piece whole
    return n;
}

} // namespace

namespace detail {

std::wstring CodePageToWide(unsigned codePage, std::string_view bytes, size_t pieceUnits) {
    std::wstring out;
    const size_t piece = std::clamp<size_t>(pieceUnits, 4, kPieceUnits);
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = NarrowPieceLength(codePage, bytes, at, piece);
        const int inUnits = static_cast<int>(n);
        const int needed = MultiByteToWideChar(codePage, 0, bytes.data() + at, inUnits, nullptr, 0);
        if (needed <= 0)
            return {};
        const size_t old = out.size();
        out.resize(old + static_cast<size_t>(needed));
        if (MultiByteToWideChar(codePage, 0, bytes.data() + at, inUnits, out.data() + old, needed) != needed)
            return {};
        at += n;
    }
    return out;
}

std::string WideToCodePage(unsigned codePage, std::wstring_view wide, size_t pieceUnits) {
    std::string out;
    const size_t piece = std::clamp<size_t>(pieceUnits, 2, kPieceUnits);
    for (size_t at = 0; at < wide.size();) {
        const size_t n = WidePieceLength(wide, at, piece);
        const int inUnits = static_cast<int>(n);
        const int needed =
            WideCharToMultiByte(codePage, 0, wide.data() + at, inUnits, nullptr, 0, nullptr, nullptr);
        if (needed <= 0)
            return {};
        const size_t old = out.size();
        out.resize(old + static_cast<size_t>(needed));
        if (WideCharToMultiByte(codePage, 0, wide.data() + at, inUnits, out.data() + old, needed, nullptr,
                                nullptr) != needed)
            return {};
        at += n;
    }
    return out;
}

} // namespace detail

std::wstring CodePageToWide(unsigned codePage, std::string_view bytes) {
    return detail::CodePageToWide(codePage, bytes, kPieceUnits);
}

std::string WideToCodePage(unsigned codePage, std::wstring_view wide) {
    return detail::WideToCodePage(codePage, wide, kPieceUnits);
}

std::wstring Utf8ToWide(std::string_view utf8) {
    return CodePageToWide(kUtf8CodePage, utf8);
}

std::wstring Utf8ToWide(const char* utf8) {
    return utf8 ? Utf8ToWide(std::string_view(utf8)) : std::wstring();
}

std::string WideToUtf8(std::wstring_view wide) {
    return WideToCodePage(kUtf8CodePage, wide);
}

std::string WideToUtf8(const wchar_t* wide) {
    return wide ? WideToUtf8(std::wstring_view(wide)) : std::string();
}

std::wstring AnsiToWide(std::string_view ansi) {
    return CodePageToWide(kAnsiCodePage, ansi);
}

std::string WideToAnsi(std::wstring_view wide) {
    return WideToCodePage(kAnsiCodePage, wide);
}

// Judged by the way back: whatever the code page substituted (a look-alike, its default character,
// U+FFFD for a lone surrogate) does not read back as the original. This asks nothing of the flags a
// code page accepts (UTF-8 and several others refuse the best-fit flags).
bool WideToCodePageExact(unsigned codePage, std::wstring_view wide, std::string& out) {
    out = WideToCodePage(codePage, wide);
    if (CodePageToWide(codePage, out) == wide)
        return true;
    out.clear();
    return false;
}

void SplitString(std::wstring_view list, wchar_t delimiter, std::vector<std::wstring>& out,
                 bool dropDelimiter) {
    for (size_t p = list.find(delimiter); p != std::wstring_view::npos; p = list.find(delimiter)) {
        out.emplace_back(list.substr(0, dropDelimiter ? p : p + 1));
        list.remove_prefix(p + 1);
    }
    if (!list.empty())
        out.emplace_back(list);
}

} // namespace text
