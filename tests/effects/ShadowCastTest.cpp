/*
 * Checks how a selected motif throws a shadow, on small bitmaps whose pixels can be worked out by
 * hand. A casting test fills a bitmap, wraps a rectangle in a Selection, has MakeShadowObject pick
 * the casting pixels and asks ShadowPosition where the object's corner lands. BuildShadowPreview
 * takes the object at that corner with the shadow's index, and ApplyShadowPreview puts the result
 * into the image, and into the layer mask when one is passed. Each step needs the result of the
 * one before.
 */
#include "effects/ShadowCast.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <QRegion>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using Pixel = std::pair<int, int>;

// Writes one byte per pixel, so it suits 8-bit images. A failed BeginLineAccess records a fatal
// failure but returns from this helper alone; the test goes on.
void fill8(TUnionBitmap& image, const std::function<uint8_t(int, int)>& value)
{
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width; ++x)
            row[x] = value(x, y);
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

uint8_t at8(TUnionBitmap& image, int x, int y)
{
    return uint8_t(image.GetPixel(x, y));
}

// A selection of one rectangle over the image.
struct Selection {
    // The constructor of area gets the address of this pointer, so owner is declared first:
    // members are initialised in declaration order, and owner is then already set.
    TUnionBitmap* owner;
    VQWorkArea area;
    Selection(TUnionBitmap& image, const QRect& rect) : owner(&image), area(&owner)
    {
        const QRegion region(rect);
        area.SetRegion(&region);
    }
};

} // namespace

TEST(ShadowCastTest, PositionFollowsTheDoubleFormula)
{
    struct Case {
        int angle, distance;
        QPoint at;
    };
    // The corner (10, 10). Angle 0 lands a row higher and angle 90 a column
    // to the left: the sine of 360 degrees and the cosine of 270 degrees are
    // tiny negative numbers in double precision.
    const Case cases[] = { { 315, 4, { 12, 12 } }, { 0, 4, { 14, 9 } }, { 90, 4, { 9, 6 } },
        { 180, 4, { 6, 10 } }, { 270, 4, { 10, 14 } }, { 45, 100, { 80, -60 } }, { 123, 0, { 10, 10 } } };
    // The expected points show fractions cut toward zero: at 315 degrees 10 + 2.83 becomes 12, and
    // at 45 degrees with distance 100 the row 10 - 70.71 becomes -60, not -61.
    for (const Case& c : cases)
        EXPECT_EQ(ShadowPosition(c.angle, c.distance, 10, 10), c.at) << c.angle << " " << c.distance;
}

TEST(ShadowCastTest, ShadowFallsOnlyWhereTheShiftedMotifDoesNotCover)
{
    // Index 1 (background) everywhere; an L of index 5 with an index-0 hole.
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(24, 24, nullptr, 8));
    std::set<Pixel> motif;
    for (int y = 6; y < 10; ++y)
        for (int x = 6; x < 10; ++x)
            if (!(x >= 8 && y < 8))
                motif.insert({ x, y });
    fill8(image, [&](int x, int y) -> uint8_t {
        if (x == 7 && y == 9)
            return 0;
        return motif.count({ x, y }) ? 5 : 1;
    });
    // From here motif holds the casting pixels alone, 11 of them. The hole keeps index 0, as (5,
    // 7), the pixel that would shade it, is no motif pixel.
    motif.erase({ 7, 9 });
    Selection sel(image, QRect(4, 4, 8, 8));
    TShadowObject object;
    ASSERT_TRUE(MakeShadowObject(image, nullptr, sel.area, 0, object));
    EXPECT_EQ(object.Left, 4);
    EXPECT_EQ(object.Width, 8);
    EXPECT_FALSE(object.casts(3, 5)) << "index 0 casts no shadow";
    EXPECT_TRUE(object.casts(2, 2));
    EXPECT_FALSE(object.casts(0, 0)) << "index 1 casts no shadow";

    const QPoint at = ShadowPosition(315, 4, object.Left, object.Top);
    TShadowPreview preview;
    ASSERT_TRUE(BuildShadowPreview(image, nullptr, object, at, 7, preview));
    ASSERT_TRUE(ApplyShadowPreview(image, nullptr, preview));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool onMotif = motif.count({ x, y }) != 0;
            // The corner moved from (4, 4) to (6, 6), hence the 2. (8, 8) lies under the shifted
            // (6, 6) but keeps its 5; (11, 11) is reached from (9, 9) and turns 7.
            const bool shadow = !onMotif && motif.count({ x - 2, y - 2 }) != 0;
            const uint8_t before = x == 7 && y == 9 ? 0 : (onMotif ? 5 : 1);
            ASSERT_EQ(at8(image, x, y), shadow ? 7 : before) << x << "," << y;
        }
}

TEST(ShadowCastTest, DistanceZeroAndABackgroundOnlySelectionCastNothing)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(16, 16, nullptr, 8));
    fill8(image, [](int x, int y) -> uint8_t { return x > 4 && x < 9 && y > 4 && y < 9 ? 6 : 1; });
    Selection sel(image, QRect(2, 2, 10, 10));
    TShadowObject object;
    ASSERT_TRUE(MakeShadowObject(image, nullptr, sel.area, 0, object));
    TShadowPreview preview;
    // Index 9 occurs nowhere in the image, so finding it in the preview would mean a shadow. With
    // distance 0 each casting pixel falls on itself.
    ASSERT_TRUE(BuildShadowPreview(image, nullptr, object, ShadowPosition(200, 0, 2, 2), 9, preview));
    for (size_t i = 0; i < preview.Image.size(); ++i)
        ASSERT_NE(preview.Image[i], 9) << i;

    // A 24-bit design: the background colour (palette entry 1) casts none.
    TUnionBitmap full;
    ASSERT_TRUE(full.Create(16, 16, nullptr, 24));
    full.FillRect(0x00A0B0C0, 0, 0, 16, 16);
    // Right and bottom are exclusive: this fills columns and rows 6 and 7, the four pixels counted
    // below.
    full.FillRect(0x00010203, 6, 6, 8, 8);
    Selection area24(full, QRect(2, 2, 10, 10));
    const uint32_t background = 0x00A0B0C0;  // the fill colour, R | G << 8 | B << 16
    ASSERT_TRUE(MakeShadowObject(full, nullptr, area24.area, background, object));
    int casting = 0;
    for (int i = 0; i < object.Height; ++i)
        for (int j = 0; j < object.Width; ++j)
            casting += object.casts(j, i);
    EXPECT_EQ(casting, 4) << "only the 2 x 2 block differs from the background";
}

TEST(ShadowCastTest, OnALayerMaskOnlyOwnPixelsCastAndTheShadowBecomesOwnContent)
{
    TUnionBitmap image, mask;
    ASSERT_TRUE(image.Create(20, 20, nullptr, 8));
    ASSERT_TRUE(mask.Create(20, 20, nullptr, 8));
    fill8(image, [](int x, int y) -> uint8_t { return x >= 5 && x < 9 && y >= 5 && y < 9 ? 5 : 1; });
    // The layer owns the block's left half, above row 9 only.
    fill8(mask, [](int x, int y) -> uint8_t { return x < 7 && y < 9 ? 0 : 255; });
    Selection sel(image, QRect(3, 3, 10, 10));
    TShadowObject object;
    // In the mask 0 marks a pixel as the layer's own and 255 as not.
    ASSERT_TRUE(MakeShadowObject(image, &mask, sel.area, 0, object));
    EXPECT_TRUE(object.casts(2, 2));  // (5, 5): own
    EXPECT_FALSE(object.casts(4, 2)) << "(7, 5) is not the layer's own";

    TShadowPreview preview;
    // The corner goes from (3, 3) to (3, 6), so the own rows 5 to 8 land on 8 to 11. Row 8 is
    // still motif and takes no shadow.
    ASSERT_TRUE(BuildShadowPreview(image, &mask, object, ShadowPosition(270, 3, 3, 3), 9, preview));
    ASSERT_TRUE(ApplyShadowPreview(image, &mask, preview));
    // Columns 5 and 6 cast three rows down: rows 9..11 are shadow there, the
    // pixels under the motif stay, and those pixels became the layer's own.
    for (int y = 9; y < 12; ++y)
        for (int x = 5; x < 7; ++x) {
            EXPECT_EQ(at8(image, x, y), 9) << x << "," << y;
            EXPECT_EQ(at8(mask, x, y), 0) << x << "," << y;
        }
    EXPECT_EQ(at8(image, 5, 8), 5);
    EXPECT_EQ(at8(image, 7, 10), 1) << "no shadow from pixels the layer does not own";
    EXPECT_EQ(at8(mask, 7, 10), 255) << "elsewhere the layer mask keeps its value";
}

TEST(ShadowCastTest, AShadowPastTheEdgeIsCut)
{
    // A block against the right edge, cast 2 pixels right (and a row up):
    // only row 3 above the block stays inside the image.
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(12, 12, nullptr, 8));
    auto inBlock = [](int x, int y) { return x >= 8 && y >= 4 && y < 8; };
    fill8(image, [&](int x, int y) -> uint8_t { return inBlock(x, y) ? 5 : 1; });
    Selection sel(image, QRect(8, 4, 4, 4));
    TShadowObject object;
    ASSERT_TRUE(MakeShadowObject(image, nullptr, sel.area, 0, object));
    TShadowPreview preview;
    const QPoint at = ShadowPosition(0, 2, 8, 4);
    // The shift is (2, -1): columns 8 to 11 go to 10 to 13, of which 12 and 13 are outside, and
    // rows 4 to 7 go to 3 to 6, where the block hides all but row 3.
    ASSERT_EQ(at, QPoint(10, 3));
    ASSERT_TRUE(BuildShadowPreview(image, nullptr, object, at, 9, preview));
    EXPECT_TRUE(ApplyShadowPreview(image, nullptr, preview));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint8_t want = inBlock(x, y) ? 5 : (y == 3 && x >= 10 ? 9 : 1);
            ASSERT_EQ(at8(image, x, y), want) << x << "," << y;
        }
}
