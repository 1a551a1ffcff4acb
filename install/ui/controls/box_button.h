// Common part of the skinned check box and radio button: a button that paints itself as a state image
// in a box followed by its localized text, over the part of its owner's background that lies under it.
// The text may have several lines, and lines wider than the room the owner gives are wrapped.
#pragma once

#include "install/ui/base/window.h"
#include "install/ui/skin/k_image.h"

#include <string>
#include <vector>

class kBoxButton : public CButtonBase {
public:
    kBoxButton() { PaintsItself(); }

    // A few pixels beyond the measured text, so that glyph overhangs are not clipped at the edge.
    static constexpr int kTextSlack = 6;

    BOOL Attach(int id, HWND parent);
    // Loads the size image and the four state images: on, off, on-disabled, off-disabled.
    void SetImages(UINT sizeImage, UINT on, UINT off, UINT onDisabled, UINT offDisabled);
    // Sets the text key, sizes the control to its text and repaints.
    void SetKey(const std::wstring& key);
    // Lines wider than this are wrapped (0: never); set before the text.
    void SetMaxTextWidth(int width) { maxTextWidth_ = width; }
    const std::vector<std::wstring>& Lines() const { return lines_; }

    // The owner window's background and this control's position in it.
    void SetBackground(const CkImage* background, int x, int y);
    void SetBackgroundPosition(int x, int y);
    void SetTextColor(COLORREF color) { textColor_ = color; }
    // Disables the window and shows the disabled images.
    void SetDisabled(bool disabled);

    int GetCheck() const { return checked_; }
    void SetCheck(int checked);
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::wstring& Text() const { return text_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void DoPaint(HDC dc, const RECT& rect) override;
    // The click has been accepted (released over the control): change the state before the owner's
    // notification goes out.
    virtual void OnAcceptedClick() = 0;
    void drawText(HDC dc);
    void applySize();

    CkImage size_, on_, off_, onDisabled_, offDisabled_;
    RECT box_ = {};
    std::wstring key_;
    std::wstring text_;
    std::vector<std::wstring> lines_;
    int maxTextWidth_ = 0;
    int textWidth_ = 0;  // widest line
    int textHeight_ = 0; // the block of lines
    int textX_ = 0;
    int textY_ = 0;
    int width_ = 0;
    int height_ = 30;
    int checked_ = 0;
    bool disabled_ = false;
    const CkImage* background_ = nullptr;
    int bgX_ = 0;
    int bgY_ = 0;
    COLORREF textColor_ = 0;
    bool held_ = false;
};
