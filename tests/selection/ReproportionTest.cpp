// The reproportion tool's arithmetic and engines on plain buffers: sizes in
// the four units, the perspective's distance range, the arrow keys' corner,
// the pull onto the rectangle itself and the perspective's lines.
#include "selection/Reproportion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ReproportionTest, SizesInTheFourUnits)
{
    struct Row {
        double v;
        int unit;
        int32_t original;
        int dpi;
        int32_t size;
    };
    const Row rows[] = {
        { 50, 0, 10, 300, 5 },
        { 33.3, 0, 10, 300, 3 },
        { 2.5, 1, 0, 300, 295 },  // 2.5 / 2.54 x 300 = 295.28
        { 1.5, 2, 0, 300, 450 },
        { 12.7, 3, 0, 300, 12 },
        { 0, 0, 10, 300, -1 },  // a blank or zero field keeps the size
        { -4, 3, 10, 300, -1 },
        { 1e12, 0, 100, 300, 2147483647 },  // absurd stays absurd, never wraps
    };
    for (const Row& r : rows)
        EXPECT_EQ(ReproSizeFromField(r.v, r.unit, r.original, r.dpi), r.size) << r.v << " unit " << r.unit;
    EXPECT_DOUBLE_EQ(ReproFieldFromSize(5, 0, 10, 300), 50);
    EXPECT_NEAR(ReproFieldFromSize(295, 1, 0, 300), 2.4977, 1e-3);
    EXPECT_DOUBLE_EQ(ReproFieldFromSize(450, 2, 0, 300), 1.5);
    EXPECT_DOUBLE_EQ(ReproFieldFromSize(7, 3, 0, 300), 7);
    EXPECT_DOUBLE_EQ(ReproFieldFromSize(7, 0, 0, 300), 0) << "no division by an empty selection";
}

TEST(ReproportionTest, TheDistanceRangeFollowsTheAngle)
{
    const TRatioRange at45 = ReproRatioRange(45, 100);
    EXPECT_EQ(at45.Min, 35);
    EXPECT_EQ(at45.Max, 75);
    // A selection much wider than high starts above the maximum.
    EXPECT_EQ(ReproDefaultRatio(45, 230, 100), 78);
    const TRatioRange at10 = ReproRatioRange(10, 100);
    EXPECT_EQ(at10.Min, 1);
    EXPECT_EQ(at10.Max, 17);
}

TEST(ReproportionTest, ArrowKeysMoveTheFreeCorner)
{
    const TileRect o { 10, 20, 14, 23 };  // W 4, H 3
    TileRect n = o;
    auto press = [&](int key) {
        const QPoint p = ReproArrowTarget(key, o, n);
        n = ReproMoveCorner(p.x(), p.y(), o, 100, 100);
    };
    press(37);
    EXPECT_EQ(n.right - n.left, 3);
    for (int i = 0; i < 3; ++i)
        press(37);
    EXPECT_EQ(n.right - n.left, 0);
    press(37);
    EXPECT_EQ(n.left, 9) << "past the left edge the corner flips";
    EXPECT_EQ(n.right, 14);
    press(39);
    EXPECT_EQ(n.left, 10);
    press(40);
    EXPECT_EQ(n.bottom, 24);
    press(38);
    press(38);
    EXPECT_EQ(n.bottom - n.top, 2);
    // At the image's edge the corner stops.
    n = o;
    const TileRect edge = ReproMoveCorner(500, -5, o, 100, 100);
    EXPECT_EQ(edge.right, 100);
    EXPECT_EQ(edge.top, 0);
    EXPECT_EQ(edge.bottom, 23);
}

TReproPlane numberedPlane(int32_t w, int32_t h)
{
    TReproPlane p;
    EXPECT_TRUE(p.Create(w, h, 1));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            *p.At(x, y) = uint8_t(10 + y * w + x);
    return p;
}

TEST(ReproportionTest, PullOntoItsOwnCornersLeavesThePictureAsItIs)
{
    TReproPlane image = numberedPlane(12, 10);
    const TReproPlane before = image;
    const TileRect rect { 2, 3, 6, 7 };  // 4 x 4
    const QPoint p[4] = { { 2, 3 }, { 6, 3 }, { 6, 7 }, { 2, 7 } };
    const uint8_t background = 1;
    ReproPull(image, rect, p, &background, {});
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            EXPECT_EQ(*image.At(2 + j, 3 + i), *before.At(2 + j, 3 + i)) << j << "," << i;
    EXPECT_EQ(*image.At(1, 3), *before.At(1, 3)) << "outside the rectangle nothing changes";
    // With the background protected nothing of the cleared rectangle is written.
    TReproPlane guarded = before;
    ReproPull(guarded, rect, p, &background, [](const uint8_t* v, int32_t, int32_t) { return *v != 1; });
    for (int32_t i = 3; i < 7; ++i)
        for (int32_t j = 2; j < 6; ++j)
            EXPECT_EQ(*guarded.At(j, i), 1);
}

TEST(ReproportionTest, PullOntoAQuadrilateralSamplesByEdgeDistances)
{
    TReproPlane image = numberedPlane(30, 30);
    const TReproPlane before = image;
    const TileRect rect { 0, 0, 10, 10 };
    // The right edge pulled out to x = 20: the picture is twice as wide,
    // every source column twice, the last one too.
    const QPoint p[4] = { { 0, 0 }, { 20, 0 }, { 20, 10 }, { 0, 10 } };
    const uint8_t background = 1;
    ReproPull(image, rect, p, &background, {});
    for (int32_t j = 0; j < 20; ++j)
        EXPECT_EQ(*image.At(j, 5), *before.At(j / 2, 5)) << j;
}

TEST(ReproportionTest, PerspectiveNarrowsTheRowsAwayFromTheBase)
{
    const uint8_t background = 1;
    for (const int direction : { 0, 1 }) {
        TReproPlane image;
        ASSERT_TRUE(image.Create(200, 120, 1));
        const TileRect rect { 50, 10, 150, 110 };  // 100 x 100
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 200; ++x)
                *image.At(x, y) = x >= 50 && x < 150 && y >= 10 && y < 110 ? 7 : 3;
        const TPerspective persp { 0, direction, 45, ReproRatioRange(45, 100).Min };
        const TileRect extent = ReproPerspectiveExtent(image, rect, persp);
        ReproPerspective(image, rect, persp, &background, {});
        auto width = [&](int32_t y) {
            int n = 0;
            for (int32_t x = 0; x < 200; ++x)
                n += *image.At(x, y) == 7;
            return n;
        };
        const int32_t base = direction == 0 ? 109 : 10, far = direction == 0 ? 10 : 109;
        EXPECT_NEAR(width(base), 100, 2) << "the base row spans the rectangle";
        EXPECT_LT(width(base + (direction == 0 ? -40 : 40)), width(base)) << "rows narrow away from the base";
        EXPECT_EQ(width(far), 0) << "rows the output does not reach keep the background";
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (*image.At(x, y) != 3 && *image.At(x, y) != 1 && *image.At(x, y) != 7)
                    ADD_FAILURE() << "an unknown value at " << x << "," << y;
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (*image.At(x, y) != 3 && (x < extent.left || x >= extent.right || y < extent.top || y >= extent.bottom))
                    ADD_FAILURE() << "written outside the extent at " << x << "," << y;
    }
}

TEST(ReproportionTest, PerspectiveByYSkipsColumnsOutsideTheImage)
{
    TReproPlane image;
    ASSERT_TRUE(image.Create(40, 120, 1));
    for (uint8_t& v : image.Data)
        v = 7;
    const TileRect rect { 0, 0, 30, 100 };  // taller than wide
    const uint8_t background = 1;
    const TPerspective persp { 1, 0, 45, ReproRatioRange(45, 100).Max };
    ReproPerspective(image, rect, persp, &background, {});
    // Left: the output runs toward x = 0 and past it; nothing crashes and
    // the base column at the right edge is written from the copy.
    EXPECT_EQ(*image.At(29, 50), 7);
}

} // namespace
