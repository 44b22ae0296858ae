// Line and span access of the union bitmap, with the tiles it holds.
#include "imaging/UnionBitmap.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Moves rows and spans between tiled bitmaps and their line buffers, then checks which tiles are
// held, marked changed or captured for undo. The usual path is to open line access, read a row
// into a buffer, edit it there and write it back; holds last until the outermost access ends.
// Captures need an undo step begun before the write. Tiles are 480 x 480 and numbered row by row,
// so a 1000 x 500 image has tiles 0 to 2 above tiles 3 to 5, with the right column 40 wide and the
// lower row 20 high.
class UnionBitmapLinesTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // Counts a tile once however many holds it has, so the result is the number of tiles pinned,
    // not the sum of their Busy counts.
    static int busyTiles(const TUnionBitmap& image)
    {
        int busy = 0;
        for (const auto& tile : image.Tiles[0])
            busy += tile->Busy ? 1 : 0;
        return busy;
    }

    // A 1000x500 8-bit image whose pixel (x, y) holds x + y.
    static void makeGradient(TUnionBitmap& image)
    {
        // A failing ASSERT returns from this helper only, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop their own test too.
        ASSERT_TRUE(image.Create(1000, 500, nullptr, 8));
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < 500; ++y) {
            uint8_t* line = image.ReadLine(y);
            // The sum wraps at 256: pixel (999, 499) holds 1498 - 5 * 256 = 218.
            for (int32_t x = 0; x < 1000; ++x)
                line[x] = uint8_t(x + y);
            image.WriteLine(y);
        }
        image.EndLineAccess();
    }

    // Reads the newest step, so BeginStep must have run before; each captured tile adds one entry
    // to its BeforeList.
    static int capturesInCurrentStep(const TUnionBitmap& image)
    {
        return int(image.UndoManager->Steps.back()->BeforeList.size());
    }

    // Outlives the bitmaps, which are locals of the test bodies and so are destroyed before the
    // fixture.
    lumora::test::ScratchDir scratch;
};

// Follows one list through both kinds of hold. An index has a single entry in the order, shared by
// its tile hold and its undo hold, and the entry goes when the last of the two is released.
TEST(VQActiveListTest, ReleasesTheLeastRecentlyUsedBeyondKeepCount)
{
    VQActiveList list;
    list.Init(2, 3);
    EXPECT_EQ(list.KeepCount, 12);
    EXPECT_TRUE(list.MarkTile(0));
    EXPECT_TRUE(list.MarkTile(1));
    EXPECT_TRUE(list.MarkUndo(2));
    // Index 0 already has a tile hold, yet this returns true: the two kinds are reported
    // separately.
    EXPECT_TRUE(list.MarkUndo(0));
    // A tile hold counts 1 and an undo hold 2, so both together give 3.
    EXPECT_EQ(list.States[0], 3);
    EXPECT_FALSE(list.MarkTile(0));  // held already: moves to the end
    EXPECT_EQ(list.NextTileToRelease(-1), -1);  // within KeepCount
    // The argument is the number of entries that may stay. The order is now 1, 2, 0, because index
    // 0 was marked again last, so 1 goes first.
    EXPECT_EQ(list.NextTileToRelease(1), 1);
    // Entries 2 and 0 are left, still more than one. Index 2 has no tile hold and is passed over,
    // so 0 is picked although it is the more recent; undo-only entries count towards the limit
    // too.
    EXPECT_EQ(list.NextTileToRelease(1), 0);  // state 3 becomes 2, its entry stays
    EXPECT_EQ(list.States[0], 2);
    EXPECT_EQ(list.OrderCount(), 2);
    EXPECT_EQ(list.NextTileToRelease(0), -1);  // only undo holds are left
    // Index 2 comes before 0 because 0 was marked again after it.
    EXPECT_EQ(list.NextUndoToRelease(0), 2);
    EXPECT_EQ(list.NextUndoToRelease(0), 0);
    EXPECT_EQ(list.OrderCount(), 0);
    EXPECT_FALSE(list.IsUndoHeld(0));
}

TEST_F(UnionBitmapLinesTest, ReadModifyWriteAcrossTiles)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, nullptr, 24));
    ASSERT_TRUE(image.BeginLineAccess());
    uint8_t* line = image.ReadLine(250);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line[0], 0xFF);
    // Column 480 is the first of tile 1, so the checks at 479 and 490 look at the neighbours on
    // both sides, the left one across the tile edge.
    for (int x = 480; x < 490; ++x) {
        line[3 * x] = 0x10;
        line[3 * x + 1] = 0x20;
        line[3 * x + 2] = 0x30;
    }
    image.WriteLine(250);
    image.EndLineAccess();
    EXPECT_EQ(image.GetPixel(479, 250), 0xFFFFFFu);
    // The first byte of a pixel ends up in bits 16 to 23 of the value: 10, 20, 30 reads as
    // 0x102030.
    EXPECT_EQ(image.GetPixel(480, 250), 0x00102030u);
    EXPECT_EQ(image.GetPixel(490, 250), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixel(480, 251), 0xFFFFFFu);
    // WriteLine marks every tile of the row without comparing pixels, so tiles 0 and 2 count as
    // changed although only tile 1 got new values. Tile 3 starts at row 480 and stays unmarked.
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ(image.TileStates[0][t].Changed, 1);
    EXPECT_EQ(image.TileStates[0][3].Changed, 0);
}

TEST_F(UnionBitmapLinesTest, NestedAccessSharesBuffersUntilTheLastEnd)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, nullptr, 8));
    ASSERT_TRUE(image.BeginLineAccessN(3));
    ASSERT_TRUE(image.BeginLineAccess());
    EXPECT_NE(image.ReadLineTo(0, 2), nullptr);
    EXPECT_EQ(image.ReadLineTo(0, 3), nullptr);  // only three buffers
    // Ends the inner access only: all three buffers and the three tiles of row 0 stay held for the
    // outer one.
    image.EndLineAccess();
    EXPECT_NE(image.LineBuffers[2], nullptr);
    EXPECT_EQ(busyTiles(image), 3);
    image.EndLineAccess();
    EXPECT_EQ(image.LineBuffers[0], nullptr);
    EXPECT_EQ(busyTiles(image), 0);
    EXPECT_EQ(image.ReadLine(0), nullptr);  // closed
}

// The 50 tiles exceed the KeepCount of 44, so a scan from top to bottom has to let tiles go while
// access is still open.
TEST_F(UnionBitmapLinesTest, WideScanHoldsAtMostKeepCountPlusOneTiles)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(4800, 2400, nullptr, 1));  // 10 x 5 tiles
    ASSERT_EQ(image.ActiveList->KeepCount, 44);
    ASSERT_TRUE(image.BeginLineAccess());
    int most = 0;
    for (int32_t y = 0; y < image.Height; ++y) {
        image.ReadLine(y);
        most = std::max(most, busyTiles(image));
    }
    // Four tile rows hold 40 tiles; the ten of the fifth would make 50, but older ones are
    // released on the way, leaving KeepCount plus one.
    EXPECT_EQ(most, 45);
    image.EndLineAccess();
    EXPECT_EQ(busyTiles(image), 0);
    EXPECT_EQ(image.ActiveList->OrderCount(), 0);
    EXPECT_TRUE(image.PageOutAll());  // every tile can go again
}

TEST_F(UnionBitmapLinesTest, SpanWritesTouchOnlyTheirTiles)
{
    struct Case {
        int32_t x, length;
        std::vector<int> tiles;
    };
    // The cases are one whole tile, two pixels astride the edge at 480, a span from an edge to the
    // image's end, an empty span that must touch nothing, and the narrow last tile.
    const Case cases[] = {{0, 480, {0}}, {479, 2, {0, 1}}, {480, 520, {1, 2}}, {100, 0, {}}, {960, 40, {2}}};
    for (const Case& c : cases) {
        // A new image for each case, so that no Changed or Captured flag is left from the case
        // before.
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(1000, 500, nullptr, 8));
        image.UndoManager->BeginStep(0);
        ASSERT_TRUE(image.BeginLineAccess());
        uint8_t* line = image.ReadLineSpan(10, c.x, c.length);
        // The pointer stands for column 0 of the row, not for the start of the span, so it is
        // indexed by image column.
        for (int32_t x = c.x; x < c.x + c.length; ++x)
            line[x] = 5;
        image.WriteLineSpan(10, c.x, c.length);
        image.EndLineAccess();
        for (int t = 0; t < 6; ++t) {
            const bool touched = std::find(c.tiles.begin(), c.tiles.end(), t) != c.tiles.end();
            EXPECT_EQ(image.TileStates[0][t].Changed, touched ? 1 : 0) << c.x << "+" << c.length << " tile " << t;
            EXPECT_EQ(image.TileStates[0][t].Captured, touched ? 1 : 0) << c.x << "+" << c.length << " tile " << t;
        }
        // An empty span has no last pixel: x + length - 1 would be 99, left of its start at 100.
        if (c.length > 0) {
            EXPECT_EQ(image.GetPixel(c.x, 10), 5u);
            EXPECT_EQ(image.GetPixel(c.x + c.length - 1, 10), 5u);
        }
        if (c.x > 0) {
            EXPECT_EQ(image.GetPixel(c.x - 1, 10), 0xFFu);
        }
    }
}

TEST_F(UnionBitmapLinesTest, EachTileIsCapturedOncePerStep)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, nullptr, 8));
    image.UndoManager->BeginStep(0);
    ASSERT_TRUE(image.BeginLineAccess());
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t y = 0; y < 500; ++y) {
            // Only the diagonal is edited, which misses tile 2 entirely, yet all six tiles are
            // captured because WriteLine captures every tile its row crosses.
            image.ReadLine(y)[y] = uint8_t(pass);
            image.WriteLine(y);
        }
    EXPECT_EQ(capturesInCurrentStep(image), 6);
    // A new step makes the tiles capturable again even while line access stays open. Row 3 crosses
    // three tiles, and writing it twice still adds just three copies.
    image.UndoManager->BeginStep(0);
    image.ReadLine(3);
    image.WriteLine(3);
    image.WriteLine(3);
    EXPECT_EQ(capturesInCurrentStep(image), 3);
    image.EndLineAccess();
}

// A rewrite hands out the old pixels and puts buffers of the same size in
// their place; a cancelled one gives every tile its pixels back and
// captures nothing, a finished one keeps the old pixels as the step's
// copies, once per tile.
TEST_F(UnionBitmapLinesTest, TileRewriteKeepsTheOldPixelsAsTheUndoCopies)
{
    TUnionBitmap image;
    ASSERT_NO_FATAL_FAILURE(makeGradient(image));
    // Copies the bytes out, since a rewrite swaps the buffers and a reference to the tile's pixels
    // would then see the new ones.
    const auto pixelsOf = [&image](int32_t tile) {
        const kit::PixelBuffer& p = image.Tiles[0][size_t(tile)]->KitHandle.pixels;
        return std::vector<uint8_t>(p.begin(), p.end());
    };
    std::vector<std::vector<uint8_t>> before;
    for (int32_t tile = 0; tile < 6; ++tile)
        before.push_back(pixelsOf(tile));
    std::vector<kit::PixelBuffer> old;
    EXPECT_FALSE(image.BeginTileRewrite(1, 5, old)) << "no undo step is open";
    image.UndoManager->BeginStep(0);
    // The two numbers are opposite corners of a block of tiles, not a run: columns 1 to 2 in both
    // tile rows. Tile 3 lies between them by number but outside the block. The old buffers come
    // row by row, so old[3] belongs to tile 5.
    ASSERT_TRUE(image.BeginTileRewrite(1, 5, old));  // tiles 1, 2, 4, 5
    ASSERT_EQ(old.size(), 4u);
    EXPECT_TRUE(std::vector<uint8_t>(old[3].begin(), old[3].end()) == before[5]);
    for (int32_t tile : { 1, 2, 4, 5 })
        std::fill(image.Tiles[0][size_t(tile)]->KitHandle.pixels.begin(),
            image.Tiles[0][size_t(tile)]->KitHandle.pixels.end(), uint8_t(7));
    image.CancelTileRewrite(1, 5, old);
    for (int32_t tile = 0; tile < 6; ++tile)
        EXPECT_TRUE(pixelsOf(tile) == before[size_t(tile)]) << tile;
    EXPECT_EQ(capturesInCurrentStep(image), 0);

    // The step is still open and empty after the cancel, so the same block can be rewritten and
    // captured in it.
    ASSERT_TRUE(image.BeginTileRewrite(1, 5, old));
    for (int32_t tile : { 1, 2, 4, 5 })
        std::fill(image.Tiles[0][size_t(tile)]->KitHandle.pixels.begin(),
            image.Tiles[0][size_t(tile)]->KitHandle.pixels.end(), uint8_t(9));
    image.EndTileRewrite(1, 5, old);
    EXPECT_EQ(capturesInCurrentStep(image), 4);
    // The last pixel lies in tile 5, inside the block; pixel (0, 0), checked after the redo, lies
    // outside and keeps its gradient value.
    EXPECT_EQ(image.GetPixel(999, 499), 9u);
    ASSERT_TRUE(image.UndoManager->Undo());
    for (int32_t tile = 0; tile < 6; ++tile)
        EXPECT_TRUE(pixelsOf(tile) == before[size_t(tile)]) << tile;
    ASSERT_TRUE(image.UndoManager->Redo());
    EXPECT_EQ(image.GetPixel(999, 499), 9u);
    EXPECT_EQ(image.GetPixel(0, 0), 0u);
}

TEST_F(UnionBitmapLinesTest, WriteChangedSkipsTilesWhoseRowIsUnchanged)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, nullptr, 8));
    image.UndoManager->BeginStep(0);
    ASSERT_TRUE(image.BeginLineAccess());
    image.ReadLineTo(20, 0);
    // The row is compared with the pixels of each tile before anything is captured, so an unedited
    // row leaves neither a copy nor a mark.
    image.WriteChangedLineFrom(20, 0);  // nothing changed
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(image.TileStates[0][t].Captured, 0);
        EXPECT_EQ(image.TileStates[0][t].Changed, 0);
    }
    EXPECT_EQ(capturesInCurrentStep(image), 0);

    image.ReadLineTo(20, 0)[500] = 9;  // changes tile 1 only
    image.WriteChangedLineFrom(20, 0);
    EXPECT_EQ(image.TileStates[0][0].Changed, 0);
    EXPECT_EQ(image.TileStates[0][1].Captured, 1);
    EXPECT_EQ(image.TileStates[0][1].Changed, 1);

    // Cleared by hand so that the next write has to set it again to be noticed.
    image.TileStates[0][1].Changed = 0;
    image.ReadLineTo(21, 0);
    // Column 480 is the first of tile 1, so the span stays in that tile. It has its copy for this
    // step already, which is why the count at the end is still 1.
    image.WriteChangedSpanFrom(21, 480, 0, 10);  // captured tile: marked even unchanged
    EXPECT_EQ(image.TileStates[0][1].Changed, 1);
    image.EndLineAccess();
    EXPECT_EQ(capturesInCurrentStep(image), 1);
}

TEST_F(UnionBitmapLinesTest, RowsOutsideTheImageAreRefused)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(600, 500, nullptr, 8));
    ASSERT_TRUE(image.BeginLineAccess());
    uint8_t* line = image.ReadLine(0);
    // Fills the buffer with a value the image lacks: were an outside row moved to the nearest
    // valid one, row 0 or row 499 would show 7 instead of 0xFF.
    std::memset(line, 7, 600);
    image.WriteLine(-1);
    image.WriteLine(500);
    image.WriteLine(100000);
    // With access open, an outside row returns the buffer as it was, not null, so its content is
    // still that of the earlier row.
    EXPECT_EQ(image.ReadLine(-3), line);
    EXPECT_EQ(line[0], 7);  // buffer kept
    image.EndLineAccess();
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFu);
    EXPECT_EQ(image.GetPixel(0, 499), 0xFFu);
}

TEST_F(UnionBitmapLinesTest, SpanCopiesMatchTheLineAcrossTileEdgesAndRefuseWhatIsOutside)
{
    for (const uint16_t bpp : {uint16_t(8), uint16_t(24)}) {
        SCOPED_TRACE(bpp);
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(1000, 500, nullptr, bpp));
        const int bytes = bpp / 8;
        ASSERT_TRUE(image.BeginLineAccess());
        for (const int32_t y : {0, 300, 499}) {
            uint8_t* line = image.ReadLine(y);
            // The bytes wrap at 256, but 7 is odd, so any 256 neighbouring bytes all differ and a
            // slightly shifted copy shows. Columns 0 and 480 differ as well, by 32 at 8 bits.
            for (int32_t i = 0; i < 1000 * bytes; ++i)
                line[i] = uint8_t(i * 7 + y);
            image.WriteLine(y);
        }
        struct Span {
            int32_t y, x, length;
        };
        for (const Span s : {Span {0, 0, 480}, Span {300, 479, 2}, Span {300, 470, 530}, Span {499, 1, 998},
                 Span {300, 960, 40}, Span {0, 999, 1}}) {
            // One guard byte beyond the span shows whether the copy writes too far.
            std::vector<uint8_t> out(size_t(s.length * bytes) + 1, 0xEE);
            ASSERT_TRUE(image.CopyLineSpan(s.y, s.x, s.length, out.data())) << s.x << "+" << s.length;
            const uint8_t* line = image.ReadLine(s.y);
            EXPECT_EQ(std::memcmp(out.data(), line + s.x * bytes, size_t(s.length * bytes)), 0)
                << s.y << ": " << s.x << "+" << s.length;
            EXPECT_EQ(out.back(), 0xEE);  // nothing past the span
            // In place: one part per tile the span crosses, together the same bytes.
            std::vector<TLineSpanPart> parts;
            ASSERT_TRUE(image.LineSpanParts(s.y, s.x, s.length, parts));
            // Tile of the last pixel minus tile of the first, plus one: 470+530 gives 999 / 480 -
            // 470 / 480 + 1 = 2 - 0 + 1 = 3 parts.
            EXPECT_EQ(int(parts.size()), (s.x + s.length - 1) / 480 - s.x / 480 + 1) << s.x << "+" << s.length;
            std::vector<uint8_t> joined;
            for (const TLineSpanPart& part : parts)
                joined.insert(joined.end(), part.Pixels, part.Pixels + part.Count * bytes);
            // The guard byte is left out; with both ends given, the lengths must match too.
            EXPECT_TRUE(std::equal(joined.begin(), joined.end(), out.begin(), out.end() - 1)) << s.x << "+" << s.length;
        }
        std::vector<uint8_t> out(4000, 0xEE);
        // Refused are an empty span, a negative column, a span ending at 1001 in a 1000 wide
        // image, and the rows just above and below the image.
        for (const Span s :
            {Span {0, 0, 0}, Span {0, -1, 10}, Span {0, 995, 6}, Span {-1, 0, 10}, Span {500, 0, 10}}) {
            // Starts with one element, so that finding it empty shows that a refused call clears
            // the list.
            std::vector<TLineSpanPart> parts(1);
            EXPECT_FALSE(image.CopyLineSpan(s.y, s.x, s.length, out.data())) << s.y << ": " << s.x << "+" << s.length;
            EXPECT_FALSE(image.LineSpanParts(s.y, s.x, s.length, parts));
            EXPECT_TRUE(parts.empty());
        }
        EXPECT_EQ(out[0], 0xEE);
        image.EndLineAccess();
        EXPECT_EQ(busyTiles(image), 0);
        EXPECT_FALSE(image.CopyLineSpan(0, 0, 10, out.data()));  // line access closed
        EXPECT_EQ(busyTiles(image), 0);
    }
    TUnionBitmap bits;
    ASSERT_TRUE(bits.Create(100, 10, nullptr, 1));
    ASSERT_TRUE(bits.BeginLineAccess());
    uint8_t out[16] {};
    EXPECT_FALSE(bits.CopyLineSpan(0, 0, 16, out));  // no whole bytes per pixel
    bits.EndLineAccess();
}

TEST_F(UnionBitmapLinesTest, WriteLineDataTakesTheCallersBuffer)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(500, 10, nullptr, 24));
    // A full row of BytesPerLine bytes; no ReadLine is needed first, as the row comes wholly from
    // this buffer.
    std::vector<uint8_t> data(size_t(image.BytesPerLine), 0x40);
    ASSERT_TRUE(image.BeginLineAccess());
    image.WriteLineData(4, data.data());
    image.EndLineAccess();
    EXPECT_EQ(image.GetPixel(499, 4), 0x404040u);
    EXPECT_EQ(image.GetPixel(499, 5), 0xFFFFFFu);
}

TEST_F(UnionBitmapLinesTest, UndoLinesShowTheStepsBeforeState)
{
    TUnionBitmap image;
    ASSERT_NO_FATAL_FAILURE(makeGradient(image));
    ASSERT_TRUE(image.BeginLineAccess());
    // As the history opens a step: capture the rectangle, then select it.
    image.UndoManager->BeginStep(0);
    // Tiles are captured whole, so a rectangle 500 wide also covers tile 1 up to column 959.
    image.UndoManager->CaptureRect(TileRect {0, 0, 500, 500});
    ASSERT_TRUE(image.BeginUndoRead(nullptr));
    for (int32_t y = 0; y < 500; ++y) {
        // The live row is cleared before its before-state is read, so the old values can only come
        // from the copies.
        uint8_t* line = image.ReadLine(y);
        std::memset(line, 0, 1000);
        image.WriteLine(y);
        const uint8_t* before = image.ReadUndoLine(y);
        ASSERT_NE(before, nullptr);
        // Tiles 0 and 1 come from their copies; tile 2 was not captured
        // before the selection, so it reads as it is now.
        for (int32_t x : {0, 479, 480, 959})
            ASSERT_EQ(before[x], uint8_t(x + y)) << x << "," << y;
        ASSERT_EQ(before[960], 0);
    }
    const uint8_t* span = image.ReadUndoLineSpan(7, 10, 5);
    // Indexed by image column as well: column 12 of row 7 held 12 + 7 = 19.
    EXPECT_EQ(span[12], uint8_t(19));
    image.EndUndoLineAccess();
    image.EndLineAccess();
    EXPECT_EQ(busyTiles(image), 0);
    for (const auto& copy : image.UndoManager->SavedCopies)
        EXPECT_EQ(copy->Busy, 0);
}

TEST_F(UnionBitmapLinesTest, SavedCopiesAreFreedOldestFirstAndReloaded)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(480, 12 * 480, nullptr, 8));  // one column of 12 tiles
    image.UndoManager->BeginStep(0);
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        // Marks each row with its tile number, 0 to 11, so that a copy loaded for the wrong tile
        // is noticed.
        image.ReadLine(y)[0] = uint8_t(y / 480);
        image.WriteLine(y);
    }
    image.EndLineAccess();
    // The second step captures the marked rows as its before-state; the fill with 99 matches no
    // tile number, so a read of live pixels would fail.
    image.UndoManager->BeginStep(0);
    image.UndoManager->CaptureRect(TileRect {0, 0, 480, image.Height});
    image.FillRect(kit::paletteIndexColor(99), 0, 0, 480, image.Height);
    // The second pass starts at the top again, where copies may have been freed during the first
    // and then have to be loaded once more.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(image.BeginUndoRead(nullptr));
        size_t most = 0;
        for (int32_t y = 0; y < image.Height; ++y) {
            ASSERT_EQ(image.ReadUndoLine(y)[0], uint8_t(y / 480)) << y;
            most = std::max(most, image.UndoManager->LoadedCopies.size());
            for (int32_t t : image.UndoManager->LoadedCopies)
                if (image.UndoManager->SavedCopies[size_t(t)]->Busy) {
                    // A held copy may still be read from, so freeing must pass it over and leave
                    // its pixels allocated.
                    ASSERT_TRUE(image.UndoManager->SavedCopies[size_t(t)]->KitHandle.allocated);
                }
        }
        // Held copies stay; the others beyond three per tile column go.
        EXPECT_LE(most, size_t(image.ActiveList->KeepCount + 1));
        // Fewer than 12 at the peak means the copies were never all in memory together, though
        // every row was read correctly.
        EXPECT_LT(most, 12u);
        image.EndUndoLineAccess();
    }
}

} // namespace
