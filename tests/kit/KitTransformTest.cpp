/*
 * Checks the kit's turning, mirroring and scaling calls on small bitmaps with known pixels. A
 * bitmap is filled, changed in place by the call under test, then read back with helpers such as
 * values or bgrAt and compared with results worked out by hand. Since the calls change the bitmap
 * they are given, a second call in the same test starts from the first one's result.
 */
#include "KitTestUtil.h"

#include <cmath>

using namespace kittest;

namespace {

// 3 x 2 source:  1 2 3
//                4 5 6
const std::initializer_list<int> Source { 1, 2, 3, 4, 5, 6 };

// One call and its outcome: op picks the call, and angle is used only when op is 0. w and h are
// the size afterwards; expected holds full values, which masked later cuts to the bits of the
// depth.
struct GeometryCase {
    const char* name;
    int angle;  // hundredths of a degree; 0 with flip/reverse
    int op;     // 0 rotate (growing), 1 flip, 2 reverse
    int w, h;
    std::vector<int> expected;
};

// A clockwise quarter turn reads each source column from the bottom up as a row: column 1,4
// becomes row 4,1, so 3 x 2 turns into 2 x 3.
const GeometryCase GeometryCases[] = {
    { "quarter turn clockwise", 9000, 0, 2, 3, { 4, 1, 5, 2, 6, 3 } },
    { "half turn", 18000, 0, 3, 2, { 6, 5, 4, 3, 2, 1 } },
    { "three quarters", 27000, 0, 2, 3, { 3, 6, 2, 5, 1, 4 } },
    { "negative quarter", -9000, 0, 2, 3, { 3, 6, 2, 5, 1, 4 } },
    { "full turn", 36000, 0, 3, 2, { 1, 2, 3, 4, 5, 6 } },
    { "flip", 0, 1, 3, 2, { 4, 5, 6, 1, 2, 3 } },
    { "reverse", 0, 2, 3, 2, { 3, 2, 1, 6, 5, 4 } },
};

} // namespace

TEST(KitGeometry, QuarterTurnsFlipAndMirrorAtEveryDepth)
{
    // At 1 bit only the low bit survives, so 1 to 6 are stored as 1,0,1,0,1,0. At 24 and 32 bits
    // value returns -1 unless the bytes still stand as v, 2v, 3v, so swapped channels fail too.
    for (int bpp : { 1, 4, 8, 24, 32 })
        for (const GeometryCase& c : GeometryCases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << bpp << " bpp");
            kit::KitBitmap b = make(bpp, 3, 2, Source);
            int rc = 0;
            if (c.op == 1)
                rc = kit::Flip(b);
            else if (c.op == 2)
                rc = kit::Reverse(b);
            else
                rc = kit::Rotate(b, c.angle, kit::RotateResize, 0);
            ASSERT_EQ(rc, kit::Success);
            ASSERT_EQ(b.width, c.w);
            ASSERT_EQ(b.height, c.h);
            // The row length has to follow the new width, not the width before the turn.
            EXPECT_EQ(b.bytesPerLine, kit::bytesPerLineFor(c.w, bpp));
            EXPECT_EQ(values(b), masked(c.expected, bpp));
        }
}

TEST(KitGeometry, MirrorOfWideOneBitRowCrossesBytes)
{
    kit::KitBitmap b;
    ASSERT_EQ(kit::CreateBitmap(b, 1, 19, 1, 1), kit::Success);
    // Reverse sends x to 18 - x: pixel 0 goes to 18, and pixel 9, the middle one, stays. The other
    // pixels are not set here, so the test counts on CreateBitmap clearing them.
    setValue(b, 0, 0, 1);
    setValue(b, 9, 0, 1);
    ASSERT_EQ(kit::Reverse(b), kit::Success);
    std::vector<int> expected(19, 0);
    expected[18] = expected[9] = 1;
    EXPECT_EQ(values(b), expected);
    // The 19 pixels end within the third byte, so this fourth byte holds no pixel.
    EXPECT_EQ(b.row(0)[3], 0) << "padding stays clear";
}

TEST(KitGeometry, QuarterTurnWithoutGrowthKeepsSizeAndFills)
{
    // 4 x 2 turned in place: the 2 x 4 result is centred and cut to 4 x 2.
    kit::KitBitmap b = make(8, 4, 2, { 1, 2, 3, 4, 5, 6, 7, 8 });
    ASSERT_EQ(kit::Rotate(b, 9000, 0, kit::paletteIndexColor(9)), kit::Success);
    ASSERT_EQ(b.width, 4);
    ASSERT_EQ(b.height, 2);
    // The full turn has the rows 5 1, 6 2, 7 3 and 8 4. Two rows fit, so the middle ones stay,
    // with one column of fill on each side.
    EXPECT_EQ(values(b), (std::vector<int> { 9, 6, 2, 9, 9, 7, 3, 9 }));
}

TEST(KitGeometry, SmallAngleGrowsAndFillsCorners)
{
    kit::KitBitmap b;
    ASSERT_EQ(kit::CreateBitmap(b, 1, 100, 60, 24), kit::Success);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            setBgr(b, x, y, 10, 20, 30);
    ASSERT_EQ(kit::Rotate(b, 1000, kit::RotateResize, 0x0000FF), kit::Success);  // 10 degrees, red fill
    const double a = 10 * M_PI / 180;
    // The box around the turned image: 98.5 + 10.4 gives a width of 109, and 17.4 + 59.1 gives a
    // height of 77.
    EXPECT_EQ(b.width, int(std::ceil(100 * std::cos(a) + 60 * std::sin(a))));
    EXPECT_EQ(b.height, int(std::ceil(100 * std::sin(a) + 60 * std::cos(a))));
    const uint32_t image = 10u << 16 | 20u << 8 | 30u, red = 0x0000FF;
    EXPECT_EQ(bgrAt(b, 0, 0), red);
    EXPECT_EQ(bgrAt(b, b.width - 1, b.height - 1), red);
    EXPECT_EQ(bgrAt(b, b.width / 2, b.height / 2), image);
    int imagePixels = 0, others = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const uint32_t c = bgrAt(b, x, y);
            imagePixels += c == image;
            others += c != image && c != red;
        }
    // A third colour would mean that edge pixels were blended with the fill.
    EXPECT_EQ(others, 0);
    // Turning keeps the area, 100 * 60 pixels; the tolerance of 120 allows for rounding along the
    // slanted edges.
    EXPECT_NEAR(imagePixels, 6000, 120);
    // Turned clockwise on screen, the image's top-left corner becomes its
    // highest point and lies in the left half.
    int highest = -1;
    for (int y = 0; y < b.height && highest < 0; ++y)
        for (int x = 0; x < b.width && highest < 0; ++x)
            if (bgrAt(b, x, y) == image)
                highest = x;
    EXPECT_LT(highest, b.width / 2);
}

TEST(KitGeometry, ResizeNearestTakesFloorPositions)
{
    kit::KitBitmap b = make(8, 4, 1, { 1, 2, 3, 4 });
    // Target x reads source floor(x * 4 / 2), that is columns 0 and 2. The next call enlarges this
    // two-pixel result, not the original four.
    ASSERT_EQ(kit::Resize(b, 2, 1, kit::ResizeNearest), kit::Success);
    EXPECT_EQ(values(b), (std::vector<int> { 1, 3 }));
    ASSERT_EQ(kit::Resize(b, 4, 2, kit::ResizeNearest), kit::Success);
    EXPECT_EQ(values(b), (std::vector<int> { 1, 1, 3, 3, 1, 1, 3, 3 }));

    kit::KitBitmap bits = make(1, 3, 1, { 1, 0, 1 });
    ASSERT_EQ(kit::Resize(bits, 6, 1, kit::ResizeNearest), kit::Success);
    EXPECT_EQ(values(bits), (std::vector<int> { 1, 1, 0, 0, 1, 1 }));
}

TEST(KitGeometry, ResampleBlendsWhereNearestPicks)
{
    kit::KitBitmap near, soft;
    ASSERT_EQ(kit::CreateBitmap(near, 1, 4, 1, 24), kit::Success);
    for (int x = 0; x < 4; ++x) {
        const uint8_t v = x < 2 ? 0 : 255;
        setBgr(near, x, 0, v, v, v);
    }
    // The copy has to be taken first, as Resize overwrites its bitmap.
    ASSERT_EQ(kit::CopyBitmap(soft, near), kit::Success);
    ASSERT_EQ(kit::Resize(near, 2, 1, kit::ResizeNearest), kit::Success);
    ASSERT_EQ(kit::Resize(soft, 2, 1, kit::ResizeResample), kit::Success);
    EXPECT_EQ(near.row(0)[0], 0);
    EXPECT_EQ(near.row(0)[3], 255);
    // Averaging each pair alone would give exactly 0 and 255. The strict bounds require the filter
    // to reach across the edge while still leaning to its own side.
    EXPECT_GT(soft.row(0)[0], 0);
    EXPECT_LT(soft.row(0)[0], 128);
    EXPECT_GT(soft.row(0)[3], 128);
    EXPECT_LT(soft.row(0)[3], 255);

    // A flat image stays flat at any scale.
    kit::KitBitmap flat;
    ASSERT_EQ(kit::CreateBitmap(flat, 1, 7, 5, 24), kit::Success);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            setBgr(flat, x, y, 40, 50, 60);
    // One side shrinks and the other grows, so both directions are covered; filter weights that
    // did not add up to one would shift the colour.
    ASSERT_EQ(kit::Resize(flat, 3, 11, kit::ResizeResample), kit::Success);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(bgrAt(flat, x, y), 40u << 16 | 50u << 8 | 60u);
}

TEST(KitGeometry, ResampleOfPaletteImageLandsOnExistingEntries)
{
    kit::RgbQuad palette[256] {};
    palette[1] = { 255, 255, 255, 0 };
    palette[2] = { 128, 128, 128, 0 };
    kit::KitBitmap b;
    ASSERT_EQ(kit::CreateBitmap(b, 1, 2, 1, 8, palette), kit::Success);
    b.colors = 3;
    b.row(0)[1] = 1;
    // Blending has to work on colours, then pick the closest entry: between black (0) and white
    // (1) lies grey, which is index 2. Averaging the indices could not give 2.
    ASSERT_EQ(kit::Resize(b, 4, 1, kit::ResizeResample), kit::Success);
    EXPECT_EQ(values(b), (std::vector<int> { 0, 0, 2, 1 }));
}

TEST(KitGeometry, AbsurdSizesAreRefused)
{
    kit::KitBitmap b = make(8, 2, 2, { 1, 2, 3, 4 });
    EXPECT_LT(kit::Resize(b, 0, 5, 0), 1);
    EXPECT_LT(kit::Resize(b, kit::MaxSide + 1, 1, 0), 1);
    // Each side alone is within the limit; it is the two together that are too much.
    EXPECT_LT(kit::Resize(b, kit::MaxSide, kit::MaxSide, kit::ResizeResample), 1);
    EXPECT_EQ(values(b), (std::vector<int> { 1, 2, 3, 4 })) << "a refused resize leaves the pixels";
    kit::KitBitmap empty;
    EXPECT_LT(kit::Rotate(empty, 9000, 0, 0), 1);
    EXPECT_LT(kit::Flip(empty), 1);
}
