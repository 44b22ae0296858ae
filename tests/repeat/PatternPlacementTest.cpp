// Motif placement along paths: where each copy goes, how it is turned, and
// how the four drawing modes write it.
#include "PatternCanvas.h"

#include "repeat/PatternDraw.h"
#include "repeat/PatternPlacement.h"

#include <gtest/gtest.h>
#include <vector>

using namespace patterntest;

namespace {

struct Placed {
    int32_t angle, x, y;
    bool operator==(const Placed& o) const { return angle == o.angle && x == o.x && y == o.y; }
};

std::vector<Placed> placeAll(const TPlacementSettings& s, const std::vector<QPoint>& points,
    const std::vector<TCurveSample>& curve = {})
{
    std::vector<Placed> out;
    RunPlacement(s, points, curve, [&](int32_t a, int32_t x, int32_t y) {
        out.push_back({ a, x, y });
        return true;
    });
    return out;
}

std::vector<QPoint> straight(int32_t length)
{
    std::vector<QPoint> points;
    for (int32_t x = 0; x <= length; ++x)
        points.push_back(QPoint(10 + x, 20));
    return points;
}

TEST(PatternPlacement, CountSpreadsTheCopiesOverThePath)
{
    TPlacementSettings s;
    s.UseCount = true;
    s.MotifCount = 3;
    const std::vector<QPoint> path = straight(300);
    EXPECT_EQ(RunSpacing(s, path), 100);
    const std::vector<Placed> placed = placeAll(s, path);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0], (Placed { 0, 10, 20 }));
    EXPECT_EQ(placed[1], (Placed { 0, 110, 20 }));
    EXPECT_EQ(placed[2], (Placed { 0, 210, 20 }));
}

TEST(PatternPlacement, WithoutCountTheLastCopyHeadsForThePathsEnd)
{
    TPlacementSettings s;
    s.UseCount = false;
    s.SpacingDots = 80;
    // Shorter than the spacing: one copy on the first point, turned towards
    // the last (straight down: 90 degrees).
    std::vector<Placed> placed = placeAll(s, { QPoint(5, 5), QPoint(5, 5), QPoint(5, 40) });
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], (Placed { 9000, 5, 5 }));
    // 200 dots: copies at 0, 80, 160 and the last towards the end.
    placed = placeAll(s, straight(200));
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[2].x, 170);
    // A spacing below 1 never reaches the walk.
    s.SpacingDots = 0;
    EXPECT_EQ(placeAll(s, straight(10)).size(), 11u);
}

TEST(PatternPlacement, CircleCopiesStandOnTheTangent)
{
    TPlacementSettings s;
    s.Shape = psCircle;
    s.ShapeStart = QPoint(100, 100);
    s.ShapeEnd = QPoint(150, 100);
    s.UseCount = false;
    s.AngleStep = 7;
    std::vector<Placed> placed = placeAll(s, {});
    ASSERT_EQ(placed.size(), 52u);
    EXPECT_EQ(placed.back().angle, (357 * 100 + 9000) - 36000);
    s.UseCount = true;
    s.MotifCount = 5;
    placed = placeAll(s, {});
    ASSERT_EQ(placed.size(), 5u);
    const int32_t degrees[5] = { 0, 72, 144, 216, 288 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(placed[size_t(i)].angle, (degrees[i] * 100 + 9000) % 36000) << i;
    EXPECT_EQ(placed[0], (Placed { 9000, 150, 100 }));
    s.UseCount = false;
    s.AngleStep = -3;  // raised to 1
    EXPECT_EQ(placeAll(s, {}).size(), 360u);
}

TEST(PatternPlacement, AnglesWrapAndSnap)
{
    TPlacementSettings free;
    // -0.011 degrees truncates to -1 and wraps to 35998.
    EXPECT_EQ(DirectionAngle(free, 0, 0, 5000, -1), 35998);
    EXPECT_EQ(DirectionAngle(free, 0, 0, 0, 0), 0);
    EXPECT_EQ(DirectionAngle(free, 0, 0, 0, 10), 9000);
    // PointAngle never leaves -9000 .. +9000.
    EXPECT_DOUBLE_EQ(PointAngle(10, 10, 0, 0), PointAngle(-10, -10, 0, 0));
    EXPECT_EQ(PointAngle(0, 5, 0, 0), 9000);
    EXPECT_EQ(PointAngle(0, -5, 0, 0), -9000);

    // Rectangle: headings snap to a side by the way it was drawn.
    struct Case {
        int32_t startX, dx, dy, angle;
    } cases[] = {
        { 0, -10, 5, 9000 },  // drawn left to right, heading down-left: pi/2
        { 50, -10, 5, 18000 },  // drawn right to left, the same heading: pi
        { 50, 10, 5, 9000 }, { 0, 10, 5, 0 }, { 50, 10, -5, 0 }, { 0, 10, -5, 26999 },
        { 50, -10, -5, 26999 }, { 0, -10, -5, 18000 }, { 0, 10, 0, 0 }, { 0, 0, -10, 26999 },
    };
    TPlacementSettings rect;
    rect.Shape = psRectangle;
    for (const Case& c : cases) {
        rect.ShapeStart = QPoint(c.startX, 0);
        rect.ShapeEnd = QPoint(25, 30);
        EXPECT_EQ(DirectionAngle(rect, 0, 0, c.dx, c.dy), c.angle) << c.startX << " " << c.dx << "," << c.dy;
    }
    // Ellipse: the tangent at the point, whatever the next point.
    TPlacementSettings ellipse;
    ellipse.Shape = psEllipse;
    ellipse.ShapeStart = QPoint(0, 0);
    ellipse.ShapeEnd = QPoint(100, 60);
    EXPECT_EQ(DirectionAngle(ellipse, 100, 30, 0, 0), 9000);
    EXPECT_EQ(DirectionAngle(ellipse, 0, 30, 0, 0), 26999);
}

TEST(PatternPlacement, ObliqueAndCurveRuns)
{
    TPlacementSettings s;
    s.Shape = psObliqueLine;
    s.UseCount = false;
    s.SpacingDots = 30;
    std::vector<Placed> placed = placeAll(s, { QPoint(0, 0), QPoint(90, 0) });
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[2], (Placed { 0, 60, 0 }));
    placed = placeAll(s, { QPoint(4, 4), QPoint(4, 4) });
    EXPECT_TRUE(placed.empty()) << "a line of no length places nothing";
    s.Shape = psCurve;
    s.UseCount = true;
    s.MotifCount = 2;
    const std::vector<TCurveSample> curve = { { 1, 1, 4500.7 }, { 2, 2, 100 }, { 3, 3, 200 }, { 4, 4, 300 } };
    placed = placeAll(s, {}, curve);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0], (Placed { 4500, 1, 1 }));
    EXPECT_EQ(placed[1], (Placed { 200, 3, 3 }));
    // A callback that refuses ends the run.
    int calls = 0;
    RunPlacement(s, {}, curve, [&](int32_t, int32_t, int32_t) { return ++calls < 1; });
    EXPECT_EQ(calls, 1);
}

// One copy of a 3 x 2 motif drawn at (1, 1) of a 6 x 4 design in each mode.
// Motif rows: { 5, 1, 0 } and { 6, 7, 1 }; the design is 0 in its first two
// columns and 9 from column 2.
TEST(PatternPlacement, TheFourModesOnAPaletteDesign)
{
    const uint32_t motifPixels[2][3] = { { 5, 1, 0 }, { 6, 7, 1 } };
    const TPatternMotif m = motifOf(8, 3, 2, QPoint(), [&](int32_t x, int32_t y) { return motifPixels[y][x]; });
    TPlacedMotif placed;
    ASSERT_TRUE(PreparePlacement(m, ppCenter, 0, placed));
    struct Case {
        int mode;
        uint32_t row1[3], row2[3];  // design columns 1..3 after drawing
    } cases[] = {
        { pmOff, { 5, 1, 9 }, { 6, 7, 1 } },
        { pmNormal, { 5, 9, 9 }, { 6, 7, 9 } },
        // Over the background the motif (not index 1); over paint only odd i + j.
        { pmGauze, { 5, 9, 9 }, { 6, 9, 9 } },
        { pmOverlap, { 5, 9, 9 }, { 6, 100 + 7, 9 } },
    };
    for (const Case& c : cases) {
        auto design = makePatternBitmap(6, 4, 8, 0);
        setPixels(*design, [](int32_t x, int32_t) { return x >= 2 ? 9u : 0u; });
        TPatternSurface s;
        s.Image = design.get();
        const TPlacementBlend blend = [](uint32_t below, uint32_t above) { return below == 9 ? 100 + above : above; };
        ASSERT_EQ(DrawPlacedMotif(s, placed, c.mode, 1, 1, 1, nullptr, blend), TPlacementResult::Drawn);
        for (int32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(pixel(*design, 1 + j, 1), c.row1[j]) << "mode " << c.mode << " column " << j;
            EXPECT_EQ(pixel(*design, 1 + j, 2), c.row2[j]) << "mode " << c.mode << " column " << j;
        }
    }
    // Gauze over paint: copy row 0 column 0 is left, column 1 is drawn.
    auto painted = makePatternBitmap(6, 4, 8, 9);
    TPatternSurface s;
    s.Image = painted.get();
    const TPatternMotif solid = motifOf(8, 3, 2, QPoint(), [](int32_t, int32_t) { return 5u; });
    ASSERT_TRUE(PreparePlacement(solid, ppCenter, 0, placed));
    ASSERT_EQ(DrawPlacedMotif(s, placed, pmGauze, 0, 0, 1, nullptr, {}), TPlacementResult::Drawn);
    EXPECT_EQ(pixel(*painted, 0, 0), 9u);
    EXPECT_EQ(pixel(*painted, 1, 0), 5u);
    // A full blend table stops the copy.
    ASSERT_EQ(DrawPlacedMotif(s, placed, pmOverlap, 0, 0, 1, nullptr, [](uint32_t, uint32_t) { return 255u; }),
        TPlacementResult::BlendFull);
}

TEST(PatternPlacement, TheFourModesOnAFullColourDesign)
{
    constexpr uint32_t bg = 0xFFFFFF, paint = 0x0000FF, a = 0x00FF00, b = 0xFF0000;
    const uint32_t motifPixels[2][2] = { { a, bg }, { b, a } };
    const TPatternMotif m = motifOf(24, 2, 2, QPoint(), [&](int32_t x, int32_t y) { return motifPixels[y][x]; });
    TPlacedMotif placed;
    ASSERT_TRUE(PreparePlacement(m, ppCenter, 0, placed));
    struct Case {
        int mode;
        uint32_t overBackground[2][2], overPaint[2][2];
    } cases[] = {
        { pmOff, { { a, bg }, { b, a } }, { { a, bg }, { b, a } } },
        { pmNormal, { { a, bg }, { b, a } }, { { a, paint }, { b, a } } },
        { pmGauze, { { a, bg }, { b, a } }, { { paint, paint }, { b, paint } } },
        { pmOverlap, { { 1, bg }, { 1, 1 } }, { { 1, paint }, { 1, 1 } } },
    };
    for (const Case& c : cases)
        for (int over = 0; over < 2; ++over) {
            auto design = makePatternBitmap(2, 2, 24, over ? paint : bg);
            TPatternSurface s;
            s.Image = design.get();
            ASSERT_EQ(DrawPlacedMotif(s, placed, c.mode, 0, 0, bg, nullptr, [](uint32_t, uint32_t) { return 1u; }),
                TPlacementResult::Drawn);
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < 2; ++x)
                    EXPECT_EQ(pixel(*design, x, y), over ? c.overPaint[y][x] : c.overBackground[y][x])
                        << "mode " << c.mode << " over " << over << " at " << x << "," << y;
        }
}

TEST(PatternPlacement, CopiesTurnIndexExactAndBothSideDoublesTheHeight)
{
    const TPatternMotif m = motifOf(8, 4, 2, QPoint(), [](int32_t x, int32_t y) { return uint32_t(10 + x + 4 * y); });
    TPlacedMotif placed;
    ASSERT_TRUE(PreparePlacement(m, ppCenter, 9000, placed));
    ASSERT_EQ(placed.Pixels.Width, 2);
    ASSERT_EQ(placed.Pixels.Height, 4);
    // Turned a quarter clockwise: the motif's bottom-left pixel is top-left.
    EXPECT_EQ(placed.Pixels.Value(0, 0), 14u);
    EXPECT_EQ(placed.Pixels.Value(1, 0), 10u);
    ASSERT_TRUE(PreparePlacement(m, ppCenter, 3000, placed));
    for (uint8_t v : placed.Pixels.Pixels)
        EXPECT_TRUE(v == 0 || (v >= 10 && v < 18)) << int(v);
    ASSERT_TRUE(PreparePlacement(m, ppBothSide, 0, placed));
    ASSERT_EQ(placed.Pixels.Height, 4);
    EXPECT_EQ(placed.Pixels.Value(0, 0), 10u);
    EXPECT_EQ(placed.Pixels.Value(0, 2), 14u);
    EXPECT_EQ(placed.Pixels.Value(0, 3), 10u);
    EXPECT_EQ(PlacementCorner(ppBothSide, 0, 50, 50, 4, 4, 2), QPoint(48, 48));
    // Left of a path running right is up; right is down.
    EXPECT_EQ(PlacementCorner(ppLeft, 0, 50, 50, 4, 2, 2), QPoint(48, 48));
    EXPECT_EQ(PlacementCorner(ppRight, 0, 50, 50, 4, 2, 2), QPoint(48, 50));
}

} // namespace
