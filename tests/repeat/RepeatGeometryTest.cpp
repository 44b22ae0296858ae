// The geometry of a repeat canvas: window, drops, placement, the unit pixel
// each window pixel shows, the strips of the half drops and the choice of
// the copy that wins.
#include "repeat/RepeatGeometry.h"
#include "repeat/RepeatStrips.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// Right and bottom are exclusive: unitAt(10, 20, 5, 3) spans x 10 to 14 and y 20 to 22.
TileRect unitAt(int32_t left, int32_t top, int32_t w, int32_t h)
{
    return TileRect { left, top, left + w, top + h };
}

// An odd side cannot be halved evenly, and the extra pixel goes to the left or the top; even sides
// get equal margins.
TEST(RepeatGeometryTest, TheWindowIsTwiceTheUnitWithTheLargerMarginsLeftAndAbove)
{
    const TileRect window = RepeatWindow(unitAt(10, 20, 5, 3));
    EXPECT_EQ(window, (TileRect { 7, 18, 17, 24 }));  // 3 left, 2 right, 2 above, 1 below
    EXPECT_EQ(RepeatWindow(unitAt(10, 20, 4, 6)), (TileRect { 8, 17, 16, 29 }));
    // The window is not clipped: a unit of one pixel at the origin gets its whole margin at -1,
    // and none to the right or below.
    EXPECT_EQ(RepeatWindow(unitAt(0, 0, 1, 1)), (TileRect { -1, -1, 1, 1 }));
}

// The five items are 1/8, 1/4, 1/2, 3/4 and 7/8 of the side. For 101 they are 12.6, 25.25, 50.5,
// 75.75 and 88.4, cut to 12, 25, 50, 75 and 88. Even 7/8 stays below the side, and a side of 1
// leaves only 0.
TEST(RepeatGeometryTest, FractionDropsTruncate)
{
    struct Case {
        int32_t side;
        std::vector<int32_t> drops;
    };
    const Case cases[] = { { 10, { 1, 2, 5, 7, 8 } }, { 7, { 0, 1, 3, 5, 6 } }, { 101, { 12, 25, 50, 75, 88 } },
        { 50, { 6, 12, 25, 37, 43 } }, { 1, { 0, 0, 0, 0, 0 } } };
    for (const Case& c : cases)
        for (int item = 0; item < 5; ++item)
            EXPECT_EQ(FractionDrop(c.side, item), c.drops[size_t(item)]) << c.side << " item " << item;
}

// A drop runs from 0 to side - 1, as a drop of a full side would equal no drop.
TEST(RepeatGeometryTest, TypedDropsAreHeldInsideTheUnitSide)
{
    EXPECT_EQ(ClampDrop(-3, 10), 0);
    EXPECT_EQ(ClampDrop(0, 10), 0);
    EXPECT_EQ(ClampDrop(9, 10), 9);
    EXPECT_EQ(ClampDrop(10, 10), 9);
    // The input is 64 bits wide: cut to 32 bits first, this value would become 0 and give 0
    // instead of 9.
    EXPECT_EQ(ClampDrop(int64_t(1) << 40, 10), 9);
    EXPECT_EQ(ClampDrop(5, 1), 0);
}

// An image smaller than twice the unit in either direction is replaced by a canvas of exactly 2w x
// 2h. A unit whose window does not fit is centred in both directions, even if only one was at
// fault.
TEST(RepeatGeometryTest, PlacementKeepsAUnitWhoseWindowFitsAndCentresOthers)
{
    struct Case {
        int32_t imageW, imageH;
        TileRect unit;
        QSize canvas;
        QPoint topLeft;
    };
    // Centring halves canvas and unit separately, each rounded down: 200 / 2 - 5 / 2 = 98 in the
    // fourth row, and 201 / 2 - 50 / 2 = 75 in the last.
    const Case cases[] = {
        { 100, 80, unitAt(5, 5, 60, 30), QSize(120, 60), QPoint(30, 15) },  // too small: both sides 2w x 2h
        { 200, 200, unitAt(50, 50, 40, 40), QSize(200, 200), QPoint(50, 50) },  // fits: stays
        { 200, 200, unitAt(20, 50, 40, 40), QSize(200, 200), QPoint(20, 50) },  // even: exactly w2 left is enough
        { 200, 200, unitAt(2, 50, 5, 3), QSize(200, 200), QPoint(98, 99) },  // odd: 2 columns left, window needs 3
        { 200, 200, unitAt(3, 2, 5, 3), QSize(200, 200), QPoint(3, 2) },  // odd: exactly the window's margins
        { 200, 200, unitAt(150, 50, 40, 40), QSize(200, 200), QPoint(80, 80) },  // too far right
        { 201, 99, unitAt(0, 0, 50, 49), QSize(201, 99), QPoint(75, 25) },
    };
    for (const Case& c : cases) {
        const TUnitPlacement placed = PlaceUnit(c.imageW, c.imageH, c.unit);
        EXPECT_EQ(placed.Canvas, c.canvas) << c.unit.left << "," << c.unit.top;
        EXPECT_EQ(placed.TopLeft, c.topLeft) << c.unit.left << "," << c.unit.top;
        const int32_t w = c.unit.right - c.unit.left, h = c.unit.bottom - c.unit.top;
        // Whatever the placement did, the full window must lie on the canvas; this is checked
        // apart from the expected numbers.
        const TileRect window = RepeatWindow(unitAt(placed.TopLeft.x(), placed.TopLeft.y(), w, h));
        EXPECT_TRUE(window.left >= 0 && window.top >= 0 && window.right <= placed.Canvas.width()
            && window.bottom <= placed.Canvas.height());
    }
}

// A window pixel is moved by whole units, and by the drop in its column or band, until it falls
// inside the unit. With V = 2, (15, 20) goes 5 left and 2 up to (10, 18), which is above the unit,
// so 3 is added and it ends at (10, 21). If the drop equals the halved side, the columns or bands
// on both sides shift the same way: with V = 1, (7, 20) goes to y 19 and wraps to 22, where the
// opposite shift would give 21.
TEST(RepeatGeometryTest, ReferenceUnitPixels)
{
    TRepeatGeometry g;
    g.Unit = unitAt(10, 20, 5, 3);  // w2 2, h2 1, odd sides
    struct Case {
        int8_t mode;
        int32_t H, V;
        QPoint at, unit;
    };
    const Case cases[] = {
        { rmNormal, 0, 0, { 7, 18 }, { 12, 21 } },
        { rmNormal, 0, 0, { 16, 23 }, { 11, 20 } },
        { rmNormal, 0, 0, { 12, 21 }, { 12, 21 } },
        { rmHalfDropVertical, 0, 2, { 15, 20 }, { 10, 21 } },  // right column stands 2 lower
        { rmHalfDropVertical, 0, 2, { 7, 20 }, { 12, 22 } },  // left column 2 higher
        { rmHalfDropVertical, 0, 2, { 11, 18 }, { 11, 21 } },  // above the unit: y + h
        { rmHalfDropVertical, 0, 1, { 7, 20 }, { 12, 22 } },  // V = h2: left column also lower
        { rmHalfDropVertical, 0, 1, { 15, 20 }, { 10, 22 } },
        { rmHalfDropHorizontal, 3, 0, { 13, 23 }, { 10, 20 } },  // band below stands 3 further right
        { rmHalfDropHorizontal, 3, 0, { 10, 18 }, { 13, 21 } },  // band above 3 further left
        { rmHalfDropHorizontal, 2, 0, { 10, 18 }, { 13, 21 } },  // H = w2: band above also right
        { rmHalfDropHorizontal, 2, 0, { 7, 21 }, { 12, 21 } },  // beside the unit: x + w
    };
    for (const Case& c : cases) {
        g.Mode = c.mode;
        g.HorzDrop = c.H;
        g.VertDrop = c.V;
        EXPECT_EQ(UnitPixelFor(g, c.at.x(), c.at.y()), c.unit) << int(c.mode) << " at " << c.at.x() << "," << c.at.y();
    }
}

// Every pixel of the window lies in exactly one group of the strips, and the
// four copies of a group show one unit pixel.
void expectStripsCoverTheWindow(const TRepeatGeometry& g)
{
    const TileRect window = RepeatWindow(g.Unit);
    std::map<std::pair<int, int>, int> seen;
    // Counts each copy by its position. An ASSERT in here leaves only the lambda, so the copies
    // after a bad one stay uncounted and the total below fails too.
    const auto group = [&](const QPoint (&copies)[4]) {
        const QPoint unit = UnitPixelFor(g, copies[0].x(), copies[0].y());
        for (const QPoint& p : copies) {
            // Needed for the count below to mean anything: a pixel outside the window could
            // otherwise make up for one that was missed inside.
            ASSERT_TRUE(p.x() >= window.left && p.x() < window.right && p.y() >= window.top && p.y() < window.bottom)
                << p.x() << "," << p.y();
            EXPECT_EQ(UnitPixelFor(g, p.x(), p.y()), unit) << p.x() << "," << p.y();
            ++seen[{ p.x(), p.y() }];
        }
    };
    if (g.Mode == rmHalfDropVertical) {
        // Column strips give the start of all four copies, which are walked in step.
        for (const TColumnStrip& s : HalfDropVerticalStrips(g))
            for (int32_t j = 0; j < s.Rows; ++j)
                for (int32_t i = 0; i < s.Count; ++i) {
                    const QPoint copies[4] = { s.P[0] + QPoint(i, j), s.P[1] + QPoint(i, j), s.P[2] + QPoint(i, j),
                        s.P[3] + QPoint(i, j) };
                    group(copies);
                }
    } else {
        const int32_t w = g.Width();
        // Row strips give two starts, A and B, of N / 2 rows each; the other two copies stand one
        // unit width to the right.
        for (const TRowStrip& s : HalfDropHorizontalStrips(g))
            for (int32_t j = 0; j < s.N / 2; ++j)
                for (int32_t i = 0; i < s.Count; ++i) {
                    const QPoint copies[4] = { s.A + QPoint(i, j), s.A + QPoint(i + w, j), s.B + QPoint(i, j),
                        s.B + QPoint(i + w, j) };
                    group(copies);
                }
    }
    // The window holds four times the unit's pixels: 10 x 6 = 60 for a 5 x 3 unit, so 15 groups.
    // As many different positions as the area, all inside, means no gap; a count of 1 each means
    // no overlap.
    const int64_t area = int64_t(window.right - window.left) * (window.bottom - window.top);
    EXPECT_EQ(int64_t(seen.size()), area);
    for (const auto& [at, count] : seen)
        EXPECT_EQ(count, 1) << at.first << "," << at.second;
}

// Goes through each drop that ClampDrop can return for the side, 51 combinations in all, because
// the strips are cut differently as the drop passes the halved side. The sizes mix odd and even
// sides and go down to a single pixel, where strips can become empty.
TEST(RepeatGeometryTest, HalfDropStripsCoverTheWindowOnceForEveryDropCase)
{
    for (const QSize side : { QSize(6, 8), QSize(7, 9), QSize(5, 3), QSize(2, 2), QSize(1, 1), QSize(3, 4) })
        for (int8_t mode : { rmHalfDropVertical, rmHalfDropHorizontal }) {
            const int32_t s = mode == rmHalfDropVertical ? side.height() : side.width();
            for (int32_t drop = 0; drop < s; ++drop) {
                // Made anew for each drop, so that no value of the previous combination carries
                // over.
                TRepeatGeometry g;
                g.Mode = mode;
                g.Unit = unitAt(20, 30, side.width(), side.height());
                (mode == rmHalfDropVertical ? g.VertDrop : g.HorzDrop) = drop;
                SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " " << side.width() << "x"
                                                << side.height() << " drop " << drop);
                expectStripsCoverTheWindow(g);
            }
        }
}

// c0 to c3 are the present values of the four copies and b0 is what copy 0 held before. The result
// counts from 1, so 1 stands for copy 0, and -1 means that no choice can be made because all four
// differ.
TEST(RepeatGeometryTest, ChooseChangedCopyTable)
{
    struct Case {
        uint32_t c0, c1, c2, c3, b0;
        int result;
    };
    // A copy that differs from three equal ones wins. With two pairs b0 decides: for 5 5 7 7, b0 =
    // 5 means copy 0 is unchanged, so the first 7 wins (3); b0 = 7 means copy 0 was changed to 5
    // and wins (1). With one pair and two odd values, the pair counts as the old value and the
    // first copy outside it wins: 5 7 8 5 gives 2, and 5 7 7 8 gives 1.
    const Case cases[] = {
        { 9, 1, 1, 1, 1, 1 },  // rule 1
        { 1, 9, 1, 1, 1, 2 },  // 2
        { 1, 1, 9, 1, 1, 3 },  // 3
        { 1, 1, 1, 9, 1, 4 },  // 4
        { 5, 5, 7, 7, 5, 3 },  // 5, copy 0 unchanged
        { 5, 5, 7, 7, 7, 1 },  // 5, copy 0 changed
        { 5, 5, 7, 8, 5, 3 },  // 6
        { 5, 7, 5, 7, 5, 2 },  // 7
        { 5, 7, 5, 7, 7, 1 },
        { 5, 7, 5, 8, 5, 2 },  // 8
        { 5, 7, 7, 5, 5, 2 },  // 9
        { 5, 7, 7, 5, 7, 1 },
        { 5, 7, 8, 5, 5, 2 },  // 10
        { 5, 7, 7, 8, 5, 1 },  // 11
        { 5, 7, 8, 8, 5, 1 },
        { 5, 7, 8, 9, 5, -1 },  // 12
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseChangedCopy(c.c0, c.c1, c.c2, c.c3, c.b0), c.result)
            << c.c0 << " " << c.c1 << " " << c.c2 << " " << c.c3 << " b0 " << c.b0;
}

} // namespace
