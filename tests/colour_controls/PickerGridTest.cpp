// The colour-grid picker: layout in both modes, hit tests, scrolling, the
// cell count rules and what the cells look like.
#include "colour/ColorConversions.h"
#include "colour_controls/PickerTestSupport.h"
#include "colour_controls/VQColorGrid.h"

#include <gtest/gtest.h>

using namespace picker_test;

namespace {

// The layout takes equal pitches and gives up 4 pixels of each to margin and gap. For 16 cells in
// 200 x 100, 8 columns and 2 rows make a pitch of 25 x 50, so a cell is 21 x 46. The pitch stops
// shrinking at 18: for 100 cells 200 / 18 gives 11 columns and 100 / 18 gives 5 rows, and 55
// places are too few, so the grid scrolls.
TEST(ColorGridTest, LayoutFitsOrScrolls)
{
    const struct {
        int width, height, count;
        bool scrolling;
        // In the scrolling cases maxPos equals (count - 1) / columns in whole numbers: 99 / 11 =
        // 9, 4 / 16 = 0 and 2 / 1 = 2.
        int columns, rows, cellWidth, cellHeight, maxPos;
    } cases[] = {
        { 200, 100, 16, false, 8, 2, 21, 46, 0 },
        { 200, 100, 100, true, 11, 5, 14, 14, 9 },
        { 100, 200, 16, false, 2, 8, 46, 21, 0 },
        { 200, 100, 2, false, 2, 1, 96, 96, 0 },
        { 200, 100, 50, false, 11, 5, 14, 16, 0 }, // 16 columns would be under 18 pixels
        { 40, 300, 12, false, 1, 16, 36, 14, 0 }, // 28 rows would be under 18 pixels
        { 300, 17, 5, true, 16, 1, 14, 13, 0 }, // one row: the cells take the height
        { 10, 10, 3, true, 1, 1, 6, 6, 2 }, // smaller than one cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.count << " cells");
        VQColorGrid grid;
        grid.resize(c.width, c.height);
        grid.SetColorCount(c.count);
        EXPECT_EQ(grid.IsScrolling(), c.scrolling);
        EXPECT_EQ(grid.GetColumns(), c.columns);
        EXPECT_EQ(grid.GetRows(), c.rows);
        EXPECT_EQ(grid.GetCellSize(), QSize(c.cellWidth, c.cellHeight));
        EXPECT_EQ(grid.GetMaxPos(), c.maxPos);
        // Painting has no expectation of its own here; it runs the drawing code at each size, down
        // to a widget smaller than one cell.
        render(grid);
    }
}

TEST(ColorGridTest, HitTestFindsCellsAndOutlinesThem)
{
    VQColorGrid grid;
    // No resize is needed, as the size from the constructor gives the same layout as 200 x 100
    // above.
    grid.SetColorCount(16); // 8 x 2 cells of 21 x 46, pitch 25 x 50
    // Cell 9 is column 1 of row 1: x = 2 + 25 and y = 2 + 50. Its last pixel is therefore (47,
    // 97), and x = 48 already lies in the gap before the next cell at 52.
    EXPECT_EQ(grid.CellRect(9), QRect(27, 52, 21, 46));
    EXPECT_EQ(grid.GetColorIndex(27, 52), 9);
    EXPECT_EQ(grid.GetColorIndex(47, 97), 9);
    EXPECT_EQ(grid.GetColorIndex(48, 60), -1) << "in the gap";
    EXPECT_EQ(grid.GetOutlinedCell(), -1) << "no outline unless asked";

    // With the outline on, GetColorIndex is more than a query: the cell it finds becomes the
    // outlined one.
    grid.SetOutline(true);
    EXPECT_EQ(grid.GetColorIndex(2, 2), 0);
    EXPECT_EQ(grid.GetOutlinedCell(), 0);

    grid.SetColorCount(2); // one row
    EXPECT_EQ(grid.CellRect(1), QRect(102, 2, 96, 96));
}

TEST(ColorGridTest, ScrollingMovesCellsByPos)
{
    VQColorGrid grid;
    grid.SetColorCount(100);
    grid.SetPos(9);
    EXPECT_EQ(grid.GetPos(), 9);
    // The position counts cells, so at position 9 cell 9 stands in the top left place.
    EXPECT_EQ(grid.CellRect(9), QRect(2, 2, 14, 14));
    EXPECT_EQ(grid.GetColorIndex(3, 3), 9);
    // Both calls are out of range and are ignored, not clamped: -1 would otherwise leave 0.
    grid.SetPos(10);
    grid.SetPos(-1);
    EXPECT_EQ(grid.GetPos(), 9) << "outside 0..9";

    grid.SetColorCount(16);
    EXPECT_EQ(grid.GetPos(), 0) << "a new layout starts at the top";
    grid.SetPos(1);
    EXPECT_EQ(grid.GetPos(), 0) << "a grid that fits does not scroll";
}

TEST(ColorGridTest, ColourCountKeepsOldCellsAndFillsNewOnes)
{
    VQColorGrid grid;
    grid.SetColorCount(4);
    for (int i = 0; i < 4; ++i)
        grid.ReDrawCell(i, PackRGB(i, i, i));
    // The background must be set before the count grows, because the added cells 4 and 5 take it
    // at that point.
    grid.SetBackColor(0x123456);
    grid.SetColorCount(6);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid.GetCellColor(i), PackRGB(i, i, i));
    EXPECT_EQ(grid.GetCellColor(4), 0x123456u);
    EXPECT_EQ(grid.GetCellColor(5), 0x123456u);

    grid.DrawNullSquare();
    EXPECT_EQ(grid.GetCellColor(0), 0x123456u);

    grid.InitGrid();
    EXPECT_EQ(grid.GetColorCount(), 6) << "the count stays";
    // After InitGrid there are no stored colours, so the write is dropped and the read falls back
    // to the background.
    grid.ReDrawCell(3, 0xFF);
    EXPECT_EQ(grid.GetCellColor(3), 0x123456u) << "no cell colours to change";
    render(grid);
}

TEST(ColorGridTest, CellsAreFramedAndTheOutlinedOneHeavily)
{
    VQColorGrid grid;
    grid.SetColorCount(16);
    grid.ReDrawCell(9, PackRGB(255, 0, 0)); // cell 9 spans x 27..47, y 52..97
    grid.ReDrawCell(10, PackRGB(0, 0, 255));
    QImage image = render(grid);
    EXPECT_EQ(rgbAt(image, 37, 75), rgb(255, 0, 0));
    EXPECT_EQ(rgbAt(image, 27, 75), rgb(255, 255, 255)) << "the cell's edge is background";
    EXPECT_EQ(rgbAt(image, 28, 75), 0u) << "one-pixel frame";
    EXPECT_EQ(rgbAt(image, 29, 75), rgb(255, 0, 0));
    EXPECT_EQ(rgbAt(image, 25, 75), rgb(255, 255, 255)) << "gap";
    EXPECT_EQ(rgbAt(image, 62, 75), rgb(0, 0, 255));

    grid.SetOutline(true);
    // Called only for its side effect, which outlines cell 9 for the next render.
    grid.GetColorIndex(37, 75);
    image = render(grid);
    for (int x : { 28, 29, 30 })
        EXPECT_EQ(rgbAt(image, x, 75), 0u) << "three-pixel frame at " << x;
    EXPECT_EQ(rgbAt(image, 31, 75), rgb(255, 0, 0));
    // Cell 10 starts at x = 52, so its background edge is 52, its frame 53 and its fill starts at
    // 54.
    EXPECT_EQ(rgbAt(image, 53, 75), 0u) << "cell 10 keeps its thin frame";
    EXPECT_EQ(rgbAt(image, 54, 75), rgb(0, 0, 255));
}

TEST(ColorGridTest, MouseEventsReachTheHandlers)
{
    VQColorGrid grid;
    grid.SetColorCount(16);
    int downs = 0, moves = 0;
    QPoint last;
    grid.OnMouseDown = [&](QObject* sender, QMouseEvent* event) {
        EXPECT_EQ(sender, &grid);
        ++downs;
        last = event->position().toPoint();
    };
    grid.OnMouseMove = [&](QObject*, QMouseEvent*) { ++moves; };
    press(grid, { 30, 60 });
    move(grid, { 31, 61 }, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(moves, 1);
    // The point the handler received is fed back into the hit test, which shows that event
    // positions and cell rectangles share the widget's coordinates.
    EXPECT_EQ(grid.GetColorIndex(last.x(), last.y()), 9);
}

} // namespace
