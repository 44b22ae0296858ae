// The selection pieces as regions: shape corners, the even-odd polygon by
// pixel centres and the flattening of its curves.
#include "selection/WorkAreaShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// '#' rows of a mask, top-left at (left, top), as a region.
QRegion maskRegion(int left, int top, const std::vector<const char*>& rows)
{
    QRegion region;
    for (size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; rows[y][x]; ++x)
            if (rows[y][x] == '#')
                region += QRect(left + x, top + int(y), 1, 1);
    return region;
}

// Even-odd by crossing count at the pixel centre, pixel by pixel.
QRegion bruteForce(const std::vector<QPointF>& outline, const QRect& area)
{
    QRegion region;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool inside = false;
            for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
                const QPointF& a = outline[i];
                const QPointF& b = outline[j];
                if ((a.y() > py) != (b.y() > py)) {
                    const double cx = a.x() + (py - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
                    if (px < cx)
                        inside = !inside;
                }
            }
            if (inside)
                region += QRect(x, y, 1, 1);
        }
    return region;
}

TPolygonPoint line(int x, int y)
{
    return TPolygonPoint { 0, x, y, x, y };
}

} // namespace

TEST(WorkAreaShapesTest, SquaresKeepTheAnchorAndTheShorterSide)
{
    struct Case {
        int kind;
        QPoint anchor, end, moved;
        QRect rect;
    };
    const Case cases[] = {
        // (10, 10) to (4, 30): 6 - 20 = -14, so y moves 14 toward the anchor.
        { 0, { 10, 10 }, { 4, 30 }, { 4, 16 }, QRect(4, 10, 7, 7) },
        // Dragged 10 right and 4 down: x comes back 6.
        { 2, { 0, 0 }, { 10, 4 }, { 4, 4 }, QRect(0, 0, 5, 5) },
        { 0, { 5, 5 }, { 5, 5 }, { 5, 5 }, QRect(5, 5, 1, 1) },
        { 1, { 10, 10 }, { 4, 30 }, { 4, 30 }, QRect(4, 10, 7, 21) },
        { 3, { 8, 2 }, { 2, 3 }, { 2, 3 }, QRect(2, 2, 7, 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " to " << c.end.x() << "," << c.end.y());
        const QPoint moved = SquareEndPoint(c.kind, c.anchor, c.end);
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(ShapeRect(c.anchor, moved), c.rect);
    }
}

TEST(WorkAreaShapesTest, PolygonFillsEvenOddByPixelCentres)
{
    // A square and a triangle: a centre on the left edge counts, one on the
    // right edge (5.5 + 0.5 = 6 on x + y = 6) does not.
    EXPECT_TRUE(PolygonRegion(FlattenPolygon({ line(0, 0), line(4, 0), line(4, 4), line(0, 4) }))
                    .xored(QRegion(0, 0, 4, 4))
                    .isEmpty());
    EXPECT_TRUE(PolygonRegion(FlattenPolygon({ line(0, 0), line(6, 0), line(0, 6) }))
                    .xored(maskRegion(0, 0, { "#####", "####", "###", "##", "#" }))
                    .isEmpty());
    // A self-crossing five-point star whose first side bends out to the
    // right: the crossed middle stays out.
    const std::vector<TPolygonPoint> star { line(10, 0), TPolygonPoint { 1, 16, 19, 22, 8 }, line(0, 7), line(20, 7),
        line(4, 19) };
    const std::vector<const char*> golden {
        "..........#...........",
        "..........##..........",
        ".........#####........",
        ".........######.......",
        ".........#######......",
        "........##########....",
        "........###########...",
        ".#######..............",
        "..#####...........##..",
        "...####..........###..",
        ".....##........#####..",
        "..............######..",
        "......#......######...",
        "......###..########...",
        ".....#############....",
        ".....####..#######....",
        ".....##......####.....",
        "....##........###.....",
        "....#..........#......",
    };
    const QRegion starRegion = PolygonRegion(FlattenPolygon(star));
    EXPECT_TRUE(starRegion.xored(bruteForce(FlattenPolygon(star), QRect(-2, -2, 26, 24))).isEmpty());
    EXPECT_TRUE(starRegion.xored(maskRegion(0, 0, golden)).isEmpty());
}

TEST(WorkAreaShapesTest, PolygonsMatchTheCentreTestOnRandomOutlines)
{
    std::mt19937 random(11);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        std::vector<TPolygonPoint> points;
        const int n = 3 + int(random() % 12);
        for (int i = 0; i < n; ++i) {
            TPolygonPoint p = line(int(random() % 40) - 5, int(random() % 30) - 5);
            if (random() % 3 == 0) {
                p.Curve = 1;
                p.ControlX = int(random() % 50) - 10;
                p.ControlY = int(random() % 40) - 10;
            }
            points.push_back(p);
        }
        const std::vector<QPointF> outline = FlattenPolygon(points);
        EXPECT_TRUE(PolygonRegion(outline).xored(bruteForce(outline, QRect(-12, -12, 70, 60))).isEmpty());
    }
}

TEST(WorkAreaShapesTest, CurvesStayWithinAQuarterPixel)
{
    // From (0, 0) to (200, 0) bent toward (100, 150); both control points there.
    const std::vector<QPointF> outline = FlattenPolygon({ line(0, 0), TPolygonPoint { 1, 200, 0, 100, 150 } });
    ASSERT_GT(outline.size(), 3u);
    EXPECT_EQ(outline.back(), QPointF(200, 0));
    auto curve = [](double t) {
        const double s = 1 - t;
        return QPointF(3 * s * s * t * 100 + 3 * s * t * t * 100 + t * t * t * 200, 3 * s * t * 150);
    };
    // Each line lies within a quarter pixel of the curve it replaces.
    const size_t pieces = outline.size() - 1;
    double worst = 0;
    for (size_t i = 0; i < pieces; ++i)
        for (int k = 1; k < 8; ++k) {
            const double u = k / 8.0;
            const QPointF onCurve = curve((i + u) / pieces);
            const QPointF onLine = outline[i] + (outline[i + 1] - outline[i]) * u;
            worst = std::max(worst, std::hypot(onCurve.x() - onLine.x(), onCurve.y() - onLine.y()));
        }
    EXPECT_LE(worst, 0.25);
}
