// regionbench: builds the window outlines of the shipped skin both ways (one region operation per cut
// pixel, and runs collected per row into one ExtCreateRegion), prints the times and checks that the
// regions are equal. Exit code 1 when any pair differs.
#include "common/scope_guards.h"
#include "install/res/resource.h"
#include "install/ui/skin/regions.h"

#include <cstdio>
#include <functional>

namespace {

// Times repeat back-to-back calls of work with the performance counter and returns the average
// milliseconds per call. The total time is divided by repeat.
double Milliseconds(const std::function<void()>& work, int repeat) {
    LARGE_INTEGER freq, t0, t1;
    ::QueryPerformanceFrequency(&freq);
    ::QueryPerformanceCounter(&t0);
    for (int i = 0; i < repeat; ++i)
        work();
    ::QueryPerformanceCounter(&t1);
    return 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart) /
           repeat;
}

struct Case {
    const char* name;
    UINT image;
    int width;  // 0: the image's own size (RegionFromImage)
    int height; // 0: stretched horizontally only
};

// Loads the case's image and builds its outline both ways. It prints both times and their ratio,
// then returns whether the two regions are equal.
bool Run(const Case& c) {
    CkImage image;
    if (!image.Load(c.image) || image.IsNull()) {
        std::printf("%-34s image %u missing\n", c.name, c.image);
        return false;
    }
    HRGN slow = nullptr, fast = nullptr;
    int a = 0, b = 0;
    // Each call deletes the region left by the previous call, so only the last region built is
    // kept. a and b receive the extra outputs of the stretched builders, and nothing here reads
    // them.
    auto buildSlow = [&] {
        if (slow)
            ::DeleteObject(slow);
        if (c.width == 0)
            RegionFromImagePerPixel(&image, &slow);
        else if (c.height == 0)
            RegionFromImageStretchedXPerPixel(&image, c.width, &slow, &a);
        else
            RegionFromImageStretchedPerPixel(&image, c.width, c.height, &slow, &a, &b);
    };
    auto buildFast = [&] {
        if (fast)
            ::DeleteObject(fast);
        if (c.width == 0)
            RegionFromImage(&image, &fast);
        else if (c.height == 0)
            RegionFromImageStretchedX(&image, c.width, &fast, &a);
        else
            RegionFromImageStretched(&image, c.width, c.height, &fast, &a, &b);
    };
    // The per-pixel build runs once. The run-based build is averaged over 20 calls.
    double slowMs = Milliseconds(buildSlow, 1);
    double fastMs = Milliseconds(buildFast, 20);
    guard::GdiObject keepSlow(slow), keepFast(fast);
    // A region that was never built counts as different.
    bool equal = slow && fast && ::EqualRgn(slow, fast);
    // The ratio is slowMs divided by fastMs: for example, 40 ms against 0.5 ms prints x80.0. A
    // fast time of zero prints x0.0.
    std::printf("%-34s per-pixel %9.2f ms   runs %7.3f ms   x%7.1f   %s\n", c.name, slowMs, fastMs,
                fastMs > 0 ? slowMs / fastMs : 0.0, equal ? "equal" : "DIFFERENT");
    return equal;
}

} // namespace

int wmain() {
    const Case cases[] = {
        {"background 3001, 550 x 368", IDB_BACKGROUND, 0, 0},
        {"message box 3014 widened to 480", IDB_MESSAGE_BACKGROUND, 480, 0},
        {"drop-down 3046 stretched 180 x 140", IDB_DROP_BACKGROUND, 180, 140},
        {"drop-down 3046 narrowed 60 x 20", IDB_DROP_BACKGROUND, 60, 20},
        {"background 3001 stretched 700 x 300", IDB_BACKGROUND, 700, 300},
    };
    bool ok = true;
    for (const Case& c : cases)
        ok = Run(c) && ok;
    return ok ? 0 : 1;
}
