// A skin image: a 32-bit top-down DIB section with premultiplied alpha, loaded from an "RCPNG"
// resource (a whole PNG file) of the program, and drawn with per-pixel alpha blending.
#pragma once

#include "common/scope_guards.h"

#include <windows.h>

#include <cstdint>

class CkImage {
public:
    CkImage() = default;
    ~CkImage();
    CkImage(const CkImage&) = delete;
    CkImage& operator=(const CkImage&) = delete;

    // 1 when the resource was found and read (a PNG that fails to decode still gives 1 and leaves the
    // image not loaded), 0 when it is not in the module or cannot be loaded. type "BITMAP" loads a
    // standard bitmap resource into the second handle instead.
    int Load(UINT id, const wchar_t* type = L"RCPNG", HMODULE module = nullptr);

    // Builds the image from straight-alpha BGRA pixels (rows top-down), premultiplying them as Load
    // does. For images made by the program itself and for tests.
    bool CreateFromPixels(int width, int height, const uint32_t* bgra);

    bool IsNull() const { return !bitmap_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetBPP() const { return bpp_; }
    bool HasAlpha() const { return hasAlpha_; }
    HBITMAP GetBitmap() const { return bitmap_.get(); }
    HBITMAP GetStandardBitmap() const { return standard_.get(); }
    // Premultiplied BGRA of pixel (x, y); 0 outside the image.
    uint32_t PixelAt(int x, int y) const;
    // The pixel as a colour reference, as a device context would report it.
    COLORREF PixelColor(int x, int y) const;
    const uint32_t* Bits() const { return bits_; }

    void SetTransparentColor(COLORREF color) { transparentColor_ = color; }
    void SetTransparentIndex(LONG index) { transparentIndex_ = index; }

    void Destroy();

private:
    friend BOOL Draw(HDC, const CkImage*, int, int, int, int, int, int, int, int);
    bool createDib(int width, int height);
    bool decodePng(const void* data, DWORD size);
    void premultiply();

    guard::Bitmap bitmap_;
    uint32_t* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    int bpp_ = 0;
    bool hasAlpha_ = false;
    COLORREF transparentColor_ = CLR_INVALID;
    LONG transparentIndex_ = -1;
    guard::Bitmap standard_;
};

// Draws the source rectangle of the image stretched into the destination rectangle: alpha-blended
// (source over, constant alpha 255, per-pixel alpha) for images with alpha, stretch-copied otherwise,
// transparent-blitted when a transparent colour or index is set. Empty images and empty rectangles
// draw nothing. The source rectangle is clipped to the image. Returns the blit's result.
BOOL Draw(HDC dc, const CkImage* image, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
          int srcHeight);
// Whole image into the destination rectangle.
inline BOOL Draw(HDC dc, const CkImage* image, int x, int y, int width, int height) {
    return image ? Draw(dc, image, x, y, width, height, 0, 0, image->GetWidth(), image->GetHeight()) : FALSE;
}
