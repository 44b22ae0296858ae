// Geometry, hit test, scrolling and painting of the palette grid.
#include "DIB256PaletteTestSupport.h"
#include "PickerTestSupport.h"

#include <QScrollBar>
#include <gtest/gtest.h>

using DIB256PaletteGeometry = grid_test::GridFixture;
using picker_test::render;
using picker_test::rgb;
using picker_test::rgbAt;

namespace {

uint32_t EntryRgb(const TPalette& palette, int i)
{
    const TColorData& c = palette.GetColorData(i);
    return rgb(c.Red, c.Green, c.Blue);
}

} // namespace

TEST(DIB256PaletteDefaults, ConstructionAndCellSizes)
{
    TDIB256Palette grid;
    EXPECT_EQ(grid.size(), QSize(100, 100));
    EXPECT_EQ(grid.GetXSquares(), 8);
    EXPECT_EQ(grid.GetYSquares(), 6);
    EXPECT_EQ(grid.GetTab(), 2);
    EXPECT_EQ(grid.GetSelectionWidth(), 1);
    EXPECT_EQ(grid.GetDiagonalColor(), 0xEAEAEAu);
    EXPECT_EQ(grid.GetDiagonalBorderColor(), 0xDCDCDCu);
    EXPECT_EQ(grid.GetSelectionColor(), 0x0000FFu);
    EXPECT_FALSE(grid.GetUseSelectionColor());
    EXPECT_FALSE(grid.GetClickEnablesColor());
    EXPECT_EQ(grid.GetChoiceIndex(), 1);
    EXPECT_EQ(grid.GetCursorIndex(), 1);
    EXPECT_EQ(grid.GetTopIndex(), 2);
    // (100 - 16) / 8 and (100 - 4) / 6.
    EXPECT_EQ(grid.CellWidth(), 10);
    EXPECT_EQ(grid.CellHeight(), 16);
    EXPECT_EQ(grid.ScrollBar()->geometry(), QRect(85, 0, 15, 100));
    // No range until a palette is attached.
    EXPECT_EQ(grid.ScrollMaximum(), 0);
}

TEST(DIB256PaletteDefaults, ScrollMaximumCoversTheRowsOfIndices2To251)
{
    struct Case {
        int x, y, maximum;
    };
    const Case cases[] = {
        { 8, 6, 26 },  // 250 / 8 - 6 + 1: a last, partial row
        { 10, 6, 19 }, // 25 - 6: 10 divides 250
        { 5, 10, 40 },
        { 7, 3, 33 },
        { 1, 1, 249 },
        { 16, 1, 15 },
        { 16, 16, 0 },
    };
    TPalette palette;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " x " << c.y);
        TDIB256Palette grid;
        grid.SetPalette(&palette);
        grid.SetNumXSquares(c.x);
        grid.SetNumYSquares(c.y);
        EXPECT_EQ(grid.ScrollMaximum(), c.maximum);
        EXPECT_EQ(grid.ScrollBar()->pageStep(), c.y);
        EXPECT_EQ(grid.ScrollBar()->singleStep(), 1);
        // The last row shown holds index 251.
        grid.SetPosition(1000);
        const int lastShown = grid.GetTopIndex() + c.x * c.y - 1;
        EXPECT_GE(lastShown, 251);
        EXPECT_LT(lastShown - 251, c.x);
    }
}

TEST_F(DIB256PaletteGeometry, AppearanceSettersIgnoreOutOfRangeValues)
{
    for (int bad : { 0, 17, -1 }) {
        grid.SetNumXSquares(bad);
        grid.SetNumYSquares(bad);
    }
    grid.SetTab(0);
    grid.SetTab(7);
    EXPECT_EQ(grid.GetXSquares(), 8);
    EXPECT_EQ(grid.GetYSquares(), 6);
    EXPECT_EQ(grid.GetTab(), 2);

    grid.SetNumXSquares(10);
    grid.SetTab(6);
    EXPECT_EQ(grid.CellWidth(), 8);
    EXPECT_EQ(grid.ScrollMaximum(), 19);
    // Cells narrower than twice the inset paint nothing but the frame.
    render(grid);
}

TEST_F(DIB256PaletteGeometry, ColourRectangles)
{
    // Cell 9: row 1, column 1.
    EXPECT_EQ(grid.ColorRect(0), QRect(4, 4, 6, 12));
    EXPECT_EQ(grid.ColorRect(9), QRect(14, 20, 6, 12));
    grid.SetTab(1);
    EXPECT_EQ(grid.ColorRect(9), QRect(13, 19, 8, 14));
}

TEST_F(DIB256PaletteGeometry, HitTest)
{
    struct Case {
        int x, y, index;
    };
    const Case top[] = {
        { 0, 0, 2 },
        { 9, 15, 2 },
        { 10, 0, 3 },
        { 79, 0, 9 },
        { 0, 16, 10 },
        { 79, 95, 49 },
        { -5, -5, 2 },
        // Points in the margins give the nearest shown cell.
        { 82, 0, 9 },
        { 99, 20, 17 },
        { 500, 0, 9 },
        { 0, 99, 42 },
        { 0, 500, 42 },
    };
    for (const Case& c : top)
        EXPECT_EQ(grid.MouseCoord(c.x, c.y), c.index) << c.x << ", " << c.y;

    grid.SetPosition(26);
    ASSERT_EQ(grid.GetTopIndex(), 210);
    EXPECT_EQ(grid.MouseCoord(0, 0), 210);
    EXPECT_EQ(grid.MouseCoord(0, 16), 218);
    EXPECT_EQ(grid.MouseCoord(11, 80), 251);
    // Cells past 251 are blank: the hit test stops at 251.
    EXPECT_EQ(grid.MouseCoord(79, 95), 251);
    EXPECT_EQ(grid.MouseCoord(500, 500), 251);
}

TEST_F(DIB256PaletteGeometry, ScrollingMovesTheTopIndexByRows)
{
    grid.SetPosition(3);
    EXPECT_EQ(grid.GetTopIndex(), 26);
    grid.SetPosition(-1);
    EXPECT_EQ(grid.GetTopIndex(), 18);
    grid.SetPosition(-100);
    EXPECT_EQ(grid.ScrollBar()->value(), 0);
    grid.SetPosition(100);
    EXPECT_EQ(grid.ScrollBar()->value(), 26);

    // Dragging the scroll bar moves the grid with it.
    grid.ScrollBar()->setValue(5);
    EXPECT_EQ(grid.GetTopIndex(), 42);
    EXPECT_EQ(grid.MouseCoord(0, 0), 42);

    // A change of columns keeps TopIndex on a row start.
    grid.SetNumXSquares(10);
    EXPECT_EQ(grid.GetTopIndex(), 52);
    grid.SetNumXSquares(16);
    EXPECT_EQ(grid.ScrollBar()->value(), 5);
    EXPECT_EQ(grid.ScrollMaximum(), 10);
}

TEST_F(DIB256PaletteGeometry, ResizeMovesTheScrollBarAndKeepsItsRange)
{
    grid.show();
    grid.resize(216, 196);
    EXPECT_EQ(grid.CellWidth(), 25);
    EXPECT_EQ(grid.CellHeight(), 32);
    EXPECT_EQ(grid.ScrollBar()->geometry(), QRect(201, 0, 15, 196));
    EXPECT_EQ(grid.ScrollMaximum(), 26);
    EXPECT_EQ(grid.MouseCoord(30, 40), 2 + 8 + 1);
}

TEST_F(DIB256PaletteGeometry, TinyControlNeverDividesByZero)
{
    grid.resize(5, 2);
    EXPECT_EQ(grid.CellWidth(), 1);
    EXPECT_EQ(grid.CellHeight(), 1);
    EXPECT_EQ(grid.MouseCoord(3, 1), 2 + 8 + 3);
    render(grid);
}

// Cell 0 shows index 2, cell 1 index 3, cell 2 index 4 (columns 10 pixels
// apart); the colour rectangles start 4 pixels into each cell.
TEST_F(DIB256PaletteGeometry, PaintsCellsFromThePalette)
{
    palette.SetRGB(4, 255, 255, 255);
    grid.SetChoiceIndex(2);
    const QImage image = render(grid);

    // Index 3: a 7 x 13 rectangle outlined in its own colour.
    EXPECT_EQ(rgbAt(image, 17, 10), EntryRgb(palette, 3));
    EXPECT_EQ(rgbAt(image, 14, 4), EntryRgb(palette, 3));
    EXPECT_EQ(rgbAt(image, 20, 16), EntryRgb(palette, 3));
    EXPECT_EQ(rgbAt(image, 13, 10), rgb(255, 255, 255));
    EXPECT_EQ(rgbAt(image, 21, 10), rgb(255, 255, 255));
    EXPECT_EQ(rgbAt(image, 17, 17), rgb(255, 255, 255));

    // A white entry gets the border colour as outline.
    EXPECT_EQ(rgbAt(image, 24, 4), rgb(0xDC, 0xDC, 0xDC));
    EXPECT_EQ(rgbAt(image, 27, 10), rgb(255, 255, 255));

    // The chosen index 2 is enlarged: one pixel up and left, Tab + 1 right
    // and down.
    EXPECT_EQ(rgbAt(image, 3, 3), EntryRgb(palette, 2));
    EXPECT_EQ(rgbAt(image, 12, 18), EntryRgb(palette, 2));
    EXPECT_EQ(rgbAt(image, 7, 10), EntryRgb(palette, 2));
    EXPECT_EQ(rgbAt(image, 2, 2), rgb(255, 255, 255));
    EXPECT_EQ(rgbAt(image, 13, 19), rgb(255, 255, 255));

    // The silver frame of the client area.
    EXPECT_EQ(rgbAt(image, 0, 50), rgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(rgbAt(image, 50, 99), rgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(rgbAt(image, 50, 0), rgb(0xC0, 0xC0, 0xC0));
}

TEST_F(DIB256PaletteGeometry, ChosenOutlineColourRules)
{
    grid.SetChoiceIndex(2);
    grid.SetUseSelectionColor(true);
    QImage image = render(grid);
    EXPECT_EQ(rgbAt(image, 3, 3), rgb(255, 0, 0));
    EXPECT_EQ(rgbAt(image, 12, 18), rgb(255, 0, 0));
    EXPECT_EQ(rgbAt(image, 7, 10), EntryRgb(palette, 2));

    grid.SetUseSelectionColor(false);
    palette.SetRGB(2, 255, 255, 255);
    image = render(grid);
    EXPECT_EQ(rgbAt(image, 3, 3), rgb(0xDC, 0xDC, 0xDC));
    EXPECT_EQ(rgbAt(image, 7, 10), rgb(255, 255, 255));
}

// Index 20 (cell 18: row 2, column 2) is at the colour count: hatched.
TEST_F(DIB256PaletteGeometry, EntriesFromTheColourCountOnAreHatched)
{
    const QImage image = render(grid);
    EXPECT_EQ(rgbAt(image, 24, 36), rgb(0xDC, 0xDC, 0xDC));
    EXPECT_EQ(rgbAt(image, 30, 48), rgb(0xDC, 0xDC, 0xDC));
    int hatch = 0;
    int white = 0;
    for (int y = 37; y < 48; ++y)
        for (int x = 25; x < 30; ++x) {
            const uint32_t pixel = rgbAt(image, x, y);
            hatch += pixel == rgb(0xEA, 0xEA, 0xEA);
            white += pixel == rgb(255, 255, 255);
        }
    EXPECT_GT(hatch, 4);
    EXPECT_GT(white, 20);
    EXPECT_EQ(hatch + white, 5 * 11);

    // Index 19 is in use and painted solid.
    EXPECT_EQ(rgbAt(image, 17, 40), EntryRgb(palette, 19));
}

TEST_F(DIB256PaletteGeometry, CellsPastTheLastIndexAreBlank)
{
    grid.SetPosition(26);
    const QImage image = render(grid);
    // Index 251 is cell 41 (row 5, column 1): hatched with its border.
    EXPECT_EQ(rgbAt(image, 14, 84), rgb(0xDC, 0xDC, 0xDC));
    // Cell 42 would be index 252.
    for (int y = 84; y <= 96; ++y)
        for (int x = 24; x <= 30; ++x)
            ASSERT_EQ(rgbAt(image, x, y), rgb(255, 255, 255)) << x << ", " << y;
}
