// Paging through reused tile buffers: a paged-out tile's buffer comes back
// as another tile's pixels, so nothing of its old bytes may show through.
#include "imaging/UnionBitmap.h"

#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

RGBQUAD rampPalette[256];

const RGBQUAD* palette()
{
    for (int i = 0; i < 256; ++i)
        rampPalette[i] = RGBQUAD {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    return rampPalette;
}

class UnionBitmapPagingTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // Every byte of every line, row padding included, set to `value`; then
    // every tile paged out, so their buffers wait for reuse.
    static void fillAndPageOut(TUnionBitmap& image, uint8_t value)
    {
        ASSERT_TRUE(image.BeginLineAccess());
        for (int32_t y = 0; y < image.Height; ++y) {
            std::memset(image.ReadLine(y), value, size_t(image.BytesPerLine));
            image.WriteLine(y);
        }
        image.EndLineAccess();
        ASSERT_TRUE(image.PageOutAll());
    }

    lumora::test::ScratchDir scratch;
};

// 1001 x 500 has a 41-pixel last column: its 8-bit rows carry 3 padding bytes,
// its 24-bit rows 1, its 1-bit rows 27 bits.
TEST_F(UnionBitmapPagingTest, ReloadedTileIsMadeAsCreateMakesIt)
{
    for (uint16_t bpp : {uint16_t(8), uint16_t(24), uint16_t(1)}) {
        TUnionBitmap image;
        const RGBQUAD* given = bpp == 8 ? palette() : nullptr;
        ASSERT_TRUE(image.Create(1001, 500, given, bpp));
        fillAndPageOut(image, 0x5A);
        for (int32_t tile : {0, 2, 5}) {
            ASSERT_TRUE(image.LoadTile(tile, 0)) << "bpp " << bpp << " tile " << tile;
            const TileRect& rect = image.TileRects[0][size_t(tile)];
            TSarvikBitmap fresh;
            ASSERT_TRUE(fresh.Create(rect.width(), rect.height(), given, bpp));
            const TSarvikBitmap& reloaded = *image.Tiles[0][size_t(tile)];
            const kit::KitBitmap& a = reloaded.KitHandle;
            const kit::KitBitmap& b = fresh.KitHandle;
            EXPECT_EQ(reloaded.Width, fresh.Width);
            EXPECT_EQ(reloaded.Height, fresh.Height);
            EXPECT_EQ(reloaded.BitsPerPixel, fresh.BitsPerPixel);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            EXPECT_EQ(a.bitsPerPixel, b.bitsPerPixel);
            EXPECT_EQ(a.bytesPerLine, b.bytesPerLine);
            EXPECT_EQ(a.colors, b.colors);
            EXPECT_EQ(a.pixels.size(), b.pixels.size());
            EXPECT_EQ(0, std::memcmp(a.palette, b.palette, sizeof a.palette)) << "bpp " << bpp;
            // Its slot's bytes, padding included, came back.
            EXPECT_TRUE(std::all_of(a.pixels.begin(), a.pixels.end(), [](uint8_t v) { return v == 0x5A; }));
        }
        EXPECT_FALSE(image.FileError());
    }
}

TEST_F(UnionBitmapPagingTest, BlankTileInAReusedBufferHasCleanPadding)
{
    struct Case {
        uint16_t bpp;
        uint32_t background;
        uint8_t pixel;  // the background's byte in a row
        int32_t pixelBytes;  // whole pixel bytes of a 41-pixel row
    };
    for (const Case& c : {Case {8, kit::paletteIndexColor(7), 7, 41}, Case {24, 0x00808080, 0x80, 123},
             Case {1, kit::paletteIndexColor(1), 0xFF, 5}}) {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(1001, 500, c.bpp == 8 ? palette() : nullptr, c.bpp));
        image.SetBackgroundColor(c.background);
        fillAndPageOut(image, 0xA5);
        image.ClearAll();
        ASSERT_TRUE(image.LoadTile(5, 0));
        const kit::KitBitmap& tile = image.Tiles[0][5]->KitHandle;
        for (int32_t y = 0; y < tile.height; ++y) {
            const uint8_t* row = tile.row(y);
            for (int32_t i = 0; i < c.pixelBytes; ++i)
                ASSERT_EQ(row[i], c.pixel) << "bpp " << c.bpp << " y " << y << " byte " << i;
            // 1 bit: the 41st pixel is the top bit of byte 5, the rest is padding.
            const int32_t tail = c.bpp == 1 ? 6 : c.pixelBytes;
            if (c.bpp == 1) {
                ASSERT_EQ(row[5], 0x80) << "y " << y;
            }
            for (int32_t i = tail; i < tile.bytesPerLine; ++i)
                ASSERT_EQ(row[i], 0) << "bpp " << c.bpp << " y " << y << " padding byte " << i;
        }
    }
}

TEST_F(UnionBitmapPagingTest, FailedSlotReadInAReusedBufferGivesBackgroundAndCleanPadding)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1001, 500, palette(), 8));
    image.SetBackgroundColor(kit::paletteIndexColor(3));
    fillAndPageOut(image, 0xA5);
    // Only the first slot survives.
    ASSERT_TRUE(QFile::resize(image.PageFileName, TUnionBitmap::HeaderSize + 480 * 480));
    EXPECT_FALSE(image.LoadTile(5, 0));
    EXPECT_TRUE(image.FileError());
    const kit::KitBitmap& tile = image.Tiles[0][5]->KitHandle;
    for (int32_t y = 0; y < tile.height; ++y) {
        for (int32_t i = 0; i < 41; ++i)
            ASSERT_EQ(tile.row(y)[i], 3) << "y " << y;
        for (int32_t i = 41; i < tile.bytesPerLine; ++i)
            ASSERT_EQ(tile.row(y)[i], 0) << "y " << y;
    }
}

// Callers of AllocateTile (undo restores, body loads) get zeroed pixels, as
// from a new bitmap, whatever the reused buffer held.
TEST_F(UnionBitmapPagingTest, AllocatedTileIsZeroedEvenFromAReusedBuffer)
{
    for (uint16_t bpp : {uint16_t(8), uint16_t(24)}) {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(960, 480, bpp == 8 ? palette() : nullptr, bpp));
        fillAndPageOut(image, 0xC3);
        for (int32_t tile : {0, 1}) {
            ASSERT_TRUE(image.AllocateTile(tile, 0, nullptr));
            const kit::PixelBuffer& pixels = image.Tiles[0][size_t(tile)]->KitHandle.pixels;
            ASSERT_EQ(pixels.size(), image.TileStates[0][size_t(tile)].ByteSize);
            EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint8_t v) { return v == 0; })) << "bpp " << bpp;
        }
    }
}

// An image whose page file waits for its first page-out: none exists until
// then; the file made then holds the header and takes every paged-out tile
// back as it was, and goes with the image.
TEST_F(UnionBitmapPagingTest, PageFileMadeOnDemandTakesTilesBackAsTheyWere)
{
    TUnionBitmap image;
    image.PageFileOnDemand = true;
    ASSERT_TRUE(image.Create(1001, 500, palette(), 8));
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* row = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width; ++x)
            row[x] = uint8_t(x * 3 + y);
        image.WriteLine(y);
    }
    image.EndLineAccess();
    EXPECT_FALSE(image.PageFile);
    EXPECT_FALSE(QFile::exists(image.PageFileName));

    ASSERT_TRUE(image.PageOutAll());
    ASSERT_TRUE(image.PageFile);
    QFile file(image.PageFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), QByteArray("TUH\0", 4));
    file.close();
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y : {0, 479, 480, 499}) {
        const uint8_t* row = image.ReadLine(y);
        ASSERT_TRUE(row);
        for (int32_t x : {0, 479, 480, 959, 960, 1000})
            ASSERT_EQ(row[x], uint8_t(x * 3 + y)) << x << "," << y;
    }
    image.EndLineAccess();
    EXPECT_FALSE(image.FileError());
    const QString name = image.PageFileName;
    image.FreeImage();
    EXPECT_FALSE(QFile::exists(name));
}

} // namespace

namespace {

double residentMegabytes()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

TEST_F(UnionBitmapPagingTest, DestroyingAnImageGivesItsPagedOutMemoryBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps freed memory on purpose";
#endif
    const double before = residentMegabytes();
    {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(9600, 9600, nullptr, 8));  // 88 MB of tiles
        image.FillRect(kit::paletteIndexColor(7), 0, 0, 9600, 9600);
        EXPECT_GT(residentMegabytes() - before, 80);
        ASSERT_TRUE(image.PageOutAll());  // the tiles' buffers wait for reuse
        TUnionBitmap other;  // a design still open keeps working
        ASSERT_TRUE(other.Create(1000, 1000, nullptr, 8));
        other.FillRect(kit::paletteIndexColor(3), 0, 0, 1000, 1000);
        EXPECT_EQ(other.GetPixel(999, 999), 3u);
    }
    EXPECT_LT(residentMegabytes() - before, 16);
}

} // namespace
