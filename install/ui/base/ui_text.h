// Texts and fonts of the skinned user interface: localized texts by key, lines split at line feeds,
// and the point fonts that keep their 96-dpi pixel size at any dpi.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Localized text of key; empty when the key has no text.
std::wstring LangText(const std::wstring& key);
// Localized text of key, or fallback when the language script has no text for it (a key that a
// product's older scripts may lack).
std::wstring LangTextOr(const std::wstring& key, const std::wstring& fallback);
// Lines split at line feeds, each keeping its line feed (a non-empty remainder is the last line).
std::vector<std::wstring> SplitLines(const std::wstring& text);
// A line without its line break, as it is drawn and measured.
std::wstring LineForDrawing(const std::wstring& line);

// Point font for dc: height in tenths of a point scaled by 96 / the device's vertical dpi, output
// precision 7 (outline), the given weight and face; face empty = the localized "Font", else Arial.
HFONT CreateUiFont(HDC dc, int tenthsOfPoint, int weight, const std::wstring& face = std::wstring(),
                   BYTE quality = DEFAULT_QUALITY);
// The control font: 93 tenths, weight 400.
HFONT CreateControlFont(HDC dc);
// The face from the language script, "Arial" when it has none.
std::wstring UiFontFace();

// Colour of a style key of the configuration (black when missing).
COLORREF StyleColor(const std::wstring& key);

// The lines with every line wider than maxWidth (in dc's current font) broken at spaces so that it fits;
// a word wider than that (or a text without spaces) breaks between characters. maxWidth <= 0 keeps the
// lines as they are.
std::vector<std::wstring> WrapLines(HDC dc, const std::vector<std::wstring>& lines, int maxWidth);

// Size of a text drawn in dc's current font (the line break left out).
SIZE TextSize(HDC dc, const std::wstring& text);
// Draws text at (x, y) in dc's current font, colour and background mode; room is where it must fit
// (nullptr: the surface).
void DrawTextAt(HDC dc, int x, int y, const std::wstring& text, const RECT* room = nullptr);

// Where a text was drawn: the rectangle its glyphs take in the device context (measured in the font
// selected there) and the room it was given (empty: the whole surface, the client area of the window
// being painted). Every text of the UI passes here, so that a test can find the ones that do not fit.
struct DrawnText {
    std::wstring text;
    RECT rect;
    RECT room;
};
using DrawnTextObserver = void (*)(void* context, const DrawnText& text);
// One observer at a time, called on the painting thread; nullptr stops watching.
void SetDrawnTextObserver(DrawnTextObserver observer, void* context);
void NoteDrawnText(const std::wstring& text, const RECT& rect, const RECT& room);
