/*
 * Loads skin images from the program's resources and draws them. A PNG resource is decoded through
 * the GDI+ flat API, copied row by row into a 32-bit top-down DIB section owned by bitmap_, then
 * premultiplied in place; bits_ points into that section's memory, so it is only valid while
 * bitmap_ holds it. Load and CreateFromPixels call Destroy before anything else, and the size
 * fields are set only once createDib succeeds. Draw is a friend and reads these private fields to
 * pick AlphaBlend, StretchBlt or TransparentBlt.
 */
#include "install/ui/skin/k_image.h"

#include "common/scope_guards.h"

#include <gdiplus.h>
#include <objidl.h>

#include <cstring>
#include <utility>

namespace {

// GDI+ is started once for the process, on first use, and left running until the process ends.
bool StartGdiplus() {
    // A local static is initialised exactly once even when threads race to it.
    static const bool started = [] {
        Gdiplus::GdiplusStartupInput input;
        // The token is not kept because GdiplusShutdown is never called.
        ULONG_PTR token = 0;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    return started;
}

// Disposes the decoded bitmap on every return path of decodePng, including the early ones.
struct GpBitmapOwner {
    Gdiplus::GpBitmap* p = nullptr;
    ~GpBitmapOwner() {
        if (p)
            Gdiplus::DllExports::GdipDisposeImage(p);
    }
};

} // namespace

CkImage::~CkImage() {
    Destroy();
}

void CkImage::Destroy() {
    // Releasing the section frees the memory bits_ points into, so bits_ and the sizes must be
    // cleared with it.
    bitmap_.reset();
    standard_.reset();
    bits_ = nullptr;
    width_ = height_ = pitch_ = bpp_ = 0;
    hasAlpha_ = false;
    transparentColor_ = CLR_INVALID;
    transparentIndex_ = -1;
}

int CkImage::Load(UINT id, const wchar_t* type, HMODULE module) {
    // Clearing first means a failed load leaves an empty image rather than the previous one.
    Destroy();
    if (id == 0 || !type)
        return 0;
    if (!module)
        module = ::GetModuleHandleW(nullptr);
    if (::lstrcmpiW(type, L"BITMAP") == 0) {
        standard_.reset(static_cast<HBITMAP>(
            ::LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        return standard_ ? 1 : 0;
    }
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!info)
        return 0;
    DWORD size = ::SizeofResource(module, info);
    HGLOBAL res = ::LoadResource(module, info);
    const void* data = res ? ::LockResource(res) : nullptr;
    if (!data || size == 0)
        return 0;
    decodePng(data, size); // a damaged image leaves the holder empty; the resource was still read
    return 1;
}

bool CkImage::decodePng(const void* data, DWORD size) {
    if (!StartGdiplus())
        return false;
    // CreateStreamOnHGlobal needs a movable block, so the resource bytes are copied into one
    // rather than used in place.
    guard::GlobalMem block(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
    if (!block)
        return false;
    void* dst = ::GlobalLock(block.get());
    if (!dst)
        return false;
    std::memcpy(dst, data, size);
    ::GlobalUnlock(block.get());
    guard::ComPtr<IStream> stream;
    // The stream does not own the block: the guard frees it after the stream is released.
    if (FAILED(::CreateStreamOnHGlobal(block.get(), FALSE, stream.out())))
        return false;
    GpBitmapOwner bmp;
    if (Gdiplus::DllExports::GdipCreateBitmapFromStream(stream.get(), &bmp.p) != Gdiplus::Ok || !bmp.p)
        return false;
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bmp.p, &w);
    Gdiplus::DllExports::GdipGetImageHeight(bmp.p, &h);
    // The cap keeps the index arithmetic in int: 16384 * 16384 pixels is 268435456, and a row is
    // 65536 bytes.
    if (w == 0 || h == 0 || w > 16384 || h > 16384)
        return false;
    Gdiplus::GpRect rect(0, 0, static_cast<INT>(w), static_cast<INT>(h));
    Gdiplus::BitmapData locked = {};
    // Locking as 32bppARGB converts any source format to B, G, R, A bytes, the same layout as the
    // DIB.
    if (Gdiplus::DllExports::GdipBitmapLockBits(bmp.p, &rect, Gdiplus::ImageLockModeRead,
                                                PixelFormat32bppARGB, &locked) != Gdiplus::Ok)
        return false;
    bool ok = createDib(static_cast<int>(w), static_cast<int>(h));
    if (ok) {
        // The locked stride can differ from w * 4, so rows are copied one by one while the DIB's
        // rows are packed.
        for (UINT y = 0; y < h; ++y)
            std::memcpy(bits_ + static_cast<size_t>(y) * w,
                        static_cast<const BYTE*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride,
                        static_cast<size_t>(w) * 4);
        // Every decoded PNG counts as having alpha, even a fully opaque one, so Draw always
        // alpha-blends it.
        hasAlpha_ = true;
        premultiply();
    }
    Gdiplus::DllExports::GdipBitmapUnlockBits(bmp.p, &locked);
    return ok;
}

bool CkImage::CreateFromPixels(int width, int height, const uint32_t* bgra) {
    Destroy();
    if (width <= 0 || height <= 0 || !bgra || !createDib(width, height))
        return false;
    // bgra must hold width * height packed pixels.
    std::memcpy(bits_, bgra, static_cast<size_t>(width) * height * 4);
    hasAlpha_ = true;
    premultiply();
    return true;
}

bool CkImage::createDib(int width, int height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // With a negative height, row 0 is the top, so bits_[y * width_ + x] is pixel (x, y). 32-bit
    // rows need no padding, which is why pitch is width * 4.
    bi.bmiHeader.biHeight = -height; // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    guard::Bitmap bmp(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bmp || !bits)
        return false;
    // The fields change only on success; a failed DIB leaves the image as Destroy left it.
    bitmap_ = std::move(bmp);
    bits_ = static_cast<uint32_t*>(bits);
    width_ = width;
    height_ = height;
    pitch_ = width * 4;
    bpp_ = 32;
    return true;
}

// Per-pixel blending wants premultiplied colours. As a side effect every fully transparent pixel and
// every pure black one ends up as colour 0, which is what the region builders cut out.
void CkImage::premultiply() {
    if (bpp_ != 32)
        return;
    for (int x = 0; x < width_; ++x) {
        for (int y = 0; y < height_; ++y) {
            uint32_t p = bits_[y * width_ + x];
            uint32_t a = p >> 24;
            // Truncating integer scaling: with a = 128 and blue 200, 200 * 128 / 255 gives 100;
            // with a = 0 every channel becomes 0.
            uint32_t b = (p & 0xFF) * a / 255;
            uint32_t g = ((p >> 8) & 0xFF) * a / 255;
            uint32_t r = ((p >> 16) & 0xFF) * a / 255;
            bits_[y * width_ + x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

uint32_t CkImage::PixelAt(int x, int y) const {
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return bits_[y * width_ + x];
}

COLORREF CkImage::PixelColor(int x, int y) const {
    uint32_t p = PixelAt(x, y);
    // RGB reorders the BGRA channels into 0x00BBGGRR and drops alpha.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

BOOL Draw(HDC dc, const CkImage* image, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
          int srcHeight) {
    if (!dc || !image || image->IsNull() || width <= 0 || height <= 0)
        return FALSE;
    // Clip the source to the image; blits with a source outside the bitmap fail outright.
    if (srcX < 0) {
        // For example, with srcX = -10 and srcWidth = 50 the source becomes columns 0 to 39. The
        // destination is not shrunk, so those 40 columns stretch over the whole width.
        srcWidth += srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        srcHeight += srcY;
        srcY = 0;
    }
    if (srcX + srcWidth > image->width_)
        srcWidth = image->width_ - srcX;
    if (srcY + srcHeight > image->height_)
        srcHeight = image->height_ - srcY;
    if (srcWidth <= 0 || srcHeight <= 0)
        return FALSE;
    guard::MemDc mem(::CreateCompatibleDC(dc));
    if (!mem)
        return FALSE;
    guard::Selected sel(mem.get(), image->bitmap_.get());
    // A transparent colour or index takes precedence over per-pixel alpha.
    if (image->transparentColor_ == CLR_INVALID && image->transparentIndex_ < 0) {
        if (image->hasAlpha_) {
            // AC_SRC_ALPHA expects premultiplied pixels, which is what premultiply produced.
            BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            return ::AlphaBlend(dc, x, y, width, height, mem.get(), srcX, srcY, srcWidth, srcHeight, bf);
        }
        ::SetStretchBltMode(dc, COLORONCOLOR);
        return ::StretchBlt(dc, x, y, width, height, mem.get(), srcX, srcY, srcWidth, srcHeight, SRCCOPY);
    }
    COLORREF key = image->transparentColor_;
    if (key == CLR_INVALID) {
        RGBQUAD entry = {};
        // Reads one entry from the selected section's colour table; when no entry is copied,
        // nothing is drawn.
        if (::GetDIBColorTable(mem.get(), static_cast<UINT>(image->transparentIndex_), 1, &entry) != 1)
            return FALSE;
        key = RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
    }
    return ::TransparentBlt(dc, x, y, width, height, mem.get(), srcX, srcY, srcWidth, srcHeight, key);
}
