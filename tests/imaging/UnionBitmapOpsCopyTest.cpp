// Copies and merges between union bitmaps: clipping, the raster-operation
// table, tile-wise versus line-wise undo capture and the blank-tile short cuts.
#include "UnionBitmapOpsTestSupport.h"

#include "foundation/StatusBar.h"
#include "foundation/StatusProgress.h"
#include "platform/gdi/DeviceContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <functional>

using namespace opstest;

namespace {

class UnionBitmapOpsCopyTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // An 8-bit image with a grey palette and background index 0.
    static void make8(TUnionBitmap& image, int32_t w, int32_t h)
    {
        // An ASSERT leaves just this helper, not the calling test.
        const auto palette = greyPalette();
        ASSERT_TRUE(image.Create(w, h, palette.data(), 8));
        // Tiles never written read as this index, which is why many tests expect 0 where nothing
        // was drawn.
        image.BackgroundColor = 0;
    }

    lumora::test::ScratchDir scratch;
};

TEST_F(UnionBitmapOpsCopyTest, CopyRectClipsANegativeSourceIntoTheDestination)
{
    TUnionBitmap source, target;
    make8(source, 40, 4);
    make8(target, 40, 4);
    fill(source, [](int32_t x, int32_t) { return uint32_t(100 + x); });
    fill(target, [](int32_t, int32_t) { return 7u; });

    // The ten columns left of the source are cut from the target side too: 30 wide from x = 0
    // becomes 20 wide from x = 10. Column 10 gets source column 0, value 100, and column 29 gets
    // 119.
    ASSERT_TRUE(target.CopyRect(0, 0, 30, 4, source, -10, 0, gdi::SRCCOPY));

    for (int32_t x = 0; x < 40; ++x)
        EXPECT_EQ(pixel(target, x, 2), (x >= 10 && x < 30) ? uint32_t(100 + x - 10) : 7u) << "x " << x;
}

TEST_F(UnionBitmapOpsCopyTest, CopyRectClipsAtBothImagesFarEdges)
{
    TUnionBitmap source, target;
    make8(source, 10, 10);
    make8(target, 20, 20);
    fill(source, [](int32_t x, int32_t y) { return uint32_t(x + 10 * y); });
    // The target row of -3 drops three source rows, so source rows 3 to 9 land in rows 0 to 6.
    // Pixel (15, 0) is source (2, 3), value 32, and (19, 6) is source (6, 9), value 96.
    ASSERT_TRUE(target.CopyRect(15, -3, 50, 50, source, 2, 0, gdi::SRCCOPY));
    // Width: min(50, 20 - 15, 10 - 2) = 5; rows from source row 3.
    EXPECT_EQ(pixel(target, 15, 0), 2u + 10 * 3);
    EXPECT_EQ(pixel(target, 19, 6), 6u + 10 * 9);
    EXPECT_EQ(pixel(target, 19, 7), 0u);  // source has no row 10
    EXPECT_EQ(pixel(target, 14, 0), 0u);
    // Nothing left to copy is success without a change.
    EXPECT_TRUE(target.CopyRect(25, 0, 5, 5, source, 0, 0, gdi::SRCCOPY));
}

// One row of the raster-operation table: both images are filled evenly with source and dest, and
// the copied pixels must become expected.
struct LineCase {
    const char* name;
    uint16_t destBpp;
    uint16_t sourceBpp;
    gdi::RasterOp rasterOp;
    // Pixel values are palette indices at 1 and 8 bits and 0x00BBGGRR at 24 bits.
    uint32_t dest;
    uint32_t source;
    uint32_t expected;
};

class CopyRectLineTable : public UnionBitmapOpsCopyTest, public ::testing::WithParamInterface<LineCase> {};

// Line-wise combinations (source and destination at different positions).
TEST_P(CopyRectLineTable, CombinesEachPixelAsTheTableSays)
{
    const LineCase& c = GetParam();
    TUnionBitmap source, target;
    const auto palette = greyPalette();
    std::vector<RGBQUAD> sourcePalette = palette;
    // Changed in the source palette alone. A copy into 24 bits must therefore look colours up in
    // the source's palette, while 8-bit to 8-bit copies carry the index 0x5A unchanged.
    sourcePalette[0x5A] = RGBQUAD {0x11, 0x22, 0x33, 0};
    ASSERT_TRUE(source.Create(12, 3, sourcePalette.data(), c.sourceBpp));
    ASSERT_TRUE(target.Create(12, 3, palette.data(), c.destBpp));
    fill(source, [&](int32_t, int32_t) { return c.source; });
    fill(target, [&](int32_t, int32_t) { return c.dest; });

    // Source column 1 goes to column 3, so the tiles do not line up and the line-wise path runs.
    // It writes columns 3 to 7 of row 1; the checks take both ends of that span and the pixels
    // just outside it.
    ASSERT_TRUE(target.CopyRect(3, 1, 5, 1, source, 1, 0, c.rasterOp));

    EXPECT_EQ(pixel(target, 3, 1), c.expected);
    EXPECT_EQ(pixel(target, 7, 1), c.expected);
    EXPECT_EQ(pixel(target, 2, 1), c.dest);
    EXPECT_EQ(pixel(target, 8, 1), c.dest);
    EXPECT_EQ(pixel(target, 3, 0), c.dest);
}

// An operation outside the four handled ones leaves the target alone: SRCINVERT keeps 0x0F, where
// a real XOR would give 0x55. A 1-bit source acts on 24 bits as black when clear and white when
// set. For AND from 8 bits into 1 bit the border lies between 253, which clears, and 254, which
// keeps.
INSTANTIATE_TEST_SUITE_P(RasterOps, CopyRectLineTable,
    ::testing::Values(LineCase {"copy8", 8, 8, gdi::SRCCOPY, 0x0F, 0x5A, 0x5A},
        LineCase {"paint8", 8, 8, gdi::SRCPAINT, 0x0F, 0x5A, 0x5F},
        LineCase {"and8", 8, 8, gdi::SRCAND, 0x0F, 0x5A, 0x0A},
        LineCase {"not8", 8, 8, gdi::NOTSRCCOPY, 0x0F, 0x5A, 0xA5},
        LineCase {"invert8Unnamed", 8, 8, gdi::SRCINVERT, 0x0F, 0x5A, 0x0F},
        LineCase {"copy24", 24, 24, gdi::SRCCOPY, 0x0F0F0F, 0x123456, 0x123456},
        LineCase {"paint24", 24, 24, gdi::SRCPAINT, 0x0F000F, 0x5A5A00, 0x5F5A0F},
        LineCase {"and24", 24, 24, gdi::SRCAND, 0x0F0F0F, 0x5A5A5A, 0x0A0A0A},
        LineCase {"not24", 24, 24, gdi::NOTSRCCOPY, 0, 0x123456, 0xEDCBA9},
        // 0x00BBGGRR of palette entry 0x5A: red 0x33, green 0x22, blue 0x11.
        LineCase {"copy24From8", 24, 8, gdi::SRCCOPY, 0, 0x5A, 0x112233},
        LineCase {"and24From1Clear", 24, 1, gdi::SRCAND, 0x123456, 0, 0},
        LineCase {"and24From1Set", 24, 1, gdi::SRCAND, 0x123456, 1, 0x123456},
        LineCase {"not24From1Clear", 24, 1, gdi::NOTSRCCOPY, 0x123456, 0, 0xFFFFFF},
        LineCase {"not24From1Set", 24, 1, gdi::NOTSRCCOPY, 0x123456, 1, 0},
        LineCase {"copy1", 1, 1, gdi::SRCCOPY, 0, 1, 1},
        LineCase {"paint1", 1, 1, gdi::SRCPAINT, 0, 1, 1},
        LineCase {"and1", 1, 1, gdi::SRCAND, 1, 0, 0},
        LineCase {"not1", 1, 1, gdi::NOTSRCCOPY, 0, 0, 1},
        LineCase {"and1From8Keeps254", 1, 8, gdi::SRCAND, 1, 254, 1},
        LineCase {"and1From8Clears253", 1, 8, gdi::SRCAND, 1, 253, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnionBitmapOpsCopyTest, AlignedCopyIsTileWiseAndCapturesNothing)
{
    TUnionBitmap source, target;
    make8(source, 600, 8);
    make8(target, 600, 8);
    fill(source, [](int32_t x, int32_t) { return x < 300 ? 0x0Fu : 0xF0u; });
    fill(target, [](int32_t, int32_t) { return 0xFFu; });
    // The step is opened before the copy so that a capture would show up; without an open step a
    // count of 0 would prove little.
    target.UndoManager->BeginStep(0);
    // fill has marked the tiles as changed, so the flags are cleared to show what the copy itself
    // sets.
    for (TileState& state : target.TileStates[0])
        state.Changed = 0;

    // Equal positions in both images take the tile-wise path. Columns 100 to 549 cross the tile
    // edge at 480, and ANDing onto 0xFF leaves the source value, so the checks at 100 and 549 read
    // 0x0F and 0xF0.
    ASSERT_TRUE(target.CopyRect(100, 2, 450, 3, source, 100, 2, gdi::SRCAND));

    EXPECT_EQ(capturedTiles(target), 0);
    EXPECT_EQ(target.TileStates[0][0].Changed, 1);
    EXPECT_EQ(target.TileStates[0][1].Changed, 1);
    EXPECT_EQ(pixel(target, 100, 2), 0x0Fu);
    EXPECT_EQ(pixel(target, 549, 4), 0xF0u);
    EXPECT_EQ(pixel(target, 99, 2), 0xFFu);
    EXPECT_EQ(pixel(target, 550, 4), 0xFFu);
    EXPECT_EQ(pixel(target, 300, 5), 0xFFu);
}

TEST_F(UnionBitmapOpsCopyTest, ShiftedCopyCapturesEveryTileItWrites)
{
    TUnionBitmap source, target;
    make8(source, 1000, 8);
    make8(target, 1000, 8);
    fill(source, [](int32_t, int32_t) { return 0x0Fu; });
    target.UndoManager->BeginStep(0);

    // A shift of one column is enough for the line-wise path. Columns 101 to 550 touch tiles 0 and
    // 1, while tile 2 starts at 960.
    ASSERT_TRUE(target.CopyRect(101, 0, 450, 2, source, 100, 0, gdi::SRCAND));

    EXPECT_EQ(capturedTiles(target), 2);  // tiles 0 and 1 of 3
    EXPECT_EQ(target.TileStates[0][2].Captured, 0);
}

// Tile-wise operations leave the undo capture to their caller; line-wise
// ones capture exactly the tiles they write. Both images span three tiles
// and every source tile holds pixels, so no blank short cut applies.
struct CaptureCase {
    const char* name;
    // The target comes first; the operation returns its own success.
    std::function<bool(TUnionBitmap& target, TUnionBitmap& source)> operation;
    // Number of target tiles the open undo step must hold afterwards.
    int captured;
};

class OpsCaptureTable : public UnionBitmapOpsCopyTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(OpsCaptureTable, CapturesWhereTheOperationWritesLines)
{
    const CaptureCase& c = GetParam();
    TUnionBitmap source, target;
    make8(source, 1000, 8);
    make8(target, 1000, 8);
    // Source values stay below 0x40 and target values start at 0x80, so each combination changes
    // pixels. The target also differs by row, which MoveRect needs, as it copies the target onto
    // itself.
    fill(source, [](int32_t x, int32_t) { return uint32_t(x & 0x3F); });
    fill(target, [](int32_t, int32_t y) { return 0x80u + uint32_t(y); });
    target.UndoManager->BeginStep(0);
    const std::vector<uint32_t> before = pixels(target);

    ASSERT_TRUE(c.operation(target, source));

    // Proves that the operation wrote something; a call that did nothing would also capture 0
    // tiles.
    EXPECT_NE(pixels(target), before);
    EXPECT_EQ(capturedTiles(target), c.captured);
}

// The counts follow from the columns written. Drawing at x = 500 reaches tiles 1 and 2; combining
// from source column 1 writes columns 0 to 998 and so all three tiles; MoveRect writes columns 0
// to 9, so tile 0 is captured but not tile 2, which it just reads.
INSTANTIATE_TEST_SUITE_P(Operations, OpsCaptureTable,
    ::testing::Values(
        CaptureCase {"CombineCopy", [](TUnionBitmap& t, TUnionBitmap& s) { return t.Combine(s, 0, 0, gdi::SRCCOPY); }, 0},
        CaptureCase {"CombinePaint", [](TUnionBitmap& t, TUnionBitmap& s) { return t.CombinePaint(s); }, 0},
        CaptureCase {"CombineAnd", [](TUnionBitmap& t, TUnionBitmap& s) { return t.CombineAnd(s); }, 0},
        CaptureCase {"CombineInvert", [](TUnionBitmap& t, TUnionBitmap& s) { return t.CombineInvert(s); }, 0},
        CaptureCase {"CopyTilesFrom", [](TUnionBitmap& t, TUnionBitmap& s) { return t.CopyTilesFrom(s, gdi::SRCCOPY); }, 0},
        CaptureCase {"MergeMasked",
            [](TUnionBitmap& t, TUnionBitmap& s) {
                // A black mask takes the source's pixels. It needs the target's size, as the merge
                // goes tile by tile.
                TUnionBitmap black;
                const auto palette = greyPalette();
                black.Create(t.Width, t.Height, palette.data(), 8);
                fill(black, [](int32_t, int32_t) { return 0u; });
                return t.MergeMasked(s, black);
            },
            0},
        CaptureCase {"DrawBitmapAligned", [](TUnionBitmap& t, TUnionBitmap& s) { return t.DrawBitmap(0, 0, s, gdi::SRCCOPY); }, 0},
        CaptureCase {"DrawBitmapShifted", [](TUnionBitmap& t, TUnionBitmap& s) { return t.DrawBitmap(500, 1, s, gdi::SRCCOPY); }, 2},
        CaptureCase {"CombineFromOffset", [](TUnionBitmap& t, TUnionBitmap& s) { return t.Combine(s, 1, 0, gdi::SRCCOPY); }, 3},
        CaptureCase {"MoveRect", [](TUnionBitmap& t, TUnionBitmap&) { return t.MoveRect(0, 0, 10, 4, 990, 4, gdi::SRCCOPY); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnionBitmapOpsCopyTest, AlignedCopyRunsTheProgressToItsEnd)
{
    TUnionBitmap source, target;
    make8(source, 1000, 10);
    make8(target, 1000, 10);
    TStatusBar bar;
    bar.resize(400, 22);
    // The panel must exist before the progress is attached to index 0 of the bar.
    bar.Panels = {TStatusPanel {126, {}}};
    TStatusProgress progress(&bar, 0);
    ASSERT_TRUE(target.CopyRect(0, 0, 1000, 10, source, 0, 0, gdi::SRCCOPY, &progress));
    // Finished: every block was drawn once, then the area cleared.
    EXPECT_EQ(progress.BlockCounter(), 9);
    EXPECT_EQ(progress.Position, 0);
}

TEST_F(UnionBitmapOpsCopyTest, CombineWithAnUnnamedRasterOpCopiesTheSource)
{
    TUnionBitmap source, target;
    make8(source, 30, 5);
    make8(target, 30, 5);
    fill(source, [](int32_t x, int32_t y) { return uint32_t(x * 5 + y); });
    fill(target, [](int32_t, int32_t) { return 0x33u; });
    // Here an operation without its own branch copies the source, unlike the line-wise CopyRect,
    // which leaves the target as it was. A XOR would turn the 0 at the origin into 0x33.
    ASSERT_TRUE(target.Combine(source, 0, 0, gdi::SRCINVERT));
    EXPECT_EQ(pixels(target), pixels(source));
}

TEST_F(UnionBitmapOpsCopyTest, CombineFromAnOffsetGoesThroughCopyRect)
{
    TUnionBitmap source, target;
    make8(source, 30, 5);
    make8(target, 30, 5);
    fill(source, [](int32_t x, int32_t) { return uint32_t(x); });
    // The offset is a position in the source: column 0 gets source column 4 and column 25 gets
    // column 29. From column 26 on the source has run out and the unfilled target keeps its
    // background.
    ASSERT_TRUE(target.Combine(source, 4, 0, gdi::SRCCOPY));
    EXPECT_EQ(pixel(target, 0, 0), 4u);
    EXPECT_EQ(pixel(target, 25, 0), 29u);
    EXPECT_EQ(pixel(target, 26, 0), 0u);
}

TEST_F(UnionBitmapOpsCopyTest, CombineCopyOfBlankTilesFollowsTheBackgrounds)
{
    TUnionBitmap source, target;
    make8(source, 600, 4);
    make8(target, 600, 4);
    fill(target, [](int32_t, int32_t) { return 9u; });
    for (TileState& state : target.TileStates[0])
        state.Changed = 0;

    // The source is never filled, so both of its tiles are blank and stand for their background
    // colour.
    source.BackgroundColor = 0;
    ASSERT_TRUE(target.CombineCopy(source));  // equal backgrounds: filled with it
    EXPECT_EQ(pixel(target, 5, 1), 0u);
    EXPECT_EQ(pixel(target, 590, 1), 0u);

    // The high byte 1 marks a palette index in GDI's colour form, so this is index 255. The
    // target's own background stays 0, so its tiles can no longer be blank and must hold real
    // pixels.
    source.BackgroundColor = 0x010000FF;
    ASSERT_TRUE(target.CombineCopy(source));  // differing: the source's background
    EXPECT_EQ(pixel(target, 5, 1), 255u);
    EXPECT_EQ(target.TileStates[0][0].Blank, 0);
    EXPECT_EQ(target.BackgroundColor, 0u);  // not copied

    TUnionBitmap small;
    make8(small, 10, 4);
    EXPECT_FALSE(target.CombineCopy(small));  // another grid is refused
}

TEST_F(UnionBitmapOpsCopyTest, CombineShortCutsForBlankSourceTiles)
{
    TUnionBitmap source, target;
    make8(source, 600, 4);
    make8(target, 600, 4);
    fill(target, [](int32_t, int32_t) { return 0x3Cu; });
    // Cleared so that the check after CombinePaint can tell a skipped tile from one rewritten with
    // the same values.
    for (TileState& state : target.TileStates[0])
        state.Changed = 0;

    source.BackgroundColor = 0;  // OR with 0: nothing to do
    ASSERT_TRUE(target.CombinePaint(source));
    EXPECT_EQ(target.TileStates[0][0].Changed, 0);
    EXPECT_EQ(pixel(target, 1, 1), 0x3Cu);

    source.BackgroundColor = 0x010000FF;  // AND with 255: nothing to do
    ASSERT_TRUE(target.CombineAnd(source));
    EXPECT_EQ(pixel(target, 1, 1), 0x3Cu);

    // NOT 255 on a background-0 image: the tile becomes the background, and
    // a resident tile must not keep showing its old pixels.
    ASSERT_TRUE(target.CombineInvert(source));
    EXPECT_EQ(target.TileStates[0][0].Blank, 1);
    EXPECT_EQ(target.TileStates[0][0].Changed, 1);
    EXPECT_EQ(pixel(target, 1, 1), 0u);
    EXPECT_EQ(pixel(target, 599, 3), 0u);
}

TEST_F(UnionBitmapOpsCopyTest, CombineBlitsNonBlankSourceTiles)
{
    TUnionBitmap source, target;
    make8(source, 20, 4);
    make8(target, 20, 4);
    fill(source, [](int32_t, int32_t) { return 0x0Fu; });
    fill(target, [](int32_t, int32_t) { return 0x3Cu; });
    // Each step works on the result of the one before: 0x3C OR 0x0F is 0x3F, and that AND 0x0F is
    // 0x0F. CombineInvert then writes NOT 0x0F, 0xF0, whatever the target held; a XOR would have
    // given 0.
    ASSERT_TRUE(target.CombinePaint(source));
    EXPECT_EQ(pixel(target, 3, 3), 0x3Fu);
    ASSERT_TRUE(target.CombineAnd(source));
    EXPECT_EQ(pixel(target, 3, 3), 0x0Fu);
    ASSERT_TRUE(target.CombineInvert(source));
    EXPECT_EQ(pixel(target, 3, 3), 0xF0u);
}

TEST_F(UnionBitmapOpsCopyTest, MergeMaskedKeepsWhiteAndTakesBlack)
{
    TUnionBitmap image, source, white, black;
    make8(image, 600, 6);
    make8(source, 600, 6);
    make8(white, 600, 6);
    make8(black, 600, 6);
    fill(image, [](int32_t x, int32_t) { return uint32_t(x & 0x7F); });
    // Only the first tile of the source holds pixels.
    source.BeginLineAccess();
    // Lines are changed between BeginLineAccess and EndLineAccess: read the span, alter its bytes,
    // write the same span back. Ten pixels per row make tile 0 non-blank and leave tile 1 blank.
    for (int32_t y = 0; y < 6; ++y) {
        uint8_t* line = source.ReadLineSpan(y, 0, 10);
        std::fill(line, line + 10, uint8_t(0xC3));
        source.WriteLineSpan(y, 0, 10);
    }
    source.EndLineAccess();
    fill(white, [](int32_t, int32_t) { return 0xFFu; });
    fill(black, [](int32_t, int32_t) { return 0u; });
    const std::vector<uint32_t> before = pixels(image);

    ASSERT_TRUE(image.MergeMasked(source, white));
    EXPECT_EQ(pixels(image), before);

    // Where the mask is black, a source tile with pixels replaces the whole tile, including its
    // untouched background. Tile 1 of the source is blank and is skipped, so column 500 keeps 500
    // & 0x7F = 116.
    ASSERT_TRUE(image.MergeMasked(source, black));
    EXPECT_EQ(pixel(image, 5, 2), 0xC3u);
    EXPECT_EQ(pixel(image, 20, 2), 0u);  // source tile 0 beyond its strip is background 0
    EXPECT_EQ(pixel(image, 500, 2), uint32_t(500 & 0x7F));  // blank source tile: left alone
}

TEST_F(UnionBitmapOpsCopyTest, MoveRectOverlappingGivesTheSameAsSeparate)
{
    for (const uint16_t bpp : {uint16_t(1), uint16_t(8), uint16_t(24)}) {
        // The two directions need opposite copying orders: moving down and right in forward order
        // would overwrite source pixels before they are read.
        for (const int shift : {-3, 3}) {
            TUnionBitmap image, reference;
            const auto palette = greyPalette();
            ASSERT_TRUE(image.Create(24, 20, palette.data(), bpp));
            ASSERT_TRUE(reference.Create(24, 20, palette.data(), bpp));
            // Mixing x and y makes neighbours differ, so a misplaced pixel shows. Expected values
            // come from an unmoved twin of the same depth, so no reduction to 1 or 8 bits has to
            // be repeated here.
            const auto value = [](int32_t x, int32_t y) { return uint32_t((x * 31 + y * 17) ^ (x * y)) & 0xFFFFFF; };
            fill(image, value);
            fill(reference, value);
            const int sx = 6, sy = 5, w = 10, h = 9;
            // With shift 3 the target covers columns 9 to 18 and rows 8 to 16, sharing 7 x 6
            // pixels with the source. At 1 bit the shift also falls inside a byte.
            const int dx = sx + shift, dy = sy + shift;
            ASSERT_TRUE(image.MoveRect(dx, dy, w, h, sx, sy, gdi::SRCCOPY));
            for (int32_t y = 0; y < 20; ++y)
                for (int32_t x = 0; x < 24; ++x) {
                    const bool moved = x >= dx && x < dx + w && y >= dy && y < dy + h;
                    const uint32_t expected = moved ? pixel(reference, x - dx + sx, y - dy + sy) : pixel(reference, x, y);
                    ASSERT_EQ(pixel(image, x, y), expected) << bpp << " bpp, shift " << shift << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(UnionBitmapOpsCopyTest, MoveRectCutsNegativePositionsAndIgnoresOtherRasterOps)
{
    TUnionBitmap image;
    make8(image, 20, 4);
    fill(image, [](int32_t x, int32_t) { return uint32_t(x); });
    // Success without a change: column 5 keeps 5, while either an AND or a copy from column 0
    // would make it 0.
    ASSERT_TRUE(image.MoveRect(5, 0, 5, 4, 0, 0, gdi::SRCAND));
    EXPECT_EQ(pixel(image, 5, 0), 5u);
    // A negative source start is cut on both sides, never read.
    ASSERT_TRUE(image.MoveRect(10, 0, 6, 4, -2, 0, gdi::SRCCOPY));
    EXPECT_EQ(pixel(image, 11, 1), 11u);
    EXPECT_EQ(pixel(image, 12, 1), 0u);
    EXPECT_EQ(pixel(image, 15, 1), 3u);
    // The target starts just past the last column, so nothing is left to move, and that counts as
    // success.
    EXPECT_TRUE(image.MoveRect(20, 0, 6, 4, 0, 0, gdi::SRCCOPY));
}

TEST_F(UnionBitmapOpsCopyTest, CopyTilesFromMakesBlankSourceTilesBlank)
{
    TUnionBitmap source, target;
    make8(source, 600, 3);
    make8(target, 600, 3);
    fill(target, [](int32_t, int32_t) { return 0x21u; });
    source.BeginLineAccess();
    // One pixel makes tile 0 of the source non-blank; tile 1 stays blank.
    uint8_t* line = source.ReadLineSpan(1, 0, 1);
    line[0] = 0x0F;
    source.WriteLineSpan(1, 0, 1);
    source.EndLineAccess();
    source.SetColorSpaceTag(1);

    // Tile 0 is combined pixel by pixel: 0x21 OR 0x0F is 0x2F, and 0x21 OR 0 stays 0x21. Tile 1
    // turns blank despite the OR, so its 0x21 is lost, where CombinePaint would have kept it. The
    // colour space tag comes along too.
    ASSERT_TRUE(target.CopyTilesFrom(source, gdi::SRCPAINT));
    EXPECT_EQ(pixel(target, 0, 1), 0x2Fu);
    EXPECT_EQ(pixel(target, 1, 1), 0x21u);
    EXPECT_EQ(target.TileStates[0][1].Blank, 1);
    EXPECT_EQ(pixel(target, 500, 1), 0u);
    EXPECT_EQ(target.ColorSpace, 1);
}

} // namespace
