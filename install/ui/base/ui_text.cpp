/*
 * These functions look up localized texts and build fonts whose pixel size does not change with
 * dpi. They also measure and draw single lines in the font selected into a device context, and
 * wrap lines to a width. Measuring and drawing first strip the trailing line break with
 * LineForDrawing. WrapLines, FittingPrefix and TextSize all measure in whatever font is selected
 * into dc, so the font must be selected before wrapping. Every line drawn through DrawTextAt is
 * reported to the one observer that SetDrawnTextObserver installed, if any.
 */
#include "install/ui/base/ui_text.h"

#include "install/config/localization.h"
#include "install/config/tiny_lua.h"
#include "common/text.h"

#include <cstdlib>

std::wstring LangText(const std::wstring& key) {
    std::wstring text;
    // When the lookup fails, whatever it left in text is dropped and an empty string is returned.
    if (GetLangText(key, text) < 0)
        return std::wstring();
    return text;
}

std::wstring LangTextOr(const std::wstring& key, const std::wstring& fallback) {
    std::wstring text = LangText(key);
    // A key whose text exists but is empty also yields the fallback.
    return text.empty() ? fallback : text;
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    text::SplitString(text, L'\n', lines, false);
    return lines;
}

std::wstring LineForDrawing(const std::wstring& line) {
    size_t n = line.size();
    // Only a trailing run of line feeds and carriage returns is stripped. For example "ab\r\n"
    // becomes "ab", while a "\r" in the middle stays.
    while (n > 0 && (line[n - 1] == L'\n' || line[n - 1] == L'\r'))
        --n;
    return line.substr(0, n);
}

std::wstring UiFontFace() {
    wchar_t face[32] = {};
    // Both a positive result and a non-empty first character are needed. The 32-character buffer
    // matches LF_FACESIZE.
    if (GetFontName(face) > 0 && face[0])
        return face;
    return L"Arial";
}

HFONT CreateUiFont(HDC dc, int tenthsOfPoint, int weight, const std::wstring& face, BYTE quality) {
    // With no device context, or a device that reports no dpi, 96 is used.
    int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dpi <= 0)
        dpi = 96;
    // Scaling the point size by 96 / dpi before converting it for the device keeps the 96-dpi pixels.
    int tenths = tenthsOfPoint * 96 / dpi;
    LOGFONTW lf = {};
    // The negative height asks GDI for character height rather than cell height. Both divisions
    // truncate. With 93 tenths at 144 dpi: tenths = 93*96/144 = 62, and the height is
    // -(144*62/720) = -12. At 96 dpi: -(96*93/720) = -12, the same pixel size.
    lf.lfHeight = -std::abs(dpi * tenths / 720);
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
    lf.lfQuality = quality;
    std::wstring name = face.empty() ? UiFontFace() : face;
    // A face longer than LF_FACESIZE - 1 characters is cut short, and the copy is always
    // terminated.
    lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
    return ::CreateFontIndirectW(&lf);
}

HFONT CreateControlFont(HDC dc) {
    return CreateUiFont(dc, 93, FW_NORMAL);
}

COLORREF StyleColor(const std::wstring& key) {
    int r = 0, g = 0, b = 0;
    GetStyleColor(key, r, g, b);
    return RGB(r, g, b);
}

SIZE TextSize(HDC dc, const std::wstring& text) {
    SIZE size = {};
    std::wstring line = LineForDrawing(text);
    // An empty line has zero width but the font's full height, so blank lines still take vertical
    // room when stacked.
    if (line.empty()) {
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(dc, &tm);
        size.cy = tm.tmHeight;
        return size;
    }
    ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    return size;
}

namespace {
DrawnTextObserver g_observer = nullptr;
void* g_observerContext = nullptr;
} // namespace

void SetDrawnTextObserver(DrawnTextObserver observer, void* context) {
    g_observer = observer;
    g_observerContext = context;
}

void NoteDrawnText(const std::wstring& text, const RECT& rect, const RECT& room) {
    if (g_observer)
        g_observer(g_observerContext, DrawnText{text, rect, room});
}

void DrawTextAt(HDC dc, int x, int y, const std::wstring& text, const RECT* room) {
    std::wstring line = LineForDrawing(text);
    // Empty lines are neither drawn nor reported to the observer.
    if (line.empty())
        return;
    ::TextOutW(dc, x, y, line.c_str(), static_cast<int>(line.size()));
    if (g_observer) {
        // The extra measuring call is made only while an observer is set.
        SIZE size = TextSize(dc, line);
        NoteDrawnText(line, RECT{x, y, x + size.cx, y + size.cy}, room ? *room : RECT{});
    }
}

namespace {
// Characters of text that fit into maxWidth from its start, at least one.
size_t FittingPrefix(HDC dc, const std::wstring& text, int maxWidth) {
    // A binary search for the longest prefix that fits. mid rounds up, so lo always moves and the
    // loop ends. lo starts at 1, so one character is returned even when it is too wide. For
    // example, with "abcdef" where 3 characters fit: mid=4 is too wide so hi=3, then mid=2 gives
    // lo=2, then mid=3 gives lo=3.
    size_t lo = 1, hi = text.size();
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        if (TextSize(dc, text.substr(0, mid)).cx <= maxWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    // A surrogate pair stays together.
    if (lo < text.size() && lo > 1 && IS_HIGH_SURROGATE(text[lo - 1]))
        --lo;
    return lo;
}
} // namespace

std::vector<std::wstring> WrapLines(HDC dc, const std::vector<std::wstring>& lines, int maxWidth) {
    if (maxWidth <= 0)
        return lines;
    std::vector<std::wstring> out;
    for (const auto& line : lines) {
        std::wstring rest = LineForDrawing(line);
        if (TextSize(dc, rest).cx <= maxWidth) {
            // A line that fits keeps its original line break. The pieces of a broken line are
            // pushed without one.
            out.push_back(line);
            continue;
        }
        while (!rest.empty()) {
            if (TextSize(dc, rest).cx <= maxWidth) {
                out.push_back(rest);
                break;
            }
            // The longest prefix ending before a space that fits.
            size_t cut = std::wstring::npos;
            // Widths grow with the prefix, so the first space whose prefix is too wide ends the
            // search. For "one two three", if "one two" fits but "one two three" does not, cut
            // ends at 7.
            for (size_t pos = rest.find(L' '); pos != std::wstring::npos; pos = rest.find(L' ', pos + 1)) {
                if (TextSize(dc, rest.substr(0, pos)).cx > maxWidth)
                    break;
                cut = pos;
            }
            // cut > 0 rules out an empty piece when the rest starts with a space. Only the one
            // space at cut is dropped.
            if (cut != std::wstring::npos && cut > 0) {
                out.push_back(rest.substr(0, cut));
                rest = rest.substr(cut + 1);
                continue;
            }
            // A word wider than the room (a text without spaces, as Chinese is written) breaks between
            // characters.
            size_t n = FittingPrefix(dc, rest, maxWidth);
            out.push_back(rest.substr(0, n));
            rest = rest.substr(n);
            // Spaces left at the start of the rest after a break between characters are dropped. A
            // rest made only of spaces ends the line.
            size_t first = rest.find_first_not_of(L' ');
            rest = first == std::wstring::npos ? std::wstring() : rest.substr(first);
        }
    }
    return out;
}
