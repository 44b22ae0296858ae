/*
 * Checks the editing steps of TGridEditor on the grids of a TData3D: choosing, creating, deleting,
 * moving between slots, subdividing and flipping. The editor works directly on the design it is
 * given, so the tests read results from the design and from CurrentGrid. Grids are known by index,
 * and a deletion must therefore renumber the slot lists and the per-grid fitting data together.
 * Block deletion records the points it removes in Restore, from which they can be brought back.
 */
#include "Mapping3DFixtures.h"

#include "mapping3d/GridEditor.h"

#include <gtest/gtest.h>

using namespace m3d;

namespace {

std::vector<int32_t> listOf(const TData3D& d, int slot)
{
    // Only the first Count entries of a slot's list are in use; DeleteGrid sets the freed one to
    // -1.
    const TSlotGrids& l = d.SlotGrids[size_t(slot)];
    return { l.Grids.begin(), l.Grids.begin() + l.Count };
}

} // namespace

TEST(GridEditor, NextAndPreviousWrap)
{
    TData3D d;
    for (int i = 0; i < 3; ++i)
        addGrid(d, makeGrid(2, 2, 5, 5), 0);
    TGridEditor e(&d);
    e.CurrentGrid = 2;
    e.NextGrid();
    EXPECT_EQ(e.CurrentGrid, 0);
    e.PreviousGrid();
    EXPECT_EQ(e.CurrentGrid, 2);
}

TEST(GridEditor, DeletingAGridRenumbersSlotsAndFittingPoints)
{
    TData3D d;
    addGrid(d, makeGrid(2, 2, 5, 5), 0);
    addGrid(d, makeGrid(2, 2, 5, 5), 1);
    addGrid(d, makeGrid(3, 2, 5, 5), 1);
    addGrid(d, makeGrid(2, 2, 5, 5), 1);
    d.FittingCells[2] = { 1, 0 };
    d.FittingImagePoints[2] = { 7, 8 };
    d.FittingCells[3] = { 0, 0 };
    TGridEditor e(&d);
    e.CurrentGrid = 2;
    e.DeleteGrid();
    EXPECT_EQ(d.GridCount, 3);
    // Slot 1 held grids 1, 2 and 3. Number 2 is taken out and 3 becomes 2.
    EXPECT_EQ(listOf(d, 1), (std::vector<int32_t> { 1, 2 }));
    EXPECT_EQ(d.SlotGrids[1].Grids[2], -1);
    EXPECT_EQ(d.Grids[2].Columns, 2) << "grid 3 moved down";
    EXPECT_EQ(d.FittingCells[2], (TPointI { 0, 0 })) << "grid 3's fitting cell moved with it";
    EXPECT_EQ(d.FittingCells[3], (TPointI { -1, -1 }));
    EXPECT_EQ(e.CurrentGrid, 2);
    e.DeleteGrid();
    EXPECT_EQ(e.CurrentGrid, 1) << "the last grid deleted: the new last";
    // Takes back the second deletion only, so the count goes from 2 to 3 and not to 4.
    e.UndoSwap();
    EXPECT_EQ(d.GridCount, 3);

    TData3D one;
    addGrid(one, makeGrid(2, 2, 5, 5), 0);
    TGridEditor only(&one);
    only.DeleteGrid();
    EXPECT_EQ(one.GridCount, 0);
    EXPECT_EQ(only.CurrentGrid, 0);
    EXPECT_TRUE(listOf(one, 0).empty());
}

TEST(GridEditor, MovingIntoASlotKeepsItAscendingAndLeavesTheOther)
{
    TData3D d;
    for (int i = 0; i < 7; ++i)
        addGrid(d, makeGrid(2, 2, 5, 5), i == 1 || i == 6 ? 2 : 0);
    TGridEditor e(&d);
    // Grid 4 leaves slot 0 and is placed between 1 and 6, not appended.
    e.CurrentGrid = 4;
    e.MoveGridToSlot(2);
    EXPECT_EQ(listOf(d, 2), (std::vector<int32_t> { 1, 4, 6 }));
    EXPECT_EQ(listOf(d, 0), (std::vector<int32_t> { 0, 2, 3, 5 }));
}

TEST(GridEditor, CreateSpansTheRectangleAndStopsAtFifty)
{
    TData3D d;
    TGridEditor e(&d);
    // The two corners may come in either order. The width 50 - 10 holds two cells of 20, which
    // need three columns of points; the height 40 gives three rows.
    ASSERT_TRUE(e.CreateGrid(50, 40, 10, 0, 20, 20, 3));
    const TGridData& g = d.Grids[0];
    EXPECT_EQ(g.Columns, 3);
    EXPECT_EQ(g.Rows, 3);
    EXPECT_EQ(g.At(2, 2), (TCoordi { 1, 50, 40 }));
    EXPECT_EQ(listOf(d, 3), (std::vector<int32_t> { 0 }));
    while (d.GridCount < MaxGrids)
        ASSERT_TRUE(e.CreateGrid(0, 0, 10, 10, 5, 5, 0));
    EXPECT_FALSE(e.CreateGrid(0, 0, 10, 10, 5, 5, 0));
    EXPECT_EQ(d.GridCount, MaxGrids);
}

TEST(GridEditor, BlockDeletePrunesAndRestoreBringsAllBack)
{
    TData3D d;
    addGrid(d, makeGrid(5, 5, 10, 10), 0);
    TGridEditor e(&d);
    e.Restore.Reset(25);
    // The middle 2 x 2 block: columns 1..2, rows 1..2.
    ASSERT_TRUE(e.SelectBlock(10, 10, 20, 20));
    EXPECT_EQ(e.Block, (T3DRect { 1, 1, 1, 2, 2 }));
    e.DeleteBlock();
    const TGridData& g = d.Grids[0];
    int holes = 0;
    for (const TCoordi& p : g.Points)
        holes += p.State == 0;
    // The four block points, then (1, 0) and (0, 1) keep two neighbours;
    // no outer point is left with fewer than two.
    EXPECT_EQ(g.At(1, 1).State, 0);
    EXPECT_EQ(g.At(2, 2).State, 0);
    EXPECT_EQ(g.At(0, 0).State, 1);
    // Holes made by pruning are recorded as well as those of the block, or restoring would leave
    // gaps.
    EXPECT_EQ(holes, e.Restore.Count);
    EXPECT_GE(holes, 4);
    e.RestoreLast();
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(g.At(r, c).State, r >= 1 && r <= 2 && c >= 1 && c <= 2 ? 2 : 1) << r << "," << c;

    // A corner point with one neighbour left goes with the block.
    TData3D d2;
    addGrid(d2, makeGrid(3, 3, 10, 10), 0);
    TGridEditor e2(&d2);
    e2.Restore.Reset(9);
    // Removing (0, 1) and (0, 2) leaves (0, 0) with the single neighbour (1, 0), so it is pruned.
    // Point (1, 2) still has (1, 1) and (2, 2) and stays.
    e2.SelectBlock(10, 0, 20, 5);  // columns 1..2 of row 0
    e2.DeleteBlock();
    EXPECT_EQ(d2.Grids[0].At(0, 0).State, 0) << "one neighbour left: pruned";
    EXPECT_EQ(d2.Grids[0].At(1, 2).State, 1);
    e2.RestoreAll();
    for (const TCoordi& p : d2.Grids[0].Points)
        EXPECT_NE(p.State, 0);
}

TEST(GridEditor, SubdivideHalvesCellsAndHolesSpread)
{
    TData3D d;
    addGrid(d, makeGrid(3, 2, 40, 30), 0);
    d.Grids[0].At(0, 2).State = 0;
    TGridEditor e(&d);
    // Each line count n becomes 2n - 1, so 3 x 2 points become 5 x 3, and old point (r, c) moves
    // to (2r, 2c). The hole at (0, 2) is now at (0, 4), and the midpoints next to it, (0, 3) and
    // (1, 4), become holes because one of their ends is missing.
    ASSERT_TRUE(e.InsertLines());
    const TGridData& g = d.Grids[0];
    EXPECT_EQ(g.Columns, 5);
    EXPECT_EQ(g.Rows, 3);
    EXPECT_EQ(g.CellWidth, 20);
    EXPECT_EQ(g.CellHeight, 15);
    EXPECT_EQ(g.At(0, 1), (TCoordi { 1, 20, 0 }));
    EXPECT_EQ(g.At(1, 1), (TCoordi { 1, 20, 15 }));
    EXPECT_EQ(g.At(0, 3).State, 0) << "midpoint beside a hole";
    EXPECT_EQ(g.At(1, 4).State, 0);
    EXPECT_EQ(g.At(2, 4), (TCoordi { 1, 80, 30 }));
}

TEST(GridEditor, FlipBothWaysMovesTopLeftToBottomRight)
{
    TData3D d;
    addGrid(d, makeGrid(3, 3, 10, 10), 0);
    TGridEditor e(&d);
    // The points keep their places on the picture and change their indices: the position (0, 0) is
    // now held by row 2, column 2. The middle point of a 3 x 3 grid stays as it is.
    e.FlipGrid(0, 3);
    EXPECT_EQ(d.Grids[0].At(2, 2), (TCoordi { 1, 0, 0 }));
    EXPECT_EQ(d.Grids[0].At(0, 0), (TCoordi { 1, 20, 20 }));
    EXPECT_EQ(d.Grids[0].At(1, 1), (TCoordi { 1, 10, 10 }));
}
