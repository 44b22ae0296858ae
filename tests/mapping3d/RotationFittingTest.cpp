/*
 * Checks the geometry behind turning a grid by hand and the bookkeeping of fitting points. The
 * rotation test takes a centre from the grid, turns the grid about it and compares the moved
 * points within one pixel. The fitting tests work on a fresh design and look at slot lists, marker
 * colours and the cell found for an image point.
 */
#include "Mapping3DFixtures.h"

#include "mapping3d/FittingPoints.h"
#include "mapping3d/GridRotation.h"

#include <gtest/gtest.h>
#include <numbers>

using namespace gridrotation;

TEST(GridRotation, QuarterTurnAboutTheBorderMeanKeepsStates)
{
    TGridData g = m3d::makeGrid(3, 2, 20, 10, 100, 50);  // x 100..140, y 50..60
    g.At(0, 1).State = 0;
    g.At(1, 2).State = 3;
    const TPointI centre = RotationCenter(g);
    EXPECT_EQ(centre, (TPointI { 120, 55 }));
    RotateGrid(g, std::numbers::pi / 2, centre);
    // (100, 50): dx -20, dy -5 -> (120 + 5, 55 - 20), truncated after the
    // floating-point turn.
    EXPECT_NEAR(g.At(0, 0).X, 125, 1);
    EXPECT_NEAR(g.At(0, 0).Y, 35, 1);
    // (140, 60) has dx 20 and dy 5, so it lands on (120 - 5, 55 + 20).
    EXPECT_NEAR(g.At(1, 2).X, 115, 1);
    EXPECT_NEAR(g.At(1, 2).Y, 75, 1);
    EXPECT_EQ(g.At(0, 0).State, 1);
    EXPECT_EQ(g.At(0, 1).State, 0) << "a hole stays a hole";
    EXPECT_EQ(g.At(1, 2).State, 3) << "a fixed point stays fixed";

    const TGridData square = m3d::makeGrid(3, 3, 10, 10);
    const std::vector<TPointI> outline = RotatedOutline(square, 0, RotationCenter(square));
    ASSERT_EQ(outline.size(), 9u);  // 8 border points and back to the start
    EXPECT_EQ(outline.front(), outline.back());
    // Four steps along the border of a 3 x 3 grid reach the corner opposite the start, whichever
    // way round it is walked.
    EXPECT_EQ(outline[4], (TPointI { 20, 20 }));

    EXPECT_NEAR(DragAngle({ 0, 0 }, { 10, 0 }, { 0, 10 }), std::numbers::pi / 2, 1e-9);
    // The true angle is about 5.71 degrees; the expected 5 shows that the fraction of a degree is
    // cut off, not rounded.
    EXPECT_NEAR(DragAngle({ 0, 0 }, { 10, 0 }, { 10, 1 }) * 180 / std::numbers::pi, 5, 1e-9);
}

TEST(Fitting, RemoveDuplicateGrids)
{
    // A first entry that stands again further on is dropped and the later one kept, as the 5 in {
    // 5, 3, 5, 7 }. In { 3, 5, 5 } the first entry is single and the list stays as it is.
    struct Case {
        std::vector<int32_t> before, after;
    } cases[] = {
        { { 5, 3, 5, 7 }, { 3, 5, 7 } },
        { { 3, 5, 5 }, { 3, 5, 5 } },
        { { 4, 4, 4 }, { 4 } },
        { { 2 }, { 2 } },
    };
    for (const Case& c : cases) {
        TData3D d;
        TSlotGrids& list = d.SlotGrids[2];
        for (int32_t g : c.before)
            list.Grids[size_t(list.Count++)] = g;
        fitting::RemoveDuplicateGrids(d);
        EXPECT_EQ(std::vector<int32_t>(list.Grids.begin(), list.Grids.begin() + list.Count), c.after);
        // The place just behind the shortened list must read 0, not a leftover grid number.
        EXPECT_EQ(list.Grids[size_t(list.Count)], 0);
    }
}

TEST(Fitting, MarkerColoursCycleBackToRed)
{
    uint32_t colour = 0x0000FF;
    std::vector<uint32_t> seen;
    for (int i = 0; i < 6; ++i)
        seen.push_back(colour = fitting::NextMarkerColor(colour));
    EXPECT_EQ(seen, (std::vector<uint32_t> { 0xFF0000, 0x00FFFF, 0xFF00FF, 0x008000, 0x000000, 0x0000FF }));
    // A colour outside the cycle starts it again at red, which is 0x0000FF because red is the low
    // byte.
    EXPECT_EQ(fitting::NextMarkerColor(0x123456), 0x0000FFu);
}

TEST(Fitting, ImagePointFindsItsCell)
{
    TData3D d;
    m3d::addGrid(d, m3d::makeGrid(4, 3, 20, 20, 10, 10), 0);
    d.Grids[0].At(0, 0).State = 0;
    ASSERT_TRUE(fitting::SetImagePoint(d, 0, 55, 35));
    EXPECT_EQ(d.FittingImagePoints[0], (TPointI { 55, 35 }));
    // Cells are stored as column, row: (55 - 10) / 20 = 2 and (35 - 10) / 20 = 1.
    EXPECT_EQ(d.FittingCells[0], (TPointI { 2, 1 }));
    fitting::SetImagePoint(d, 0, 15, 15);  // the cell with a hole corner
    EXPECT_EQ(d.FittingCells[0], (TPointI { -1, -1 }));
    fitting::SetImagePoint(d, 0, 5, 5);  // outside the grid
    EXPECT_EQ(d.FittingCells[0], (TPointI { -1, -1 }));
    // The design holds one grid, so index 1 is refused and its stored point stays untouched.
    EXPECT_FALSE(fitting::SetImagePoint(d, 1, 20, 20));
    EXPECT_EQ(d.FittingImagePoints[1], (TPointI {}));
}
