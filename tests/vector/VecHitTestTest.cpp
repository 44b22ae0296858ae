// The stroke and fill tests of a click, against the widened outline they
// stand for.
#include "VecTestSupport.h"

#include "vector/VecHitTest.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <gtest/gtest.h>
#include <random>

using namespace vectest;

namespace {

// The outline widened to k pixels, as a region-building hit test would see it.
int widenLoop(const TVecData& path, int x, int y)
{
    // The reach h is the pen width cut to whole pixels but never under 5, so a hairline of width 0
    // is tried with strokes of 1 to 5 px and a pen of 10 with strokes of 1 to 10.
    const double width = path.LineWidth;
    const int h = int(std::trunc(std::max(width, 5.0)));
    const TileRect& b = path.Bounds;
    if (x < b.left - h || x > b.right + h || y < b.top - h || y > b.bottom + h)
        return 0;
    // Coordinates are cut toward zero on a copy, so the path under test keeps its own points.
    std::vector<QPointF> p(path.Points);
    for (QPointF& each : p)
        each = QPointF(std::trunc(each.x()), std::trunc(each.y()));
    // The first point is read unchecked, so the path must not be empty. Each further cubic takes
    // three points: 7 points give segments at i = 1 and i = 4, and an incomplete last group is
    // left out.
    QPainterPath outline(p[0]);
    for (size_t i = 1; i + 2 < p.size(); i += 3)
        outline.cubicTo(p[i], p[i + 1], p[i + 2]);
    // Widths rise from 1, so the first hit is the narrowest whole-pixel stroke that covers the
    // point. A stroke of width k reaches k / 2 to each side.
    for (int k = 1; k <= h; ++k) {
        QPainterPathStroker stroker;
        stroker.setWidth(k);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        if (stroker.createStroke(outline).contains(QPointF(x, y)))
            return k <= width ? 1 : k;
    }
    return 0;
}

} // namespace

TEST(VecHitTest, StrokeToleranceFollowsThePenWidth)
{
    auto hair = line({ 10, 50 }, { 90, 50 });
    hair->LineWidth = 0;
    auto wide = line({ 10, 50 }, { 90, 50 });
    wide->LineWidth = 10;
    // The expected value is 1 within the pen's own width, otherwise the stroke width that was
    // needed, or 0 past the limit. On the hairline, 2 px beside needs 4, which is within 5, while
    // 3 px needs 6 and misses.
    const struct {
        const char* what;
        const TVecData* path;
        int x, y, expected;
    } cases[] = {
        { "hairline: on the line", hair.get(), 50, 50, 1 },
        { "hairline: 2 px beside, within the 5 px tolerance", hair.get(), 50, 52, 4 },
        { "hairline: 3 px beside needs a 6 px stroke", hair.get(), 50, 53, 0 },
        { "wide: on the stroke's edge", wide.get(), 50, 55, 1 },
        { "wide: 7 px beside is past the width", wide.get(), 50, 57, 0 },
        { "wide: beyond the grown bounds", wide.get(), 200, 50, 0 },
        { "past the end, round cap reach", hair.get(), 92, 50, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HitTestPath(*c.path, c.x, c.y), c.expected);
    }
    // An explicit tolerance adds to the width.
    EXPECT_EQ(HitTestPath(*wide, 50, 57, 5), 14);
}

TEST(VecHitTest, FillHoldsInsidePointsOfClosedCurves)
{
    // A closed curved triangle-ish path.
    auto shape = curve({ { 0, 0 }, { 40, -10 }, { 80, -10 }, { 100, 0 }, { 90, 40 }, { 60, 80 }, { 50, 100 },
        { 30, 70 }, { 10, 40 }, { 0, 0 } });
    shape->Closed = 1;
    shape->Filled = 1;
    EXPECT_TRUE(IsPointInFill(*shape, { 50, 30 }));
    EXPECT_FALSE(IsPointInFill(*shape, { 95, 90 }));
    // The stroke test ignores the fill: the point lies inside a filled shape and still gives 0.
    EXPECT_EQ(HitTestPath(*shape, 50, 30), 0);  // far from the stroke
    // At t 0.5 the top curve is at (57.5, -7.5), so (50, -7) lies less than a pixel from it.
    EXPECT_GE(HitTestPath(*shape, 50, -7), 1);  // on the bulging top curve
}

TEST(VecHitTest, MatchesTheWidenedOutlineOnRandomPaths)
{
    // The fixed seed repeats the same paths and points from run to run, so a failing pair can be
    // found again.
    std::mt19937 random(59);
    std::uniform_real_distribution<double> coord(0, 100);
    int compared = 0;
    for (int round = 0; round < 20; ++round) {
        auto path = curve({ { coord(random), coord(random) }, { coord(random), coord(random) },
            { coord(random), coord(random) }, { coord(random), coord(random) }, { coord(random), coord(random) },
            { coord(random), coord(random) }, { coord(random), coord(random) } });
        // Every third path is a hairline; the others take widths from 1 to 7, for example 2 in
        // round 1 and 1 in round 7.
        path->LineWidth = round % 3 == 0 ? 0 : round % 7 + 1;
        const std::vector<QPointF> flat = FlattenPath(*path);
        for (int i = 0; i < 60; ++i) {
            const int x = int(coord(random)), y = int(coord(random));
            // Skip points that sit on a stroke edge: there the two outlines
            // may differ by their flattening.
            const double twice = 2 * DistanceToPath(flat, QPointF(x, y));
            // Twice the distance is the stroke width whose edge meets the point, and the answer
            // changes at whole numbers. A distance of 1.95 gives 3.9 and is skipped; 1.7 gives 3.4
            // and is compared.
            if (std::fabs(twice - std::round(twice)) < 0.2)
                continue;
            ASSERT_EQ(HitTestPath(*path, x, y), widenLoop(*path, x, y)) << x << "," << y;
            ++compared;
        }
    }
    // Of 1200 points the skip above drops roughly two in five, leaving about 720. The floor of 600
    // keeps the test from passing with hardly anything compared.
    EXPECT_GT(compared, 600);
}
