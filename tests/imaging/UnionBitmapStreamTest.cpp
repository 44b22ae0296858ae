// Image bodies of the union bitmap: the tiled body with its preview levels,
// the whole-image pixel body, rectangles, and bodies that must not load.
#include "imaging/UnionBitmap.h"

#include "imaging/CompressedBlock.h"
#include "platform/kit/KitBitmapOps.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

const RGBQUAD* streamPalette()
{
    static RGBQUAD entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = RGBQUAD {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    return entries;
}

// A pattern that differs in every pixel byte, so a misplaced row or tile shows.
uint8_t patternByte(int32_t x, int32_t y, int32_t byte)
{
    return uint8_t(x * 7 + y * 13 + byte * 101 + (x ^ y));
}

// Writes the pattern into every level-0 tile except those listed as blank.
void paintPattern(TUnionBitmap& image, const std::vector<int32_t>& blankTiles = {})
{
    const int bytesPerPixel = std::max(image.BitsPerPixel / 8, 1);
    for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile) {
        if (std::find(blankTiles.begin(), blankTiles.end(), tile) != blankTiles.end())
            continue;
        ASSERT_TRUE(image.LoadTile(tile, 0));
        kit::KitBitmap& bmp = image.Tiles[0][size_t(tile)]->KitHandle;
        const TileRect& rect = image.TileRects[0][size_t(tile)];
        for (int32_t y = 0; y < rect.height(); ++y) {
            uint8_t* row = bmp.row(y);
            const int32_t bytes = image.BitsPerPixel == 1 ? (rect.width() + 7) / 8 : rect.width() * bytesPerPixel;
            for (int32_t i = 0; i < bytes; ++i)
                row[i] = patternByte(rect.left * image.BitsPerPixel / 8 + i, rect.top + y, 0);
        }
        image.MarkTileChanged(tile);
    }
}

// The pixel bytes of one tile on one level, without row padding beyond the pixels.
std::vector<uint8_t> tileBytes(TUnionBitmap& image, int32_t tile, int32_t level)
{
    EXPECT_TRUE(image.LoadTile(tile, level));
    const kit::KitBitmap& bmp = image.Tiles[level][size_t(tile)]->KitHandle;
    const size_t bytes = (size_t(bmp.width) * bmp.bitsPerPixel + 7) / 8;
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < bmp.height; ++y)
        out.insert(out.end(), bmp.row(y), bmp.row(y) + bytes);
    return out;
}

QByteArray save(TUnionBitmap& image, uint8_t mode, bool whole = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.SaveToStream(buffer, mode, whole));
    return bytes;
}

bool load(TUnionBitmap& image, const QByteArray& bytes, uint8_t mode, qint64* endPos = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const bool ok = image.LoadFromStream(buffer, mode);
    if (endPos)
        *endPos = buffer.pos();
    return ok;
}

class UnionBitmapStreamTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }
    lumora::test::ScratchDir scratch;
};

} // namespace

TEST_F(UnionBitmapStreamTest, TiledBodyRoundTripsEveryLevel)
{
    struct Case {
        int32_t width, height;
        uint16_t bpp;
        uint8_t mode;
    };
    const Case cases[] = {{481, 481, 8, StorageModeRaw}, {1000, 500, 8, StorageModeZlib}, {700, 130, 24, StorageModeZlib},
        {481, 961, 1, StorageModeRaw}, {481, 200, 1, StorageModeZlib}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.bpp << " mode " << int(c.mode));
        TUnionBitmap source;
        ASSERT_TRUE(source.Create(c.width, c.height, streamPalette(), c.bpp));
        paintPattern(source, {1});
        const QByteArray body = save(source, c.mode);

        TUnionBitmap copy;
        ASSERT_TRUE(copy.Create(c.width, c.height, streamPalette(), c.bpp));
        qint64 end = 0;
        ASSERT_TRUE(load(copy, body, c.mode, &end));
        EXPECT_EQ(end, body.size()) << "the reader stands behind the body";
        for (int32_t level = 0; level < 4; ++level)
            for (int32_t tile = 0; tile < copy.TileColumns * copy.TileRows; ++tile) {
                EXPECT_EQ(copy.TileStates[level][size_t(tile)].Blank, tile == 1 ? 1 : 0) << level << "/" << tile;
                EXPECT_EQ(tileBytes(copy, tile, level), tileBytes(source, tile, level)) << level << "/" << tile;
            }
    }
}

TEST_F(UnionBitmapStreamTest, BodyDeflatedOnSeveralThreadsIsTheOneThreadBody)
{
    // 150 tiles of one row each: more than one batch of every worker count,
    // with blank tiles inside the batches.
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(480 * 150, 2, streamPalette(), 8));
    paintPattern(image, {0, 7, 8, 64, 149});
    const QByteArray threaded = save(image, StorageModeZlib);

    // A residency limit makes the save bring tiles in one at a time.
    for (int32_t& limit : image.LevelTileLimits)
        limit = 1000000;
    EXPECT_EQ(threaded, save(image, StorageModeZlib));

    TUnionBitmap copy;
    ASSERT_TRUE(copy.Create(image.Width, image.Height, streamPalette(), 8));
    ASSERT_TRUE(load(copy, threaded, StorageModeZlib));
    for (int32_t level = 0; level < 4; ++level)
        for (int32_t tile : {0, 1, 63, 64, 65, 148})
            EXPECT_EQ(tileBytes(copy, tile, level), tileBytes(image, tile, level)) << level << "/" << tile;
}

TEST_F(UnionBitmapStreamTest, StoredLevelsAreTheReductionsOfLevelZero)
{
    // The reader takes the levels from the file: a writer that stored stale
    // previews would show them after reopening.
    TUnionBitmap source;
    ASSERT_TRUE(source.Create(200, 100, streamPalette(), 8));
    source.FillRect(kit::paletteIndexColor(9), 0, 0, 200, 100);
    save(source, StorageModeRaw);
    source.FillRect(kit::paletteIndexColor(42), 0, 0, 200, 100);
    const QByteArray body = save(source, StorageModeRaw);

    TUnionBitmap copy;
    ASSERT_TRUE(copy.Create(200, 100, streamPalette(), 8));
    ASSERT_TRUE(load(copy, body, StorageModeRaw));
    for (int32_t level = 1; level < 4; ++level) {
        const std::vector<uint8_t> pixels = tileBytes(copy, 0, level);
        EXPECT_EQ(size_t(std::count(pixels.begin(), pixels.end(), 42)), pixels.size()) << "level " << level;
    }
}

TEST_F(UnionBitmapStreamTest, StoredLevelsAreShownWithoutRebuilding)
{
    // A preview level read from the body is up to date: asking for it, as
    // painting does, must not rebuild it from level 0 (which would cost the
    // time the stored levels are there to save). A body whose level-1 tile
    // differs from the reduction of level 0 shows which one is used.
    TUnionBitmap source;
    ASSERT_TRUE(source.Create(200, 100, streamPalette(), 8));
    source.FillRect(kit::paletteIndexColor(9), 0, 0, 200, 100);
    QByteArray body = save(source, StorageModeRaw);
    const qint64 levelOne = 8 + 1 + 200 * 100;  // first byte of the level-1 body
    body[levelOne] = char(77);

    TUnionBitmap copy;
    ASSERT_TRUE(copy.Create(200, 100, streamPalette(), 8));
    copy.TileStates[0][0].Changed = 1;  // left over from earlier edits: the body replaces them
    ASSERT_TRUE(load(copy, body, StorageModeRaw));
    for (int32_t level = 1; level < 4; ++level) {
        HDC dc = copy.GetLevelTileDC(0, level);
        ASSERT_NE(dc, nullptr);
        copy.ReleaseLevelTileDC(dc, 0, level);
        copy.CascadeLevel(0, level);
    }
    EXPECT_EQ(tileBytes(copy, 0, 1)[0], 77);
    EXPECT_EQ(copy.TileStates[0][0].Changed, 0);
}

TEST_F(UnionBitmapStreamTest, BodySizesFollowTheLevelGeometry)
{
    // 481 x 481: tiles 480, 1; levels halve the tile size (240, 120, 60) and
    // keep edge tiles at least 1 pixel. Rows pad to 4 bytes; a 60-pixel 1-bit
    // row takes 8 bytes, a 480-pixel one 60.
    struct Case {
        uint16_t bpp;
        qint64 size;
    };
    const qint64 header = 8 + 4;
    const Case cases[] = {
        {8, header + (230400 + 1920 + 480 + 4) + (57600 + 960 + 240 + 4) + (14400 + 480 + 120 + 4) + (3600 + 240 + 60 + 4)},
        {1, header + (28800 + 1920 + 60 + 4) + (7680 + 960 + 32 + 4) + (1920 + 480 + 16 + 4) + (480 + 240 + 8 + 4)},
    };
    for (const Case& c : cases) {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(481, 481, streamPalette(), c.bpp));
        image.FillRect(kit::paletteIndexColor(1), 0, 0, 481, 481);
        const QByteArray body = save(image, StorageModeRaw);
        EXPECT_EQ(body.size(), c.size) << c.bpp << " bits";
        EXPECT_EQ(body.left(12), QByteArray("\xE0\x01\0\0\x04\0\0\0\0\0\0\0", 12));
    }
}

TEST_F(UnionBitmapStreamTest, BlankImageIsHeaderAndFlagsOnly)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 500, streamPalette(), 8));
    const QByteArray body = save(image, StorageModeZlib);
    EXPECT_EQ(body, QByteArray("\xE0\x01\0\0\x04\0\0\0", 8) + QByteArray(6, '\x01'));

    // Read into an image that held pixels: every tile turns blank and shows
    // the background again.
    TUnionBitmap used;
    ASSERT_TRUE(used.Create(1000, 500, streamPalette(), 8));
    used.SetBackgroundColor(kit::paletteIndexColor(3));
    paintPattern(used);
    for (int32_t level = 1; level < 4; ++level)
        used.CascadeLevel(0, level);
    ASSERT_TRUE(load(used, body, StorageModeZlib));
    for (int32_t level = 0; level < 4; ++level)
        for (int32_t tile = 0; tile < 6; ++tile)
            EXPECT_EQ(used.TileStates[level][size_t(tile)].Blank, 1);
    EXPECT_EQ(used.GetPixel(5, 5), 3u);
    const std::vector<uint8_t> preview = tileBytes(used, 0, 2);
    EXPECT_EQ(size_t(std::count(preview.begin(), preview.end(), 3)), preview.size());
}

TEST_F(UnionBitmapStreamTest, WholeFormIsOnePixelBodyOfTheImage)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(483, 3, streamPalette(), 24));
    paintPattern(image, {1});
    image.SetBackgroundColor(0x00332211);
    const QByteArray body = save(image, StorageModeRaw, true);
    ASSERT_EQ(body.size(), 1452 * 3);  // 483 x 3 bytes, padded to 1452
    for (int32_t y = 0; y < 3; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(body.constData()) + 1452 * y;
        EXPECT_EQ(row[3 * 100 + 1], patternByte(3 * 100 + 1, y, 0));
        EXPECT_EQ(row[3 * 481], 0x33) << "blank tile in the background colour, blue first";
        EXPECT_EQ(row[3 * 481 + 2], 0x11);
    }

    // It reads back as the body of a bitmap of the image's size, not as a tiled body.
    const QByteArray packed = save(image, StorageModeZlib, true);
    TSarvikBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(483, 3, nullptr, 24));
    QBuffer buffer;
    buffer.setData(packed);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(bitmap.LoadPixels(buffer, StorageModeZlib));
    EXPECT_EQ(0, std::memcmp(bitmap.KitHandle.pixels.data(), body.constData(), size_t(body.size())));
    TUnionBitmap other;
    ASSERT_TRUE(other.Create(483, 3, nullptr, 24));
    EXPECT_FALSE(load(other, body, StorageModeRaw));
}

TEST_F(UnionBitmapStreamTest, RectangleIsTheBodyOfAnImageOfItsSize)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1000, 600, streamPalette(), 8));
    paintPattern(image);
    const TileRect rect {470, 10, 970, 530};  // 500 x 520, across four tiles
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.SaveRectToStream(out, StorageModeZlib, rect, false));

    TUnionBitmap part;
    ASSERT_TRUE(part.Create(500, 520, streamPalette(), 8));
    ASSERT_TRUE(load(part, bytes, StorageModeZlib));
    for (const auto& [x, y] : {std::pair {0, 0}, {9, 469}, {10, 470}, {499, 519}, {250, 300}})
        EXPECT_EQ(part.GetPixel(x, y), image.GetPixel(rect.left + x, rect.top + y)) << x << "," << y;

    QByteArray whole;
    QBuffer wholeOut(&whole);
    wholeOut.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.SaveRectToStream(wholeOut, StorageModeRaw, rect, true));
    ASSERT_EQ(whole.size(), 500 * 520);
    EXPECT_EQ(uint8_t(whole[520 * 500 - 1]), image.GetPixel(969, 529));
    EXPECT_FALSE(image.SaveRectToStream(wholeOut, StorageModeRaw, TileRect {5, 5, 5, 9}, false));
}

TEST_F(UnionBitmapStreamTest, ThumbnailBodiesHaveThePixelBodySize)
{
    for (const auto& [bpp, size] : {std::pair {uint16_t(8), 8000}, {uint16_t(24), 24000}}) {
        TSarvikBitmap thumbnail;
        ASSERT_TRUE(thumbnail.Create(80, 100, streamPalette(), bpp));
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(thumbnail.SavePixels(out, StorageModeRaw));
        EXPECT_EQ(bytes.size(), size) << bpp << " bits";
    }
}

TEST_F(UnionBitmapStreamTest, ForeignLayoutIsAReadFailure)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(500, 100, streamPalette(), 8));
    paintPattern(image);
    const QByteArray good = save(image, StorageModeRaw);
    for (const auto& [tileSize, levels] : {std::pair {240u, 4u}, {480u, 3u}, {480u, 5u}, {0u, 0u}}) {
        QByteArray body = good;
        const uint32_t fields[2] = {tileSize, levels};
        for (int i = 0; i < 8; ++i)
            body[i] = char(fields[i / 4] >> (8 * (i % 4)));
        TUnionBitmap copy;
        ASSERT_TRUE(copy.Create(500, 100, streamPalette(), 8));
        EXPECT_FALSE(load(copy, body, StorageModeRaw)) << tileSize << "/" << levels;
        EXPECT_EQ(copy.TileStates[0][0].Blank, 1) << "nothing is read";
    }
}

TEST_F(UnionBitmapStreamTest, TruncatedOrDamagedBodiesFail)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(500, 100, streamPalette(), 8));
    paintPattern(image);
    const QByteArray raw = save(image, StorageModeRaw);
    const QByteArray packed = save(image, StorageModeZlib);
    struct Case {
        const char* what;
        QByteArray body;
        uint8_t mode;
    };
    QByteArray corrupt = packed;
    corrupt[20] = char(corrupt[20] ^ 0x5A);  // inside the first zlib stream
    QByteArray lying = packed;
    lying[10] = char(0xFF), lying[11] = char(0xFF), lying[12] = char(0xFF), lying[13] = char(0x7F);  // stored length
    const Case cases[] = {
        {"empty", QByteArray(), StorageModeRaw},
        {"half a header", raw.left(6), StorageModeRaw},
        {"flags cut", raw.left(9), StorageModeRaw},
        {"first body cut", raw.left(5000), StorageModeRaw},
        {"second tile cut", raw.left(10 + 480 * 100 + 100), StorageModeRaw},
        {"level 3 cut", raw.left(raw.size() - 200), StorageModeRaw},
        {"last byte missing", raw.left(raw.size() - 1), StorageModeRaw},
        {"zlib cut", packed.left(packed.size() - 3), StorageModeZlib},
        {"zlib damaged", corrupt, StorageModeZlib},
        {"length beyond the file", lying, StorageModeZlib},
        {"raw body read as zlib", raw, StorageModeZlib},
        {"LZW mode", packed, StorageModeLzw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUnionBitmap copy;
        copy.SetBackgroundColor(kit::paletteIndexColor(3));
        ASSERT_TRUE(copy.Create(500, 100, streamPalette(), 8));
        EXPECT_FALSE(load(copy, c.body, c.mode));
        // Nothing of the file is left in the image: no tile of it on any
        // level, and a tile read before the failure shows the background.
        for (int32_t level = 0; level < 4; ++level)
            for (int32_t tile = 0; tile < 2; ++tile)
                EXPECT_EQ(copy.TileStates[level][size_t(tile)].Blank, 1) << level << "/" << tile;
        EXPECT_EQ(copy.GetPixel(10, 10), 3u);
        EXPECT_EQ(copy.GetPixel(490, 90), 3u);
    }
    TUnionBitmap notCreated;
    EXPECT_FALSE(load(notCreated, raw, StorageModeRaw));
    QByteArray sink;
    QBuffer out(&sink);
    out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(notCreated.SaveToStream(out, StorageModeRaw, false));
}

TEST_F(UnionBitmapStreamTest, FailedWriteIsReported)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(100, 100, streamPalette(), 8));
    paintPattern(image);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(image.SaveToStream(readOnly, StorageModeRaw, false));
    EXPECT_FALSE(image.SaveToStream(readOnly, StorageModeRaw, true));
    QByteArray sink;
    QBuffer out(&sink);
    out.open(QIODevice::WriteOnly);
    EXPECT_FALSE(image.SaveToStream(out, StorageModeLzw, false)) << "nothing writes LZW";
}

namespace {

// Where the stored block of a level-0 tile starts in a zlib tiled body.
qsizetype blockAt(const QByteArray& body, int32_t tiles, const std::vector<int32_t>& blankTiles, int32_t wanted)
{
    qsizetype at = 8 + tiles;
    for (int32_t tile = 0; tile < wanted; ++tile) {
        if (std::find(blankTiles.begin(), blankTiles.end(), tile) != blankTiles.end())
            continue;
        uint32_t length = 0;
        std::memcpy(&length, body.constData() + at, 4);
        at += 4 + qsizetype(length);
    }
    return at;
}

} // namespace

// Bodies inflated on worker threads fail as the one-thread read fails: a bad
// block anywhere in a batch, a length past the file or the tile, a file cut
// short, and no tile of the file stays behind.
TEST_F(UnionBitmapStreamTest, DamageFoundOnWorkerThreadsFailsCleanly)
{
    const std::vector<int32_t> blank {0, 7, 8, 64, 149};
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(480 * 150, 2, streamPalette(), 8));
    paintPattern(image, blank);
    const QByteArray good = save(image, StorageModeZlib);
    const qsizetype middle = blockAt(good, 150, blank, 100);

    QByteArray damaged = good;
    damaged[middle + 12] = char(damaged[middle + 12] ^ 0x5A);
    QByteArray tooLong = good;
    const uint32_t pastTile = 480 * 2 + 1;
    std::memcpy(tooLong.data() + middle, &pastTile, 4);
    // The file ends 10 bytes into the block of tile 140.
    const QByteArray pastFile = good.left(blockAt(good, 150, blank, 140) + 4 + 10);
    const struct {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"a stream damaged in a later batch", damaged},
        {"a length longer than the tile", tooLong},
        {"a length past the end of the file", pastFile},
        {"the file cut in the last level", good.left(good.size() - 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TUnionBitmap copy;
        copy.SetBackgroundColor(kit::paletteIndexColor(3));
        ASSERT_TRUE(copy.Create(image.Width, image.Height, streamPalette(), 8));
        EXPECT_FALSE(load(copy, c.body, StorageModeZlib));
        for (int32_t level = 0; level < 4; ++level)
            for (int32_t tile : {1, 99, 100, 101, 148})
                EXPECT_EQ(copy.TileStates[level][size_t(tile)].Blank, 1) << level << "/" << tile;
        EXPECT_EQ(copy.GetPixel(480 * 100 + 5, 1), 3u);
    }

    // The same body read on one thread (a residency limit) gives the same tiles.
    TUnionBitmap threaded;
    TUnionBitmap single;
    ASSERT_TRUE(threaded.Create(image.Width, image.Height, streamPalette(), 8));
    ASSERT_TRUE(single.Create(image.Width, image.Height, streamPalette(), 8));
    for (int32_t& limit : single.LevelTileLimits)
        limit = 1000000;
    single.MemoryPolicyPending = 0;
    ASSERT_TRUE(load(threaded, good, StorageModeZlib));
    ASSERT_TRUE(load(single, good, StorageModeZlib));
    for (int32_t level = 0; level < 4; ++level)
        for (int32_t tile = 0; tile < 150; tile += 7) {
            EXPECT_EQ(threaded.TileStates[level][size_t(tile)].Blank, single.TileStates[level][size_t(tile)].Blank);
            EXPECT_EQ(tileBytes(threaded, tile, level), tileBytes(single, tile, level)) << level << "/" << tile;
        }
}

namespace {

// Where the stored block of a tile on a level starts in a zlib tiled body
// without blank tiles.
qsizetype levelBlockAt(const QByteArray& body, int32_t tiles, int32_t level, int32_t wanted)
{
    qsizetype at = 8 + tiles;
    for (int32_t block = 0; block < level * tiles + wanted; ++block) {
        uint32_t length = 0;
        std::memcpy(&length, body.constData() + at, 4);
        at += 4 + qsizetype(length);
    }
    return at;
}

} // namespace

// The preview levels are inflated when a tile is first loaded, not by the
// read: each then holds what an eager read gave, the stored bodies of the
// levels not yet looked at are written again as they were, and a read over
// an image that had those tiles in memory drops their old pixels.
TEST_F(UnionBitmapStreamTest, PreviewLevelsAreInflatedWhenFirstLoaded)
{
    TUnionBitmap source;
    ASSERT_TRUE(source.Create(1000, 500, streamPalette(), 8));
    paintPattern(source, {4});
    const QByteArray body = save(source, StorageModeZlib);
    const int32_t tiles = source.TileColumns * source.TileRows;

    TUnionBitmap lazy;
    ASSERT_TRUE(lazy.Create(1000, 500, streamPalette(), 8));
    ASSERT_TRUE(load(lazy, body, StorageModeZlib));
    for (int32_t tile = 0; tile < tiles; ++tile) {
        EXPECT_EQ(lazy.IsTileAllocated(tile, 0), tile != 4) << tile;
        for (int32_t level = 1; level < 4; ++level) {
            EXPECT_FALSE(lazy.IsTileAllocated(tile, level)) << level << "/" << tile;
            EXPECT_EQ(lazy.HasStoredBody(tile, level), tile != 4) << level << "/" << tile;
        }
    }
    // Saved again before any preview was looked at: the same body.
    EXPECT_EQ(save(lazy, StorageModeZlib), body);

    TUnionBitmap later;
    ASSERT_TRUE(later.Create(1000, 500, streamPalette(), 8));
    ASSERT_TRUE(load(later, body, StorageModeZlib));
    for (int32_t level = 3; level >= 1; --level)  // coarsest first, as zooming in would
        for (int32_t tile = 0; tile < tiles; ++tile) {
            EXPECT_EQ(tileBytes(later, tile, level), tileBytes(source, tile, level)) << level << "/" << tile;
            EXPECT_FALSE(later.HasStoredBody(tile, level));
        }
    // Paged out and in again, a preview tile comes from its page slot.
    ASSERT_TRUE(later.PageOutAll());
    EXPECT_EQ(tileBytes(later, 2, 2), tileBytes(source, 2, 2));
    EXPECT_FALSE(later.FileError());
    EXPECT_EQ(later.DamagedStoredBodies(), 0);

    // An image whose previews were in memory takes the body's.
    TUnionBitmap used;
    ASSERT_TRUE(used.Create(1000, 500, streamPalette(), 8));
    used.FillRect(kit::paletteIndexColor(200), 0, 0, 1000, 500);
    for (int32_t level = 1; level < 4; ++level)
        for (int32_t tile = 0; tile < tiles; ++tile) {
            used.CascadeLevel(tile, level);
            ASSERT_TRUE(used.LoadTile(tile, level));
        }
    ASSERT_TRUE(load(used, body, StorageModeZlib));
    for (int32_t level = 1; level < 4; ++level)
        for (int32_t tile : {0, 3, 4, 5})
            EXPECT_EQ(tileBytes(used, tile, level), tileBytes(source, tile, level)) << level << "/" << tile;
}

// A preview level's stream damaged inside (its length and the file intact)
// is found only when the tile is first loaded: the read succeeds, the tile
// is then made from level 0 as an edit would make it, the damage is
// reported, and the other tiles and levels read as stored.
TEST_F(UnionBitmapStreamTest, DamageInAPreviewLevelIsReportedWhenItIsRead)
{
    TUnionBitmap source;
    ASSERT_TRUE(source.Create(960, 480, streamPalette(), 8));  // two whole tiles
    // Bands and stripes of a few colours: every level deflates to a stream.
    for (int32_t y = 0; y < 480; y += 20)
        source.FillRect(kit::paletteIndexColor(uint8_t(2 + y / 20 % 8)), 0, y, 960, y + 20);
    for (int32_t x = 0; x < 960; x += 100)
        source.FillRect(kit::paletteIndexColor(40), x, 0, x + 30, 480);
    QByteArray body = save(source, StorageModeZlib);
    const qsizetype damaged = levelBlockAt(body, 2, 2, 1);  // level 2, tile 1
    uint32_t stored = 0;
    std::memcpy(&stored, body.constData() + damaged, 4);
    ASSERT_LT(stored, 120u * 120u) << "the block holds a stream";
    for (qsizetype i = damaged + 6; i < damaged + 4 + qsizetype(stored) - 2; i += 3)
        body[i] = char(body[i] ^ 0x5A);

    TUnionBitmap copy;
    ASSERT_TRUE(copy.Create(960, 480, streamPalette(), 8));
    ASSERT_TRUE(load(copy, body, StorageModeZlib));
    EXPECT_FALSE(copy.FileError());
    EXPECT_EQ(copy.DamagedStoredBodies(), 0);

    EXPECT_EQ(tileBytes(copy, 1, 2), tileBytes(source, 1, 2));  // the reduction of level 0
    EXPECT_TRUE(copy.FileError());
    EXPECT_EQ(copy.DamagedStoredBodies(), 1);
    EXPECT_EQ(copy.TileStates[2][1].Blank, 0);
    for (int32_t level = 0; level < 4; ++level)
        EXPECT_EQ(tileBytes(copy, 0, level), tileBytes(source, 0, level)) << level;
    EXPECT_EQ(tileBytes(copy, 1, 3), tileBytes(source, 1, 3));
    EXPECT_EQ(copy.DamagedStoredBodies(), 1);
    // The image stays usable: it saves, and the saved body reads back whole.
    TUnionBitmap again;
    ASSERT_TRUE(again.Create(960, 480, streamPalette(), 8));
    ASSERT_TRUE(load(again, save(copy, StorageModeZlib), StorageModeZlib));
    for (int32_t level = 0; level < 4; ++level)
        EXPECT_EQ(tileBytes(again, 1, level), tileBytes(source, 1, level)) << level;
    EXPECT_EQ(again.DamagedStoredBodies(), 0);
}

namespace {

bool loadStored(TUnionBitmap& image, const QByteArray& bytes, uint8_t mode)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return image.LoadFromStream(buffer, mode, nullptr, true);
}

} // namespace

// A body read to leave memory at once keeps level 0 as its stored blocks:
// no tile is resident after the read, each then holds what an eager read
// gives (on every level, saved again unchanged), yet every block was
// checked: damage anywhere still fails the read and leaves nothing of the
// file behind, on worker threads and on one.
TEST_F(UnionBitmapStreamTest, LevelZeroKeptStoredIsCheckedAndInflatedWhenFirstLoaded)
{
    const std::vector<int32_t> blank {0, 7, 8, 64, 149};
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(480 * 150, 2, streamPalette(), 8));
    paintPattern(image, blank);
    const QByteArray good = save(image, StorageModeZlib);
    const int32_t tiles = 150;

    TUnionBitmap stored;
    ASSERT_TRUE(stored.Create(image.Width, image.Height, streamPalette(), 8));
    ASSERT_TRUE(loadStored(stored, good, StorageModeZlib));
    for (int32_t tile = 0; tile < tiles; ++tile) {
        const bool isBlank = std::find(blank.begin(), blank.end(), tile) != blank.end();
        EXPECT_FALSE(stored.IsTileAllocated(tile, 0)) << tile;
        EXPECT_EQ(stored.HasStoredBody(tile, 0), !isBlank) << tile;
        EXPECT_EQ(stored.TileStates[0][size_t(tile)].Blank, isBlank ? 1 : 0) << tile;
    }
    EXPECT_EQ(save(stored, StorageModeZlib), good);
    for (int32_t level = 0; level < 4; ++level)
        for (int32_t tile = 0; tile < tiles; ++tile)
            EXPECT_EQ(tileBytes(stored, tile, level), tileBytes(image, tile, level)) << level << "/" << tile;
    EXPECT_FALSE(stored.FileError());

    // Paged out after its first load, a tile comes back from its page slot.
    TUnionBitmap paged;
    ASSERT_TRUE(paged.Create(image.Width, image.Height, streamPalette(), 8));
    ASSERT_TRUE(loadStored(paged, good, StorageModeZlib));
    ASSERT_TRUE(paged.LoadTile(100, 0));
    ASSERT_TRUE(paged.PageOutAll());
    EXPECT_EQ(tileBytes(paged, 100, 0), tileBytes(image, 100, 0));

    // An image whose tiles were in memory takes the body's pixels.
    TUnionBitmap used;
    ASSERT_TRUE(used.Create(image.Width, image.Height, streamPalette(), 8));
    used.FillRect(kit::paletteIndexColor(200), 0, 0, image.Width, image.Height);
    ASSERT_TRUE(loadStored(used, good, StorageModeZlib));
    for (int32_t tile : {1, 7, 99, 100, 148})
        EXPECT_EQ(tileBytes(used, tile, 0), tileBytes(image, tile, 0)) << tile;

    const qsizetype middle = blockAt(good, tiles, blank, 100);
    QByteArray damaged = good;
    damaged[middle + 12] = char(damaged[middle + 12] ^ 0x5A);
    const struct {
        const char* what;
        QByteArray body;
        bool oneThread;
    } cases[] = {
        {"a stream damaged in a later batch", damaged, false},
        {"the same on one thread", damaged, true},
        {"a length past the end of the file", good.left(blockAt(good, tiles, blank, 140) + 4 + 10), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TUnionBitmap copy;
        copy.SetBackgroundColor(kit::paletteIndexColor(3));
        ASSERT_TRUE(copy.Create(image.Width, image.Height, streamPalette(), 8));
        if (c.oneThread) {
            for (int32_t& limit : copy.LevelTileLimits)
                limit = 1000000;
            copy.MemoryPolicyPending = 0;
        }
        EXPECT_FALSE(loadStored(copy, c.body, StorageModeZlib));
        for (int32_t tile : {1, 99, 100, 101, 148}) {
            EXPECT_EQ(copy.TileStates[0][size_t(tile)].Blank, 1) << tile;
            EXPECT_FALSE(copy.HasStoredBody(tile, 0)) << tile;
        }
        EXPECT_EQ(copy.GetPixel(480 * 99 + 5, 1), 3u);
    }

    // Raw blocks of a small image, read on this thread alone.
    TUnionBitmap small;
    ASSERT_TRUE(small.Create(700, 130, nullptr, 24));
    paintPattern(small, {1});
    const QByteArray raw = save(small, StorageModeRaw);
    TUnionBitmap smallCopy;
    ASSERT_TRUE(smallCopy.Create(700, 130, nullptr, 24));
    ASSERT_TRUE(loadStored(smallCopy, raw, StorageModeRaw));
    EXPECT_FALSE(smallCopy.IsTileAllocated(0, 0));
    EXPECT_EQ(tileBytes(smallCopy, 0, 0), tileBytes(small, 0, 0));
    EXPECT_EQ(smallCopy.TileStates[0][1].Blank, 1);
    EXPECT_FALSE(loadStored(smallCopy, raw.left(raw.size() - 1), StorageModeRaw));
}
