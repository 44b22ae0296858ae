// Raster files into a union bitmap: every format the kit reads, the BMP road
// tile by tile, loading in pieces, and files that must fail.
#include "imaging/UnionBitmap.h"

#include "platform/kit/Kit.h"
#include "platform/kit/KitFile.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <utility>

namespace {

// Colour of the pattern at (x, y) as 0x00BBGGRR, from a small set of colours
// so palette files can hold it exactly.
uint32_t patternColour(int32_t x, int32_t y, int bpp)
{
    // Two colours in runs of three pixels, shifted by one step per row: (0,0) gives 0 and navy,
    // (3,0) and (0,1) give 1 and cyan. makePicture repeats this formula for its indices, so the
    // two must change together.
    if (bpp == 1)
        return ((x / 3 + y) % 2) ? 0x00FFFF00u : 0x00800000u;  // cyan, navy
    // The colour steps every 7 pixels across and every 5 down. At 8 bits ink stays below 40, so
    // red ends at 195, green at 21 and blue at 134: no channel spills into its neighbour.
    const uint32_t ink = uint32_t((x / 7 + y / 5) % (bpp == 4 ? 16 : 40));
    if (bpp <= 8)
        return ink * 5 | (255 - ink * 6) << 8 | (ink * 3 + 17) << 16;
    return uint32_t(x % 256) | uint32_t(y % 256) << 8 | uint32_t((x + y) % 256) << 16;
}

// For smooth (JPEG) files: a gentle gradient.
uint32_t smoothColour(int32_t x, int32_t y)
{
    // Red wraps from 255 to 0 at x = 1024, a hard edge that JPEG blurs. The test that compares
    // with this formula stays 500 wide, well below it.
    return uint32_t(x / 4 % 256) | uint32_t(y / 2 % 256) << 8 | 0x80u << 16;
}

// Takes 0x00BBGGRR apart into the blue, green, red order of the quad.
kit::RgbQuad quad(uint32_t c)
{
    return kit::RgbQuad {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
}

// Draws patternColour into a bitmap of the wanted depth. The smooth flag changes 24-bit pictures
// alone, because the palette depths store an index from the pattern.
kit::KitBitmap makePicture(int32_t width, int32_t height, int bpp, bool smooth = false)
{
    kit::KitBitmap bmp;
    EXPECT_EQ(kit::CreateBitmap(bmp, kit::MemoryConventional, width, height, bpp), kit::Success);
    // Must match the modulus of ink in patternColour: 16 colours at 4 bits, 40 at 8 bits. Zero at
    // 24 bits means no palette.
    const int entries = bpp <= 8 ? (bpp == 1 ? 2 : bpp == 4 ? 16 : 40) : 0;
    // Entry i takes the colour at x = 7 * i in row 0, where ink is exactly i. Entry 3 comes from x
    // = 21.
    for (int i = 0; i < entries; ++i)
        bmp.palette[i] = quad(bpp == 1 ? (i ? 0x00FFFF00u : 0x00800000u) : patternColour(i * 7, 0, bpp));
    if (entries)
        bmp.colors = bpp == 8 ? 256 : entries;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = smooth ? smoothColour(x, y) : patternColour(x, y, bpp);
            uint8_t* row = bmp.row(y);
            // Pixels lie as blue, green, red. Leaving the loop body here also keeps 24-bit
            // pictures away from the modulo by entries below, which would be zero.
            if (bpp == 24) {
                row[3 * x] = uint8_t(c >> 16);
                row[3 * x + 1] = uint8_t(c >> 8);
                row[3 * x + 2] = uint8_t(c);
                continue;
            }
            // The same value as ink, so palette[index] is patternColour(x, y): at 8 bits (50, 12)
            // gives 7 + 2 = 9.
            const int index = bpp == 1 ? int((x / 3 + y) % 2) : (x / 7 + y / 5) % entries;
            // The packed depths put the leftmost pixel in the high bits: x = 9 is 0x40 of byte 1
            // at 1 bit. They OR into the row, which relies on the new bitmap being zeroed.
            if (bpp == 8)
                row[x] = uint8_t(index);
            else if (bpp == 4)
                row[x / 2] |= uint8_t(x % 2 ? index : index << 4);
            else if (index)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    return bmp;
}

// Reads one level 0 pixel through the tile that holds it. The tile is loaded before its handle is
// used, and the position is made relative to the tile's corner; GetPixelColor takes the row first.
uint32_t colourAt(TUnionBitmap& image, int32_t x, int32_t y)
{
    const int32_t tile = image.TileIndexOf(x, y);
    EXPECT_TRUE(image.LoadTile(tile, 0));
    const TileRect& rect = image.TileRects[0][size_t(tile)];
    return kit::GetPixelColor(image.Tiles[0][size_t(tile)]->KitHandle, y - rect.top, x - rect.left);
}

// Mean of the three channels. Navy gives 128 / 3 = 42 and cyan 510 / 3 = 170, so dividing by 128
// tells them apart as 0 and 1.
int brightness(uint32_t c)
{
    return int((c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF)) / 3;
}

// The largest difference in a single channel, not a sum. The channels become int before the
// subtraction, as an unsigned difference would wrap.
int channelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

class UnionBitmapLoadTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // A failed save is reported but the path still comes back, so the caller's load fails as well.
    // Writing a name again replaces the earlier file.
    QString write(const QString& name, const kit::KitBitmap& bmp, kit::FileFormat format, int bpp)
    {
        const QString path = scratch.file(name);
        EXPECT_EQ(kit::SaveFile(path, bmp, format, bpp, 2), kit::Success) << name.toStdString();
        return path;
    }

    // The file is closed when the QFile goes out of scope, so the bytes are on disk before the
    // caller opens the path.
    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = scratch.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    static QByteArray readBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    lumora::test::ScratchDir scratch;
};

} // namespace

TEST_F(UnionBitmapLoadTest, EveryFormatLoadsWithItsPixels)
{
    struct Case {
        kit::FileFormat format;
        int bpp;  // as written
        // 4-bit files come in as 8-bit images; the other depths stay as they were written.
        uint16_t imageBpp;  // the union bitmap's depth
    };
    // 490 pixels wide: two tile columns, so tiles are placed, not just filled.
    const Case cases[] = {{kit::Bmp, 1, 1}, {kit::Bmp, 4, 8}, {kit::Bmp, 8, 8}, {kit::Bmp, 24, 24}, {kit::Png, 1, 1},
        {kit::Png, 4, 8}, {kit::Png, 8, 8}, {kit::Tiff, 1, 1}, {kit::Png, 24, 24}, {kit::Tiff, 8, 8}, {kit::Tiff, 24, 24}, {kit::Pcx, 24, 24},
        {kit::Pcx, 8, 8}, {kit::Tga, 8, 8}, {kit::Tga, 24, 24}, {kit::SunRaster, 8, 8}, {kit::SunRaster, 24, 24}, {kit::Psd, 24, 24},
        {kit::Pict, 24, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " at " << c.bpp);
        const kit::KitBitmap picture = makePicture(490, 20, c.bpp);
        // One file name serves all formats, so the extension gives the loader no hint and the
        // contents must decide.
        const QString path = write("picture.img", picture, c.format, c.bpp);
        TUnionBitmap image;
        ASSERT_EQ(image.LoadFromFile(path), 1);
        EXPECT_EQ(image.Width, 490);
        EXPECT_EQ(image.Height, 20);
        EXPECT_EQ(image.BitsPerPixel, c.imageBpp);
        // Checked before colourAt calls LoadTile, so it shows the state the load itself left
        // behind.
        for (int32_t tile = 0; tile < 2; ++tile)
            EXPECT_EQ(image.TileStates[0][size_t(tile)].Blank, 0);
        // 1-bit images hold their two indices; the colours of 1-bit tiles are
        // the image's own business, so only dark and light are compared.
        auto same = [&](uint32_t a, uint32_t b) { return c.bpp == 1 ? brightness(a) / 128 == brightness(b) / 128 : a == b; };
        // Mismatches are counted and checked once, so a bad format gives one failure instead of up
        // to 9800.
        int wrong = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 490; ++x)
                wrong += !same(colourAt(image, x, y), patternColour(x, y, c.bpp));
        EXPECT_EQ(wrong, 0);
    }
}

// JPEG is lossy, so a channel may be off by up to 12. The steps of 7 still reach the second tile
// column, at x = 483, 490 and 497.
TEST_F(UnionBitmapLoadTest, JpegLoadsInFullColour)
{
    const QString path = write("smooth.jpg", makePicture(500, 40, 24, true), kit::Jpeg, 24);
    TUnionBitmap image;
    ASSERT_EQ(image.LoadFromFile(path), 1);
    EXPECT_EQ(image.BitsPerPixel, 24);
    int worst = 0;
    for (int32_t y = 0; y < 40; y += 3)
        for (int32_t x = 0; x < 500; x += 7)
            worst = std::max(worst, channelDistance(colourAt(image, x, y), smoothColour(x, y)));
    EXPECT_LE(worst, 12);
}

// A full-colour picture is decoded row by row into the tiles: no copy of
// the whole picture stands beside them while it loads. The picture's
// pixels, and the tiles' grid on its edges, come in as a whole load gives
// them.
TEST_F(UnionBitmapLoadTest, FullColourPicturesGoIntoTheTilesWithoutAWholeCopy)
{
    // Neither side is a multiple of 480: the last tile column is 121 pixels wide and the last tile
    // row 11 high, so partial tiles are covered.
    constexpr int32_t Width = 3001, Height = 2411;
    const uint64_t pictureBytes = uint64_t(Width) * Height * 3;
    for (const auto& [name, format] : {std::pair {"big.jpg", kit::Jpeg}, std::pair {"big.png", kit::Png}}) {
        SCOPED_TRACE(name);
        QString path;
        kit::KitBitmap whole;
        {
            // The reference is decoded before the measurement starts, so its memory is already
            // part of the starting figure.
            path = write(name, makePicture(Width, Height, 24, format == kit::Jpeg), format, 24);
            ASSERT_EQ(kit::LoadFile(path, whole, 24, nullptr), kit::Success);
        }
        TUnionBitmap image;
        // The reset must come right before the load; otherwise the peak from building and saving
        // the picture would count against it.
        lumora::test::ResetPeakResident();
        const uint64_t before = lumora::test::ResidentBytes();
        ASSERT_EQ(image.LoadFromFile(path), 1);
        // The picture is about 21.7 million bytes and the limit half as much again, about 32.6
        // million. Tiles plus a whole copy would need about 43.4 million and fail.
        const uint64_t grown = lumora::test::PeakResidentBytes() - before;
        // The tiles themselves, and a little for the decoder and the file.
        EXPECT_LT(grown, pictureBytes + pictureBytes / 2) << grown / 1024 << " KiB";
        ASSERT_EQ(image.BitsPerPixel, 24);
        int wrong = 0;
        // Samples sit on both sides of the 480 tile edge and on the last row and column. They are
        // compared with the kit's own decode, so even JPEG must match exactly.
        for (int32_t y : {0, 479, 480, 2400, Height - 1})
            for (int32_t x : {0, 479, 480, 2880, Width - 1})
                wrong += colourAt(image, x, y) != kit::GetPixelColor(whole, y, x);
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(UnionBitmapLoadTest, EpsLoadsThroughGhostscript)
{
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "ghostscript is not installed";
    // Red on the left half, blue on the right.
    const QString path = writeBytes("halves.eps",
        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 20\n"
        "1 0 0 setrgbcolor 0 0 20 20 rectfill 0 0 1 setrgbcolor 20 0 20 20 rectfill showpage\n");
    // The expected size comes from the kit, not from the 40 x 20 bounding box, so the test does
    // not depend on the rendering resolution.
    kit::FileInfo info;
    ASSERT_EQ(kit::GetFileInfo(path, info), kit::Success);
    TUnionBitmap image;
    ASSERT_EQ(image.LoadFromFile(path), 1);
    EXPECT_EQ(image.BitsPerPixel, 24);
    EXPECT_EQ(image.Width, info.width);
    EXPECT_EQ(image.Height, info.height);
    ASSERT_GE(image.Width, 8);
    // A quarter and three quarters across are far from the colour change in the middle, where
    // rendering may blend. 0x000000FF is red in this colour order.
    EXPECT_LE(channelDistance(colourAt(image, image.Width / 4, image.Height / 2), 0x000000FFu), 16);
    EXPECT_LE(channelDistance(colourAt(image, image.Width * 3 / 4, image.Height / 2), 0x00FF0000u), 16);
}

TEST_F(UnionBitmapLoadTest, BmpTilesAreMarkedSoPreviewsFollow)
{
    // 1-bit with a coloured palette, 2 x 2 tiles: the previews are built from
    // the loaded tiles and keep the file's colours.
    const QString path = write("mono.bmp", makePicture(500, 490, 1), kit::Bmp, 1);
    TUnionBitmap image;
    ASSERT_EQ(image.LoadFromFile(path), 1);
    ASSERT_EQ(image.BitsPerPixel, 1);
    for (int32_t tile = 0; tile < 4; ++tile) {
        EXPECT_EQ(image.TileStates[0][size_t(tile)].Blank, 0);
        EXPECT_EQ(image.TileStates[0][size_t(tile)].Changed, 1);
    }
    RGBQUAD palette[256];
    image.GetPalette(0, 256, palette);
    EXPECT_EQ(palette[0], quad(0x00800000u));
    EXPECT_EQ(palette[1], quad(0x00FFFF00u));
    // Builds tile 3 of level 1 from level 0. That tile starts at (480, 480), where 480 / 3 + 480
    // is even, so the pattern there has the same phase as at the origin and local coordinates are
    // enough below.
    image.CascadeLevel(3, 1);
    ASSERT_EQ(image.TileStates[1][3].Blank, 0);
    const kit::KitBitmap& preview = image.Tiles[1][3]->KitHandle;
    // The leftmost pixel is the highest bit: x = 9 reads byte 1 shifted by 6.
    auto bit = [](const kit::KitBitmap& bmp, int32_t x, int32_t y) { return (bmp.row(y)[x / 8] >> (7 - x % 8)) & 1; };
    int wrong = 0;
    for (int32_t y = 0; y < preview.height; ++y)
        for (int32_t x = 0; x < preview.width; ++x)
            wrong += bit(preview, x, y) != ((2 * x / 3 + 2 * y) % 2);
    EXPECT_EQ(wrong, 0) << "every other pixel of level 0 in the preview";
}

TEST_F(UnionBitmapLoadTest, ResolutionOfOneOrLessBecomes150)
{
    // PNG states resolution in whole pixels per metre, 72 dpi being 2835, so the kept values must
    // also survive that rounding.
    for (const auto& [stored, expected] : {std::pair {0, 150}, {1, 150}, {72, 72}, {300, 300}}) {
        kit::KitBitmap picture = makePicture(30, 10, 24);
        picture.xResolution = stored;
        picture.yResolution = stored;
        const QString path = write("dpi.png", picture, kit::Png, 24);
        TUnionBitmap image;
        ASSERT_EQ(image.LoadFromFile(path), 1);
        EXPECT_EQ(image.Resolution, expected) << "stored " << stored;
    }
}

TEST_F(UnionBitmapLoadTest, PiecesCoverTheWholeImage)
{
    // 1001 x 600 in 2 pieces splits the width: 500 and 501 wide; in 8 pieces
    // also the height. Either way every pixel comes in once.
    const QString path = write("wide.png", makePicture(1001, 600, 24), kit::Png, 24);
    for (int pieces : {1, 2, 8}) {
        SCOPED_TRACE(pieces);
        TUnionBitmap image;
        // The pieces go into an image that already exists with the picture's size and depth; the
        // load does not create it.
        ASSERT_TRUE(image.Create(1001, 600, nullptr, 24));
        ASSERT_EQ(image.LoadFromFileInPieces(path, pieces), TUnionBitmap::PiecesLoaded);
        int wrong = 0;
        // The samples straddle the joins at 250 and 500 across and at 150 and 300 down, and take
        // in the last column, which halving 1001 could lose.
        for (int32_t y : {0, 149, 150, 299, 300, 599})
            for (int32_t x : {0, 249, 250, 499, 500, 501, 1000})
                wrong += colourAt(image, x, y) != patternColour(x, y, 24);
        EXPECT_EQ(wrong, 0);
    }
    TUnionBitmap notCreated;
    EXPECT_EQ(notCreated.LoadFromFileInPieces(path, 1), TUnionBitmap::PiecesGiveUp);
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(1001, 600, nullptr, 24));
    EXPECT_EQ(image.LoadFromFileInPieces(scratch.file("missing.png"), 1), TUnionBitmap::PiecesGiveUp);
    // Zero pieces, and more pieces than the image has pixels, are refused.
    EXPECT_EQ(image.LoadFromFileInPieces(path, 0), TUnionBitmap::PiecesGiveUp);
    EXPECT_EQ(image.LoadFromFileInPieces(path, std::numeric_limits<int>::max()), TUnionBitmap::PiecesGiveUp);
}

// A full-colour JPEG damaged past its first rows fails on its data: no
// further road decodes it again (by pieces, each half, quarter... decoding
// the file anew), so the failure takes about one decode.
TEST_F(UnionBitmapLoadTest, DamagedJpegFailsAfterOneDecode)
{
    const QString good = write("big.jpg", makePicture(2400, 1600, 24, true), kit::Jpeg, 24);
    QByteArray bytes = readBytes(good);
    // Overwrites 256 bytes at 60 percent and keeps the file's length. In JPEG data 0xFF introduces
    // a marker, so the run cannot pass for ordinary coded pixels.
    bytes.replace(bytes.size() * 6 / 10, 256, QByteArray(256, '\xFF'));
    const QString damaged = writeBytes("big-damaged.jpg", bytes);
    const auto seconds = [](const QString& path, int expected) {
        TUnionBitmap image;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(image.LoadFromFile(path), expected);
        return double(timer.nsecsElapsed()) * 1e-9;
    };
    // The faster of two runs is taken, which damps noise from other processes.
    const double oneDecode = std::min(seconds(good, 1), seconds(good, 1));
    const double failed = std::min(seconds(damaged, 0), seconds(damaged, 0));
    // The fixed 0.1 s keeps the limit usable on fast machines: a good load of 0.05 s allows 0.25
    // s.
    EXPECT_LT(failed, 3 * oneDecode + 0.1) << "one good load " << oneDecode << " s";
}

TEST_F(UnionBitmapLoadTest, BadFilesFailQuickly)
{
    const QByteArray bmp = readBytes(write("good.bmp", makePicture(600, 500, 24), kit::Bmp, 24));
    const QByteArray png = readBytes(write("good.png", makePicture(600, 500, 24), kit::Png, 24));
    const QByteArray palettePng = readBytes(write("good8.png", makePicture(600, 500, 8), kit::Png, 8));
    const QByteArray jpeg = readBytes(write("good.jpg", makePicture(600, 500, 24, true), kit::Jpeg, 24));
    // Entropy-coded bytes overwritten past the first rows.
    QByteArray damagedJpeg = jpeg;
    damagedJpeg.replace(jpeg.size() / 2, 64, QByteArray(64, '\xFF'));
    QByteArray hugeBmp = bmp.left(4000);
    // Bytes 18 and 22 of a BMP start the little-endian width and height. 0x40, 0x9C is 0x9C40, or
    // 40000; the upper bytes are already zero. That claims about 4.8 GB of pixels in a file of
    // 4000 bytes.
    hugeBmp[18] = char(0x40), hugeBmp[19] = char(0x9C), hugeBmp[22] = char(0x40), hugeBmp[23] = char(0x9C);
    struct Case {
        const char* what;
        QString path;
    };
    const Case cases[] = {
        {"missing", scratch.file("missing.bmp")},
        {"folder", scratch.path()},
        {"empty", writeBytes("empty.bmp", QByteArray())},
        {"garbage", writeBytes("garbage.png", QByteArray(5000, '\x5A'))},
        {"BMP cut in its pixels", writeBytes("cut.bmp", bmp.left(bmp.size() / 2))},
        {"BMP claiming 40000 x 40000", writeBytes("huge.bmp", hugeBmp)},
        {"PNG cut in its pixels", writeBytes("cut.png", png.left(png.size() / 2))},
        {"8-bit PNG cut", writeBytes("cut8.png", palettePng.left(palettePng.size() / 2))},
        {"JPEG cut in its pixels", writeBytes("cut.jpg", jpeg.left(jpeg.size() / 2))},
        {"JPEG damaged in its pixels", writeBytes("damaged.jpg", damagedJpeg)},
    };
    for (const Case& c : cases) {
        TUnionBitmap image;
        EXPECT_EQ(image.LoadFromFile(c.path), 0) << c.what;
    }

    // A broken file is not retried in ever smaller pieces: each try decodes
    // the whole file again.
    TUnionBitmap image;
    // The image has the size of the picture in cut.png, written for the table above, so the
    // refusal comes from the data and not from a size mismatch.
    ASSERT_TRUE(image.Create(600, 500, nullptr, 24));
    EXPECT_EQ(image.LoadFromFileInPieces(scratch.file("cut.png"), 1), TUnionBitmap::PiecesGiveUp);
}
