// The kasuri engine: twig geometry, spline values, ribbon widths and what
// Apply writes into images and masks.
#include "pens/DrawTestCanvas.h"

#include "spread/Kasuri.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using drawtest::TestCanvas;

TEST(KasuriGeometryTest, OneTwigRunsThroughTheApexTwoLieOneStepFromIt)
{
    // The heights follow the square of the offset from the apex: 100 * (13 / 41)^2 = 10.05 puts
    // the left twig at y = 110, and 100 * (12 / 39)^2 = 9.47 puts the right one at 109. The two
    // sides are worked out separately, so the pair is not a mirror image.
    const QPoint a(60, 200), bp(140, 200), m(100, 100);
    EXPECT_EQ(KasuriTwigPoints(a, bp, m, 1), std::vector<QPoint> {m});
    // Two twigs: |u| / 3 from the apex on each side (u_A = -41, u_B = 39,
    // steps 13 and 12), on the parabola through the side's end.
    EXPECT_EQ(KasuriTwigPoints(a, bp, m, 2), (std::vector<QPoint> {QPoint(87, 110), QPoint(112, 109)}));
    // Three twigs: the middle one through the apex, the others one half of |u| out.
    const std::vector<QPoint> three = KasuriTwigPoints(a, bp, m, 3);
    // A fatal check, because the next lines index the vector up to 2.
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[1], m);
    EXPECT_LT(three[0].x(), 100);
    EXPECT_GT(three[2].x(), 100);
}

TEST(KasuriGeometryTest, DegenerateEndsGiveTheApexNotADivisionByZero)
{
    // With all three points equal, both sides have a span of zero, and the spacing and the
    // parabola would divide by it. The counts cover the lone apex twig, an even number and an odd
    // number with a middle twig.
    const QPoint p(50, 50);
    for (int twigs : {1, 2, 5})
        for (const QPoint& q : KasuriTwigPoints(p, p, p, twigs))
            EXPECT_EQ(q, p) << twigs;
}

TEST(KasuriGeometryTest, ApexWeightsAndDistance)
{
    // The apex starts at the midpoint of the first two points, (20, 30), and moves the given share
    // of the way to the third: 20 + 0.2 * 80 = 36 and 30 + 0.2 * 70 = 44. A share of 0 leaves it
    // on the midpoint.
    EXPECT_EQ(KasuriApex(QPoint(10, 20), QPoint(30, 40), QPoint(100, 100), 0.2), QPoint(36, 44));
    EXPECT_EQ(KasuriApex(QPoint(10, 20), QPoint(30, 40), QPoint(100, 100), 0.0), QPoint(20, 30));
    struct Case {
        double dA, dB, d, wA, wB;
    };
    // The pair 10 and 30 yields square roots at d = 25 but comes back unchanged at d = 35, so the
    // choice depends on the third distance and not on the pair alone.
    for (const Case& c : {Case {10, 30, 25, std::sqrt(10.0), std::sqrt(30.0)}, Case {10, 15, 5, 10, 15},
             Case {10, 30, 35, 10, 30}}) {
        const auto [wA, wB] = KasuriWeights(c.dA, c.dB, c.d);
        EXPECT_DOUBLE_EQ(wA, c.wA);
        EXPECT_DOUBLE_EQ(wB, c.wB);
    }
    TKasuri engine;
    // Position 0 stands for 0.05 and not for no distance, while the other positions tried are
    // tenths. One engine serves all of them, so each call must replace the value left by the one
    // before.
    for (const auto& [position, distance] : std::vector<std::pair<int, double>> {{0, 0.05}, {1, 0.1}, {2, 0.2}, {5, 0.5}}) {
        engine.SetDistance(position);
        EXPECT_DOUBLE_EQ(engine.Distance, distance) << position;
    }
}

TEST(KasuriGeometryTest, FirstTwigPointsAreEvenlySpacedOnTheLine)
{
    TKasuri engine;
    engine.SetPointCount(3);
    engine.SetBranchCount(2);
    engine.SetTwigCount(3);
    // The rows are the two branches plus the three twigs in the gap between them. Row 0 is branch
    // 0, rows 1 to 3 are the twigs and row 4 is branch 1.
    engine.SetRowCount(2 + 3);
    // Controls lie branch after branch, PointCount points each, so branch 1 starts at index 3 with
    // (90, 50).
    engine.Controls = {QPoint(10, 10), QPoint(20, 60), QPoint(30, 110), QPoint(90, 50), QPoint(100, 100), QPoint(110, 150)};
    engine.BuildShape();
    ASSERT_EQ(engine.Rows.size(), 5u);
    EXPECT_EQ(engine.Rows[0][0], QPoint(10, 10));
    EXPECT_EQ(engine.Rows[4][2], QPoint(110, 150)) << "branch 1 is row T + 1";
    // From (10, 10) to (90, 50) three twigs make four equal parts of (20, 10), which gives (30,
    // 20), (50, 30) and (70, 40).
    EXPECT_EQ(engine.Rows[1][0], QPoint(30, 20));
    EXPECT_EQ(engine.Rows[2][0], QPoint(50, 30));
    EXPECT_EQ(engine.Rows[3][0], QPoint(70, 40));
}

TEST(KasuriGeometryTest, CatmullRomValuesAndTangents)
{
    const std::vector<QPointF> pts {{0, 0}, {10, 0}, {20, 10}, {30, 10}};
    struct Case {
        int segment;
        double t;
        QPointF value, tangent;
    };
    // An inner tangent is half the difference of the neighbouring points: at segment 1, t = 0, it
    // is ((20, 10) - (0, 0)) / 2 = (10, 5). The first and last segments have no outer neighbour,
    // and their end tangents are half the last difference, (5, 0), as if the end point stood there
    // twice.
    for (const Case& c : {Case {1, 0.0, {10, 0}, {10, 5}}, Case {1, 0.5, {15, 5}, {10, 12.5}},
             Case {1, 1.0, {20, 10}, {10, 5}}, Case {0, 0.0, {0, 0}, {5, 0}}, Case {2, 1.0, {30, 10}, {5, 0}}}) {
        SCOPED_TRACE(testing::Message() << "segment " << c.segment << " t " << c.t);
        const QPointF v = CatmullRomAt(pts, c.segment, c.t), d = CatmullRomTangent(pts, c.segment, c.t);
        EXPECT_NEAR(v.x(), c.value.x(), 1e-9);
        EXPECT_NEAR(v.y(), c.value.y(), 1e-9);
        EXPECT_NEAR(d.x(), c.tangent.x(), 1e-9);
        EXPECT_NEAR(d.y(), c.tangent.y(), 1e-9);
    }
}

std::array<QPointF, 4> defaultProfile()
{
    // The y axis points down, so y = 20 is the base line and y = 0 the full height. With a size of
    // 10 the second point has the height (20 - 8) / 20 * 10 = 6.
    return {QPointF(0, 20), QPointF(90, 8), QPointF(162, 0), QPointF(180, 20)};
}

TEST(KasuriGeometryTest, WidthFollowsTheProfileAndDegenerateProfilesHaveNone)
{
    TKasuri engine;
    engine.SetProfile(defaultProfile(), 4, 10);
    // Mapped over 180: x 0, 90, 162, 180; heights 0, 6, 10, 0.
    EXPECT_DOUBLE_EQ(engine.WidthAt(180, 0), 0);
    // These places are the profile's own points, so the curve must pass through them exactly.
    EXPECT_DOUBLE_EQ(engine.WidthAt(180, 90), 6);
    EXPECT_DOUBLE_EQ(engine.WidthAt(180, 162), 10);
    EXPECT_DOUBLE_EQ(engine.WidthAt(180, 180), 0);
    // A place counts as a share of the row's length: 180 of 360 is the middle, the same profile
    // point as 90 of 180.
    EXPECT_DOUBLE_EQ(engine.WidthAt(360, 180), 6) << "the profile stretches over the row";
    // Scaling a profile divides by its height and its length. A flat one and one with no extent in
    // x must therefore give width 0 rather than a division by zero.
    engine.SetProfile({QPointF(0, 20), QPointF(90, 20), QPointF(162, 20), QPointF(180, 20)}, 4, 10);
    EXPECT_EQ(engine.WidthAt(180, 90), 0) << "no height";
    engine.SetProfile({QPointF(0, 20), QPointF(0, 8), QPointF(0, 0), QPointF(0, 20)}, 4, 10);
    EXPECT_EQ(engine.WidthAt(180, 90), 0) << "no length";
}

TEST(KasuriGeometryTest, RibbonOfFourPointsHasTwoRunsOf32)
{
    TKasuri engine;
    engine.SetProfile(defaultProfile(), 4, 10);
    const std::vector<QPoint> row {{5, 10}, {15, 10}, {25, 10}, {35, 10}};
    std::vector<QPointF> first, second;
    // The two sides run in opposite directions, first from x = 5 to 35 and second back again, so
    // together they go round the outline. That is why the loop below pairs index 31 - i with i:
    // both then stand at the same place of the row. Their y values add up to 20, twice the row's y
    // of 10, when the sides mirror each other about it.
    engine.BuildRibbon(row, first, second);
    ASSERT_EQ(first.size(), 32u);
    ASSERT_EQ(second.size(), 32u);
    EXPECT_EQ(first.front(), QPointF(5, 10)) << "the end point of the reversed row";
    EXPECT_EQ(first.back(), QPointF(35, 10));
    EXPECT_EQ(second.front(), QPointF(35, 10));
    EXPECT_EQ(second.back(), QPointF(5, 10));
    // The sides stand apart by the width across a straight row.
    for (size_t i = 1; i + 1 < 32; ++i)
        EXPECT_NEAR(first[32 - 1 - i].y() + second[i].y(), 20.0, 1e-9) << i;
}

// A straight stroke across a 40 x 20 design, pen 10.
TKasuri strokeEngine()
{
    TKasuri engine;
    engine.SetPointCount(4);
    engine.SetBranchCount(1);
    engine.SetTwigCount(6);
    engine.SetProfile(defaultProfile(), 4, 10);
    engine.Controls = {{5, 10}, {15, 10}, {25, 10}, {35, 10}};
    engine.SetColor(0x00102030u, 7);
    // The shape is built from the counts, profile and controls set above, so this call comes after
    // them.
    engine.BuildShape();
    return engine;
}

TEST(KasuriApplyTest, EachTargetGetsIndexColourOrClearedMask)
{
    struct Case {
        const char* name;
        int bpp;
        bool maskLayer;
        bool textured;
    };
    // A layer mask follows the depth of its design: a byte a pixel beside an 8-bit image, one bit
    // beside a 24-bit one. That is why the 1-bit case asks for a 24-bit canvas.
    for (const Case& c : {Case {"8-bit image", 8, false, false}, Case {"24-bit image", 24, false, false},
             Case {"8-bit mask layer", 8, true, false}, Case {"1-bit mask layer", 24, true, false},
             Case {"textured 24-bit", 24, false, true}}) {
        SCOPED_TRACE(c.name);
        TestCanvas canvas(c.bpp, 40, 20);
        TUnionBitmap& target = c.maskLayer ? canvas.LayerMask() : canvas.Image();
        // The target starts out with no pixel at the value the stroke writes: 15 against index 7
        // or a cleared mask, set bits against cleared ones, and white against the stroke's colour.
        drawtest::paint(target, [&](int32_t, uint8_t* row) { std::memset(row, c.bpp == 8 ? 15 : 0xFF, drawtest::rowBytes(target)); });
        TKasuri engine = strokeEngine();
        if (c.textured) {
            // The points span x 5 to 35, so for any pen size p the bounds start at 5 - p and are
            // 31 + 2p wide. Half of that, rounded down, is 15 + p, so the red half ends just
            // before image x = 20, the column checked below.
            const TileRect b = engine.ControlBounds();
            QImage texture(b.width(), b.height(), QImage::Format_RGB32);
            texture.fill(qRgb(255, 255, 255));
            for (int y = 0; y < texture.height(); ++y)
                for (int x = 0; x < texture.width() / 2; ++x)
                    texture.setPixel(x, y, qRgb(200, 0, 0));
            // White is given as the background colour, and texture pixels of that colour leave the
            // target as it was.
            engine.SetTexture(texture, 0xFFFFFF);
            engine.SetPlain(false);
        }
        ASSERT_TRUE(engine.Apply(target, nullptr, false, nullptr, c.maskLayer, false, &canvas.Palette));
        const drawtest::Bytes all = drawtest::pixels(target);
        const size_t line = drawtest::rowBytes(target);
        // Reads one pixel at the target's own depth: a bit, an index, or three bytes stored blue
        // first and joined with red on top.
        auto at = [&](int32_t x, int32_t y) -> uint32_t {
            if (target.BitsPerPixel == 1)
                return drawtest::bit(all.data() + size_t(y) * line, x) ? 1 : 0;
            if (target.BitsPerPixel == 8)
                return all[size_t(y) * line + size_t(x)];
            const uint8_t* p = all.data() + size_t(y) * line + size_t(x) * 3;
            return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        };
        // The starting fill as the reader above returns it: a set bit, 15 or white.
        const uint32_t untouched = target.BitsPerPixel == 1 ? 1 : target.BitsPerPixel == 8 ? 15 : 0xFFFFFF;
        EXPECT_EQ(at(20, 0), untouched) << "far from the stroke";
        EXPECT_EQ(at(2, 10), untouched) << "before the stroke's start";
        uint32_t painted = 0;
        if (c.maskLayer)
            painted = 0;
        else if (c.bpp == 8)
            painted = 7;
        else
            painted = 0x302010;  // red 0x30, green 0x20, blue 0x10 as R<<16
        if (c.textured) {
            // The left half of the texture is red, the right half empty.
            EXPECT_EQ(at(12, 10), 0xC80000u);
            EXPECT_EQ(at(20, 10), untouched) << "the texture's background paints nothing";
        } else {
            EXPECT_EQ(at(20, 10), painted);
            EXPECT_EQ(at(10, 10), painted);
        }
    }
}

TEST(KasuriApplyTest, ProtectedEntriesAndTheMaskAreaHoldPixelsBack)
{
    TestCanvas canvas(8, 40, 20);
    // Protection belongs to the palette entry, so it holds back the pixels that carry index 9
    // before the stroke, here column 20.
    canvas.Palette.GetColorData(9).SetProtect(true);
    drawtest::paint(canvas.Image(), [](int32_t, uint8_t* row) {
        std::memset(row, 1, 40);
        row[20] = 9;
    });
    // A non-zero byte in the view mask holds its pixel back. Only (24, 10) is set, so its
    // neighbour at x = 23 shows that the stroke does reach that place.
    drawtest::paint(canvas.ViewMask(), [](int32_t y, uint8_t* row) { row[24] = y == 10 ? 1 : 0; });
    TKasuri engine = strokeEngine();
    // The third argument turns protection on and the sixth turns the mask area on. Handing over
    // the mask is not enough: the second call below passes one too, with both flags off.
    ASSERT_TRUE(engine.Apply(canvas.Image(), nullptr, true, &canvas.ViewMask(), false, true, &canvas.Palette));
    EXPECT_EQ(canvas.Pixel(20, 10), 9u) << "protected";
    EXPECT_EQ(canvas.Pixel(24, 10), 1u) << "mask area";
    EXPECT_EQ(canvas.Pixel(23, 10), 7u);
    // Without the flags both take the index.
    TestCanvas open(8, 40, 20);
    open.Palette.GetColorData(9).SetProtect(true);
    drawtest::paint(open.Image(), [](int32_t, uint8_t* row) { row[20] = 9; });
    ASSERT_TRUE(engine.Apply(open.Image(), nullptr, false, &open.ViewMask(), false, false, &open.Palette));
    EXPECT_EQ(open.Pixel(20, 10), 7u);
}

TEST(KasuriApplyTest, BoundsStartFromTheFirstPoint)
{
    TKasuri engine;
    engine.PenSize = 5;
    engine.Controls = {{300, 400}, {320, 410}};
    const TileRect b = engine.ControlBounds();
    // The box grows from the first point, not from the origin, which would pull left and top to
    // -5. The pen is added on each side, and the far edges are exclusive: 300 - 5 = 295 and 320 +
    // 5 + 1 = 326.
    EXPECT_EQ(b, (TileRect {295, 395, 326, 416}));
}

} // namespace
