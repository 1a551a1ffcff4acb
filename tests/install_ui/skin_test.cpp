// Skin images and the window outlines built from them, against the per-pixel rules.
#include "common/scope_guards.h"
#include "install/res/resource.h"
#include "install/ui/skin/regions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A crafted image from a picture: '.' fully transparent, 'k' opaque pure black, 's' black at half alpha
// (a shadow), 'd' opaque dark grey (kept), anything else opaque white.
struct Picture {
    // One string per image row; every row must be as long as the first, which gives the width.
    std::vector<std::string> rows;
};

// Builds a row-major image of 0xAARRGGBB pixels from the picture, one pixel per character.
void Make(CkImage& image, const Picture& p) {
    int h = static_cast<int>(p.rows.size()), w = static_cast<int>(p.rows[0].size());
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            char c = p.rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            // '.' keeps a white colour with alpha 0, so its cut comes from transparency alone; 's'
            // has alpha 0x80 and is cut only for being black; 'd' is dark but not pure black and
            // must stay.
            uint32_t v = c == '.'   ? 0x00FFFFFFu
                         : c == 'k' ? 0xFF000000u
                         : c == 's' ? 0x80000000u
                         : c == 'd' ? 0xFF202020u
                                    : 0xFFFFFFFFu;
            px[static_cast<size_t>(y) * w + x] = v;
        }
    // An ASSERT in a void helper ends only the helper, so a failed creation lets the calling test
    // carry on with an empty image.
    ASSERT_TRUE(image.CreateFromPixels(w, h, px.data()));
}

// The region whose kept pixels are the '#' of a target picture, built square by square.
HRGN Expected(const std::vector<std::string>& rows) {
    // Starts from an empty region and ORs in one 1×1 square per '#', a shape built without the
    // code under test; the caller owns the returned region.
    HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') {
                guard::GdiObject sq(::CreateRectRgn(int(x), int(y), int(x) + 1, int(y) + 1));
                ::CombineRgn(rgn, rgn, static_cast<HRGN>(sq.get()), RGN_OR);
            }
    return rgn;
}

// Prints the region as '#' and '.' rows so a failure message shows the shape that came out.
std::string Describe(HRGN rgn, int w, int h) {
    std::string out;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            out += ::PtInRegion(rgn, x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

// 7×5 with a transparent margin one pixel wide, a 'k' at (2,2) that must be cut, an 's' at (3,3)
// that must be cut and a 'd' at (4,2) that must stay.
const Picture kFramed = {{
    ".......",
    ".wwwww.",
    ".wkwdw.",
    ".wwsww.",
    ".......",
}};

} // namespace

TEST(SkinImage, PremultipliesAndCutsTransparentAndPureBlackPixels) {
    CkImage image;
    const uint32_t px[4] = {0x80C86432u /* a 128: 200,100,50 */, 0x00FFFFFFu, 0x40000000u, 0xFF010101u};
    ASSERT_TRUE(image.CreateFromPixels(2, 2, px));
    // 200*128/255 = 100.4 → 100 (0x64), 100 → 50 (0x32), 50 → 25 (0x19); the alpha 0x80 is kept.
    EXPECT_EQ(image.PixelAt(0, 0), 0x80643219u); // each colour byte * 128 / 255, truncated
    EXPECT_EQ(image.PixelColor(1, 0), 0u);       // transparent white becomes colour 0
    EXPECT_EQ(image.PixelColor(0, 1), 0u);       // black at any alpha is colour 0
    EXPECT_NE(image.PixelColor(1, 1), 0u);       // almost black stays
}

TEST(SkinImage, RegionCutsTheMarginAndEveryPureBlackPixel) {
    CkImage image;
    Make(image, kFramed);
    HRGN fast = nullptr, slow = nullptr;
    ASSERT_TRUE(RegionFromImage(&image, &fast));
    // The per-pixel builder is the reference the faster builder is compared with in every region
    // test.
    ASSERT_TRUE(RegionFromImagePerPixel(&image, &slow));
    guard::GdiObject f(fast), s(slow),
        e(Expected({
            ".......",
            ".#####.",
            ".#.###.",
            ".##.##.",
            ".......",
        }));
    EXPECT_TRUE(::EqualRgn(fast, static_cast<HRGN>(e.get()))) << Describe(fast, 7, 5);
    EXPECT_TRUE(::EqualRgn(fast, slow));
}

TEST(SkinImage, HorizontallyStretchedRegionKeepsEdgesAndRepeatsTheMiddleColumn) {
    // 5 wide, half = 2: the cut pixel in column 2 is repeated over the extra width.
    const Picture p = {{
        ".w.w.",
        "ww.ww",
    }};
    CkImage image;
    Make(image, p);
    struct Case {
        int width;
        std::vector<std::string> kept;
        int leftCount;
    } cases[] = {
        {8, {".w....w.", "ww....ww"}, 1},
        {5, {".w.w.", "ww.ww"}, 1},
        // Narrower: the right part moves one column left over the middle one, which is dropped.
        {4, {".ww.", "wwww"}, 1},
    };
    for (const Case& c : cases) {
        HRGN fast = nullptr, slow = nullptr;
        // The two counts start at different values, so a count neither builder writes cannot pass
        // the equality check.
        int count = -1, slowCount = -2;
        ASSERT_TRUE(RegionFromImageStretchedX(&image, c.width, &fast, &count));
        ASSERT_TRUE(RegionFromImageStretchedXPerPixel(&image, c.width, &slow, &slowCount));
        std::vector<std::string> rows;
        for (const auto& r : c.kept) {
            std::string t;
            // This picture has no black pixels, so every non-'.' character is a kept pixel.
            for (char ch : r)
                t += ch == '.' ? '.' : '#';
            rows.push_back(t);
        }
        guard::GdiObject f(fast), s(slow), e(Expected(rows));
        EXPECT_TRUE(::EqualRgn(fast, static_cast<HRGN>(e.get()))) << c.width << "\n"
                                                                  << Describe(fast, c.width, 2);
        EXPECT_TRUE(::EqualRgn(fast, slow)) << c.width;
        EXPECT_EQ(count, c.leftCount) << c.width;
        EXPECT_EQ(count, slowCount) << c.width;
    }
}

TEST(SkinImage, StretchedRegionOfTheImageSizeEqualsThePlainRegion) {
    CkImage image;
    Make(image, kFramed);
    HRGN plain = nullptr, x = nullptr, both = nullptr;
    // The counts are reused across calls and not checked here; only the shapes must equal the
    // plain region.
    int a = 0, b = 0;
    ASSERT_TRUE(RegionFromImage(&image, &plain));
    ASSERT_TRUE(RegionFromImageStretchedX(&image, 7, &x, &a));
    ASSERT_TRUE(RegionFromImageStretched(&image, 7, 5, &both, &a, &b));
    guard::GdiObject p(plain), gx(x), gb(both);
    EXPECT_TRUE(::EqualRgn(plain, x));
    EXPECT_TRUE(::EqualRgn(plain, both));
}

TEST(SkinImage, StretchedRegionMatchesThePerPixelRulesWiderAndNarrower) {
    // Rounded corners, a notch on the middle row and column, and a black pixel in an edge band.
    const Picture p = {{
        "..wwwww..",
        ".wwwwwwww",
        "wwwwkwwww",
        "wwk.w.www",
        "wwwwwwwww",
        ".wwwwwww.",
        "..wwwww..",
    }};
    CkImage image;
    Make(image, p);
    // The image's own size, larger, smaller in both directions, mixed directions, and the 1×1
    // extreme.
    const int sizes[][2] = {{9, 7}, {15, 12}, {6, 4}, {15, 4}, {5, 11}, {1, 1}};
    for (const auto& size : sizes) {
        HRGN fast = nullptr, slow = nullptr;
        int l1 = -1, t1 = -1, l2 = -2, t2 = -2;
        ASSERT_TRUE(RegionFromImageStretched(&image, size[0], size[1], &fast, &l1, &t1));
        ASSERT_TRUE(RegionFromImageStretchedPerPixel(&image, size[0], size[1], &slow, &l2, &t2));
        guard::GdiObject f(fast), s(slow);
        EXPECT_TRUE(::EqualRgn(fast, slow)) << size[0] << "x" << size[1] << "\nfast\n"
                                            << Describe(fast, size[0], size[1]) << "per pixel\n"
                                            << Describe(slow, size[0], size[1]);
        EXPECT_EQ(l1, l2);
        EXPECT_EQ(t1, t2);
    }
    // Wider and taller: the four corners keep their shape at the new corners.
    HRGN big = nullptr;
    int l = 0, t = 0;
    // 3 columns wider and 2 rows taller than the 9×7 image, so the right-hand source columns shift
    // by 3 and the bottom rows by 2.
    ASSERT_TRUE(RegionFromImageStretched(&image, 12, 9, &big, &l, &t));
    guard::GdiObject g(big);
    // (10,0) and (11,0) are source columns 7 and 8 of the top row, both '.'; (0,8) and (11,8) are
    // the bottom row's outer '.' pixels.
    for (POINT cut : {POINT{0, 0}, POINT{1, 0}, POINT{11, 0}, POINT{10, 0}, POINT{0, 8}, POINT{11, 8}})
        EXPECT_FALSE(::PtInRegion(big, cut.x, cut.y)) << cut.x << "," << cut.y;
    // (9,0) is source (6,0) and (11,1) is source (8,1), both 'w'; (6,4) lies in the stretched
    // middle.
    for (POINT kept : {POINT{2, 0}, POINT{9, 0}, POINT{1, 1}, POINT{11, 1}, POINT{6, 4}})
        EXPECT_TRUE(::PtInRegion(big, kept.x, kept.y)) << kept.x << "," << kept.y;
}

TEST(SkinImage, ImageWithoutCutPixelsGivesTheWholeTarget) {
    CkImage image;
    Make(image, Picture{{"wwww", "wddw", "wwww"}});
    const int sizes[][2] = {{4, 3}, {30, 20}, {2, 1}};
    for (const auto& size : sizes) {
        HRGN x = nullptr, xs = nullptr, both = nullptr, boths = nullptr;
        int a = -1, b = -1, c = -1;
        ASSERT_TRUE(RegionFromImageStretchedX(&image, size[0], &x, &a));
        ASSERT_TRUE(RegionFromImageStretchedXPerPixel(&image, size[0], &xs, &c));
        ASSERT_TRUE(RegionFromImageStretched(&image, size[0], size[1], &both, &a, &b));
        ASSERT_TRUE(RegionFromImageStretchedPerPixel(&image, size[0], size[1], &boths, &c, &c));
        // The X-only stretch keeps the image's 3 rows, so its expected shape is size[0] × 3
        // whatever size[1] is.
        guard::GdiObject g1(x), g2(xs), g3(both), g4(boths), row(::CreateRectRgn(0, 0, size[0], 3)),
            whole(::CreateRectRgn(0, 0, size[0], size[1]));
        EXPECT_TRUE(::EqualRgn(x, static_cast<HRGN>(row.get()))) << size[0];
        EXPECT_TRUE(::EqualRgn(x, xs)) << size[0];
        EXPECT_TRUE(::EqualRgn(both, static_cast<HRGN>(whole.get()))) << size[0] << "x" << size[1];
        EXPECT_TRUE(::EqualRgn(both, boths)) << size[0] << "x" << size[1];
        // a and b were last written by RegionFromImageStretched; with nothing cut, both must be 0.
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
    }
}

TEST(SkinImage, EmptyImageOrTargetGivesNoRegion) {
    CkImage empty;
    // A non-null value is stored first so the next check shows the failing call set the region to
    // null.
    HRGN rgn = reinterpret_cast<HRGN>(1);
    int a = 0, b = 0;
    EXPECT_FALSE(RegionFromImage(&empty, &rgn));
    EXPECT_EQ(rgn, nullptr);
    CkImage image;
    Make(image, kFramed);
    // A zero width and a negative height are refused; only the return value is checked for these.
    EXPECT_FALSE(RegionFromImageStretchedX(&image, 0, &rgn, &a));
    EXPECT_FALSE(RegionFromImageStretched(&image, 5, -1, &rgn, &a, &b));
    EXPECT_FALSE(Draw(nullptr, &empty, 0, 0, 5, 5));
}

// ---- the shipped skin ---------------------------------------------------------------------------

TEST(ShippedSkin, EveryImageHasItsSize) {
    struct Entry {
        UINT id;
        int w, h;
    } const table[] = {
        {3001, 550, 368}, {3002, 17, 17}, {3003, 17, 17},   {3004, 17, 17}, {3006, 17, 17},   {3007, 70, 30},
        {3008, 90, 30},   {3009, 90, 30}, {3010, 90, 30},   {3012, 90, 30}, {3014, 311, 207}, {3015, 1, 26},
        {3016, 24, 26},   {3017, 5, 26},  {3018, 8, 23},    {3019, 1, 21},  {3020, 18, 18},   {3021, 18, 18},
        {3023, 4, 26},    {3025, 30, 30}, {3026, 180, 152}, {3027, 20, 20}, {3028, 20, 20},   {3029, 20, 20},
        {3030, 20, 20},   {3031, 14, 14}, {3032, 14, 14},   {3033, 14, 14}, {3034, 14, 14},   {3035, 1, 12},
        {3036, 1, 12},    {3037, 1, 12},  {3038, 1, 12},    {3039, 1, 12},  {3040, 1, 12},    {3041, 5, 12},
        {3042, 5, 12},    {3043, 5, 12},  {3044, 5, 25},    {3045, 1, 25},  {3046, 90, 26},   {3047, 18, 18},
        {3048, 25, 25},   {3049, 1, 25},
    };
    for (const Entry& e : table) {
        CkImage image;
        // Load gives 1 for an id found in the program's resources and 0 for a missing one, which
        // also leaves the image null.
        EXPECT_EQ(image.Load(e.id), 1) << e.id;
        EXPECT_EQ(image.GetWidth(), e.w) << e.id;
        EXPECT_EQ(image.GetHeight(), e.h) << e.id;
        EXPECT_TRUE(image.HasAlpha()) << e.id;
    }
    // 3005 and 3013 are the ids left out of the shipped set; 2999 lies below it.
    for (UINT missing : {3005u, 3013u, 2999u}) {
        CkImage image;
        EXPECT_EQ(image.Load(missing), 0) << missing;
        EXPECT_TRUE(image.IsNull());
    }
}

TEST(ShippedSkin, MainWindowKeepsExactlyTheBorderedArea) {
    CkImage background;
    ASSERT_EQ(background.Load(IDB_BACKGROUND), 1);
    HRGN rgn = nullptr;
    ASSERT_TRUE(RegionFromImage(&background, &rgn));
    // In the 550×368 background the kept rectangle leaves margins of 11 left, 9 right, 11 top and
    // 16 bottom: 530×341 pixels.
    guard::GdiObject g(rgn), area(::CreateRectRgn(11, 11, 541, 352));
    EXPECT_TRUE(::EqualRgn(rgn, static_cast<HRGN>(area.get())));
}

TEST(ShippedSkin, MessageBoxAndDropDownOutlinesCoverTheirPainting) {
    // Wherever the outline keeps a pixel, the stretched painting puts an opaque pixel there.
    struct Case {
        UINT id;
        int w, h;
    } const cases[] = {{IDB_MESSAGE_BACKGROUND, 311, 207},
                       {IDB_MESSAGE_BACKGROUND, 460, 207},
                       {IDB_DROP_BACKGROUND, 180, 140},
                       {IDB_DROP_BACKGROUND, 60, 20}};
    for (const Case& c : cases) {
        CkImage image;
        ASSERT_EQ(image.Load(c.id), 1);
        HRGN rgn = nullptr;
        int a = 0, b = 0;
        ASSERT_TRUE(RegionFromImageStretched(&image, c.w, c.h, &rgn, &a, &b));
        guard::GdiObject g(rgn);
        BITMAPINFO bi = {};
        // The negative height makes the DIB top-down, so pixel (x,y) is bits[y*w + x], with its
        // alpha in the top byte.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), c.w, -c.h, 1, 32, BI_RGB};
        void* bits = nullptr;
        guard::GdiObject dib(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        guard::MemDc dc(::CreateCompatibleDC(nullptr));
        guard::Selected sel(dc.get(), dib.get());
        // Every pixel starts at alpha 0, so any pixel the drawing leaves untouched counts as a
        // hole.
        std::fill_n(static_cast<uint32_t*>(bits), c.w * c.h, 0u);
        DrawStretchedLikeRegion(dc.get(), &image, 0, 0, c.w, c.h);
        ::GdiFlush();
        int holes = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (::PtInRegion(rgn, x, y) && (static_cast<uint32_t*>(bits)[y * c.w + x] >> 24) != 0xFF)
                    ++holes;
        EXPECT_EQ(holes, 0) << c.id << " " << c.w << "x" << c.h;
    }
}
