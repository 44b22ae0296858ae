/*
 * Checks what BitBlt stores for each raster operation when source and target have the same depth,
 * and how pixels are converted when the depths differ. The tests fill small bitmaps or QImages,
 * wrap both sides in contexts, blit, and read the target memory back. At equal depth the expected
 * value comes from a table of per-byte functions; across depths it comes from palettes and from
 * the text and background colours, which are read from the target or the source context depending
 * on the direction. The last test covers calls that must be refused and empty calls that must
 * succeed.
 */
#include "GdiTestUtil.h"

#include <gtest/gtest.h>

#include <QImage>

namespace gdi::test {
namespace {

// One raster operation with the byte function that predicts its result. The argument order is
// target, then source; it matters for the two copy operations, which ignore the target.
struct OpCase {
    RasterOp rop;
    const char* name;
    uint8_t (*combine)(uint8_t d, uint8_t s);
};

const OpCase kOps[] = {
    { SRCCOPY, "SRCCOPY", [](uint8_t, uint8_t s) { return s; } },
    { NOTSRCCOPY, "NOTSRCCOPY", [](uint8_t, uint8_t s) { return uint8_t(~s); } },
    { SRCPAINT, "SRCPAINT", [](uint8_t d, uint8_t s) { return uint8_t(d | s); } },
    { SRCAND, "SRCAND", [](uint8_t d, uint8_t s) { return uint8_t(d & s); } },
    { SRCINVERT, "SRCINVERT", [](uint8_t d, uint8_t s) { return uint8_t(d ^ s); } },
};

// Read as pairs, these cover zero, full, mixed and equal bytes. SRCINVERT, for example, must give
// 0xA6, 0xF0, 0x35, 0x35, 0x00.
const uint8_t kDst[] = { 0x00, 0xFF, 0xCA, 0x35, 0x5A };
const uint8_t kSrc[] = { 0xA6, 0x0F, 0xFF, 0x00, 0x5A };

// The two palettes differ, so a blit that went through colours would not
// give the index arithmetic below.
TEST(RasterOp, EightBitCombinesIndicesNotColours)
{
    for (const OpCase& op : kOps) {
        SCOPED_TRACE(op.name);
        // Both bitmaps are rebuilt for every operation, because the blit overwrites its target and
        // the next operation needs the original bytes.
        kit::KitBitmap dst = makeBitmap(5, 2, 8);
        kit::KitBitmap src = makeBitmap(5, 2, 8);
        for (int i = 0; i < 256; ++i) {
            dst.palette[i] = { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
            src.palette[i] = { uint8_t(255 - i), 0, uint8_t(i / 2), 0 };
        }
        for (int x = 0; x < 5; ++x) {
            // The target uses row 1 and the source row 0, so mixing up the two y coordinates would
            // leave row 1 wrong or change row 0.
            dst.row(1)[x] = kDst[x];
            src.row(0)[x] = kSrc[x];
        }
        DeviceContext d(dst), s(src);
        ASSERT_TRUE(BitBlt(d, 0, 1, 5, 1, s, 0, 0, op.rop));
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst.row(1)[x], op.combine(kDst[x], kSrc[x])) << "x " << x;
        EXPECT_EQ(indices(dst, 0), std::vector<int>(5, 0)) << "row outside the blit";
    }
}

TEST(RasterOp, TwentyFourBitCombinesEachByte)
{
    for (const OpCase& op : kOps) {
        SCOPED_TRACE(op.name);
        kit::KitBitmap dst = makeBitmap(5, 1, 24);
        kit::KitBitmap src = makeBitmap(5, 1, 24);
        for (int i = 0; i < 15; ++i) {
            // The XOR with i keeps the target from repeating every five bytes as the source does,
            // so that a blit shifted by a few bytes is more likely to show.
            dst.row(0)[i] = kDst[i % 5] ^ uint8_t(i);
            src.row(0)[i] = kSrc[(i + 2) % 5];
        }
        // The blit writes in place, so the expected values need the target bytes as they were
        // before it.
        const std::vector<uint8_t> before(dst.row(0), dst.row(0) + 15);
        DeviceContext d(dst), s(src);
        ASSERT_TRUE(BitBlt(d, 1, 0, 3, 1, s, 2, 0, op.rop));
        for (int i = 0; i < 15; ++i) {
            // Target pixels 1 to 3 are bytes 3 to 11. The source starts at pixel 2, byte 6, so
            // target byte i pairs with source byte i + 3; the last pair is 11 with 14, the final
            // source byte.
            const bool inside = i >= 3 && i < 12;
            const uint8_t expected = inside ? op.combine(before[i], src.row(0)[i + 3]) : before[i];
            EXPECT_EQ(dst.row(0)[i], expected) << "byte " << i;
        }
    }
}

// Unaligned on both sides: bits 5..13 of the source onto bits 3..11.
TEST(RasterOp, OneBitCombinesSingleBits)
{
    // Both runs cross a byte boundary at different bit positions. With SRCCOPY, source bits 5..13
    // are 101101001, so the target must become 110 101101001 0000.
    const char* dstBits = "1100110011110000";
    const char* srcBits = "0101010110100111";
    for (const OpCase& op : kOps) {
        SCOPED_TRACE(op.name);
        kit::KitBitmap dst = makeBitmap(16, 1, 1);
        kit::KitBitmap src = makeBitmap(16, 1, 1);
        for (int x = 0; x < 16; ++x) {
            setBit(dst, x, 0, dstBits[x] - '0');
            setBit(src, x, 0, srcBits[x] - '0');
        }
        DeviceContext d(dst), s(src);
        ASSERT_TRUE(BitBlt(d, 3, 0, 9, 1, s, 5, 0, op.rop));
        for (int x = 0; x < 16; ++x) {
            const int old = dstBits[x] - '0';
            // The mask is needed because the functions work on whole bytes: NOTSRCCOPY of a 1
            // gives 0xFE, whose lowest bit is the wanted 0.
            const int expected = (x >= 3 && x < 12) ? op.combine(uint8_t(old), uint8_t(srcBits[x + 2] - '0')) & 1 : old;
            EXPECT_EQ(bit(dst, x, 0), expected) << "x " << x;
        }
    }
}

TEST(RasterOp, EightBitOntoColourGoesThroughTheSourcePalette)
{
    const uint8_t colour[3] = { 0x12, 0xC4, 0x7F };  // B, G, R of entry 9
    const uint8_t target[3] = { 0xF0, 0x0F, 0x3C };
    for (const OpCase& op : kOps) {
        SCOPED_TRACE(op.name);
        kit::KitBitmap dst = makeBitmap(1, 1, 24);
        // The only source pixel holds index 9. The operation must work on the three colour bytes
        // of entry 9 and not on the index: SRCAND gives 0xF0 & 0x12 = 0x10, 0x0F & 0xC4 = 0x04 and
        // 0x3C & 0x7F = 0x3C.
        kit::KitBitmap src = makeBitmap(1, 1, 8, 9);
        src.palette[9] = { colour[0], colour[1], colour[2], 0 };
        std::copy(target, target + 3, dst.row(0));
        DeviceContext d(dst), s(src);
        ASSERT_TRUE(BitBlt(d, 0, 0, 1, 1, s, 0, 0, op.rop));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(dst.row(0)[c], op.combine(target[c], colour[c])) << "byte " << c;
    }
}

// Clear source bits stand for black, set bits for white; SRCPAINT leaves colour targets alone.
TEST(RasterOp, OneBitOntoTwentyFourBit)
{
    struct Case {
        RasterOp rop;
        uint32_t underClear;  // B,G,R of the target pixel under a clear bit, as 0xBBGGRR
        uint32_t underSet;
    };
    // notD is D with every bit flipped, which is what XOR with white leaves under a set bit. A
    // plain OR with white would give 0xFFFFFF there, whereas the SRCPAINT row expects D.
    const uint32_t D = 0x10'80'F0;
    const uint32_t notD = 0xEF'7F'0F;
    const Case cases[] = {
        { SRCCOPY, 0x000000, 0xFFFFFF },
        { NOTSRCCOPY, 0xFFFFFF, 0x000000 },
        { SRCPAINT, D, D },
        { SRCAND, 0x000000, D },
        { SRCINVERT, D, notD },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rop);
        kit::KitBitmap dst = makeBitmap(2, 1, 24);
        for (int x = 0; x < 2; ++x) {
            dst.row(0)[3 * x] = 0x10;
            dst.row(0)[3 * x + 1] = 0x80;
            dst.row(0)[3 * x + 2] = 0xF0;
        }
        kit::KitBitmap src = makeBitmap(2, 1, 1);
        setBit(src, 1, 0, 1);
        // No colours are set on the target context, so its defaults decide what clear and set bits
        // stand for.
        DeviceContext d(dst), s(src);
        ASSERT_TRUE(BitBlt(d, 0, 0, 2, 1, s, 0, 0, c.rop));
        // Packs the first byte in memory highest, to match the 0xBBGGRR literals in the table.
        auto pixel = [&](int x) {
            const uint8_t* p = dst.row(0) + 3 * x;
            return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        };
        EXPECT_EQ(pixel(0), c.underClear);
        EXPECT_EQ(pixel(1), c.underSet);
    }
}

TEST(RasterOp, OneBitOntoColourUsesTheTargetTextAndBackgroundColours)
{
    kit::KitBitmap dst = makeBitmap(2, 1, 24);
    kit::KitBitmap src = makeBitmap(2, 1, 1);
    setBit(src, 1, 0, 1);
    DeviceContext d(dst), s(src);
    // The colours belong to the target context, not to the monochrome source. A clear bit takes
    // the text colour and a set bit the background colour, so the bytes are 0, 0, 255 for red and
    // then 255, 0, 0 for blue.
    d.setTextColor(0x0000FF);  // red
    d.setBkColor(0xFF0000);  // blue
    ASSERT_TRUE(BitBlt(d, 0, 0, 2, 1, s, 0, 0, SRCCOPY));
    EXPECT_EQ(std::vector<int>(dst.row(0), dst.row(0) + 6), (std::vector<int> { 0, 0, 255, 255, 0, 0 }));
}

TEST(RasterOp, OneBitOntoEightBitTakesIndicesOfTheTextAndBackgroundColours)
{
    kit::KitBitmap dst = makeBitmap(2, 1, 8);
    dst.palette[1] = { 255, 255, 255, 0 };
    dst.palette[5] = { 0, 0, 255, 0 };
    kit::KitBitmap src = makeBitmap(2, 1, 1);
    setBit(src, 1, 0, 1);
    DeviceContext d(dst), s(src);
    // The text colour names entry 5 by its index, while the background colour is given as RGB and
    // has to be looked up in the target palette.
    d.setTextColor(kit::paletteIndexColor(5));
    d.setBkColor(0xFFFFFF);  // nearest entry: 1
    ASSERT_TRUE(BitBlt(d, 0, 0, 2, 1, s, 0, 0, SRCCOPY));
    EXPECT_EQ(indices(dst, 0), (std::vector<int> { 5, 1 }));
}

// Only SRCAND acts: entries whose mean of red, green and blue is below 128 clear the bit.
TEST(RasterOp, EightBitOntoOneBit)
{
    kit::KitBitmap src = makeBitmap(4, 1, 8);
    src.palette[0] = { 127, 127, 127, 0 };  // mean 127: clears
    src.palette[1] = { 128, 128, 128, 0 };  // mean 128: keeps
    src.palette[2] = { 129, 0, 255, 0 };  // (255 + 0 + 129) / 3 = 128: keeps
    src.palette[3] = { 0, 255, 127, 0 };  // 382 / 3 = 127: clears
    for (int x = 0; x < 4; ++x)
        src.row(0)[x] = uint8_t(x);
    DeviceContext s(src);
    for (RasterOp rop : { SRCCOPY, NOTSRCCOPY, SRCPAINT, SRCAND, SRCINVERT }) {
        SCOPED_TRACE(rop);
        // The target starts with every bit set, so a cleared bit is visible. The other four
        // operations must return true and still leave the four ones in place.
        kit::KitBitmap dst = makeBitmap(4, 1, 1, 0xFF);
        DeviceContext d(dst);
        ASSERT_TRUE(BitBlt(d, 0, 0, 4, 1, s, 0, 0, rop));
        EXPECT_EQ(bits(dst, 0), rop == SRCAND ? (std::vector<int> { 0, 1, 1, 0 }) : std::vector<int>(4, 1));
    }
}

TEST(RasterOp, ColourOntoEightBitTakesTheNearestTargetEntry)
{
    kit::KitBitmap dst = makeBitmap(4, 1, 8, 1);
    // Limits the search to entries 0 to 3. The first source pixel equals entry 4 exactly, yet it
    // must take entry 2, the nearest one in use.
    dst.colors = 4;
    dst.palette[0] = { 0, 0, 0, 0 };
    dst.palette[1] = { 255, 255, 255, 0 };
    dst.palette[2] = { 0, 0, 255, 0 };  // red
    dst.palette[3] = { 250, 0, 0, 0 };  // nearly blue
    dst.palette[4] = { 10, 10, 250, 0 };  // beyond the colours in use
    const uint8_t pixels[12] = { 10, 10, 250, 1, 1, 1, 255, 0, 0, 200, 200, 200 };
    kit::KitBitmap src = makeBitmap(4, 1, 24);
    std::copy(pixels, pixels + 12, src.row(0));
    DeviceContext d(dst), s(src);
    // SRCINVERT has to run first, while the target still holds the fill value 1. The SRCCOPY after
    // it does not depend on what it left behind.
    ASSERT_TRUE(BitBlt(d, 0, 0, 4, 1, s, 0, 0, SRCINVERT));
    EXPECT_EQ(indices(dst, 0), (std::vector<int> { 2 ^ 1, 0 ^ 1, 3 ^ 1, 1 ^ 1 }));
    ASSERT_TRUE(BitBlt(d, 0, 0, 4, 1, s, 0, 0, SRCCOPY));
    EXPECT_EQ(indices(dst, 0), (std::vector<int> { 2, 0, 3, 1 }));
}

TEST(RasterOp, ColourOntoOneBitSetsPixelsOfTheSourceBackgroundColour)
{
    kit::KitBitmap src = makeBitmap(3, 1, 24);
    const uint8_t pixels[9] = { 255, 0, 0, 254, 0, 0, 255, 0, 0 };  // blue, almost blue, blue
    std::copy(pixels, pixels + 9, src.row(0));
    kit::KitBitmap dst = makeBitmap(3, 1, 1);
    DeviceContext d(dst), s(src);
    // In this direction the background colour comes from the source context. The match is exact:
    // blue 254 is one step away from 255 and gives a clear bit.
    s.setBkColor(0xFF0000);
    ASSERT_TRUE(BitBlt(d, 0, 0, 3, 1, s, 0, 0, SRCCOPY));
    EXPECT_EQ(bits(dst, 0), (std::vector<int> { 1, 0, 1 }));
}

TEST(RasterOp, ThirtyTwoBitBackBufferIsOpaque)
{
    kit::KitBitmap src = makeBitmap(2, 1, 8);
    src.palette[3] = { 0x11, 0x22, 0x33, 0 };
    src.palette[4] = { 0xF0, 0xF0, 0xF0, 0 };
    src.row(0)[0] = 3;
    src.row(0)[1] = 4;
    DeviceContext s(src);
    for (QImage::Format format : { QImage::Format_RGB32, QImage::Format_ARGB32 }) {
        QImage image(2, 1, format);
        // The fill has zero alpha, so an opaque result shows that the blit wrote the alpha byte
        // itself.
        image.fill(0x00FFFFFF);
        DeviceContext d(image);
        ASSERT_TRUE(BitBlt(d, 0, 0, 2, 1, s, 0, 0, SRCCOPY));
        EXPECT_EQ(image.pixel(0, 0), 0xFF332211u);
        EXPECT_EQ(image.pixel(1, 0), 0xFFF0F0F0u);
        image.fill(0x00FF00FF);
        // Only the colour bytes are combined: 0xFF00FF & 0x332211 = 0x330011. An AND that included
        // alpha would leave it at 0.
        ASSERT_TRUE(BitBlt(d, 0, 0, 2, 1, s, 0, 0, SRCAND));
        EXPECT_EQ(image.pixel(0, 0), 0xFF330011u);
    }
}

TEST(RasterOp, QImageSourcesAndTargets)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgb(1, 2, 3), qRgb(200, 100, 50) });
    // The pixels use the colour table in reverse order, so copying by position instead of by index
    // would swap the two colours.
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    kit::KitBitmap dst = makeBitmap(2, 1, 24);
    DeviceContext d(dst), s(indexed);
    ASSERT_TRUE(BitBlt(d, 0, 0, 2, 1, s, 0, 0, SRCCOPY));
    EXPECT_EQ(std::vector<int>(dst.row(0), dst.row(0) + 6), (std::vector<int> { 50, 100, 200, 3, 2, 1 }));

    // 24-bit bytes onto a BGR888 image keep their order.
    QImage bgr(2, 1, QImage::Format_BGR888);
    bgr.fill(Qt::black);
    DeviceContext b(bgr);
    // The context that was the target above is now the source, so this blit reads the pixels just
    // written.
    ASSERT_TRUE(BitBlt(b, 0, 0, 2, 1, d, 0, 0, SRCCOPY));
    EXPECT_EQ(bgr.pixel(0, 0), qRgb(200, 100, 50));
}

TEST(RasterOp, SharedQImageIsDetachedBeforeWriting)
{
    QImage original(2, 1, QImage::Format_RGB32);
    original.fill(Qt::black);
    // QImage shares its pixel data between copies until one is modified. A blit that wrote without
    // detaching would turn the original white as well.
    QImage copy = original;
    kit::KitBitmap src = makeBitmap(2, 1, 24, 0xFF);
    DeviceContext d(copy), s(src);
    ASSERT_TRUE(BitBlt(d, 0, 0, 2, 1, s, 0, 0, SRCCOPY));
    EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(original.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(RasterOp, RefusesUnknownOperationsAndUnusableContexts)
{
    kit::KitBitmap dst = makeBitmap(2, 2, 8, 7);
    kit::KitBitmap src = makeBitmap(2, 2, 8, 9);
    kit::KitBitmap empty;
    kit::KitBitmap shortBuffer = makeBitmap(2, 2, 8);
    // Two rows of two 8-bit pixels need at least four bytes, so this buffer cannot hold the size
    // its bitmap declares.
    shortBuffer.pixels.resize(3);
    kit::KitBitmap fourBit = makeBitmap(2, 2, 4);
    QImage rgb16(2, 2, QImage::Format_RGB16);
    DeviceContext d(dst), s(src), e(empty), sb(shortBuffer), f(fourBit), q(rgb16);
    // Both contexts are usable here, which leaves the operation code as the only reason for the
    // refusal.
    EXPECT_FALSE(BitBlt(d, 0, 0, 2, 2, s, 0, 0, RasterOp(0x00FF0062)));  // WHITENESS
    EXPECT_FALSE(BitBlt(d, 0, 0, 2, 2, e, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(d, 0, 0, 2, 2, sb, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(d, 0, 0, 2, 2, f, 0, 0, SRCCOPY));
    EXPECT_FALSE(StretchBlt(q, 0, 0, 2, 2, s, 0, 0, 1, 1, SRCCOPY));
    // The refused calls must not have written anything: the target still holds its fill value.
    EXPECT_EQ(indices(dst, 1), (std::vector<int> { 7, 7 }));
    // Nothing to copy is not a failure.
    EXPECT_TRUE(BitBlt(d, 0, 0, 0, 2, s, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(d, 0, 0, 2, 2, s, 0, 0, 0, 2, SRCCOPY));
}

} // namespace
} // namespace gdi::test
