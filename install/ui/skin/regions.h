// Window outlines from skin images: every pixel of colour 0 (fully transparent, or pure black) is cut
// out. The stretched forms give the outline of the image drawn stretched the way the skinned windows
// draw it: the edges keep their size, the middle column (and row) is repeated to fill the extra size,
// and a target smaller than the image drops middle columns (rows) but keeps both edges.
#pragma once

#include "install/ui/skin/k_image.h"

#include <windows.h>

// Each builder returns TRUE and stores a new region in *region (the caller owns it), or FALSE with
// *region null when the image is empty or the target size is not positive.
BOOL RegionFromImage(const CkImage* image, HRGN* region);
// count: cut pixels of the left half (x below width / 2), the left end's share of the outline.
BOOL RegionFromImageStretchedX(const CkImage* image, int targetWidth, HRGN* region, int* count);
// leftCount, topCount: cut pixels in the left and in the top corner zones.
BOOL RegionFromImageStretched(const CkImage* image, int targetWidth, int targetHeight, HRGN* region,
                              int* leftCount, int* topCount);

// The same outlines built the plain way, one pixel read through a device context and one region
// operation per cut pixel. Kept as the reference the fast builders are measured and tested against.
BOOL RegionFromImagePerPixel(const CkImage* image, HRGN* region);
BOOL RegionFromImageStretchedXPerPixel(const CkImage* image, int targetWidth, HRGN* region, int* count);
BOOL RegionFromImageStretchedPerPixel(const CkImage* image, int targetWidth, int targetHeight, HRGN* region,
                                      int* leftCount, int* topCount);

// Horizontal and vertical zones of a stretched image: source positions below `end` keep their place,
// above `start` move by `delta`, and `middle` is repeated (delta >= 0) to fill the extra size. For a
// smaller target the source positions from the target's half to `start` are dropped.
struct StretchZones {
    int end;    // L (Tp)
    int start;  // R (B)
    int middle; // M (N)
    int delta;  // dx (dy)
};
StretchZones ComputeStretchZones(int imageSize, int targetSize);

// Draws the image at (x, y) stretched to width x height the way the stretched regions assume: edges
// in their own size, the middle column and row repeated, middle parts dropped for a smaller target. The
// painting then covers exactly the outline of RegionFromImageStretched (and, with the image height,
// of RegionFromImageStretchedX).
void DrawStretchedLikeRegion(HDC dc, const CkImage* image, int x, int y, int width, int height);
