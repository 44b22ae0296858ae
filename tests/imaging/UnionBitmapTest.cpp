// Tiles, preview levels and the page file of the union bitmap.
#include "imaging/UnionBitmap.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <random>

namespace {

// Filled anew on each call and shared by the tests here, so the pointer handed to Create stays
// valid for the whole run.
RGBQUAD greyPalette[256];

const RGBQUAD* unionPalette()
{
    for (int i = 0; i < 256; ++i)
        greyPalette[i] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return greyPalette;
}

class UnionBitmapTest : public ::testing::Test {
protected:
    // Runs before each test body, so the images a test creates put their page files under the
    // scratch folder.
    void SetUp() override { scratch.redirectUserFolders(); }
    // As a fixture member it outlives the images, which are locals of the test bodies.
    lumora::test::ScratchDir scratch;
};

TEST_F(UnionBitmapTest, GridAndLevelsOf1000x500)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, unionPalette(), 8));
    // 480-pixel tiles: 1000 / 480 rounds up to 3 columns, 500 / 480 to 2 rows.
    EXPECT_EQ(image.TileColumns, 3);
    EXPECT_EQ(image.TileRows, 2);
    EXPECT_EQ(image.BytesPerLine, 1000);
    // Tiles are numbered row by row, so index 5 is row 1, column 2. Its origin is 2 * 480 = 960 by
    // 480, and the image edge cuts it to 40 x 20 pixels.
    EXPECT_EQ(image.TileRects[0][5], (TileRect {960, 480, 1000, 500}));
    // Level 3: tile size 60 over 125 x 62 pixels.
    EXPECT_EQ(image.TileRects[3][0], (TileRect {0, 0, 60, 60}));
    // Level sizes round down: 1000 / 8 = 125 and 500 / 8 = 62. The last tile starts at 2 * 60 =
    // 120.
    EXPECT_EQ(image.TileRects[3][5], (TileRect {120, 60, 125, 62}));
    // The tile is 5 x 2 pixels. At 8 bits a row takes 5 bytes, padded to 8, so the slot holds 2
    // rows of 8.
    EXPECT_EQ(image.TileStates[3][5].ByteSize, 2u * 8u);

    int64_t slotBytes = 0;
    for (int level = 0; level < 4; ++level)
        for (const TileState& state : image.TileStates[level]) {
            // Slots lie back to back after the 100-byte header, level 0 first, so the offset of
            // each equals the sum of the sizes before it.
            EXPECT_EQ(int64_t(state.PageOffset), 100 + slotBytes);
            EXPECT_EQ(state.Blank, 1);
            slotBytes += state.ByteSize;
        }
    // Create gives the file its full length at once, although no tile has been written yet.
    EXPECT_EQ(QFileInfo(image.PageFileName).size(), 100 + slotBytes);
}

TEST_F(UnionBitmapTest, EdgeColumnsThatShrinkToNothingKeepOnePixel)
{
    struct Case {
        int32_t width;
        int level;
        int32_t lastColumnWidth;
    };
    // Width 961 has three columns. On level 1 it shrinks to 480, which two 240-pixel tiles already
    // fill, so the third would be 0 wide and is held at 1. The case 1000 on level 2 is a plain
    // remainder: 250 - 2 * 120 = 10.
    const Case cases[] = {{961, 0, 1}, {961, 1, 0 + 1}, {961, 3, 1}, {481, 1, 1}, {481, 3, 1}, {1000, 2, 10}};
    for (const Case& c : cases) {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(c.width, 10, nullptr, 24));
        // A height of 10 gives a single tile row, so the last column is also the last tile of the
        // level.
        const TileRect& last = image.TileRects[c.level][size_t(image.TileColumns - 1)];
        EXPECT_EQ(last.width(), c.lastColumnWidth) << c.width << " level " << c.level;
    }
}

TEST_F(UnionBitmapTest, PageFileLivesInThePrivateTempFolderWithItsHeader)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(20, 10, nullptr, 24));
    EXPECT_TRUE(image.PageFileName.startsWith(scratch.path()));
    // The name is TU, five upper-case hex digits and the extension.
    EXPECT_TRUE(QFileInfo(image.PageFileName).fileName().contains(QRegularExpression("^TU[0-9A-F]{5}\\.tub$")));
    QFile file(image.PageFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(18);
    // Little-endian fields: the four-byte tag, header size 0x64 = 100, width 0x14 = 20, height
    // 0x0a = 10 and a two-byte depth 0x18 = 24. The length 18 is passed explicitly because the
    // literal contains zero bytes.
    EXPECT_EQ(header, QByteArray("TUH\0\x64\0\0\0\x14\0\0\0\x0a\0\0\0\x18\0", 18));
    EXPECT_EQ(QFileInfo(image.PageFileName).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    // Copied first, so the check does not depend on what FreeImage leaves in the member.
    const QString name = image.PageFileName;
    image.FreeImage();
    EXPECT_FALSE(QFile::exists(name));
}

TEST_F(UnionBitmapTest, SomeoneElsesFileAtThePageFileNameIsLeftAlone)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(20, 10, nullptr, 8));
    const QString taken = image.PageFileName;
    // Removes the image's own page file, which frees the name for the foreign file below.
    image.FreeImage();
    QFile foreign(taken);
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("not yours");
    foreign.close();

    // The previous name is occupied now, so Create has to settle on another one instead of opening
    // or overwriting that file.
    ASSERT_TRUE(image.Create(20, 10, nullptr, 8));
    EXPECT_NE(image.PageFileName, taken);
    image.FreeImage();
    ASSERT_TRUE(foreign.open(QIODevice::ReadOnly));
    EXPECT_EQ(foreign.readAll(), QByteArray("not yours"));
}

TEST_F(UnionBitmapTest, RefusesSizesItCannotHold)
{
    TUnionBitmap image;
    EXPECT_FALSE(image.Create(0, 10, nullptr, 8));
    EXPECT_FALSE(image.Create(10, -1, nullptr, 8));
    // One pixel high, so the side limit is what refuses it and not the total size.
    EXPECT_FALSE(image.Create(kit::MaxSide + 1, 1, nullptr, 8));
    // Ten billion pixels, which is too much in total.
    EXPECT_FALSE(image.Create(100000, 100000, nullptr, 8));
    EXPECT_FALSE(image.Create(10, 10, nullptr, 7));
    // After nothing but refusals there is no handle, and reading a pixel yields 0 instead of
    // failing.
    EXPECT_EQ(image.GetHandle(), nullptr);
    EXPECT_EQ(image.GetPixel(0, 0), 0u);

    // A refused size leaves the image that was there.
    ASSERT_TRUE(image.Create(20, 10, unionPalette(), 8));
    // Right and bottom are exclusive: this fills x 3 to 4 and y 4 to 5, so the pixel (4, 5)
    // checked below is its last corner.
    image.FillRect(kit::paletteIndexColor(9), 3, 4, 5, 6);
    EXPECT_FALSE(image.Create(100000, 100000, unionPalette(), 8));
    EXPECT_EQ(image.Width, 20);
    EXPECT_EQ(image.Height, 10);
    EXPECT_EQ(image.GetPixel(4, 5), 9u);
}

TEST_F(UnionBitmapTest, FreshImageReadsBackgroundWithoutAllocatingTiles)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, unionPalette(), 8));
    image.SetBackgroundColor(kit::paletteIndexColor(7));
    // At 8 bits GetPixel returns the palette index, not a colour.
    EXPECT_EQ(image.GetPixel(0, 0), 7u);
    EXPECT_EQ(image.GetPixel(999, 499), 7u);
    // A blank tile is answered from the background colour, so reading pixels must not bring tiles
    // into memory.
    for (int t = 0; t < 6; ++t)
        EXPECT_FALSE(image.IsTileAllocated(t, 0));

    TUnionBitmap colour;
    ASSERT_TRUE(colour.Create(30, 30, nullptr, 24));
    // Without a call to SetBackgroundColor the background is white.
    EXPECT_EQ(colour.GetPixel(3, 3), 0xFFFFFFu);
    EXPECT_FALSE(colour.IsTileAllocated(0, 0));
}

// The carrier of the selection region costs a bit per pixel: it is made
// when a region is first set, not with the image.
TEST_F(UnionBitmapTest, TheRegionCarrierIsMadeWhenFirstUsed)
{
    {
        // The peak is reset before the baseline is read, so that earlier tests do not count
        // against this image.
        lumora::test::ResetPeakResident();
        const uint64_t before = lumora::test::ResidentBytes();
        TUnionBitmap huge;
        // 46340 squared is 2,147,395,600, just under 2^31 pixels.
        ASSERT_TRUE(huge.Create(46340, 46340, nullptr, 24));
        EXPECT_FALSE(huge.RegionBitmap);
        // The carrier alone would be 268 MB; the sanitizer's shadow memory
        // and redzones cost more of the rest.
#if defined(__SANITIZE_ADDRESS__)
        constexpr uint64_t slack = 160ull * 1024 * 1024;
#else
        constexpr uint64_t slack = 64ull * 1024 * 1024;
#endif
        // Compares the peak rather than the current use, so a carrier that was made and dropped
        // again inside Create would be noticed too.
        EXPECT_LT(lumora::test::PeakResidentBytes(), before + slack);
    }
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, unionPalette(), 8));
    EXPECT_FALSE(image.RegionBitmap);
    TSarvikBitmap* carrier = image.UseRegionBitmap();
    ASSERT_NE(carrier, nullptr);
    // Later calls return the same carrier, so a region already drawn into it is not lost.
    EXPECT_EQ(image.UseRegionBitmap(), carrier);
    EXPECT_EQ(carrier->Width, 1000);
    EXPECT_EQ(carrier->Height, 500);
    EXPECT_EQ(carrier->BitsPerPixel, 1);
    // Creating the image again drops the carrier, whose 1000 x 500 pixels would not match the new
    // size.
    ASSERT_TRUE(image.Create(300, 200, unionPalette(), 8));
    EXPECT_FALSE(image.RegionBitmap);
}

TEST_F(UnionBitmapTest, FillRectMarksOnlyTheTilesItTouches)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, nullptr, 24));
    // Crosses the tile border at x = 480: tile 0 receives x 470 to 479, tile 1 receives 480 to
    // 489.
    image.FillRect(0x00112233, 470, 10, 490, 20);
    EXPECT_EQ(image.GetPixel(470, 10), 0x00112233u);
    EXPECT_EQ(image.GetPixel(489, 19), 0x00112233u);
    EXPECT_EQ(image.GetPixel(490, 19), 0xFFFFFFu);
    EXPECT_EQ(image.GetPixel(469, 10), 0xFFFFFFu);
    for (int t = 0; t < 6; ++t) {
        const bool touched = t == 0 || t == 1;
        // Writing a tile takes away its Blank mark and sets Changed. The four tiles that were not
        // hit must keep both flags as they were.
        EXPECT_EQ(image.TileStates[0][t].Blank, touched ? 0 : 1) << t;
        EXPECT_EQ(image.TileStates[0][t].Changed, touched ? 1 : 0) << t;
    }
    // Rows of a tile count from its own corner, so byte 0 here is image pixel (480, 10).
    const uint8_t* row = image.Tiles[0][1]->KitHandle.row(10);
    EXPECT_EQ(row[0], 0x11);  // stored B, G, R of 0x00BBGGRR
    EXPECT_EQ(row[1], 0x22);
    EXPECT_EQ(row[2], 0x33);
}

TEST_F(UnionBitmapTest, PageOutAndInRoundTripsRandomTiles)
{
    for (uint16_t bpp : {uint16_t(8), uint16_t(24), uint16_t(1)}) {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(1000, 500, bpp == 8 ? unionPalette() : nullptr, bpp));
        // Seeded with the depth, so each run produces the same pixels and a failure can be
        // repeated.
        std::mt19937 random(bpp);
        std::vector<std::vector<uint8_t>> expected(size_t(image.Height));
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            // The returned buffer is edited in place, and WriteLine then spreads it over the tiles
            // of that row.
            uint8_t* line = image.ReadLine(y);
            for (int32_t i = 0; i < image.BytesPerLine; ++i)
                line[i] = uint8_t(random());
            // Tile 4 (middle of the bottom row) stays blank.
            if (y >= 480)
                std::memset(line + 480 * bpp / 8, 0, size_t(480 * bpp / 8));
            image.WriteLine(y);
            expected[size_t(y)].assign(line, line + image.BytesPerLine);
        }
        image.EndLineAccess();
        // Tile 4 holds zeros here. Marking it blank by hand shows that page-out keeps the mark and
        // not the pixels: the tile returns as background, 0xFF, and not as 0.
        image.TileStates[0][4].Blank = 1;
        image.PageOutTile(4, 0);
        ASSERT_TRUE(image.PageOutAll());
        for (int t = 0; t < 6; ++t)
            EXPECT_FALSE(image.IsTileAllocated(t, 0));
        EXPECT_TRUE(image.ResidencyLists[0].empty());

        // No tile is resident at this point, so the lines read below have to be rebuilt from the
        // page file.
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            const uint8_t* line = image.ReadLine(y);
            if (y >= 480)  // the blank tile comes back as the white background
                std::memset(expected[size_t(y)].data() + 480 * bpp / 8, 0xFF, size_t(480 * bpp / 8));
            // The padding bytes of 1-bit rows are not pixels.
            const int32_t bytes = bpp == 1 ? 125 : image.BytesPerLine;
            // 1000 pixels at 1 bit are 125 bytes, while the row is padded to 128, so the last
            // three bytes are left out. The assert stops at the first line that differs.
            ASSERT_EQ(0, std::memcmp(line, expected[size_t(y)].data(), size_t(bytes))) << "bpp " << bpp << " y " << y;
        }
        image.EndLineAccess();
        EXPECT_FALSE(image.FileError());
    }
}

TEST_F(UnionBitmapTest, ClearedImagePagesOutWithoutWritingItsSlots)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(600, 300, unionPalette(), 8));
    image.SetBackgroundColor(kit::paletteIndexColor(1));
    image.FillRect(kit::paletteIndexColor(9), 0, 0, 600, 300);
    // Makes the tiles blank again before the fill has reached the page file.
    image.ClearAll();
    ASSERT_TRUE(image.PageOutAll());
    EXPECT_EQ(image.GetPixel(10, 10), 1u);
    // Loading a blank tile fills it with the background, here index 1, without needing its slot.
    image.LoadTile(1, 0);
    EXPECT_EQ(image.Tiles[0][1]->KitHandle.row(5)[5], 1);
    QFile file(image.PageFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(100);
    // Everything after the 100-byte header must still be zero. A 9 would mean that the cleared
    // pixels were written, a 1 that the background was.
    EXPECT_EQ(file.readAll(), QByteArray(int(file.size() - 100), '\0'));
}

TEST_F(UnionBitmapTest, TruncatedPageFileIsReportedAndReadsAsBackground)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, unionPalette(), 8));
    image.SetBackgroundColor(kit::paletteIndexColor(3));
    image.FillRect(kit::paletteIndexColor(200), 0, 0, 1000, 500);
    ASSERT_TRUE(image.PageOutAll());
    // Tile 0 takes 480 * 480 = 230400 bytes after the header, so the file now ends exactly where
    // the slot of tile 1 begins.
    ASSERT_TRUE(QFile::resize(image.PageFileName, 100 + 480 * 480));  // tile 0 survives
    // The damage shows up on reading, not before.
    EXPECT_FALSE(image.FileError());

    EXPECT_TRUE(image.LoadTile(0, 0));
    EXPECT_EQ(image.GetPixel(5, 5), 200u);
    // The slot lies past the end of the file: the load reports failure and the error flag is set.
    EXPECT_FALSE(image.LoadTile(1, 0));
    EXPECT_TRUE(image.FileError());
    ASSERT_TRUE(image.BeginLineAccess());
    const uint8_t* line = image.ReadLine(499);
    EXPECT_EQ(line[0], 3);
    EXPECT_EQ(line[999], 3);
    image.EndLineAccess();
}

TEST_F(UnionBitmapTest, EvictionPassesOverBusyTiles)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1440, 480, nullptr, 24));
    ASSERT_TRUE(image.LoadTile(0, 0));
    // The limit is lowered after tile 0 is resident, which makes that tile the oldest candidate
    // for eviction.
    for (int32_t& limit : image.LevelTileLimits)
        limit = 2;
    HDC dc = image.GetTileDC(0);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(image.LoadTile(1, 0));
    // The third tile exceeds the limit of 2. Tile 0 is skipped because its context is out, so tile
    // 1, the next oldest, has to go.
    ASSERT_TRUE(image.LoadTile(2, 0));
    EXPECT_TRUE(image.IsTileAllocated(0, 0));  // oldest, but its context is out
    EXPECT_FALSE(image.IsTileAllocated(1, 0));
    EXPECT_TRUE(image.IsTileAllocated(2, 0));

    // With every candidate busy the new tile is loaded anyway.
    image.Tiles[0][2]->Busy = 1;
    // Tiles 0 and 2 are both busy, so three tiles are resident against a limit of 2: the limit
    // gives way rather than the load failing.
    ASSERT_TRUE(image.LoadTile(1, 0));
    EXPECT_TRUE(image.IsTileAllocated(0, 0));
    EXPECT_TRUE(image.IsTileAllocated(1, 0));
    EXPECT_TRUE(image.IsTileAllocated(2, 0));
    // The mark was set by hand, so it is taken back by hand before the image goes away.
    image.Tiles[0][2]->Busy = 0;
    image.ReleaseTileDC(dc, 0);
}

TEST_F(UnionBitmapTest, TilesStayResidentWithoutALimit)
{
    TUnionBitmap image;
    // 2400 / 480 = 5 columns and 960 / 480 = 2 rows, ten tiles in all.
    ASSERT_TRUE(image.Create(2400, 960, nullptr, 8));
    for (int t = 0; t < 10; ++t)
        ASSERT_TRUE(image.LoadTile(t, 0));
    EXPECT_EQ(image.ResidencyLists[0].size(), 10u);
    EXPECT_EQ(image.LevelTileLimits[0], INT32_MAX);
    EXPECT_EQ(image.ResidencyLists[0][0].Row, 0);
    // Entries stand in load order, so entry 7 is tile 7 = 1 * 5 + 2, that is row 1, column 2.
    EXPECT_EQ(image.ResidencyLists[0][7].Column, 2);
    // Stamps grow with each load, which is what makes the oldest tile recognisable.
    EXPECT_LT(image.ResidencyLists[0][0].Stamp, image.ResidencyLists[0][1].Stamp);
}

TEST_F(UnionBitmapTest, PreviewLevelsFollowLevelZero)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, unionPalette(), 8));
    image.SetBackgroundColor(kit::paletteIndexColor(1));
    image.FillRect(kit::paletteIndexColor(50), 0, 0, 240, 480);  // left half of tile 0

    // Asking for the context brings the preview tile up to date from level 0 first.
    HDC dc = image.GetLevelTileDC(0, 1);
    ASSERT_NE(dc, nullptr);
    const kit::KitBitmap& level1 = image.Tiles[1][0]->KitHandle;
    EXPECT_EQ(level1.width, 240);
    // The fill ends at x = 240, which is 120 on level 1: pixel 119 is the last filled one and 120
    // shows the background.
    EXPECT_EQ(level1.row(100)[119], 50);
    EXPECT_EQ(level1.row(100)[120], 1);
    image.ReleaseLevelTileDC(dc, 0, 1);
    EXPECT_EQ(image.TileStates[1][0].Fresh, 1);
    EXPECT_EQ(image.TileStates[1][0].Blank, 0);

    // The coarsest level, by the cascade through levels 1 and 2.
    image.FillRect(kit::paletteIndexColor(60), 0, 0, 480, 480);
    image.CascadeLevel(0, 3);
    const kit::KitBitmap& level3 = image.Tiles[3][0]->KitHandle;
    EXPECT_EQ(level3.row(30)[59], 60);
    // The level 3 tile has new pixels of its own, while the change on level 0 has been passed on
    // and its mark is cleared.
    EXPECT_EQ(image.TileStates[3][0].Changed, 1);
    EXPECT_EQ(image.TileStates[0][0].Changed, 0);

    // A tile that turns blank shows the background on its levels.
    image.ClearAll();
    // Set by hand so that the cascade has a change to carry down from the cleared tile.
    image.TileStates[0][0].Changed = 1;
    image.CascadeLevel(0, 3);
    EXPECT_EQ(image.TileStates[3][0].Blank, 1);
    // The reference taken above is still used here, so the tile must have stayed resident and been
    // repainted in place.
    EXPECT_EQ(level3.row(30)[59], 1);
}

TEST_F(UnionBitmapTest, RefreshIsSkippedForFreshLevels)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(480, 480, nullptr, 24));
    image.FillRect(0x0000FF, 0, 0, 480, 480);
    uint8_t refreshed = 0;
    image.RefreshLevelTile(0, 2, 1, &refreshed);
    EXPECT_EQ(refreshed, 1);
    // Reset before each call whose result should be 0, so that an old 1 cannot pass for a new one.
    refreshed = 0;
    image.RefreshLevelTile(0, 2, 1, &refreshed);
    EXPECT_EQ(refreshed, 0);
    // The other value of the third argument makes no difference while the level is fresh.
    image.RefreshLevelTile(0, 2, 0, &refreshed);
    EXPECT_EQ(refreshed, 0);
    image.FillRect(0x00FF00, 0, 0, 4, 4);  // Fresh goes on every level
    image.RefreshLevelTile(0, 2, 1, &refreshed);
    EXPECT_EQ(refreshed, 1);
    // Level 2 shrinks by 4, so the 4 x 4 fill becomes the single pixel (0, 0). Byte 1 is its green
    // part, which was 0 while the tile was red.
    EXPECT_EQ(image.Tiles[2][0]->KitHandle.row(0)[1], 0xFF);
}

TEST_F(UnionBitmapTest, PaletteReachesEveryResidentTile)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(600, 100, nullptr, 8));
    image.LoadTile(0, 0);
    RGBQUAD entries[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    // Sets entries 10 and 11, so index 11 of the tile must match entries[1].
    image.SetPalette(10, 2, entries);
    EXPECT_EQ(image.Tiles[0][0]->KitHandle.palette[11], entries[1]);
    RGBQUAD out[256] {};
    image.GetPalette(0, 256, out);
    EXPECT_EQ(out[10], entries[0]);
    image.LoadTile(1, 0);  // tiles loaded later get the image's unionPalette too
    EXPECT_EQ(image.Tiles[0][1]->KitHandle.palette[11], entries[1]);
}

TEST_F(UnionBitmapTest, TileLookupClampsToTheGrid)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, nullptr, 8));
    EXPECT_EQ(image.TileIndexOf(-5, -5), 0);
    EXPECT_EQ(image.TileIndexOf(480, 0), 1);
    // x is clamped to the last column, while y = 479 is still in row 0.
    EXPECT_EQ(image.TileIndexOf(5000, 479), 2);
    EXPECT_EQ(image.TileIndexOf(0, 480), 3);
    // Unlike TileIndexOf, which takes a negative x to column 0.
    EXPECT_EQ(image.FindTileAt(-1, 0), 2);  // outside falls into the last column
    EXPECT_EQ(image.FindTileAt(999, 499), 5);
    // Tile 4 covers x 480 to 960 and y 480 to 500. The overlap with the rectangle is 480..960 by
    // 480..490, given relative to the tile's corner.
    EXPECT_EQ(image.ClipToTile(4, true, TileRect {400, 400, 1000, 490}), (TileRect {0, 0, 480, 10}));
    EXPECT_EQ(image.GetTileWidth(), 480);
}

} // namespace
