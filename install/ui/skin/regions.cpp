#include "install/ui/skin/regions.h"

#include "common/scope_guards.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Collects the kept pixels as horizontal runs, row by row, merging a row into the band above when its
// runs are the same, and creates the region once with ExtCreateRegion.
class RunCollector {
public:
    explicit RunCollector(int width, int height) : w_(width), h_(height) {}
    // kept(x) tells whether pixel x of row y stays.
    template <typename Kept> void addRow(int y, Kept kept) {
        row_.clear();
        for (int x = 0; x < w_;) {
            if (!kept(x)) {
                ++x;
                continue;
            }
            int x0 = x;
            while (x < w_ && kept(x))
                ++x;
            row_.push_back(RECT{x0, y, x, y + 1});
        }
        commitRow(y);
    }
    // The same for a row given as bytes, non-zero for a kept pixel: a kept run ends where memchr finds
    // the next cut byte.
    void addBytes(int y, const unsigned char* p) {
        row_.clear();
        for (int x = 0; x < w_;) {
            while (x < w_ && !p[x])
                ++x;
            if (x >= w_)
                break;
            const void* cut = std::memchr(p + x, 0, static_cast<size_t>(w_ - x));
            int end = cut ? static_cast<int>(static_cast<const unsigned char*>(cut) - p) : w_;
            row_.push_back(RECT{x, y, end, y + 1});
            x = end;
        }
        commitRow(y);
    }
    HRGN build() const {
        RGNDATAHEADER header = {};
        header.dwSize = sizeof(RGNDATAHEADER);
        header.iType = RDH_RECTANGLES;
        header.nCount = static_cast<DWORD>(rects_.size());
        header.nRgnSize = static_cast<DWORD>(rects_.size() * sizeof(RECT));
        header.rcBound = RECT{0, 0, w_, h_};
        std::vector<BYTE> data(sizeof(RGNDATAHEADER) + rects_.size() * sizeof(RECT));
        std::memcpy(data.data(), &header, sizeof(header));
        if (!rects_.empty())
            std::memcpy(data.data() + sizeof(header), rects_.data(), rects_.size() * sizeof(RECT));
        return ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                                 reinterpret_cast<RGNDATA*>(data.data()));
    }

private:
    // Adds the runs of row y, merging them into the band above when they are the same.
    void commitRow(int y) {
        if (row_.empty())
            return;
        bool same = !rects_.empty() && rects_.size() - band_ == row_.size() && rects_.back().bottom == y;
        for (size_t i = 0; same && i < row_.size(); ++i)
            same = rects_[band_ + i].left == row_[i].left && rects_[band_ + i].right == row_[i].right;
        if (same) {
            for (size_t i = band_; i < rects_.size(); ++i)
                rects_[i].bottom = y + 1;
        } else {
            band_ = rects_.size();
            rects_.insert(rects_.end(), row_.begin(), row_.end());
        }
    }

    int w_, h_;
    std::vector<RECT> rects_;
    std::vector<RECT> row_;
    size_t band_ = 0; // first rectangle of the last band
};

// Kept pixels of a stretched target, one byte per pixel, row-major; starts all kept. Rows that lose no
// pixel are not scanned again: most of a stretched target is whole rows.
class Mask {
public:
    Mask(int width, int height)
        : w_(width), h_(height), kept_(static_cast<size_t>(width) * height, 1),
          rowCut_(static_cast<size_t>(height), 0) {}
    // Cutting a pixel twice leaves it cut; positions outside the target are ignored.
    void cut(int x, int y) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) {
            kept_[static_cast<size_t>(y) * w_ + x] = 0;
            rowCut_[static_cast<size_t>(y)] = 1;
        }
    }
    HRGN build() const {
        RunCollector runs(w_, h_);
        for (int y = 0; y < h_; ++y) {
            if (!rowCut_[static_cast<size_t>(y)]) {
                runs.addRow(y, [](int) { return true; });
                continue;
            }
            runs.addBytes(y, &kept_[static_cast<size_t>(y) * w_]);
        }
        return runs.build();
    }

private:
    int w_, h_;
    std::vector<unsigned char> kept_;
    std::vector<unsigned char> rowCut_;
};

// Whether pixel x of an image row is cut (colour 0: fully transparent, or pure black).
inline bool Cut(const uint32_t* row, int x) {
    return (row[x] & 0x00FFFFFF) == 0;
}

bool Usable(const CkImage* image, HRGN* region) {
    if (region)
        *region = nullptr;
    return region && image && !image->IsNull() && image->Bits() != nullptr;
}

// Where the rule of a stretched image sends one cut source pixel, along one axis: calls cut(t) for
// every target position it covers. Corner pixels (outside the middle band on both axes) are handled by
// the caller; this is the edge-band rule.
template <typename F> void MapBand(int s, const StretchZones& z, F cut) {
    if (s == z.middle) {
        for (int i = 0; i <= z.delta; ++i)
            cut(z.middle + i);
    }
}

} // namespace

StretchZones ComputeStretchZones(int imageSize, int targetSize) {
    int half = imageSize / 2;
    int delta = targetSize - imageSize;
    if (delta >= 0)
        return StretchZones{half, half, half, delta};
    return StretchZones{targetSize / 2, targetSize / 2 - delta - 1, targetSize / 2, delta};
}

BOOL RegionFromImage(const CkImage* image, HRGN* region) {
    if (!Usable(image, region))
        return FALSE;
    int w = image->GetWidth(), h = image->GetHeight();
    RunCollector runs(w, h);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = image->Bits() + static_cast<size_t>(y) * w;
        runs.addRow(y, [row](int x) { return !Cut(row, x); });
    }
    *region = runs.build();
    return *region != nullptr;
}

BOOL RegionFromImageStretchedX(const CkImage* image, int targetWidth, HRGN* region, int* count) {
    if (count)
        *count = 0;
    if (!Usable(image, region) || targetWidth <= 0)
        return FALSE;
    int w = image->GetWidth(), h = image->GetHeight();
    int half = w / 2, extra = targetWidth - w;
    // Made at the first cut pixel: an image without any gives the whole rectangle.
    std::unique_ptr<Mask> mask;
    int left = 0;
    for (int y = 0; y < h; ++y) { // rows outer: the pixels are read in memory order
        const uint32_t* row = image->Bits() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x) {
            if (!Cut(row, x))
                continue;
            if (!mask)
                mask = std::make_unique<Mask>(targetWidth, h);
            if (x < half) {
                mask->cut(x, y);
                ++left;
            } else if (x > half) {
                mask->cut(x + extra, y);
            } else {
                for (int i = 0; i <= extra; ++i)
                    mask->cut(half + i, y);
            }
        }
    }
    if (count)
        *count = left;
    *region = mask ? mask->build() : ::CreateRectRgn(0, 0, targetWidth, h);
    return *region != nullptr;
}

BOOL RegionFromImageStretched(const CkImage* image, int targetWidth, int targetHeight, HRGN* region,
                              int* leftCount, int* topCount) {
    if (leftCount)
        *leftCount = 0;
    if (topCount)
        *topCount = 0;
    if (!Usable(image, region) || targetWidth <= 0 || targetHeight <= 0)
        return FALSE;
    int w = image->GetWidth(), h = image->GetHeight();
    StretchZones zx = ComputeStretchZones(w, targetWidth);
    StretchZones zy = ComputeStretchZones(h, targetHeight);
    // Made at the first cut pixel: an image without any gives the whole rectangle.
    std::unique_ptr<Mask> mask;
    int left = 0, top = 0;
    for (int y = 0; y < h; ++y) { // rows outer: the pixels are read in memory order
        const uint32_t* row = image->Bits() + static_cast<size_t>(y) * w;
        bool cornerY = y < zy.end || y > zy.start;
        for (int x = 0; x < w; ++x) {
            if (!Cut(row, x))
                continue;
            if (!mask)
                mask = std::make_unique<Mask>(targetWidth, targetHeight);
            bool cornerX = x < zx.end || x > zx.start;
            if (cornerX && cornerY) {
                int tx = x > zx.start ? x + zx.delta : x;
                int ty = y > zy.start ? y + zy.delta : y;
                if (x < zx.end)
                    ++left;
                if (y < zy.end)
                    ++top;
                mask->cut(tx, ty);
                continue;
            }
            int tx = x > zx.middle ? x + zx.delta : x;
            int ty = y > zy.middle ? y + zy.delta : y;
            MapBand(x, zx, [&](int t) { mask->cut(t, ty); });
            MapBand(y, zy, [&](int t) { mask->cut(tx, t); });
        }
    }
    if (leftCount)
        *leftCount = left;
    if (topCount)
        *topCount = top;
    *region = mask ? mask->build() : ::CreateRectRgn(0, 0, targetWidth, targetHeight);
    return *region != nullptr;
}

// ---- reference builders -------------------------------------------------------------------------

namespace {

// Reads pixels the slow way, through a memory DC holding the image.
class PixelReader {
public:
    explicit PixelReader(const CkImage* image)
        : dc_(::CreateCompatibleDC(nullptr)), sel_(dc_.get(), image->GetBitmap()) {}
    bool cut(int x, int y) const { return ::GetPixel(dc_.get(), x, y) == 0; }

private:
    guard::MemDc dc_;
    guard::Selected sel_;
};

// Removes the 1 x 1 square at (x, y) from region. Removal, not exclusive-or: a square that two source
// pixels map to stays removed.
void RemoveSquare(HRGN region, int x, int y) {
    guard::GdiObject square(::CreateRectRgn(x, y, x + 1, y + 1));
    ::CombineRgn(region, region, static_cast<HRGN>(square.get()), RGN_DIFF);
}

} // namespace

BOOL RegionFromImagePerPixel(const CkImage* image, HRGN* region) {
    if (!Usable(image, region))
        return FALSE;
    PixelReader px(image);
    HRGN rgn = ::CreateRectRgn(0, 0, image->GetWidth(), image->GetHeight());
    for (int x = 0; x < image->GetWidth(); ++x)
        for (int y = 0; y < image->GetHeight(); ++y)
            if (px.cut(x, y))
                RemoveSquare(rgn, x, y);
    *region = rgn;
    return TRUE;
}

BOOL RegionFromImageStretchedXPerPixel(const CkImage* image, int targetWidth, HRGN* region, int* count) {
    if (count)
        *count = 0;
    if (!Usable(image, region) || targetWidth <= 0)
        return FALSE;
    PixelReader px(image);
    int w = image->GetWidth(), h = image->GetHeight(), half = w / 2, extra = targetWidth - w, left = 0;
    HRGN rgn = ::CreateRectRgn(0, 0, targetWidth, h);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            if (!px.cut(x, y))
                continue;
            if (x < half) {
                RemoveSquare(rgn, x, y);
                ++left;
            } else if (x > half) {
                RemoveSquare(rgn, x + extra, y);
            } else {
                for (int i = 0; i <= extra; ++i)
                    RemoveSquare(rgn, half + i, y);
            }
        }
    }
    if (count)
        *count = left;
    *region = rgn;
    return TRUE;
}

BOOL RegionFromImageStretchedPerPixel(const CkImage* image, int targetWidth, int targetHeight, HRGN* region,
                                      int* leftCount, int* topCount) {
    if (leftCount)
        *leftCount = 0;
    if (topCount)
        *topCount = 0;
    if (!Usable(image, region) || targetWidth <= 0 || targetHeight <= 0)
        return FALSE;
    PixelReader px(image);
    int w = image->GetWidth(), h = image->GetHeight();
    StretchZones zx = ComputeStretchZones(w, targetWidth);
    StretchZones zy = ComputeStretchZones(h, targetHeight);
    HRGN rgn = ::CreateRectRgn(0, 0, targetWidth, targetHeight);
    int left = 0, top = 0;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            if (!px.cut(x, y))
                continue;
            if ((x < zx.end || x > zx.start) && (y < zy.end || y > zy.start)) {
                int tx = x + (x > zx.start ? zx.delta : 0);
                int ty = y + (y > zy.start ? zy.delta : 0);
                left += x < zx.end;
                top += y < zy.end;
                RemoveSquare(rgn, tx, ty);
                continue;
            }
            int tx = x > zx.middle ? x + zx.delta : x;
            int ty = y > zy.middle ? y + zy.delta : y;
            if (x == zx.middle)
                for (int i = 0; i <= zx.delta; ++i)
                    RemoveSquare(rgn, zx.middle + i, ty);
            if (y == zy.middle)
                for (int i = 0; i <= zy.delta; ++i)
                    RemoveSquare(rgn, tx, zy.middle + i);
        }
    }
    if (leftCount)
        *leftCount = left;
    if (topCount)
        *topCount = top;
    *region = rgn;
    return TRUE;
}

namespace {
// Source and target spans of one axis: up to three pieces (near edge, middle, far edge).
struct Span {
    int src, srcLen, dst, dstLen;
};
int Spans(int size, int target, Span out[3]) {
    StretchZones z = ComputeStretchZones(size, target);
    int n = 0;
    if (z.delta >= 0) {
        out[n++] = Span{0, z.middle, 0, z.middle};
        out[n++] = Span{z.middle, 1, z.middle, z.delta + 1};
        out[n++] = Span{z.middle + 1, size - z.middle - 1, z.middle + z.delta + 1, size - z.middle - 1};
    } else {
        out[n++] = Span{0, z.end, 0, z.end};
        out[n++] = Span{z.start + 1, size - z.start - 1, z.end, size - z.start - 1};
    }
    return n;
}
} // namespace

void DrawStretchedLikeRegion(HDC dc, const CkImage* image, int x, int y, int width, int height) {
    if (!image || image->IsNull() || width <= 0 || height <= 0)
        return;
    Span sx[3], sy[3];
    int nx = Spans(image->GetWidth(), width, sx);
    int ny = Spans(image->GetHeight(), height, sy);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            if (sx[i].srcLen > 0 && sy[j].srcLen > 0 && sx[i].dstLen > 0 && sy[j].dstLen > 0)
                Draw(dc, image, x + sx[i].dst, y + sy[j].dst, sx[i].dstLen, sy[j].dstLen, sx[i].src,
                     sy[j].src, sx[i].srcLen, sy[j].srcLen);
}
