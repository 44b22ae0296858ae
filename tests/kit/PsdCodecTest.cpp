/*
 * Tests the PSD reader and writer from two sides. Round trips send a KitBitmap through PsdWrite
 * into memory and back through PsdRead, and compare palette indices, colours and resolution. Files
 * built by hand with PsdFile feed the reader other colour modes, depths and packings, as well as
 * broken input that it must refuse without leaving a bitmap allocated. Indexed pixels are compared
 * after unpacking to one byte each, so images of different depths can be set side by side.
 */
#include "platform/kit/PsdCodec.h"
#include "platform/kit/KitPixels.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace kit;

namespace {

// Writes the high byte first; the casts keep eight bits each, so anything above 16 bits is
// dropped. 0x1234 becomes 12 34.
void appendBe16(QByteArray& b, uint32_t v) { b.append(char(v >> 8)).append(char(v)); }
void appendBe32(QByteArray& b, uint32_t v) { appendBe16(b, v >> 16); appendBe16(b, v & 0xFFFF); }

// A merged-image file put together field by field.
struct PsdFile {
    // The defaults describe an uncompressed 3 x 2 RGB image with 8 bits per channel. It becomes
    // readable once data holds 3 * 2 * 3 = 18 bytes; tests change only the fields they care about.
    uint32_t version = 1, channels = 3, height = 2, width = 3, depth = 8, mode = 3;
    QByteArray colorMode, resources, layers;
    uint32_t compression = 0;
    QByteArray data;

    // The fixed header takes 4 + 2 + 6 + 2 + 4 + 4 + 2 + 2 = 26 bytes. Other tests rely on these
    // offsets: the low byte of the mode is at 25, and the first section length starts at 26.
    QByteArray bytes() const
    {
        QByteArray b("8BPS");
        appendBe16(b, version);
        b.append(6, '\0');
        appendBe16(b, channels);
        appendBe32(b, height);
        appendBe32(b, width);
        appendBe16(b, depth);
        appendBe16(b, mode);
        // The order is set by the format. An empty section still writes its four length bytes, or
        // the reader would take the next field for the length.
        for (const QByteArray* section : { &colorMode, &resources, &layers }) {
            appendBe32(b, uint32_t(section->size()));
            b.append(*section);
        }
        appendBe16(b, compression);
        return b + data;
    }
};

int read(const QByteArray& bytes, KitBitmap& out)
{
    return PsdRead(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), out);
}

int readInfo(const QByteArray& bytes, FileInfo& info)
{
    return PsdReadInfo(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), info);
}

QByteArray write(const KitBitmap& bmp)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // one. After a failed write the caller still gets whatever reached the buffer.
    EXPECT_EQ(PsdWrite(bmp, buffer), Success);
    return buffer.data();
}

// Builds an image of 1, 4 or 8 bits with a full palette. Row y starts at index 2 * y, so rows are
// shifted against each other at 4 and 8 bits; at 1 bit the shift is even and all rows are alike.
KitBitmap makeIndexed(int bpp, int32_t w, int32_t h)
{
    KitBitmap bmp;
    EXPECT_EQ(detail::allocate(bmp, w, h, bpp), Success);
    // The first two channels wrap (52 * 5 = 260 is stored as 4), but 255 - i differs for each
    // index, so no two entries are equal.
    for (int i = 0; i < (1 << bpp); ++i)
        bmp.palette[i] = RgbQuad { uint8_t(i * 5), uint8_t(i * 3), uint8_t(255 - i), 0 };
    bmp.colors = 1 << bpp;
    std::vector<uint8_t> idx(static_cast<size_t>(w));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            idx[size_t(x)] = uint8_t((x + 2 * y) % (1 << bpp));
        detail::packRow(idx.data(), bpp, w, bmp.row(y));
    }
    return bmp;
}

// Unpacks one row to a byte per pixel, which leaves padding bits out of the comparison.
std::vector<uint8_t> psdIndicesOf(const KitBitmap& bmp, int32_t y)
{
    std::vector<uint8_t> idx(static_cast<size_t>(bmp.width));
    detail::unpackRow(bmp.row(y), bmp.bitsPerPixel, bmp.width, idx.data());
    return idx;
}

TEST(PsdCodec, indexedKeepsColourCountAndResolution)
{
    KitBitmap bmp = makeIndexed(8, 300, 3);  // rows longer than one PackBits run
    // The pixels use indices well above 10 and all 256 palette entries are compared below, so the
    // count has to travel in the file apart from the table.
    bmp.colors = 10;
    bmp.xResolution = bmp.yResolution = 254;
    const QByteArray file = write(bmp);
    FileInfo info;
    ASSERT_EQ(readInfo(file, info), Success);
    EXPECT_EQ(info.format, Psd);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(info.colors, 10);
    EXPECT_EQ(info.xResolution, 254);
    KitBitmap loaded;
    ASSERT_EQ(read(file, loaded), Success);
    EXPECT_EQ(loaded.colors, 10);
    EXPECT_EQ(loaded.xResolution, 254);
    for (int32_t y = 0; y < bmp.height; ++y)
        EXPECT_EQ(psdIndicesOf(loaded, y), psdIndicesOf(bmp, y));
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(loaded.palette[i], bmp.palette[i]);
}

TEST(PsdCodec, paletteDepthsWithoutABitmapModeGoOutIndexed)
{
    // 4 bits, and 1 bit in colours other than black and white.
    for (int bpp : { 4, 1 }) {
        // An odd width leaves the last byte of a row partly used at both depths: 13 pixels are six
        // and a half bytes at 4 bits, and 13 bits at 1 bit.
        const KitBitmap bmp = makeIndexed(bpp, 13, 4);
        KitBitmap loaded;
        ASSERT_EQ(read(write(bmp), loaded), Success);
        ASSERT_EQ(loaded.bitsPerPixel, 8);
        for (int32_t y = 0; y < bmp.height; ++y)
            EXPECT_EQ(psdIndicesOf(loaded, y), psdIndicesOf(bmp, y));
        EXPECT_EQ(loaded.palette[1], bmp.palette[1]);
    }
}

TEST(PsdCodec, blackAndWhiteGoesOutInBitmapModeEitherWayRound)
{
    for (bool whiteFirst : { false, true }) {
        KitBitmap bmp = makeIndexed(1, 13, 3);
        bmp.palette[0] = whiteFirst ? RgbQuad { 255, 255, 255, 0 } : RgbQuad { 0, 0, 0, 0 };
        bmp.palette[1] = whiteFirst ? RgbQuad { 0, 0, 0, 0 } : RgbQuad { 255, 255, 255, 0 };
        const QByteArray file = write(bmp);
        EXPECT_EQ(file.at(25), 0) << "bitmap mode";
        KitBitmap loaded;
        ASSERT_EQ(read(file, loaded), Success);
        ASSERT_EQ(loaded.bitsPerPixel, 1);
        EXPECT_EQ(loaded.palette[0], (RgbQuad { 0, 0, 0, 0 }));
        for (int32_t y = 0; y < bmp.height; ++y) {
            const auto a = psdIndicesOf(bmp, y), b = psdIndicesOf(loaded, y);
            // Colours are compared, not indices: the loaded palette starts with black, so an image
            // with white first comes back with its indices swapped.
            for (size_t x = 0; x < a.size(); ++x)
                EXPECT_EQ(bmp.palette[a[x]], loaded.palette[b[x]]) << x;
        }
    }
}

TEST(PsdCodec, fullColourFromThirtyTwoBitsDropsAlpha)
{
    KitBitmap bmp;
    ASSERT_EQ(detail::allocate(bmp, 5, 2, 32), Success);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            uint8_t* p = bmp.row(y) + x * 4;
            // The channels get different values so that planes written in the wrong order show up.
            // The fourth byte, 99, has no place in the 24-bit result.
            p[0] = uint8_t(x * 50);
            p[1] = uint8_t(y * 100);
            p[2] = 7;
            p[3] = 99;
        }
    KitBitmap loaded;
    ASSERT_EQ(read(write(bmp), loaded), Success);
    ASSERT_EQ(loaded.bitsPerPixel, 24);
    // Pixel 4 of row 1, now three bytes wide: 4 * 50 = 200 and 1 * 100 = 100.
    EXPECT_EQ(loaded.row(1)[4 * 3 + 0], 200);
    EXPECT_EQ(loaded.row(1)[4 * 3 + 1], 100);
    EXPECT_EQ(loaded.row(1)[4 * 3 + 2], 7);
}

TEST(PsdCodec, readsDeepRgbCmykGreyAndBitmapData)
{
    PsdFile rgb16;  // 3 x 2, plus an alpha channel that is ignored
    rgb16.channels = 4;
    rgb16.depth = 16;
    // The planes follow one another, each with its six samples. The high byte carries the value,
    // and the 0x7F below it must not affect the 8-bit result.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 6; ++i)
            appendBe16(rgb16.data, uint32_t((c * 60 + i) << 8 | 0x7F));
    KitBitmap out;
    ASSERT_EQ(read(rgb16.bytes(), out), Success);
    ASSERT_EQ(out.bitsPerPixel, 24);
    const uint8_t* p = out.row(1) + 2 * 3;  // pixel 5
    EXPECT_EQ(p[2], 5);        // red
    EXPECT_EQ(p[1], 60 + 5);   // green
    EXPECT_EQ(p[0], 120 + 5);  // blue

    PsdFile cmyk;  // inks stored inverted: 255 = no ink
    cmyk.channels = 4;
    cmyk.mode = 4;
    cmyk.width = 1;
    cmyk.height = 1;
    // One byte per ink: cyan 255, magenta 0, yellow 255, black 128. Each colour is its ink times
    // black over 255, so red is 255 * 128 / 255 = 128 and green is 0.
    cmyk.data = QByteArray("\xff\x00\xff\x80", 4);
    ASSERT_EQ(read(cmyk.bytes(), out), Success);
    EXPECT_EQ(out.row(0)[2], 128);  // red: no cyan, half black
    EXPECT_EQ(out.row(0)[1], 0);
    EXPECT_EQ(out.row(0)[0], 128);

    PsdFile grey;  // PackBits: a run of 3, then two literals, per row
    grey.channels = 1;
    grey.mode = 1;
    grey.width = 5;
    grey.compression = 1;
    // PackBits data opens with a table of packed byte counts, one per row, ahead of the rows
    // themselves.
    appendBe16(grey.data, 5);
    appendBe16(grey.data, 5);
    // 0xFE is -2 as a signed byte, meaning 1 + 2 = 3 copies of the next byte; 0x01 means two
    // literals. Together they fill the width of 5.
    grey.data.append(QByteArray("\xfe\x40\x01\x10\x20", 5)).append(QByteArray("\xfe\x41\x01\x11\x21", 5));
    ASSERT_EQ(read(grey.bytes(), out), Success);
    ASSERT_EQ(out.bitsPerPixel, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.row(1)), 5), QByteArray("\x41\x41\x41\x11\x21", 5));
    EXPECT_EQ(out.palette[0x41], (RgbQuad { 0x41, 0x41, 0x41, 0 }));

    PsdFile bits;  // bitmap mode: 1 is black
    bits.channels = 1;
    bits.mode = 0;
    bits.depth = 1;
    bits.width = 10;
    bits.height = 1;
    bits.data = QByteArray("\xF0\x40", 2);
    ASSERT_EQ(read(bits.bytes(), out), Success);
    ASSERT_EQ(out.bitsPerPixel, 1);
    // The file's ten pixels 1111000001 come back inverted as 0000111110, since the loaded palette
    // has white at 1. That packs to 0F 80.
    EXPECT_EQ(out.row(0)[0], 0x0F);
    EXPECT_EQ(out.row(0)[1], 0x80);  // bits past the width stay clear
    EXPECT_EQ(out.palette[1], (RgbQuad { 255, 255, 255, 0 }));
}

TEST(PsdCodec, badFilesFailWithoutAllocating)
{
    // Starts from a file that reads correctly and applies one change, so a refusal can be traced
    // to that change.
    const auto with = [](auto change) {
        PsdFile f;
        f.data = QByteArray(18, '\x11');
        change(f);
        return f.bytes();
    };
    const QByteArray good = with([](PsdFile&) {});
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "huge", with([](PsdFile& f) { f.width = f.height = 0x100000; }) },
        { "wider than the limit", with([](PsdFile& f) { f.width = uint32_t(MaxSide) + 1; f.height = 1; }) },
        { "large but no data", with([](PsdFile& f) { f.width = f.height = 30000; }) },
        { "zero width", with([](PsdFile& f) { f.width = 0; }) },
        { "too few channels", with([](PsdFile& f) { f.channels = 2; }) },
        { "version 2", with([](PsdFile& f) { f.version = 2; }) },
        { "float channels", with([](PsdFile& f) { f.depth = 32; }) },
        { "lab mode", with([](PsdFile& f) { f.mode = 9; }) },
        { "indexed without its table", with([](PsdFile& f) { f.mode = 2; f.channels = 1; f.colorMode = QByteArray(100, 'x'); }) },
        { "zip data", with([](PsdFile& f) { f.compression = 2; }) },
        { "section past the end", good.left(26) + QByteArray("\x7f\xff\xff\xff", 4) },
        { "raw rows cut short", good.left(good.size() - 1) },
        { "packbits table cut short", with([](PsdFile& f) { f.compression = 1; f.data = QByteArray(5, '\0'); }) },
        { "packbits rows past the end", with([](PsdFile& f) {
              f.compression = 1;
              f.data.clear();
              // Six counts, as each of the 3 channels has its own 2 rows.
              for (int i = 0; i < 6; ++i)
                  appendBe16(f.data, 0xFFFF);
          }) },
        { "packbits run overflowing its row", with([](PsdFile& f) {
              f.compression = 1;
              f.data.clear();
              for (int i = 0; i < 6; ++i)
                  appendBe16(f.data, 2);
              for (int i = 0; i < 6; ++i)
                  f.data.append("\x81\x01", 2);  // 128 copies into a 3-byte row
          }) },
        { "packbits literal past its row data", with([](PsdFile& f) {
              f.compression = 1;
              f.data.clear();
              for (int i = 0; i < 6; ++i)
                  appendBe16(f.data, 2);
              for (int i = 0; i < 6; ++i)
                  f.data.append("\x02\x01", 2);  // 3 literals, 1 present
          }) },
        { "empty", QByteArray() },
        { "signature only", QByteArray("8BPS") },
    };
    KitBitmap out;
    // The unchanged file must load first; otherwise the cases below could fail for a reason they
    // all share.
    ASSERT_EQ(read(good, out), Success);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new bitmap for each case, so that allocated tells about this read alone.
        KitBitmap bad;
        EXPECT_LT(read(c.bytes, bad), Success);
        EXPECT_FALSE(bad.allocated);
    }
    FileInfo info;
    // Uses the first case, whose fault lies in the header sizes; keep such a case at the front of
    // the table.
    EXPECT_LT(readInfo(cases[0].bytes, info), Success);
}

TEST(PsdCodec, unsupportedBitmapsAreRefused)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    EXPECT_EQ(PsdWrite(KitBitmap {}, buffer), ErrorBadArgument);
    // A 16-bit bitmap can be allocated, yet the writer has to turn it down as it does the empty
    // one.
    KitBitmap deep;
    ASSERT_EQ(detail::allocate(deep, 2, 2, 16), Success);
    EXPECT_EQ(PsdWrite(deep, buffer), ErrorBadArgument);
}

} // namespace
