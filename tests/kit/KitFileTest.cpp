/*
 * Exercises reading and writing image files end to end, on small pictures whose every pixel can be
 * computed from its column and row. Tests either write a generated bitmap with SaveFile or put
 * hand-made bytes on disk, then pass the path to GetFileInfo, LoadFile or LoadFileTile and compare
 * the result with the source. Lossless formats are compared byte for byte, JPEG within a
 * tolerance, and refused input must leave the bitmap unallocated. Paths lie in a scratch directory
 * owned by the fixture, so tests share no files. The load resolution for PostScript is the one
 * setting kept outside the fixture, and the test that changes it puts it back to 0.
 */
#include "platform/kit/KitFile.h"
#include "platform/kit/KitFileDetail.h"
#include "platform/kit/KitPixels.h"
#include "support/TestSupport.h"
#include "kit/KitFileBytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdlib>
#include <cstring>

using namespace kit;
using namespace kittest;

namespace {

// A palette with pure white at 1, the white stand-in (253, 252, 253) at 2, a
// second white at the top and distinct colours elsewhere.
void fillPalette(KitBitmap& bmp)
{
    const int n = 1 << bmp.bitsPerPixel;
    // The casts wrap modulo 256: entry 36 gets 36 * 37 = 1332, stored as 52, then 219, then 401
    // stored as 145. The middle value 255 - i differs for each index, which keeps the generated
    // entries distinct.
    for (int i = 0; i < n; ++i)
        bmp.palette[i] = RgbQuad { uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11 + 5), 0 };
    bmp.palette[0] = RgbQuad { 0, 0, 0, 0 };
    bmp.palette[1] = RgbQuad { 255, 255, 255, 0 };
    // With one bit there are just entries 0 and 1, so index 2 would lie outside the palette and
    // the top entry is already the white one.
    if (n > 2) {
        bmp.palette[2] = RgbQuad { 253, 252, 253, 0 };
        bmp.palette[n - 1] = RgbQuad { 255, 255, 255, 0 };
    }
    bmp.colors = n;
}

// Every palette index appears; colours vary along both axes.
KitBitmap makeBitmap(int bpp, int32_t w = 23, int32_t h = 9)
{
    KitBitmap bmp;
    // An EXPECT is used since gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns a bitmap.
    EXPECT_EQ(detail::allocate(bmp, w, h, bpp), Success);
    if (bpp <= 8) {
        fillPalette(bmp);
        std::vector<uint8_t> idx(static_cast<size_t>(w));
        for (int32_t y = 0; y < h; ++y) {
            // The index moves by 3 per column and 7 per row, so swapped axes or a shifted row show
            // up. Column 5 of row 3 has 15 + 21 = 36, which is index 36 at 8 bits, 4 at 4 bits and
            // 0 at 1 bit.
            for (int32_t x = 0; x < w; ++x)
                idx[size_t(x)] = uint8_t((x * 3 + y * 7) % (1 << bpp));
            detail::packRow(idx.data(), bpp, w, bmp.row(y));
        }
    } else {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                // The first byte depends on the column alone, the second on the row alone and the
                // third on both, so exchanged channels, mirrored rows and shifted columns each
                // give different bytes. Wide bitmaps wrap: column 24 gives 264, stored as 8.
                uint8_t* p = bmp.row(y) + x * 3;
                p[0] = uint8_t(x * 11);
                p[1] = uint8_t(y * 29);
                p[2] = uint8_t((x ^ y) * 7 + 3);
            }
    }
    // The round trip looks for this 150 again in formats that store a resolution.
    bmp.xResolution = bmp.yResolution = 150;
    return bmp;
}

// Pixels compared as indices or B,G,R bytes, padding left out.
void expectSamePixels(const KitBitmap& a, const KitBitmap& b)
{
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.bitsPerPixel, b.bitsPerPixel);
    // Three bytes per pixel is the larger of the two layouts, so one buffer size serves both
    // indices and colours. The asserts above make it fit b as well, whose rows are unpacked with
    // its own width.
    std::vector<uint8_t> ra(size_t(a.width) * 3), rb(ra.size());
    for (int32_t y = 0; y < a.height; ++y) {
        if (a.bitsPerPixel <= 8) {
            detail::unpackRow(a.row(y), a.bitsPerPixel, a.width, ra.data());
            detail::unpackRow(b.row(y), b.bitsPerPixel, b.width, rb.data());
        } else {
            detail::rowToBgr(a, a.row(y), ra.data());
            detail::rowToBgr(b, b.row(y), rb.data());
        }
        // Indices unpack to one byte per pixel whatever the depth, so the rest of the buffer is
        // unused for palette bitmaps and is not compared. A failed assert leaves this helper only;
        // the calling test goes on.
        const size_t n = a.bitsPerPixel <= 8 ? size_t(a.width) : size_t(a.width) * 3;
        ASSERT_EQ(0, std::memcmp(ra.data(), rb.data(), n)) << "row " << y;
    }
}

// The depth of the first bitmap sets how many entries are compared, 2, 16 or 256. Callers must
// pass palette bitmaps, as a depth of 24 would run far beyond the palette.
void expectSamePalette(const KitBitmap& a, const KitBitmap& b)
{
    for (int i = 0; i < (1 << a.bitsPerPixel); ++i)
        EXPECT_EQ(a.palette[i], b.palette[i]) << "entry " << i;
}

class KitFileTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each one starts with its own directory
    // and may reuse plain names such as tile.img.
    lumora::test::ScratchDir dir;
    QString file(const QString& name) const { return dir.file(name); }
};

// --- round trips -------------------------------------------------------

struct RoundTrip {
    FileFormat format;
    int bpp;
    // When false, the resolution is left unchecked for that format instead of being expected to
    // have some default value.
    bool keepsResolution;
};

class KitFileRoundTrip : public KitFileTest, public ::testing::WithParamInterface<RoundTrip> {};

// Saves, asks for the information and loads with that same information passed in, so the path that
// reuses a FileInfo is covered here; many other tests pass nullptr. The name ends in .img, which
// tells the reader nothing about the format.
TEST_P(KitFileRoundTrip, loadsBackTheSamePixelsPaletteAndInformation)
{
    const RoundTrip t = GetParam();
    const KitBitmap saved = makeBitmap(t.bpp);
    const QString path = file("round.img");
    ASSERT_EQ(SaveFile(path, saved, t.format, t.bpp, 0), Success);

    FileInfo info;
    ASSERT_EQ(GetFileInfo(path, info), Success);
    EXPECT_EQ(info.format, t.format);
    EXPECT_EQ(info.width, saved.width);
    EXPECT_EQ(info.height, saved.height);
    EXPECT_EQ(info.bitsPerPixel, t.bpp);
    if (t.bpp <= 8) {
        // One bit means 2 colours, 4 bits 16 and 8 bits 256. Full-colour files make no promise
        // about this field here.
        EXPECT_EQ(info.colors, 1 << t.bpp);
    }
    if (t.keepsResolution) {
        EXPECT_EQ(info.xResolution, 150);
    }

    KitBitmap loaded;
    ASSERT_EQ(LoadFile(path, loaded, 0, &info), Success);
    EXPECT_TRUE(loaded.allocated);
    EXPECT_EQ(loaded.bytesPerLine, bytesPerLineFor(loaded.width, loaded.bitsPerPixel));
    expectSamePixels(saved, loaded);
    if (t.bpp <= 8) {
        expectSamePalette(saved, loaded);
        // Entry 1 has to stay pure white. From 4 bits up its neighbour is (253, 252, 253), so a
        // loader that merges or rounds near-white colours fails on the palette.
        EXPECT_EQ(loaded.palette[1], (RgbQuad { 255, 255, 255, 0 }));
    }
    if (t.keepsResolution) {
        EXPECT_EQ(loaded.xResolution, 150);
    }
}

// Each format is listed at the depths it must return unchanged. JPEG is left out because the
// comparison is exact; it has its own test with a tolerance.
INSTANTIATE_TEST_SUITE_P(Formats, KitFileRoundTrip,
    ::testing::Values(RoundTrip { Bmp, 1, true }, RoundTrip { Bmp, 4, true }, RoundTrip { Bmp, 8, true },
                      RoundTrip { Bmp, 24, true }, RoundTrip { Png, 1, true }, RoundTrip { Png, 4, true },
                      RoundTrip { Png, 8, true }, RoundTrip { Png, 24, true }, RoundTrip { Tiff, 1, true },
                      RoundTrip { Tiff, 4, true }, RoundTrip { Tiff, 8, true }, RoundTrip { Tiff, 24, true },
                      RoundTrip { Pcx, 8, false }, RoundTrip { Pcx, 24, false }, RoundTrip { Tga, 8, false },
                      RoundTrip { Tga, 24, false }, RoundTrip { SunRaster, 8, false },
                      RoundTrip { SunRaster, 24, false }, RoundTrip { Psd, 1, true }, RoundTrip { Psd, 8, true },
                      RoundTrip { Psd, 24, true }, RoundTrip { Pict, 24, false }, RoundTrip { Gif, 1, false },
                      RoundTrip { Gif, 4, false }, RoundTrip { Gif, 8, false }));

// Writers like to turn grey palettes into grey levels and few-colour images
// into palettes; the depth and the indices must survive either way.
TEST_F(KitFileTest, greyPalettesAndFewColourImagesKeepTheirDepthAndIndices)
{
    KitBitmap inverted = makeBitmap(1);
    inverted.palette[0] = RgbQuad { 255, 255, 255, 0 };
    inverted.palette[1] = RgbQuad { 0, 0, 0, 0 };
    KitBitmap shuffledGrey = makeBitmap(8);
    for (int i = 0; i < 256; ++i) {
        // 97 is odd and so shares no factor with 256, which makes this a permutation: 0, 97, 194,
        // 35 and so on, each grey level once. A writer that stored levels in place of indices
        // would return other indices.
        const uint8_t v = uint8_t((i * 97) % 256);
        shuffledGrey.palette[i] = RgbQuad { v, v, v, 0 };
    }
    KitBitmap twoColours = makeBitmap(24);
    KitBitmap greyColours = makeBitmap(24);
    for (int32_t y = 0; y < twoColours.height; ++y)
        for (int32_t x = 0; x < twoColours.width * 3; ++x) {
            // x counts bytes, so x / 3 is the pixel column and the three bytes of a pixel are
            // equal. One picture is a checkerboard of 200 and 10, the other has greys such as 5 *
            // 10 + 3 = 53 at column 5 of row 3, at most 228.
            twoColours.row(y)[x] = (x / 3 + y) % 2 ? 200 : 10;
            greyColours.row(y)[x] = uint8_t((x / 3) * 10 + y);
        }
    for (const KitBitmap* bmp : { &inverted, &shuffledGrey, &twoColours, &greyColours }) {
        for (FileFormat format : { Bmp, Png, Tiff, Tga, SunRaster, Psd }) {
            if (bmp->bitsPerPixel == 1 && (format == Tga || format == SunRaster))
                continue;
            SCOPED_TRACE(testing::Message() << "format " << format << " bpp " << bmp->bitsPerPixel);
            const QString path = file("grey.img");
            // Depth 0 asks for no particular depth, and the comparison below then demands the
            // bitmap's own.
            ASSERT_EQ(SaveFile(path, *bmp, format, 0, 0), Success);
            KitBitmap loaded;
            ASSERT_EQ(LoadFile(path, loaded, 0, nullptr), Success);
            if (format == Psd && bmp == &inverted) {  // bitmap mode keeps colours, not the order
                // Entry 0 comes back black where the source had white, so the indices are
                // exchanged too and the comparisons below cannot apply.
                EXPECT_EQ(loaded.palette[0], inverted.palette[1]);
                continue;
            }
            expectSamePixels(*bmp, loaded);
            if (bmp->bitsPerPixel <= 8)
                expectSamePalette(*bmp, loaded);
        }
    }
}

TEST_F(KitFileTest, paletteBitmapSavedInFullColourWritesItsColours)
{
    const KitBitmap bmp = makeBitmap(8);
    for (FileFormat format : { Bmp, Png, Tiff, Psd }) {
        const QString path = file("wide.img");
        ASSERT_EQ(SaveFile(path, bmp, format, 24, 0), Success);
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(path, loaded, 0, nullptr), Success);
        ASSERT_EQ(loaded.bitsPerPixel, 24);
        // At 8 bits a byte is a pixel, so the row can be indexed directly. The probe at column 5
        // of row 3 holds index 36, clear of the entries that fillPalette sets by hand.
        const RgbQuad& c = bmp.palette[bmp.row(3)[5]];
        const uint8_t* p = loaded.row(3) + 5 * 3;
        EXPECT_EQ(p[0], c.blue);
        EXPECT_EQ(p[1], c.green);
        EXPECT_EQ(p[2], c.red);
    }
}

namespace {

// A 32 x 16 full-colour gradient, the kind of picture JPEG keeps well.
KitBitmap smoothGradient()
{
    KitBitmap smooth = makeBitmap(24, 32, 16);
    for (int32_t y = 0; y < smooth.height; ++y)
        for (int32_t x = 0; x < smooth.width; ++x) {
            uint8_t* p = smooth.row(y) + x * 3;
            // The steps are small and nothing wraps: the first channel ends at 40 + 31 * 4 = 164
            // and the second at 60 + 15 * 6 = 150. A wrap would make a hard edge, which JPEG
            // reproduces badly.
            p[0] = uint8_t(40 + x * 4);
            p[1] = uint8_t(60 + y * 6);
            p[2] = 180;
        }
    return smooth;
}

} // namespace

TEST_F(KitFileTest, jpegKeepsColoursWithinToleranceAndIsAlwaysFullColourOrGrey)
{
    const KitBitmap smooth = smoothGradient();
    // The three values choose how the file is written. Reading reports plain Jpeg for each of
    // them.
    for (FileFormat format : { Jpeg, Jpeg411, Jpeg422 }) {
        const QString path = file("photo.jpg");
        ASSERT_EQ(SaveFile(path, smooth, format, 24, 2), Success);
        FileInfo info;
        ASSERT_EQ(GetFileInfo(path, info), Success);
        EXPECT_EQ(info.format, Jpeg);
        EXPECT_EQ(info.bitsPerPixel, 24);
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(path, loaded, 0, nullptr), Success);
        ASSERT_EQ(loaded.bitsPerPixel, 24);
        // Collects the largest difference of a single byte over the whole picture, so one bad
        // block fails the test even when the average is good.
        int worst = 0;
        for (int32_t y = 0; y < smooth.height; ++y)
            for (int32_t i = 0; i < smooth.width * 3; ++i)
                worst = std::max(worst, std::abs(int(smooth.row(y)[i]) - int(loaded.row(y)[i])));
        EXPECT_LE(worst, 12) << "format " << format;
    }
    // A higher factor makes a smaller file.
    ASSERT_EQ(SaveFile(file("best.jpg"), smooth, Jpeg, 24, 2), Success);
    ASSERT_EQ(SaveFile(file("small.jpg"), smooth, Jpeg, 24, 200), Success);
    EXPECT_LT(QFileInfo(file("small.jpg")).size(), QFileInfo(file("best.jpg")).size());

    // Palette bitmaps go out as colours; a grey one as grey levels.
    KitBitmap grey = makeBitmap(8);
    // Index and grey level become the same number, so entry 200 must be (200, 200, 200) after the
    // load.
    detail::greyPalette(grey.palette, 8);
    ASSERT_EQ(SaveFile(file("grey.jpg"), grey, Jpeg, 8, 2), Success);
    KitBitmap loaded;
    ASSERT_EQ(LoadFile(file("grey.jpg"), loaded, 0, nullptr), Success);
    EXPECT_EQ(loaded.bitsPerPixel, 8);
    EXPECT_EQ(loaded.palette[200], (RgbQuad { 200, 200, 200, 0 }));
    ASSERT_EQ(SaveFile(file("colour.jpg"), makeBitmap(8), Jpeg, 8, 2), Success);
    // The same bitmap object is loaded into again, and its depth must change from 8 to 24 with the
    // new file.
    ASSERT_EQ(LoadFile(file("colour.jpg"), loaded, 0, nullptr), Success);
    EXPECT_EQ(loaded.bitsPerPixel, 24);
}

// --- deep and grey files ---------------------------------------------------

TEST_F(KitFileTest, deepFilesLoadAsFullColour)
{
    // 2 x 1 pixels: pure red and pure blue at each depth.
    QByteArray bmp16, bmp32, png48, png32;
    // Five bits per channel with red on top: 0x7C00 is 31 shifted left by 10, and 0x001F is 31 in
    // the blue bits. Two 16-bit pixels fill exactly the four bytes a BMP row is padded to.
    putLe(bmp16, 0x7C00, 2);  // 5-5-5 red
    putLe(bmp16, 0x001F, 2);
    // Little-endian order puts this on disk as 00 00 FF 00, that is blue, green, red and a fourth
    // byte. That byte is 0 in both pixels and must not be taken for transparency, or both would
    // turn white.
    putLe(bmp32, 0x00FF0000, 4);
    putLe(bmp32, 0x000000FF, 4);
    // The length is given explicitly since the data holds zero bytes, at which a plain C string
    // would end. Two pixels of three 16-bit samples make 12 bytes.
    png48 = QByteArray("\xff\xff\0\0\0\0\0\0\0\0\xff\xff", 12);
    png32 = QByteArray("\xff\0\0\xff\0\0\xff\xff", 8);
    const struct {
        QByteArray bytes;
        int storedBpp;
    } files[] = {
        { makeBmp(2, 1, 16, 0, bmp16), 16 },
        { makeBmp(2, 1, 32, 0, bmp32), 32 },
        { makePng(2, 1, 16, 2, png48), 48 },
        { makePng(2, 1, 8, 6, png32), 32 },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.storedBpp);
        writeAll(file("deep.img"), f.bytes);
        FileInfo info;
        ASSERT_EQ(GetFileInfo(file("deep.img"), info), Success);
        // The information gives the depth stored in the file, such as 48 for three 16-bit samples,
        // while the load below always delivers 24.
        EXPECT_EQ(info.bitsPerPixel, f.storedBpp);
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(file("deep.img"), loaded, 0, &info), Success);
        ASSERT_EQ(loaded.bitsPerPixel, 24);
        const uint8_t* p = loaded.row(0);
        // The limits leave room for the way 5-bit samples are widened: 31 may become 248 or 255.
        // Bytes 0 to 2 are the red pixel in B, G, R order and bytes 3 to 5 the blue one.
        EXPECT_GE(p[2], 240);  // red
        EXPECT_LE(p[0], 7);
        EXPECT_GE(p[3], 240);  // blue
        EXPECT_LE(p[5], 7);
    }
}

TEST_F(KitFileTest, transparentPixelsOfColourPngsLieOnWhitePaper)
{
    // Pixels as B, G, R after the load: a transparent one is white, a half
    // transparent one half way to white, an opaque one its own colour.
    QByteArray key;
    put32be(key, 0x000000FF);  // the transparent colour, green as 16-bit R, G, B
    put32be(key, 0x00000000);
    // Two 32-bit values make eight bytes, but the chunk holds three 16-bit samples. Dropping the
    // last two leaves 00 00 00 FF 00 00: red 0, green 255, blue 0.
    key.chop(2);
    QByteArray keyChunk;
    putChunk(keyChunk, "tRNS", key);
    const struct {
        const char* name;
        QByteArray bytes;
        std::vector<uint8_t> expected;
    } cases[] = {
        { "rgba", makePng(3, 1, 8, 6, QByteArray("\0\xff\0\0" "\0\0\xff\x80" "\xff\0\0\xff", 12)),
            { 255, 255, 255, 255, 127, 127, 0, 0, 255 } },
        { "rgba 16 bits", makePng(2, 1, 16, 6, QByteArray("\0\0\xff\xff\0\0\0\0" "\xff\xff\0\0\0\0\xff\xff", 16)),
            { 255, 255, 255, 0, 0, 255 } },
        { "grey and alpha", makePng(2, 1, 8, 4, QByteArray("\0\0\0\xff", 4)), { 255, 255, 255, 0, 0, 0 } },
        { "transparent colour", makePng(2, 1, 8, 2, QByteArray("\0\xff\0\xff\0\0", 6), keyChunk),
            { 255, 255, 255, 0, 0, 255 } },
    };
    // The half transparent pixel is blue with alpha 0x80 = 128. Blue stays 255, and the other
    // channels become 255 * (255 - 128) / 255 = 127. In the keyed case the green pixel equals the
    // key and turns white, while the red one does not match and is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(file("clear.png"), c.bytes);
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(file("clear.png"), loaded, 0, nullptr), Success);
        ASSERT_EQ(loaded.bitsPerPixel, 24);
        const uint8_t* p = loaded.row(0);
        EXPECT_EQ(std::vector<uint8_t>(p, p + c.expected.size()), c.expected);
    }
}

TEST_F(KitFileTest, greyFilesLoadAsIndicesOverAGreyPalette)
{
    const struct {
        int depth;
        QByteArray row;
        int loadedBpp;
        uint8_t expected[4];
    } cases[] = {
        { 8, QByteArray("\x00\x40\xc8\xff", 4), 8, { 0x00, 0x40, 0xc8, 0xff } },
        { 16, QByteArray("\x00\x00\x40\x40\xc8\xc8\xff\xff", 8), 8, { 0x00, 0x40, 0xc8, 0xff } },
        { 4, QByteArray("\x05\xaf", 2), 4, { 0x0, 0x5, 0xa, 0xf } },
        { 1, QByteArray("\x50", 1), 1, { 0, 1, 0, 1 } },
    };
    // The 4-bit bytes 05 AF hold the high nibble first and give 0, 5, 10, 15. The 1-bit byte 0x50
    // is 0101 0000, of which the first four bits are pixels and the rest padding. A 16-bit sample
    // such as 0x4040 reduces to 0x40.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        writeAll(file("grey.png"), makePng(4, 1, c.depth, 0, c.row));
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(file("grey.png"), loaded, 0, nullptr), Success);
        ASSERT_EQ(loaded.bitsPerPixel, c.loadedBpp);
        uint8_t idx[4];
        detail::unpackRow(loaded.row(0), loaded.bitsPerPixel, 4, idx);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(idx[x], c.expected[x]) << x;
            const RgbQuad q = loaded.palette[idx[x]];
            EXPECT_TRUE(q.red == q.green && q.green == q.blue);
        }
        // The highest index has to be full white at each depth, so at 4 bits level 15 must map to
        // 255 and not to 240.
        const int top = (1 << loaded.bitsPerPixel) - 1;
        EXPECT_EQ(loaded.palette[top], (RgbQuad { 255, 255, 255, 0 }));
    }
}

TEST_F(KitFileTest, theTransparentLevelOfAGreyPngLiesOnWhitePaper)
{
    // Level 0x40 of an 8-bit and level 1 of a 2-bit file transparent: those
    // indices show white, the others keep their grey.
    const struct {
        int depth;
        QByteArray row;
        QByteArray key;
        int clear;  // the index that shows white
        int kept;   // an index that keeps its grey
    } cases[] = {
        { 8, QByteArray("\x00\x40\xc8\xff", 4), QByteArray("\x00\x40", 2), 0x40, 0xc8 },
        { 2, QByteArray("\x1b", 1), QByteArray("\x00\x01", 2), 5, 10 },
    };
    // The key is a 16-bit big-endian level at either depth. The 2-bit row 0x1B holds levels 0, 1,
    // 2, 3, which spread over 0 to 15 as 0, 5, 10, 15. Level 1 is therefore looked up at index 5
    // and level 2 at index 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        QByteArray chunk;
        putChunk(chunk, "tRNS", c.key);
        writeAll(file("grey.png"), makePng(4, 1, c.depth, 0, c.row, chunk));
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(file("grey.png"), loaded, 0, nullptr), Success);
        ASSERT_LE(loaded.bitsPerPixel, 8);
        EXPECT_EQ(loaded.palette[c.clear], (RgbQuad { 255, 255, 255, 0 }));
        const RgbQuad kept = loaded.palette[c.kept];
        // The limit below 255 catches a loader that whitens the whole palette instead of one
        // entry.
        EXPECT_TRUE(kept.red == kept.green && kept.green == kept.blue && kept.red < 255);
    }
}

TEST_F(KitFileTest, askedDepthsGiveColoursOrRefuse)
{
    ASSERT_EQ(SaveFile(file("p.bmp"), makeBitmap(8), Bmp, 8, 0), Success);
    ASSERT_EQ(SaveFile(file("c.bmp"), makeBitmap(24), Bmp, 24, 0), Success);
    KitBitmap loaded;
    ASSERT_EQ(LoadFile(file("p.bmp"), loaded, 24, nullptr), Success);
    EXPECT_EQ(loaded.bitsPerPixel, 24);
    ASSERT_EQ(LoadFile(file("p.bmp"), loaded, 8, nullptr), Success);
    EXPECT_EQ(loaded.bitsPerPixel, 8);
    // Error codes lie below Success, so this form accepts whichever error is returned. Colours are
    // not reduced to a palette, neither on loading nor on saving.
    EXPECT_LT(LoadFile(file("c.bmp"), loaded, 8, nullptr), Success);
    EXPECT_LT(SaveFile(file("x.bmp"), makeBitmap(24), Bmp, 8, 0), Success);
}

// --- tiles -------------------------------------------------------------------

TEST_F(KitFileTest, tileEqualsTheSameRectangleOfAFullLoad)
{
    for (int bpp : { 1, 4, 8, 24 }) {
        for (FileFormat format : { Bmp, Png, Psd, Tiff, Gif, Tga, Pcx, SunRaster, Jpeg }) {
            if (format == Psd && bpp == 4)
                continue;
            SCOPED_TRACE(testing::Message() << "format " << format << " bpp " << bpp);
            const KitBitmap bmp = makeBitmap(bpp, 37, 21);
            // Some formats cannot hold every depth as it is, and JPEG alters colours. That does no
            // harm, as the tile is compared with a full load of the same file and not with the
            // source bitmap.
            ASSERT_EQ(SaveFile(file("tile.img"), bmp, format, bpp, 0), Success);
            KitBitmap whole, tile, expected;
            ASSERT_EQ(LoadFile(file("tile.img"), whole, 0, nullptr), Success);
            // Column 5 falls inside a byte at both low depths, on bit 5 of byte 0 at 1 bit and on
            // the second nibble of byte 2 at 4 bits, so the tile's rows have to be shifted and
            // cannot be copied bytewise.
            ASSERT_EQ(LoadFileTile(file("tile.img"), tile, 5, 3, 19, 11), Success);
            ASSERT_EQ(detail::cropBitmap(whole, detail::LoadRect { 5, 3, 19, 11 }, expected), Success);
            expectSamePixels(expected, tile);
            // The loaded depth decides, not bpp: a colour palette bitmap saved as JPEG comes back
            // at 24 bits and has no palette to compare.
            if (whole.bitsPerPixel <= 8)
                expectSamePalette(whole, tile);
        }
    }
    KitBitmap tile;
    // The file is still the 37 x 21 picture of the last pass. Columns 30 to 37 reach one past the
    // last column, 36, and are refused rather than clipped.
    EXPECT_EQ(LoadFileTile(file("tile.img"), tile, 30, 0, 8, 1), ErrorBadArgument);
    EXPECT_EQ(LoadFileTile(file("tile.img"), tile, -1, 0, 8, 1), ErrorBadArgument);
    EXPECT_EQ(LoadFileTile(file("tile.img"), tile, 0, 0, 0, 1), ErrorBadArgument);
    EXPECT_FALSE(tile.allocated);
}

// --- recognition, names and saving -------------------------------------------

TEST_F(KitFileTest, formatComesFromContentAndNamesAreTakenLiterally)
{
    const KitBitmap bmp = makeBitmap(8);
    // Names a decoder could read as a format prefix, a frame or a pattern.
    for (const QString& name : { QStringLiteral("png:really.bmp"), QStringLiteral("frame[3].bmp"),
                                 QStringLiteral("100%d.tga"), QStringLiteral("@list.png") }) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(SaveFile(file(name), bmp, Png, 8, 0), Success);
        FileInfo info;
        ASSERT_EQ(GetFileInfo(file(name), info), Success);
        EXPECT_EQ(info.format, Png);
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(file(name), loaded, 0, nullptr), Success);
        expectSamePixels(bmp, loaded);
    }
    // One file per name, so no save was split, redirected or expanded into another name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

TEST_F(KitFileTest, failedSaveLeavesTheOldFileAndNoLeftovers)
{
    const QString path = file("keep.bmp");
    writeAll(path, "old content");
    EXPECT_LT(SaveFile(path, makeBitmap(8), FileFormat(999), 8, 0), Success);  // unknown format
    // Each call fails for a different reason, and the checks after them show that the existing
    // file was neither emptied nor replaced.
    EXPECT_LT(SaveFile(path, makeBitmap(8), Bmp, 4, 0), Success);   // depth the bitmap lacks
    EXPECT_LT(SaveFile(path, KitBitmap {}, Bmp, 8, 0), Success);    // nothing to save
    EXPECT_EQ(readAll(path), QByteArray("old content"));
    // Hidden files are listed as well, so a temporary file whose name starts with a dot would be
    // counted too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_EQ(SaveFile(file("missing/dir.bmp"), makeBitmap(8), Bmp, 8, 0), ErrorFile);

    ASSERT_EQ(SaveFile(path, makeBitmap(8), Bmp, 8, 0), Success);
    FileInfo info;
    EXPECT_EQ(GetFileInfo(path, info), Success);
    // A successful save replaces the old file and must also leave nothing beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// --- bad input -----------------------------------------------------------------

TEST_F(KitFileTest, hostileHeadersAreRefusedBeforeDecoding)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } files[] = {
        { "bmp wider than the limit", makeBmp(MaxSide + 1, 1, 24, 0, QByteArray(16, '\0')) },
        { "bmp beyond the pixel limit", makeBmp(MaxSide, MaxSide, 8, 0, QByteArray(16, '\0')) },
        { "bmp pixels the file lacks", makeBmp(40000, 30000, 24, 0, QByteArray(64, '\0')) },
        { "bmp negative width", makeBmp(-5, 4, 24, 0, QByteArray(64, '\0')) },
        { "bmp odd depth", makeBmp(4, 4, 7, 0, QByteArray(64, '\0')) },
        { "png higher than the limit", makePng(4, MaxSide + 1, 8, 2, QByteArray(12, '\0')) },
        { "png more than deflate can hold", makePng(60000, 30000, 8, 2, QByteArray(180000, '\0').left(180000)) },
        { "png width overflowing 32 bits", makePng(0xFFFFFFFFu, 1, 8, 2, QByteArray(3, '\0')) },
        { "png zero size", makePng(0, 0, 8, 2, QByteArray()) },
        { "psd huge", QByteArray("8BPS\0\1\0\0\0\0\0\0\0\3\0\x0f\xff\xff\0\x0f\xff\xff\0\x08\0\3", 26) },
        { "eps page beyond the pixel limit", QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 900000 900000\nshowpage\n") },
        { "garbage", QByteArray("not an image at all, just text") },
        { "empty", QByteArray() },
    };
    // The claimed sizes are far from the bytes present: 40000 x 30000 at 24 bits needs 3.6 billion
    // bytes and the file has 64. The PNG of 60000 x 30000 supplies 180000 bytes, one row of its
    // picture. The PSD header gives 0x000FFFFF, or 1048575, for both sides.
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        writeAll(file("hostile.img"), f.bytes);
        FileInfo info;
        KitBitmap bmp;
        EXPECT_LT(GetFileInfo(file("hostile.img"), info), Success);
        EXPECT_LT(LoadFile(file("hostile.img"), bmp, 0, nullptr), Success);
        // A tile of one pixel needs hardly any memory itself, yet the file's own size must still
        // be checked and refused.
        EXPECT_LT(LoadFileTile(file("hostile.img"), bmp, 0, 0, 1, 1), Success);
        EXPECT_FALSE(bmp.allocated);
    }
    KitBitmap bmp;
    EXPECT_EQ(LoadFile(file("does-not-exist.png"), bmp, 0, nullptr), ErrorFile);
    // A directory exists but is no image file, so it must give an error as well.
    EXPECT_LT(LoadFile(dir.path(), bmp, 0, nullptr), Success);
}

TEST_F(KitFileTest, truncatedFilesFailCleanly)
{
    const struct {
        FileFormat format;
        int bpp;
    } cases[] = { { Bmp, 8 }, { Bmp, 24 }, { Png, 8 }, { Png, 24 }, { Tiff, 24 }, { Pcx, 8 },
                  { Tga, 24 }, { SunRaster, 8 }, { Jpeg, 24 }, { Psd, 24 }, { Psd, 8 }, { Gif, 8 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " bpp " << c.bpp);
        ASSERT_EQ(SaveFile(file("whole.img"), makeBitmap(c.bpp, 64, 48), c.format, c.bpp, 2), Success);
        const QByteArray whole = readAll(file("whole.img"));
        // TIFF ends with its tags, which may be cut without losing pixels.
        const int nearEnd = c.format == Tiff ? int(whole.size() * 3 / 4) : int(whole.size() - 9);
        // The cuts fall at the very start, shortly after it, half way and close to the end. The
        // last matters most: the header and nearly all rows are intact, and the load must still
        // report failure.
        for (int keep : { 10, 40, int(whole.size() / 2), nearEnd }) {
            SCOPED_TRACE(keep);
            writeAll(file("cut.img"), whole.left(keep));
            KitBitmap bmp;
            EXPECT_LT(LoadFile(file("cut.img"), bmp, 0, nullptr), Success);
            // Rows decoded before the cut must not be handed out as a partly filled bitmap.
            EXPECT_FALSE(bmp.allocated);
        }
    }
}

// --- PostScript ------------------------------------------------------------------

TEST_F(KitFileTest, epsIsRenderedThroughGhostscriptInSafeMode)
{
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "ghostscript is not installed";
    const KitBitmap bmp = makeBitmap(8, 20, 10);
    ASSERT_EQ(SaveFile(file("picture.eps"), bmp, Eps, 8, 0), Success);
    FileInfo info;
    ASSERT_EQ(GetFileInfo(file("picture.eps"), info), Success);
    EXPECT_EQ(info.format, Eps);
    KitBitmap loaded;
    ASSERT_EQ(LoadFile(file("picture.eps"), loaded, 0, nullptr), Success);
    // A rendered page is full colour, even though the bitmap that was saved had a palette.
    EXPECT_EQ(loaded.bitsPerPixel, 24);
    EXPECT_GT(loaded.width, 0);
    EXPECT_GT(loaded.height, 0);

    // A document that paints black only when it could open a file of the
    // system: in safe mode the picture stays white.
    writeAll(file("probe.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"
                                "{ (/etc/passwd) (r) file pop } stopped { } { 0 0 10 10 rectfill } ifelse\n"
                                "showpage\n");
    // The PostScript operator stopped pushes true when the file cannot be opened, which selects
    // the empty branch and leaves the page white. The error is caught inside the document, so the
    // load itself has to succeed.
    ASSERT_EQ(LoadFile(file("probe.eps"), loaded, 0, nullptr), Success);
    for (int32_t y = 0; y < loaded.height; ++y)
        for (int32_t i = 0; i < loaded.width * 3; ++i)
            ASSERT_EQ(loaded.row(y)[i], 255) << "row " << y;
}

TEST_F(KitFileTest, epsIsDrawnAtTheLoadResolution)
{
    if (QStandardPaths::findExecutable("gs").isEmpty())
        GTEST_SKIP() << "ghostscript is not installed";
    // One inch by half an inch.
    writeAll(file("inch.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n0 0 72 36 rectfill\nshowpage\n");
    const struct {
        int32_t dpi;
        int32_t width, height;
    } cases[] = { { 0, 72, 36 }, { 160, 160, 80 }, { 300, 300, 150 } };
    // A point is 1/72 inch, so the width is 72 * dpi / 72 and the height 36 * dpi / 72: at 160 dpi
    // that is 160 x 80. Setting 0 gives one pixel per point.
    for (const auto& c : cases) {
        SetLoadResolution(c.dpi);
        FileInfo info;
        ASSERT_EQ(GetFileInfo(file("inch.eps"), info), Success) << c.dpi;
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(file("inch.eps"), loaded, 0, nullptr), Success) << c.dpi;
        // GetFileInfo must follow the load resolution too, or callers would be told another size
        // than they get. One pixel of slack allows for rounding at the page edge.
        EXPECT_NEAR(info.width, c.width, 1) << c.dpi;
        EXPECT_NEAR(loaded.width, c.width, 1) << c.dpi;
        EXPECT_NEAR(loaded.height, c.height, 1) << c.dpi;
    }
    // The setting outlives this test and would change the size of PostScript pages loaded later in
    // the same process.
    SetLoadResolution(0);
}

} // namespace

TEST_F(KitFileTest, jpegInMemoryMatchesTheFileAndRefusesOtherBytes)
{
    const KitBitmap smooth = smoothGradient();
    QByteArray bytes;
    ASSERT_EQ(EncodeJpeg(smooth, 2, bytes), Success);
    ASSERT_EQ(SaveFile(file("same.jpg"), smooth, Jpeg, 24, 2), Success);
    QFile written(file("same.jpg"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The encoder in memory and the file writer must agree byte for byte at the same factor, not
    // just look alike.
    EXPECT_EQ(bytes, written.readAll());
    KitBitmap loaded;
    ASSERT_EQ(DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), loaded), Success);
    ASSERT_EQ(loaded.bitsPerPixel, 24);
    ASSERT_EQ(loaded.width, 32);
    int worst = 0;
    for (int32_t y = 0; y < smooth.height; ++y)
        for (int32_t i = 0; i < smooth.width * 3; ++i)
            worst = std::max(worst, std::abs(int(smooth.row(y)[i]) - int(loaded.row(y)[i])));
    EXPECT_LE(worst, 12);
    // A PNG, a cut JPEG and nothing at all are not loaded.
    ASSERT_EQ(SaveFile(file("other.png"), smooth, Png, 24, 2), Success);
    QFile png(file("other.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray pngBytes = png.readAll();
    // The first third of a JPEG still starts with a valid signature, so checking the first bytes
    // alone would not refuse it. The empty array covers a length of 0.
    for (const QByteArray& other : { pngBytes, bytes.left(bytes.size() / 3), QByteArray() })
        EXPECT_NE(DecodeJpeg(reinterpret_cast<const uint8_t*>(other.constData()), size_t(other.size()), loaded), Success);
}
