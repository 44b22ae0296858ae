// Files as other programs write them: inks instead of colours, transparent
// palette entries, 16-bit channels, layered files at every depth, low-depth
// writes, and headers that claim more than the file holds.
#include "platform/kit/KitFile.h"
#include "platform/kit/KitPixels.h"
#include "support/TestSupport.h"
#include "kit/KitFileBytes.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <fstream>
#include <string>

using namespace kit;
using namespace kittest;

namespace {

// GoogleTest builds a new fixture for each test. Inside a test the loops reuse one file name, so a
// case has to write its own bytes before it loads the file or asks about it.
class KitOutsideFiles : public ::testing::Test {
protected:
    lumora::test::ScratchDir dir;
    QString file(const QString& name) const { return dir.file(name); }
};

// R, G, B of pixel x of row y, whatever the depth.
struct Rgb {
    // Red comes first here, while 24-bit pixels and RgbQuad both start with blue; colourAt does
    // the reordering.
    int r, g, b;
};

// Above 8 bits the pixel is read as three bytes, blue first; at 8 bits or less the index is looked
// up in the palette. Neither x nor y is checked, and a depth such as 32 would be misread, so tests
// settle size and depth before trusting the answer.
Rgb colourAt(const KitBitmap& bmp, int32_t x, int32_t y)
{
    if (bmp.bitsPerPixel > 8) {
        const uint8_t* p = bmp.row(y) + size_t(x) * 3;
        return { p[2], p[1], p[0] };
    }
    // unpackRow spreads a whole row into one byte per index, so the buffer needs a place for every
    // pixel of the width, even though one index is used.
    std::vector<uint8_t> idx(static_cast<size_t>(bmp.width));
    detail::unpackRow(bmp.row(y), bmp.bitsPerPixel, bmp.width, idx.data());
    const RgbQuad& q = bmp.palette[idx[size_t(x)]];
    return { q.red, q.green, q.blue };
}

// A tolerance of 0 demands equal channels. The checks are non-fatal and report their place in
// here, so callers add a SCOPED_TRACE that says which file or pixel failed.
void expectNear(const Rgb& got, const Rgb& want, int tolerance)
{
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// Gives one byte per pixel whatever the packing, which lets rows of a 4-bit and an 8-bit bitmap be
// compared directly. Meant for palette depths, up to 8 bits.
std::vector<uint8_t> indicesOf(const KitBitmap& bmp, int32_t y)
{
    std::vector<uint8_t> idx(static_cast<size_t>(bmp.width));
    detail::unpackRow(bmp.row(y), bmp.bitsPerPixel, bmp.width, idx.data());
    return idx;
}

// ---- inks ---------------------------------------------------------------------

// Four pixels of inks C, M, Y, K and the colours they print.
const uint8_t Inks[4][4] = { { 0, 255, 255, 0 }, { 255, 0, 0, 0 }, { 0, 0, 0, 255 }, { 0, 0, 0, 128 } };
// With these inks each channel is 255 less its own ink and less black: the first pixel has full
// magenta and yellow, which leaves 255, 0, 0, and black of 128 leaves 255 - 128 = 127 in all
// three.
const Rgb Printed[4] = { { 255, 0, 0 }, { 0, 255, 255 }, { 0, 0, 0 }, { 127, 127, 127 } };

// Builds a 4 x 1 ink picture. Interleaved, one strip holds C, M, Y, K of pixel 0, then of pixel 1
// and so on; with separate planes there are four strips, and each holds one ink for the four
// pixels.
QByteArray cmykTiff(int bits, bool separatePlanes)
{
    std::vector<QByteArray> strips(separatePlanes ? 4 : 1);
    for (int px = 0; px < 4; ++px)
        for (int c = 0; c < 4; ++c) {
            QByteArray& strip = strips[separatePlanes ? size_t(c) : 0];
            // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and 128
            // becomes 0x8080. Full ink stays full ink, and the order of the two bytes makes no
            // difference.
            if (bits == 16)
                putLe(strip, Inks[px][c] * 257u, 2);
            else
                strip.append(char(Inks[px][c]));
        }
    const uint32_t b = uint32_t(bits);
    // Tag 262 with value 5 marks the samples as inks, and tag 284 tells interleaved (1) from
    // separate planes (2). Tag 258 needs one depth for each of the four samples, and one row per
    // strip matches the single row.
    return makeTiff({ { 256, 4, { 4 } }, { 257, 4, { 1 } }, { 258, 3, { b, b, b, b } }, { 259, 3, { 1 } },
                        { 262, 3, { 5 } }, { 277, 3, { 4 } }, { 278, 4, { 1 } },
                        { 284, 3, { separatePlanes ? 2u : 1u } } },
        strips);
}

TEST_F(KitOutsideFiles, inkFilesLoadAsTheColoursTheirInksPrint)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } tiffs[] = {
        { "8-bit inks", cmykTiff(8, false) },
        { "16-bit inks", cmykTiff(16, false) },
        { "inks in separate planes", cmykTiff(8, true) },  // decoded by GraphicsMagick
    };
    for (const auto& t : tiffs) {
        SCOPED_TRACE(t.what);
        writeAll(file("inks.tif"), t.bytes);
        FileInfo info;
        ASSERT_EQ(GetFileInfo(file("inks.tif"), info), Success);
        EXPECT_EQ(info.format, Tiff);
        KitBitmap bmp;
        ASSERT_EQ(LoadFile(file("inks.tif"), bmp, 0, &info), Success);
        // Fatal, because colourAt reads three bytes per pixel above 8 bits and looks in the
        // palette otherwise; the colours mean nothing until the depth is certain.
        ASSERT_EQ(bmp.bitsPerPixel, 24);
        for (int x = 0; x < 4; ++x) {
            SCOPED_TRACE(x);
            expectNear(colourAt(bmp, x, 0), Printed[x], 1);
        }
    }
    // Left half red, right half (0, 128, 255), written in inks by two
    // independent programs, one of them as YCCK; both flag Adobe's inverted inks.
    for (const char* name : { "kit/cmyk-adobe.jpg", "kit/cmyk-ycck-adobe.jpg" }) {
        SCOPED_TRACE(name);
        KitBitmap bmp;
        ASSERT_EQ(LoadFile(lumora::test::dataFile(name), bmp, 0, nullptr), Success);
        ASSERT_EQ(bmp.bitsPerPixel, 24);
        // One pixel is taken from either half. JPEG is lossy and the inks are converted as well,
        // hence a tolerance of 4 where the raw TIFF inks get 1.
        expectNear(colourAt(bmp, 3, 3), { 255, 0, 0 }, 4);
        expectNear(colourAt(bmp, 12, 4), { 0, 128, 255 }, 4);
    }
}

// ---- palette files ------------------------------------------------------------------

TEST_F(KitOutsideFiles, paletteFilesLoadAsTheirIndicesWhateverElseTheyCarry)
{
    // Entry 2 transparent, entry 0 half: decoders like to turn such files
    // into colours. They stay indices; the entries lie on white paper.
    const QByteArray entries("\x00\x00\x00\xff\xff\xff\x0a\x14\x1e\xc8\x64\x32", 12);
    // The four entries are black, white, (10, 20, 30) and (200, 100, 50). Lengths are passed
    // explicitly here because the data holds zero bytes, which would end a plain C string.
    QByteArray chunks;
    putChunk(chunks, "PLTE", entries);
    // Three alpha values for four entries: PNG treats an entry beyond the end of tRNS as opaque,
    // so entry 3 must keep its stored colour.
    putChunk(chunks, "tRNS", QByteArray("\x80\xff\x00", 3));
    writeAll(file("clear.png"), makePng(4, 2, 8, 3, QByteArray("\x00\x01\x02\x03\x03\x02\x01\x00", 8), chunks));
    FileInfo info;
    ASSERT_EQ(GetFileInfo(file("clear.png"), info), Success);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.colors, 4);
    // 0 asks for the stored depth. 4 is possible because the highest index, 3, is below 16, and it
    // has to leave the indices as they are.
    for (int asked : { 0, 8, 4 }) {
        SCOPED_TRACE(asked);
        KitBitmap bmp;
        ASSERT_EQ(LoadFile(file("clear.png"), bmp, asked, nullptr), Success);
        EXPECT_EQ(bmp.bitsPerPixel, asked == 0 ? 8 : asked);
        EXPECT_EQ(indicesOf(bmp, 0), (std::vector<uint8_t> { 0, 1, 2, 3 }));
        EXPECT_EQ(indicesOf(bmp, 1), (std::vector<uint8_t> { 3, 2, 1, 0 }));
        // Black at alpha 128 over white paper: 255 * (255 - 128) / 255 = 127 in each channel.
        EXPECT_EQ(bmp.palette[0], (RgbQuad { 127, 127, 127, 0 }));
        EXPECT_EQ(bmp.palette[1], (RgbQuad { 255, 255, 255, 0 }));
        EXPECT_EQ(bmp.palette[2], (RgbQuad { 255, 255, 255, 0 })) << "not the colour stored under it";
        // The quad lists blue first, so the file's C8 64 32 appears here as 32 64 C8.
        EXPECT_EQ(bmp.palette[3], (RgbQuad { 0x32, 0x64, 0xc8, 0 }));
        // The count stays at the four entries of the file, not the 16 or 256 that the depth could
        // hold.
        EXPECT_EQ(bmp.colors, 4);
    }
    KitBitmap bmp;
    EXPECT_EQ(LoadFile(file("clear.png"), bmp, 1, nullptr), ErrorBadArgument);  // index 3 needs two bits
    ASSERT_EQ(LoadFile(file("clear.png"), bmp, 24, nullptr), Success);
    expectNear(colourAt(bmp, 3, 0), { 0xc8, 0x64, 0x32 }, 0);

    // Two-bit indices, interlaced, made by an independent program: white
    // with red at (1, 2), blue at (7, 5) and a green bottom row.
    for (const char* name : { "kit/palette2-interlaced.png", "kit/palette-interlaced.gif" }) {
        SCOPED_TRACE(name);
        const QString ilace = lumora::test::dataFile(name);
        ASSERT_EQ(GetFileInfo(ilace, info), Success);
        // The information call gives the depth in the file, 2 bits, while the load below widens
        // the indices to a 4-bit bitmap.
        EXPECT_EQ(info.bitsPerPixel, 2);
        ASSERT_EQ(LoadFile(ilace, bmp, 0, nullptr), Success);
        EXPECT_EQ(bmp.bitsPerPixel, 4);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 9; ++x) {
                // The bottom row is tested first, then the two single pixels; white is what
                // remains. With interlaced rows a pass put in the wrong place moves the red or
                // blue pixel or the green row.
                const Rgb want = y == 8 ? Rgb { 0, 255, 0 } : x == 1 && y == 2 ? Rgb { 255, 0, 0 }
                    : x == 7 && y == 5                     ? Rgb { 0, 0, 255 }
                                                           : Rgb { 255, 255, 255 };
                SCOPED_TRACE(testing::Message() << x << "," << y);
                expectNear(colourAt(bmp, x, y), want, 0);
            }
    }
}

// ---- other programs' Targa, Sun raster and PCX ------------------------------------------

TEST_F(KitOutsideFiles, runLengthAndPlanarFilesShowWhatTheirWriterDrew)
{
    // Loaded at 24 bits as the common measure. The other files are compared by colour and not by
    // index, since their depths and palettes differ.
    KitBitmap reference;
    ASSERT_EQ(LoadFile(lumora::test::dataFile("kit/small-reference.png"), reference, 24, nullptr), Success);
    // Three planes of one bit give three-bit indices, which are held in a 4-bit bitmap; that is
    // why the planar PCX expects 4.
    const struct {
        const char* name;
        int depth;  // as loaded at the stored depth
    } files[] = {
        { "kit/small-rle.tga", 24 },      // run-length packets, rows bottom up
        { "kit/small-rle.ras", 8 },       // run-length bytes, colour map
        { "kit/small-planes.pcx", 4 },    // three planes of one bit
        { "kit/small-24.pcx", 24 },       // three planes of eight bits
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        KitBitmap bmp;
        ASSERT_EQ(LoadFile(lumora::test::dataFile(f.name), bmp, 0, nullptr), Success);
        EXPECT_EQ(bmp.bitsPerPixel, f.depth);
        // colourAt does not check its coordinates, so a wrong size has to stop the test before the
        // loops read rows.
        ASSERT_EQ(bmp.width, 7);
        ASSERT_EQ(bmp.height, 5);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                expectNear(colourAt(bmp, x, y), colourAt(reference, x, y), 0);
            }
    }
}

// ---- 16-bit channels ------------------------------------------------------------------

TEST_F(KitOutsideFiles, sixteenBitPixelsSpanTheWholeColourRange)
{
    // The masks are 32-bit values placed between header and pixels. 0xF800, 0x07E0 and 0x001F cut
    // 16 bits into 5, 6 and 5; the second set leaves the top bit unused and gives green 5 bits.
    QByteArray masks565, masks555;
    putLe(masks565, 0xF800, 4);
    putLe(masks565, 0x07E0, 4);
    putLe(masks565, 0x001F, 4);
    putLe(masks555, 0x7C00, 4);
    putLe(masks555, 0x03E0, 4);
    putLe(masks555, 0x001F, 4);
    // BMP rows are a multiple of four bytes long: three pixels take six, so a zero pair fills the
    // row up to eight.
    const auto pixels = [](uint32_t a, uint32_t b, uint32_t c) {
        QByteArray p;
        putLe(p, a, 2);
        putLe(p, b, 2);
        putLe(p, c, 2);
        putLe(p, 0, 2);  // row padding
        return p;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } files[] = {
        // white, mid grey (16 of 31, 32 of 63), black
        { "5-6-5 fields", makeBmp(3, 1, 16, 3, pixels(0xFFFF, 16u << 11 | 32u << 5 | 16u, 0), masks565) },
        { "5-5-5 plain", makeBmp(3, 1, 16, 0, pixels(0x7FFF, 16u << 10 | 16u << 5 | 16u, 0)) },
        { "5-5-5 fields", makeBmp(3, 1, 16, 3, pixels(0x7FFF, 16u << 10 | 16u << 5 | 16u, 0), masks555) },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        writeAll(file("deep.bmp"), f.bytes);
        KitBitmap bmp;
        ASSERT_EQ(LoadFile(file("deep.bmp"), bmp, 0, nullptr), Success);
        ASSERT_EQ(bmp.bitsPerPixel, 24);
        expectNear(colourAt(bmp, 0, 0), { 255, 255, 255 }, 0);
        // Fields are scaled to the full range and rounded: 32 * 255 / 63 = 129.5 gives 130, and 16
        // * 255 / 31 = 131.6 gives 132. Shifting alone would give 128, and white would stop at
        // 248.
        const int green = std::string(f.what).starts_with("5-6-5") ? 130 : 132;  // 32/63 and 16/31 of 255
        expectNear(colourAt(bmp, 1, 0), { 132, green, 132 }, 0);
        expectNear(colourAt(bmp, 2, 0), { 0, 0, 0 }, 0);
    }
}

// ---- layered files --------------------------------------------------------------------

void be16(QByteArray& b, uint32_t v) { b.append(char(v >> 8)).append(char(v)); }
// Layered files and PICTs store the high byte first, unlike the little-endian putLe used for TIFF,
// BMP and GIF. The upper half is written before the lower, and the char casts keep the low eight
// bits.
void be32(QByteArray& b, uint32_t v) { be16(b, v >> 16); be16(b, v & 0xFFFF); }

// A layered file of one channel, 4 x 1 pixels, raw data.
QByteArray psd(uint32_t mode, uint32_t depth, const QByteArray& colourMode, const QByteArray& data)
{
    QByteArray b("8BPS");
    be16(b, 1);
    b.append(6, '\0');
    be16(b, 1);
    // Height comes before width in this header, so the 1 is the row count and the 4 the pixels in
    // a row.
    be32(b, 1);
    be32(b, 4);
    be16(b, depth);
    be16(b, mode);
    // The colour data is preceded by its length; for the grey and bitmap cases it is empty and the
    // length is 0.
    be32(b, uint32_t(colourMode.size()));
    b.append(colourMode);
    // Two zero lengths stand for empty resource and layer sections, and the 16-bit 0 after them
    // says that the pixel data is not compressed.
    be32(b, 0);
    be32(b, 0);
    be16(b, 0);
    return b + data;
}

TEST_F(KitOutsideFiles, layeredFilesKeepTheDepthContract)
{
    // The table is stored by channel: 256 reds, then 256 greens, then 256 blues. Index 3 therefore
    // has red 3, green 255 - 3 = 252 and blue 3 / 2 = 1, the first colour expected of the indexed
    // case.
    QByteArray table(768, '\0');
    for (int i = 0; i < 256; ++i) {
        table[i] = char(i);               // reds
        table[256 + i] = char(255 - i);   // greens
        table[512 + i] = char(i / 2);     // blues
    }
    // Stored and natural depth part ways for 16-bit grey, which is reported as 16 but loads as 8.
    // The indexed case uses 3, 1, 15 and 2, all below 16, while the grey bytes go up to 255.
    const struct {
        const char* what;
        QByteArray bytes;
        int storedDepth;      // as GetFileInfo reports it
        int naturalDepth;     // as LoadFile gives it when asked for 0
        bool fitsFourBits;    // whether its indices fit in four bits
        Rgb first;            // colour of pixel 0
    } files[] = {
        { "bitmap", psd(0, 1, {}, QByteArray("\x50", 1)), 1, 1, true, { 255, 255, 255 } },  // 0 1 0 1: 1 is ink
        { "grey", psd(1, 8, {}, QByteArray("\x00\x40\xc8\xff", 4)), 8, 8, false, { 0, 0, 0 } },
        { "16-bit grey", psd(1, 16, {}, QByteArray("\x00\x00\x40\x40\xc8\xc8\xff\xff", 8)), 16, 8, false, { 0, 0, 0 } },
        { "indexed", psd(2, 8, table, QByteArray("\x03\x01\x0f\x02", 4)), 8, 8, true, { 3, 252, 1 } },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        writeAll(file("layers.psd"), f.bytes);
        FileInfo info;
        ASSERT_EQ(GetFileInfo(file("layers.psd"), info), Success);
        EXPECT_EQ(info.bitsPerPixel, f.storedDepth);

        KitBitmap natural, colour, eight, four;
        ASSERT_EQ(LoadFile(file("layers.psd"), natural, 0, nullptr), Success);
        EXPECT_EQ(natural.bitsPerPixel, f.naturalDepth);
        ASSERT_EQ(LoadFile(file("layers.psd"), colour, 24, nullptr), Success);
        EXPECT_EQ(colour.bitsPerPixel, 24);
        ASSERT_EQ(LoadFile(file("layers.psd"), eight, 8, nullptr), Success);
        EXPECT_EQ(eight.bitsPerPixel, 8);
        expectNear(colourAt(colour, 0, 0), f.first, 0);
        // Asking for another depth must not change what is seen, so the 24-bit and 8-bit loads are
        // held against the natural one, pixel by pixel.
        for (int32_t x = 0; x < 4; ++x) {
            const Rgb c = colourAt(colour, x, 0), n = colourAt(natural, x, 0), e = colourAt(eight, x, 0);
            EXPECT_EQ(std::tie(c.r, c.g, c.b), std::tie(n.r, n.g, n.b)) << x;
            EXPECT_EQ(std::tie(c.r, c.g, c.b), std::tie(e.r, e.g, e.b)) << x;
        }
        // The result is kept instead of asserted because the rule depends on the case: indices
        // that fit must load unchanged, while for the grey files a refusal is accepted and a
        // success has to yield 4 bits.
        const int four4 = LoadFile(file("layers.psd"), four, 4, nullptr);
        if (f.fitsFourBits) {
            ASSERT_EQ(four4, Success);
            EXPECT_EQ(four.bitsPerPixel, 4);
            EXPECT_EQ(indicesOf(four, 0), indicesOf(natural, 0));
        } else if (f.naturalDepth == 8 && four4 == Success) {
            // grey levels to sixteen levels
            EXPECT_EQ(four.bitsPerPixel, 4);
        }
    }
}

// ---- low depths -------------------------------------------------------------------------

TEST_F(KitOutsideFiles, lowDepthsAreWrittenAtTheBitmapsOwnDepth)
{
    // PCX counts bits per plane, so sixteen colours show as depth 1 with four planes. In a Sun
    // raster the depth is a big-endian 32-bit number at bytes 12 to 15, so its value is in byte
    // 15. A planesAt of -1 skips the plane check.
    const struct {
        int format;
        int bpp;
        int headerAt;       // byte that holds the depth
        int headerValue;
        int planesAt;       // PCX: byte that holds the planes
        int planes;
    } cases[] = {
        { Pcx, 1, 3, 1, 65, 1 },
        { Pcx, 4, 3, 1, 65, 4 },
        { SunRaster, 1, 15, 1, -1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " bpp " << c.bpp);
        KitBitmap bmp;
        // A width of 21 ends inside a byte at both depths: 2 bytes and 5 bits at 1 bit a pixel, 10
        // and a half bytes at 4. Mistakes in row padding therefore show.
        ASSERT_EQ(detail::allocate(bmp, 21, 5, c.bpp), Success);
        const int n = 1 << c.bpp;
        // 1 bit a pixel stays 1 bit in black and white (other colours: below).
        for (int i = 0; i < n; ++i)
            bmp.palette[i] = c.bpp == 1 ? RgbQuad { uint8_t(255 * i), uint8_t(255 * i), uint8_t(255 * i), 0 }
                                        : RgbQuad { uint8_t(40 + i * 9), uint8_t(200 - i * 7), uint8_t(i * 13), 0 };
        bmp.colors = n;
        std::vector<uint8_t> idx(21);
        // Steps of 5 share no factor with 16, so a row of 21 runs through all sixteen indices;
        // with two colours the pixels alternate. Adding y shifts the pattern from row to row.
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 21; ++x)
                idx[size_t(x)] = uint8_t((x * 5 + y) % n);
            detail::packRow(idx.data(), c.bpp, 21, bmp.row(y));
        }
        ASSERT_EQ(SaveFile(file("low.img"), bmp, FileFormat(c.format), 0, 0), Success);
        const QByteArray bytes = readAll(file("low.img"));
        // Fatal, so that the byte checks below cannot read past the end of a short file. A
        // planesAt of -1 loses to headerAt in the maximum.
        ASSERT_GT(bytes.size(), std::max(c.headerAt, c.planesAt));
        EXPECT_EQ(uint8_t(bytes[c.headerAt]), c.headerValue);
        if (c.planesAt >= 0) {
            EXPECT_EQ(uint8_t(bytes[c.planesAt]), c.planes);
        }
        FileInfo info;
        ASSERT_EQ(GetFileInfo(file("low.img"), info), Success);
        EXPECT_EQ(info.bitsPerPixel, c.bpp);
        KitBitmap loaded;
        ASSERT_EQ(LoadFile(file("low.img"), loaded, 0, nullptr), Success);
        ASSERT_EQ(loaded.bitsPerPixel, c.bpp);
        for (int32_t y = 0; y < 5; ++y)
            EXPECT_EQ(indicesOf(loaded, y), indicesOf(bmp, y)) << y;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(loaded.palette[i], bmp.palette[i]) << i;
    }
}

// What GraphicsMagick itself reads from a file (in a process of its own):
// the colour of every pixel as 0xRRGGBB, rows top down; empty when it
// cannot read the file.
std::vector<std::vector<uint32_t>> magickColours(const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral(LUMORA_MAGICK_READER), { path });
    std::vector<std::vector<uint32_t>> rows;
    // Waits up to 60 seconds. A program that does not start, runs too long, crashes or exits with
    // a code other than 0 counts as a failed read, and its error text goes into the message.
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "GraphicsMagick did not read " << path.toStdString() << ": "
                      << reader.readAllStandardError().toStdString();
        return rows;
    }
    const QList<QByteArray> lines = reader.readAllStandardOutput().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        std::vector<uint32_t>& row = rows.emplace_back();
        for (const QByteArray& pixel : lines[i].split(' '))
            row.push_back(pixel.toUInt(nullptr, 16));
    }
    return rows;
}

// Packs red highest, the same layout that magickColours parses, so the two can be compared as
// numbers.
uint32_t rgbOf(const RgbQuad& q)
{
    return uint32_t(q.red) << 16 | uint32_t(q.green) << 8 | q.blue;
}

// Low-depth pictures the kit writes show, in GraphicsMagick and in the kit,
// the colours they were written with, whatever their palette: black and
// white in either order, two other colours, sixteen colours.
TEST_F(KitOutsideFiles, LowDepthWritesShowTheirColoursInOtherPrograms)
{
    const RgbQuad black { 0, 0, 0, 0 }, white { 255, 255, 255, 0 };
    std::vector<RgbQuad> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(RgbQuad { uint8_t(i * 15), uint8_t(255 - i * 11), uint8_t(40 + i * 7), 0 });
    // The two plain colours are close, (40, 200, 0) and (49, 193, 13) in red, green, blue.
    // Reducing them to black and white, or to a single shade, would fail the comparison, as would
    // swapping the entries.
    const struct {
        const char* what;
        int bpp;
        std::vector<RgbQuad> palette;
    } pictures[] = {
        { "black and white", 1, { black, white } },
        { "white and black", 1, { white, black } },
        { "two colours", 1, { RgbQuad { 0, 200, 40, 0 }, RgbQuad { 13, 193, 49, 0 } } },
        { "sixteen colours", 4, sixteen },
    };
    for (const int format : { int(Pcx), int(SunRaster) })
        for (const auto& p : pictures) {
            SCOPED_TRACE(testing::Message() << "format " << format << ", " << p.what);
            KitBitmap bmp;
            ASSERT_EQ(detail::allocate(bmp, 21, 5, p.bpp), Success);
            std::copy(p.palette.begin(), p.palette.end(), bmp.palette);
            bmp.colors = int32_t(p.palette.size());
            bmp.xResolution = bmp.yResolution = 300;
            std::vector<uint8_t> idx(21);
            for (int32_t y = 0; y < 5; ++y) {
                for (int32_t x = 0; x < 21; ++x)
                    idx[size_t(x)] = uint8_t((x * 5 + y * 3) % p.palette.size());
                detail::packRow(idx.data(), p.bpp, 21, bmp.row(y));
            }
            const QString path = file(QStringLiteral("low.img"));
            ASSERT_EQ(SaveFile(path, bmp, FileFormat(format), 0, 0), Success);

            // A second reader is needed because a mistake shared by the kit's writer and loader
            // would cancel out in a round trip through the kit alone.
            const auto seen = magickColours(path);
            ASSERT_EQ(seen.size(), 5u);
            KitBitmap loaded;
            ASSERT_EQ(LoadFile(path, loaded, 0, nullptr), Success);
            for (int32_t y = 0; y < 5; ++y) {
                // The wanted colour is worked out from the bitmap that was saved, by index and
                // palette, and both readers have to match it exactly.
                const std::vector<uint8_t> written = indicesOf(bmp, y);
                ASSERT_EQ(seen[size_t(y)].size(), 21u);
                for (int32_t x = 0; x < 21; ++x) {
                    SCOPED_TRACE(testing::Message() << x << "," << y);
                    const uint32_t want = rgbOf(p.palette[written[size_t(x)]]);
                    EXPECT_EQ(seen[size_t(y)][size_t(x)], want);
                    const Rgb kit = colourAt(loaded, x, y);
                    EXPECT_EQ(uint32_t(kit.r) << 16 | uint32_t(kit.g) << 8 | uint32_t(kit.b), want);
                }
            }
            FileInfo info;
            ASSERT_EQ(GetFileInfo(path, info), Success);
            // A Sun raster header has no field for resolution, so the 300 set above can be
            // expected back from PCX alone.
            if (format == Pcx) {
                EXPECT_EQ(info.xResolution, 300);
                EXPECT_EQ(info.yResolution, 300);
            }
            // Readers differ on which entry of a two-entry map a set bit of a
            // 1-bit Sun raster shows: a 1-bit picture goes out without a map.
            const QByteArray bytes = readAll(path);
            // Byte 15 is the depth as written. The check applies when the picture went out at 1
            // bit; bytes 24 to 31 are the map's type and length, which must then both be zero.
            if (format == SunRaster && bytes.size() >= 32 && bytes[15] == 1) {
                EXPECT_EQ(bytes.mid(24, 8), QByteArray(8, '\0'));
            }
        }
}

// A Sun raster colour map holds the colours the bitmap has, and a map of
// fewer than 256 entries reads back with its count.
TEST_F(KitOutsideFiles, SunRasterColourMapsKeepTheirCount)
{
    KitBitmap bmp;
    ASSERT_EQ(detail::allocate(bmp, 9, 3, 8), Success);
    for (int i = 0; i < 16; ++i)
        bmp.palette[i] = RgbQuad { uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 0 };
    // The pixels below reach index 8 + 2 = 10 at most, so entries 11 to 15 are unused. A count
    // taken from the pixels would give 11; the file has to carry the bitmap's 16.
    bmp.colors = 16;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 9; ++x)
            bmp.row(y)[x] = uint8_t((x + y) % 16);
    ASSERT_EQ(SaveFile(file(QStringLiteral("map.ras")), bmp, SunRaster, 0, 0), Success);
    const QByteArray bytes = readAll(file(QStringLiteral("map.ras")));
    ASSERT_GE(bytes.size(), 32);
    // The length is a big-endian number in bytes 28 to 31, and 48 fits in the last one.
    EXPECT_EQ(uint8_t(bytes[31]), 48);  // the map's length: 16 entries of three bytes
    FileInfo info;
    ASSERT_EQ(GetFileInfo(file(QStringLiteral("map.ras")), info), Success);
    EXPECT_EQ(info.colors, 16);
    KitBitmap loaded;
    ASSERT_EQ(LoadFile(file(QStringLiteral("map.ras")), loaded, 0, &info), Success);
    EXPECT_EQ(loaded.colors, 16);
    EXPECT_EQ(loaded.palette[15], bmp.palette[15]);
    // Row 1, pixel 4 was given index (4 + 1) % 16 = 5.
    EXPECT_EQ(magickColours(file(QStringLiteral("map.ras")))[1][4], rgbOf(bmp.palette[5]));
}

// ---- files that claim more than they hold ----------------------------------------------------

// Peak resident memory of this process since the last reset, in bytes.
void resetPeakMemory()
{
    // On Linux, writing 5 here resets the peak that VmHWM reports. The temporary stream is closed
    // at the end of the statement, so the reset has happened when the function returns.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The key must include its colon, since the number is parsed right behind it; strtoull skips the
// blanks and stops at the unit. The kernel gives kilobytes, hence the factor 1024. A key that is
// not found gives 0.
uint64_t statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10) * 1024;
    return 0;
}

QByteArray claimingGif()
{
    // A one-pixel screen whose only frame claims 11345 x 49159 pixels.
    QByteArray b("GIF89a");
    putLe(b, 1, 2);
    putLe(b, 1, 2);
    b.append(3, '\0');
    b.append(',');
    putLe(b, 0, 4);
    // 11345 * 49159 is about 558 million pixels, announced by a frame whose data is a single block
    // of two bytes.
    putLe(b, 11345, 2);
    putLe(b, 49159, 2);
    b.append('\0');
    b.append("\x02\x02\x4c\x01\x00;", 6);
    return b;
}

QByteArray claimingTiff()
{
    // 46000 x 46000 grey pixels from a few hundred bytes of deflate data.
    const QByteArray packed = qCompress(QByteArray(100000, '\0')).mid(4);
    // qCompress puts a four-byte length before the zlib stream, and mid(4) removes it. The strip
    // unpacks to 100000 bytes where 46000 * 46000 = 2116000000 are claimed, a number that still
    // fits in a signed 32-bit integer, so an overflow check would not stop it.
    return makeTiff({ { 256, 4, { 46000 } }, { 257, 4, { 46000 } }, { 258, 3, { 8 } }, { 259, 3, { 8 } },
                        { 262, 3, { 1 } }, { 277, 3, { 1 } }, { 278, 4, { 46000 } } },
        packed);
}

QByteArray claimingPict()
{
    // A 10 x 10 picture whose clip region then asks for 30000 x 30000.
    QByteArray b(512, '\0');
    be16(b, 0);
    for (uint32_t v : { 0u, 0u, 10u, 10u })
        be16(b, v);
    b.append("\x00\x11\x02\xff\x0c\x00", 6);
    be16(b, 0xFFFE);
    be16(b, 0);
    // Resolutions are 16.16 fixed-point numbers, so 72 shifted by 16 means 72.0. The rectangle
    // that follows repeats the 10 x 10 frame, and the header gives no hint of the larger size.
    be32(b, 72u << 16);
    be32(b, 72u << 16);
    for (uint32_t v : { 0u, 0u, 10u, 10u })
        be16(b, v);
    be32(b, 0);
    b.append("\x00\x01", 2);
    // The region's length counts itself: two bytes plus four 16-bit coordinates make 10.
    be16(b, 10);
    for (uint32_t v : { 0u, 0u, 30000u, 30000u })
        be16(b, v);
    b.append("\x00\xff", 2);
    return b;
}

QByteArray claimingJpeg()
{
    // Start of frame for 40000 x 40000 and nothing behind it.
    QByteArray b("\xff\xd8\xff\xc0\x00\x11\x08", 7);
    be16(b, 40000);
    be16(b, 40000);
    // Three components of three bytes complete the frame header's length of 17, so the header is
    // well formed; the end-of-image marker follows at once, with no scan.
    b.append("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9", 12);
    return b;
}

QByteArray claimingPcx()
{
    // 60000 x 60000 with a line length of two bytes.
    QByteArray b(128, '\0');
    b[0] = 0x0A;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    // The header holds the last coordinates, not the size: 0xEA5F is 59999, and counting from 0
    // that makes 60000. A row of 8-bit pixels would need 60000 bytes, against the 2 given at byte
    // 66.
    b[8] = char(0x5F);
    b[9] = char(0xEA);
    b[10] = char(0x5F);
    b[11] = char(0xEA);
    b[65] = 1;
    b[66] = 2;
    return b + QByteArray(64, '\xc1');
}

TEST_F(KitOutsideFiles, filesClaimingMoreThanTheirBytesHoldFailQuicklyAndSmall)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } files[] = {
        { "gif frame larger than its screen", claimingGif() },
        { "tiff of a few hundred bytes", claimingTiff() },
        { "pict clip region enlarging the canvas", claimingPict() },
        { "jpeg frame without data", claimingJpeg() },
        { "pcx with a short line length", claimingPcx() },
        { "run-length bmp", makeBmp(30000, 30000, 8, 1, QByteArray(64, '\0'), QByteArray(1024, '\0')) },
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        writeAll(file("claims.img"), f.bytes);
        // The order matters: the peak is reset first, then the current use is read as the base,
        // and the calls come after. Otherwise the peak of an earlier case would count against this
        // one.
        resetPeakMemory();
        const uint64_t before = statusBytes("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        FileInfo info;
        KitBitmap bmp;
        const int infoResult = GetFileInfo(file("claims.img"), info);
        // Only the decoder finds the PICT's real claim: its header is sound.
        if (infoResult == Success) {
            // 100 is the 10 x 10 of the PICT, the largest size a sound header here may report.
            // Widening before the multiplication keeps a huge claim from overflowing.
            EXPECT_LE(int64_t(info.width) * info.height, 100);
        }
        EXPECT_LT(LoadFile(file("claims.img"), bmp, 0, nullptr), Success);
        // Asking for just an 8 x 8 tile must fail in the same way, and within the same time and
        // memory, as the whole picture.
        EXPECT_LT(LoadFileTile(file("claims.img"), bmp, 0, 0, 8, 8), Success);
        EXPECT_FALSE(bmp.allocated);
        EXPECT_LT(clock.elapsed(), 1000);
        const uint64_t peak = statusBytes("VmHWM:");
        // The comparison keeps the unsigned subtraction from wrapping when the peak is not above
        // the base. The limit is 100 MiB; even the smallest claim, the GIF's, would take more than
        // five times that at one byte a pixel.
        EXPECT_LT(peak > before ? peak - before : 0, uint64_t(100) << 20);
    }
}

} // namespace
