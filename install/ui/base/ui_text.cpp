#include "install/ui/base/ui_text.h"

#include "install/config/localization.h"
#include "install/config/tiny_lua.h"

#include <cstdlib>

std::wstring LangText(const std::wstring& key) {
    std::wstring text;
    if (GetLangText(key, text) < 0)
        return std::wstring();
    return text;
}

std::wstring LangTextOr(const std::wstring& key, const std::wstring& english) {
    std::wstring text = LangText(key);
    return text.empty() ? english : text;
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    SplitString(text, L'\n', lines, FALSE);
    return lines;
}

std::wstring LineForDrawing(const std::wstring& line) {
    size_t n = line.size();
    while (n > 0 && (line[n - 1] == L'\n' || line[n - 1] == L'\r'))
        --n;
    return line.substr(0, n);
}

std::wstring UiFontFace() {
    wchar_t face[32] = {};
    if (GetFontName(face) > 0 && face[0])
        return face;
    return L"Arial";
}

HFONT CreateUiFont(HDC dc, int tenthsOfPoint, int weight, const std::wstring& face, BYTE quality) {
    int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dpi <= 0)
        dpi = 96;
    // Scaling the point size by 96 / dpi before converting it for the device keeps the 96-dpi pixels.
    int tenths = tenthsOfPoint * 96 / dpi;
    LOGFONTW lf = {};
    lf.lfHeight = -std::abs(dpi * tenths / 720);
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
    lf.lfQuality = quality;
    std::wstring name = face.empty() ? UiFontFace() : face;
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
    if (line.empty()) {
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(dc, &tm);
        size.cy = tm.tmHeight;
        return size;
    }
    ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    return size;
}

void DrawTextAt(HDC dc, int x, int y, const std::wstring& text) {
    std::wstring line = LineForDrawing(text);
    if (!line.empty())
        ::TextOutW(dc, x, y, line.c_str(), static_cast<int>(line.size()));
}

std::vector<std::wstring> WrapLines(HDC dc, const std::vector<std::wstring>& lines, int maxWidth) {
    if (maxWidth <= 0)
        return lines;
    std::vector<std::wstring> out;
    for (const auto& line : lines) {
        std::wstring rest = LineForDrawing(line);
        if (TextSize(dc, rest).cx <= maxWidth) {
            out.push_back(line);
            continue;
        }
        while (!rest.empty()) {
            // The longest prefix ending before a space that fits; at least one word.
            size_t cut = std::wstring::npos;
            for (size_t pos = rest.find(L' '); pos != std::wstring::npos; pos = rest.find(L' ', pos + 1)) {
                if (TextSize(dc, rest.substr(0, pos)).cx > maxWidth)
                    break;
                cut = pos;
            }
            if (TextSize(dc, rest).cx <= maxWidth)
                cut = std::wstring::npos;
            else if (cut == std::wstring::npos)
                cut = rest.find(L' ');
            if (cut == std::wstring::npos) {
                out.push_back(rest);
                break;
            }
            out.push_back(rest.substr(0, cut));
            rest = rest.substr(cut + 1);
        }
    }
    return out;
}
