// Tile fill of repeat print images and the framed cells of mosaics, on
// small bitmaps whose pixel values name their source column.
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "repeat/TileFill.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Checks TileFill and the two frame painters by drawing into small in-memory bitmaps and comparing
// single pixels. The helpers make 8-bit bitmaps and copy rows out, so those checks compare palette
// indices, not colours. Row and column drops come first, then selections with an 8-bit and a 1-bit
// mask, then cell frames in both depths. Bitmap lines are read and written between BeginLineAccess
// and EndLineAccess, with WriteLine after each changed row.
std::unique_ptr<TUnionBitmap> makeIndexed(int32_t w, int32_t h)
{
    auto b = std::make_unique<TUnionBitmap>();
    RGBQUAD palette[256] {};
    EXPECT_TRUE(b->Create(w, h, palette, 8));
    return b;
}

// Copies the row so that it outlives the line access. It takes Width bytes, one per pixel, which
// suits 8-bit bitmaps only. The check is an EXPECT because gtest's ASSERT macros need a function
// returning void.
std::vector<uint8_t> rowOf(TUnionBitmap& b, int32_t y)
{
    EXPECT_TRUE(b.BeginLineAccess());
    const uint8_t* line = b.ReadLine(y);
    std::vector<uint8_t> row(line, line + b.Width);
    b.EndLineAccess();
    return row;
}

// A tile of width f whose pixel x holds x (every row alike).
std::unique_ptr<TUnionBitmap> columnTile(int32_t f, int32_t g)
{
    auto tile = makeIndexed(f, g);
    EXPECT_TRUE(tile->BeginLineAccess());
    for (int32_t y = 0; y < g; ++y) {
        uint8_t* line = tile->ReadLine(y);
        for (int32_t x = 0; x < f; ++x)
            line[x] = uint8_t(x);
        tile->WriteLine(y);
    }
    tile->EndLineAccess();
    return tile;
}

TEST(TileFill, RowsShiftByTheDropModuloTheTileWidth)
{
    constexpr int32_t f = 100, g = 2, columns = 3, rows = 8;
    auto tile = columnTile(f, g);
    auto out = makeIndexed(f * columns, g * rows);
    ASSERT_TRUE(TileFill(*out, 30, *tile, tfRowsShifted, { 0, 0, f, g }, f, g, columns, rows, nullptr));
    // Row i shifts by 30 * i mod 100: row 4 has 120, which wraps to 20, and row 7 has 210, which
    // wraps to 10.
    const int32_t shifts[rows] = { 0, 30, 60, 90, 20, 50, 80, 10 };
    for (int32_t i = 0; i < rows; ++i) {
        // Reads the first line of each tile row. Adding f keeps the expected column positive, as %
        // keeps the sign of its left operand: row 1 at x 0 gives -30, then 70.
        const std::vector<uint8_t> row = rowOf(*out, g * i);
        // Pixel x shows tile column (x - s) mod f, along the whole row.
        for (int32_t x = 0; x < f * columns; ++x)
            ASSERT_EQ(row[size_t(x)], uint8_t(((x - shifts[i]) % f + f) % f)) << "row " << i << " x " << x;
    }
}

TEST(TileFill, ColumnsShiftDownAndADropOfZeroIsThePlainRepeat)
{
    constexpr int32_t f = 4, g = 6;
    auto tile = makeIndexed(f, g);
    ASSERT_TRUE(tile->BeginLineAccess());
    for (int32_t y = 0; y < g; ++y) {
        uint8_t* line = tile->ReadLine(y);
        for (int32_t x = 0; x < f; ++x)
            line[x] = uint8_t(10 * y + x);
        tile->WriteLine(y);
    }
    tile->EndLineAccess();
    auto shifted = makeIndexed(f * 2, g * 2);
    ASSERT_TRUE(TileFill(*shifted, 2, *tile, tfColumnsShifted, { 0, 0, f, g }, f, g, 2, 2, nullptr));
    // Column 1 moves down by 2: its first row holds the tile's row 4.
    EXPECT_EQ(rowOf(*shifted, 0)[4], 40);
    // Two lines down the shift is used up, so the tile's row 0 appears; column 0 stays unshifted.
    EXPECT_EQ(rowOf(*shifted, 2)[4], 0);
    EXPECT_EQ(rowOf(*shifted, 0)[0], 0);
    auto plain = makeIndexed(f * 2, g * 2);
    auto zero = makeIndexed(f * 2, g * 2);
    ASSERT_TRUE(TileFill(*plain, 0, *tile, tfNormal, { 0, 0, f, g }, f, g, 2, 2, nullptr));
    ASSERT_TRUE(TileFill(*zero, 0, *tile, tfRowsShifted, { 0, 0, f, g }, f, g, 2, 2, nullptr));
    for (int32_t y = 0; y < g * 2; ++y)
        EXPECT_EQ(rowOf(*plain, y), rowOf(*zero, y)) << y;
}

TEST(TileFill, EveryTileKeepsOnlyTheSelectedPixels)
{
    // A 6 x 4 source whose selection leaves out its top-left pixel.
    auto source = makeIndexed(6, 4);
    source->FillRect(7, 0, 0, 6, 4);
    TUnionBitmap* current = source.get();
    VQWorkArea area(&current);
    // QRect takes x, y, width and height, while TileFill's rectangle gives left, top, right and
    // bottom, so { 2, 1, 5, 3 } is the same 3 x 2 area. The mask has its own origin: its pixel (0,
    // 0) covers source pixel (2, 1).
    area.Bounds = QRect(2, 1, 3, 2);
    area.MaskDepth = 8;
    area.Mask = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(area.Mask->Create(3, 2, nullptr, 8));
    for (int32_t y = 0; y < 2; ++y)
        std::fill_n(area.Mask->KitHandle.row(y), 3, uint8_t(255));
    area.Mask->KitHandle.row(0)[0] = 0;
    auto out = makeIndexed(9, 4);
    ASSERT_TRUE(TileFill(*out, 0, *source, tfNormal, { 2, 1, 5, 3 }, 3, 2, 3, 2, &area));
    for (int32_t ty = 0; ty < 2; ++ty)
        for (int32_t tx = 0; tx < 3; ++tx) {
            EXPECT_EQ(rowOf(*out, ty * 2)[size_t(tx * 3)], 255) << tx << "," << ty;
            EXPECT_EQ(rowOf(*out, ty * 2)[size_t(tx * 3 + 1)], 7) << tx << "," << ty;
        }
}

TEST(TileFill, AFullColourSelectionLeavesWhiteAtEveryTilesClearCorner)
{
    TUnionBitmap source;
    ASSERT_TRUE(source.Create(6, 4, nullptr, 24));
    source.FillRect(0x102030, 0, 0, 6, 4);
    TUnionBitmap* current = &source;
    VQWorkArea area(&current);
    area.Bounds = QRect(2, 1, 3, 2);
    area.MaskDepth = 1;
    area.Mask = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(area.Mask->Create(3, 2, nullptr, 1));
    // The highest bit is the leftmost pixel: 0x60 is 0110 0000, which clears column 0 in the first
    // row only.
    for (int32_t y = 0; y < 2; ++y)
        area.Mask->KitHandle.row(y)[0] = y == 0 ? 0x60 : 0xE0;  // bits of columns 1, 2 / 0, 1, 2
    TUnionBitmap out;
    ASSERT_TRUE(out.Create(9, 4, nullptr, 24));
    ASSERT_TRUE(TileFill(out, 0, source, tfNormal, { 2, 1, 5, 3 }, 3, 2, 3, 2, &area));
    ASSERT_TRUE(out.BeginLineAccess());
    for (int32_t ty = 0; ty < 2; ++ty) {
        const uint8_t* line = out.ReadLine(ty * 2);
        for (int32_t tx = 0; tx < 3; ++tx) {
            // At three bytes per pixel and three pixels per tile, tile 1 starts at byte 9.
            // corner[3] is the next pixel's first byte, and no byte of the fill 0x102030 is 255.
            const uint8_t* corner = line + 3 * (tx * 3);
            EXPECT_TRUE(corner[0] == 255 && corner[1] == 255 && corner[2] == 255) << tx << "," << ty;
            EXPECT_NE(corner[3], 255) << "the next pixel keeps the design";
        }
    }
    out.EndLineAccess();
}

TEST(TileFrame, NeighbouringCellsShareTheirDividingLine)
{
    auto grid = makeIndexed(31, 21);
    grid->FillRect(255, 0, 0, 31, 21);
    // Column 1 starts one pixel early, at 10 * 1 - 1 = 9, and ends at 19, so both calls draw the
    // line at 9 and it must stay 0.
    DrawTileFrame8(*grid, 0, 0, 10, 10, 5);
    DrawTileFrame8(*grid, 1, 0, 10, 10, 6);
    // Cell (0, 0): frame from (0, 0) to (9, 9), fill inside.
    EXPECT_EQ(rowOf(*grid, 0)[0], 0);
    EXPECT_EQ(rowOf(*grid, 9)[5], 0);
    EXPECT_EQ(rowOf(*grid, 5)[1], 5);
    EXPECT_EQ(rowOf(*grid, 5)[8], 5);
    // Cell (1, 0): from (9, 0) to (19, 9); its left edge is cell 0's right edge.
    EXPECT_EQ(rowOf(*grid, 5)[9], 0);
    EXPECT_EQ(rowOf(*grid, 5)[10], 6);
    EXPECT_EQ(rowOf(*grid, 5)[19], 0);
    EXPECT_EQ(rowOf(*grid, 5)[20], 255);

    TUnionBitmap colour;
    ASSERT_TRUE(colour.Create(12, 12, nullptr, 24));
    DrawTileFrame24(colour, 0, 0, 10, 10, 0x302010);  // COLORREF: red 0x10, green 0x20, blue 0x30
    ASSERT_TRUE(colour.BeginLineAccess());
    const uint8_t* line = colour.ReadLine(4);
    // Pixels lie in memory as blue, green, red, while a COLORREF keeps red in its lowest byte.
    EXPECT_EQ(line[4 * 3 + 0], 0x30);
    EXPECT_EQ(line[4 * 3 + 1], 0x20);
    EXPECT_EQ(line[4 * 3 + 2], 0x10);
    EXPECT_EQ(line[0], 0);
    colour.EndLineAccess();
}

} // namespace
