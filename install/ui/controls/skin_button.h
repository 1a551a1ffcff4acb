// CxSkinButton: an owner-drawn push button painted from four skin images (normal, pressed, hover,
// disabled), stretched to the size the button keeps. Its window text is a localization key.
#pragma once

#include "install/ui/base/window.h"
#include "install/ui/skin/k_image.h"

class CxSkinButton : public CButtonBase {
public:
    CxSkinButton();

    // Attaches to the dialog item and makes it owner-drawn.
    BOOL Attach(int id, HWND parent);
    // Loads the images (0 = none) and takes the button size from the normal image.
    void SetImages(UINT normal, UINT pressed, UINT hover, UINT disabled);
    // Fixes the size the button keeps (the images are stretched to it).
    void SetFixedSize(int width, int height);
    // The owner window's background, painted under the button; the source is the button's rectangle
    // in its parent.
    void SetBackground(const CkImage* background) { background_ = background; }
    void SetTextColor(COLORREF color) { textColor_ = color; }
    // Sets the caption key and repaints.
    void SetKey(const wchar_t* key);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsHovering() const { return hovering_; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The state drawn is the button's own: pressed, disabled, hovered, focused.
    void DoPaint(HDC dc, const RECT& rect) override;

private:
    void keepSize();
    bool cursorOverButton() const;

    int width_ = 0;
    int height_ = 0;
    UINT ids_[4] = {}; // normal, pressed, disabled, hover
    CkImage normal_, pressed_, disabled_, hover_;
    const CkImage* background_ = nullptr;
    bool hovering_ = false;
    bool held_ = false;
    int textInset_ = 0;
    COLORREF textColor_;
    COLORREF hoverTextColor_;
};
