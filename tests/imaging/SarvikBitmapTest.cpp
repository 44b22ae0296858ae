/*
 * Exercises TSarvikBitmap from creation to file loading, mostly by writing raw bytes through
 * KitHandle and reading them back with GetPixel, or the reverse. KitHandle holds the pixel bytes
 * and the palette, so a test can tell what is stored from what an accessor reports. Device
 * contexts and canvases share the Busy state, while row access has its own nesting count and
 * buffers. A failed Create or load is expected to leave the bitmap empty.
 */
#include "imaging/SarvikBitmap.h"

#include "platform/kit/Kit.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

RGBQUAD quad(uint8_t r, uint8_t g, uint8_t b)
{
    return RGBQUAD { b, g, r, 0 };
}

// An 8-bit bitmap whose palette holds pure white at 255 and the stand-in
// colour (253, 252, 253) at 10; pixels use both.
void makeWhitePaletteBitmap(TSarvikBitmap& b)
{
    RGBQUAD palette[256] {};
    // Entry i is (i, i / 2, 0), so index 3 is (3, 1, 0), which a later test expects to survive a
    // palette change.
    for (int i = 0; i < 256; ++i)
        palette[i] = quad(uint8_t(i), uint8_t(i / 2), 0);
    palette[255] = quad(255, 255, 255);
    palette[10] = quad(253, 252, 253);
    ASSERT_TRUE(b.Create(4, 1, palette, 8));
    uint8_t* row = b.KitHandle.row(0);
    row[0] = 255;
    row[1] = 10;
    row[2] = 3;
}

} // namespace

TEST(SarvikBitmap, CreateFreeAndAbsurdSizes)
{
    TSarvikBitmap b;
    EXPECT_EQ(b.Vacant, 1);
    EXPECT_EQ(b.GetHandle(), nullptr);
    int changes = 0;
    b.OnChange = [&] { ++changes; };
    ASSERT_TRUE(b.Create(5, 3, nullptr, 24));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.Width, 5);
    EXPECT_EQ(b.BitsPerPixel, 24);
    // Five pixels of 3 bytes take 15 bytes, rounded up to a multiple of 4.
    EXPECT_EQ(b.GetBytesPerLine(), 16);
    EXPECT_EQ(b.GetHandle(), &b.KitHandle);
    EXPECT_FALSE(b.Create(kit::MaxSide + 1, 2, nullptr, 8));
    // The pixel count is 2^32, which becomes 0 in 32-bit arithmetic, so a size check on a wrapped
    // product would let it through.
    EXPECT_FALSE(b.Create(65536, 65536, nullptr, 8));
    EXPECT_EQ(b.GetHandle(), nullptr) << "a failed Create leaves the bitmap empty";
    EXPECT_EQ(b.Width, 0);
    EXPECT_EQ(b.BitsPerPixel, 0);
}

TEST(SarvikBitmap, GetPixelAtEachDepth)
{
    TSarvikBitmap b;
    ASSERT_TRUE(b.Create(2, 1, nullptr, 24));
    uint8_t* p = b.KitHandle.row(0) + 3;
    p[0] = 0x11;  // B
    p[1] = 0x22;  // G
    p[2] = 0x33;  // R
    // Red ends up in the low byte: the stored bytes 11 22 33 read as 0x112233.
    EXPECT_EQ(b.GetPixel(1, 0), 0x33u + 0x22u * 256 + 0x11u * 65536);
    EXPECT_EQ(b.GetPixel(2, 0), 0u) << "outside";

    ASSERT_TRUE(b.Create(1, 1, nullptr, 32));
    const uint8_t bgra[4] = { 1, 2, 3, 4 };
    std::copy(bgra, bgra + 4, b.KitHandle.row(0));
    // The fourth byte goes on top and the first three follow in stored order, so this is not the
    // little-endian value 0x04030201.
    EXPECT_EQ(b.GetPixel(0, 0), 0x04010203u);

    ASSERT_TRUE(b.Create(1, 1, nullptr, 8));
    b.KitHandle.row(0)[0] = 77;
    EXPECT_EQ(b.GetPixel(0, 0), 77u);

    ASSERT_TRUE(b.Create(9, 1, nullptr, 1));
    // The leftmost pixel is the high bit of a byte, so pixel 8 is bit 7 of byte 1.
    b.KitHandle.row(0)[1] = 0x80;
    EXPECT_EQ(b.GetPixel(8, 0), 0xFFFFFFu) << "1 bpp gives the colour";
}

TEST(SarvikBitmap, DeviceContextIsHandedOutOnce)
{
    TSarvikBitmap b;
    EXPECT_EQ(b.GetDC(), nullptr) << "no pixels, no context";
    ASSERT_TRUE(b.Create(4, 4, nullptr, 8));
    HDC dc = b.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(b.Busy, 1);
    EXPECT_EQ(b.GetDC(), nullptr);
    EXPECT_EQ(b.GetCanvas(), nullptr);
    b.ReleaseDC(nullptr);
    EXPECT_EQ(b.Busy, 1);
    b.ReleaseDC(dc);
    EXPECT_EQ(b.Busy, 0);
    HDC again = b.GetDC();
    EXPECT_NE(again, nullptr);
    b.ReleaseDC(again);

    QPainter* canvas = b.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    // The canvas takes the same single slot as the device context, so each shuts out the other
    // until it is released.
    EXPECT_EQ(b.GetDC(), nullptr);
    b.ReleaseCanvas(canvas);
    EXPECT_EQ(b.Busy, 0);
}

TEST(SarvikBitmap, LineAccessNestsAndWritesRows)
{
    TSarvikBitmap b;
    EXPECT_FALSE(b.BeginLineAccess());
    ASSERT_TRUE(b.Create(6, 3, nullptr, 8));
    EXPECT_EQ(b.GetRow(0), nullptr) << "closed";
    // Asks for three row buffers; the nested call below adds to the count and leaves those three
    // in place.
    ASSERT_TRUE(b.BeginLineAccessN(3));
    ASSERT_TRUE(b.BeginLineAccess());
    EXPECT_EQ(b.LineAccessCount, 2);
    uint8_t* row = b.GetRow(1);
    ASSERT_NE(row, nullptr);
    row[2] = 42;
    // The buffer still holds row 1 with the edit, so this copies the whole changed row to row 2.
    b.PutRow(2);
    EXPECT_EQ(b.GetRowTo(2, 2)[2], 42);
    EXPECT_EQ(b.GetRowTo(0, 3), nullptr) << "only three buffers";
    b.EndLineAccess();
    EXPECT_NE(b.LineBuffers[0], nullptr);
    b.EndLineAccess();
    // One call more than was opened: the count stays at 0 instead of going negative.
    b.EndLineAccess();
    EXPECT_EQ(b.LineAccessCount, 0);
    EXPECT_EQ(b.LineBuffers[0], nullptr);
    EXPECT_EQ(b.GetPixel(2, 2), 42u);
}

TEST(SarvikBitmap, OpenLineBuffersFollowAGrowingBitmap)
{
    TSarvikBitmap b;
    ASSERT_TRUE(b.Create(4, 2, nullptr, 8));
    ASSERT_TRUE(b.BeginLineAccess());
    // The buffer was opened for rows of 4 pixels; without a larger one, row[39] below would lie
    // past its end.
    ASSERT_TRUE(b.ResizeCanvas(40, 3, kit::paletteIndexColor(9)));
    uint8_t* row = b.GetRow(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[39], 9);
    row[39] = 1;
    b.PutRow(0);
    b.EndLineAccess();
    EXPECT_EQ(b.GetPixel(39, 0), 1u);
}

TEST(SarvikBitmap, RowsAndRectanglesCopyOut)
{
    TSarvikBitmap b;
    ASSERT_TRUE(b.Create(3, 2, nullptr, 8));
    const uint8_t packed[8] = { 1, 2, 3, 0, 4, 5, 6, 0 };
    ASSERT_TRUE(b.PutRows(packed, 4, true));
    EXPECT_EQ(b.GetPixel(0, 0), 4u) << "bottom-up: the first buffer row is the last bitmap row";
    uint8_t out[8] {};
    ASSERT_TRUE(b.GetRows(out, 4, false));
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[4], 1);

    ASSERT_TRUE(b.Create(20, 2, nullptr, 1));
    b.KitHandle.row(1)[0] = 0x0F;  // pixels 4..7
    b.KitHandle.row(1)[1] = 0xF0;  // pixels 8..11
    uint8_t bits[8] {};
    // Right and bottom are exclusive: ten pixels, 3 to 12, of row 1. They start in the middle of a
    // byte, so the bits must be shifted to begin at the top bit of the output.
    ASSERT_TRUE(b.GetRect(bits, 4, 3, 1, 13, 2));
    EXPECT_EQ(bits[0], 0x7F);  // pixels 3..10 -> 0 1 1 1 1 1 1 1
    EXPECT_EQ(bits[1], 0x80);  // pixels 11, 12 -> 1 0, the rest cleared
    EXPECT_FALSE(b.GetRect(bits, 4, 0, 0, 21, 1)) << "outside the bitmap";
}

TEST(SarvikBitmap, FillRectKeepsTheRegion)
{
    TSarvikBitmap b;
    ASSERT_TRUE(b.Create(6, 6, nullptr, 8));
    b.SetRegionRect(kit::RegionSet, 0, 0, 2, 2);
    // Edges are exclusive on the right and bottom, so only pixels (3,3) and (4,3) are filled, both
    // outside the region.
    b.FillRect(kit::paletteIndexColor(5), 3, 3, 5, 4);
    EXPECT_EQ(b.GetPixel(3, 3), 5u) << "the fill is not clipped by the bitmap's own region";
    EXPECT_EQ(b.GetPixel(4, 3), 5u);
    EXPECT_EQ(b.GetPixel(5, 3), 0u);
    EXPECT_EQ(b.GetPixel(3, 4), 0u);
    QRegion kept;
    ASSERT_TRUE(b.GetRegionHandle(kept, false));
    EXPECT_EQ(kept, QRegion(0, 0, 2, 2));

    b.FillRect(kit::paletteIndexColor(7), 4, 4, 4, 6);  // empty rectangle
    b.FillRect(kit::paletteIndexColor(7), 10, 10, 12, 12);  // outside
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_NE(b.GetPixel(x, y), 7u) << x << "," << y;
    // With true the region is still handed out but the bitmap gives it up, so the next request
    // fails.
    ASSERT_TRUE(b.GetRegionHandle(kept, true));
    EXPECT_FALSE(b.GetRegionHandle(kept, false)) << "freed";
}

TEST(SarvikBitmap, ResizeCanvasGrowsAndCrops)
{
    TSarvikBitmap b;
    ASSERT_TRUE(b.Create(3, 2, nullptr, 24));
    b.FillRect(0x102030, 0, 0, 3, 2);
    b.SetRegionRect(kit::RegionSet, 1, 0, 3, 2);
    int changes = 0;
    b.OnChange = [&] { ++changes; };
    ASSERT_TRUE(b.ResizeCanvas(5, 4, 0x0000FF));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.Width, 5);
    EXPECT_EQ(b.Height, 4);
    EXPECT_EQ(b.GetPixel(2, 1), 0x102030u);
    EXPECT_EQ(b.GetPixel(3, 0), 0x0000FFu);
    EXPECT_EQ(b.GetPixel(0, 3), 0x0000FFu);
    QRegion region;
    ASSERT_TRUE(b.GetRegionHandle(region, false));
    // QRegion takes a width and height where SetRegionRect takes right and bottom edges, so the
    // edges 1, 0, 3, 2 set above are the same area as 1, 0, 2, 2 here.
    EXPECT_EQ(region, QRegion(1, 0, 2, 2));

    ASSERT_TRUE(b.ResizeCanvas(2, 1, 0));
    EXPECT_EQ(b.Width, 2);
    EXPECT_EQ(b.Height, 1);
    EXPECT_EQ(b.GetPixel(1, 0), 0x102030u);
    ASSERT_TRUE(b.GetRegionHandle(region, false));
    EXPECT_EQ(region, QRegion(1, 0, 1, 1)) << "cut to the smaller bitmap";

    TSarvikBitmap empty;
    // A depth set while there are no pixels is remembered and decides the format ResizeCanvas
    // creates.
    empty.SetBitsPerPixel(8);
    ASSERT_TRUE(empty.ResizeCanvas(3, 3, 0));
    EXPECT_EQ(empty.BitsPerPixel, 8);
}

TEST(SarvikBitmap, SetColorSpaceConvertsOnlyWhenTheTagChanges)
{
    TSarvikBitmap b;
    ASSERT_TRUE(b.Create(2, 3, nullptr, 24));
    b.FillRect(0x010203, 0, 0, 2, 3);  // R 3, G 2, B 1 -> bytes 1, 2, 3
    ASSERT_TRUE(b.SetColorSpace(0));
    EXPECT_EQ(b.KitHandle.row(0)[0], 1);
    ASSERT_TRUE(b.SetColorSpace(kit::ColorSpaceRgb));
    EXPECT_EQ(b.ColorSpace, kit::ColorSpaceRgb);
    // Bytes 3 to 5 of a row are its second pixel; 1, 2, 3 has become 3, 2, 1. Looking at the last
    // pixel of the last row shows that the conversion got to the end of the image.
    EXPECT_EQ(b.KitHandle.row(2)[3], 3);
    EXPECT_EQ(b.KitHandle.row(2)[5], 1);
    EXPECT_FALSE(b.SetColorSpace(99));
    EXPECT_EQ(b.ColorSpace, kit::ColorSpaceRgb);
    ASSERT_TRUE(b.SetColorSpace(kit::ColorSpaceBgr));
    EXPECT_EQ(b.KitHandle.row(1)[0], 1);

    TSarvikBitmap eight;  // 8-bit rows are indices: only the tag changes
    ASSERT_TRUE(eight.Create(2, 1, nullptr, 8));
    eight.KitHandle.row(0)[1] = 9;
    ASSERT_TRUE(eight.SetColorSpace(kit::ColorSpaceHls));
    EXPECT_EQ(eight.KitHandle.row(0)[1], 9);
}

TEST(SarvikBitmap, EightToEightKeepsPureWhite)
{
    TSarvikBitmap b;
    makeWhitePaletteBitmap(b);
    ASSERT_TRUE(b.ChangeColorResolution(8, kit::ColorResOptimizedPalette, 250, nullptr));
    RGBQUAD palette[256] {};
    b.GetPalette(0, 256, palette);
    // Optimizing may renumber the entries, so colours are checked through the new palette and not
    // by index.
    const uint8_t white = b.KitHandle.row(0)[0];
    EXPECT_EQ(palette[white], quad(255, 255, 255));
    EXPECT_EQ(palette[b.KitHandle.row(0)[1]], quad(255, 255, 255)) << "the stand-in colour comes back as white";
    EXPECT_EQ(palette[b.KitHandle.row(0)[2]], quad(3, 1, 0));

    // Onto a given palette that has white: white pixels find it.
    RGBQUAD target[256] {};
    target[0] = quad(0, 0, 0);
    target[1] = quad(255, 255, 255);
    TSarvikBitmap c;
    makeWhitePaletteBitmap(c);
    // With two target colours, black and white, white has to come out as index 1.
    ASSERT_TRUE(c.ChangeColorResolution(8, kit::ColorResUserPalette, 2, target));
    EXPECT_EQ(c.GetPixel(0, 0), 1u);
    c.GetPalette(0, 256, palette);
    EXPECT_EQ(palette[1], quad(255, 255, 255));
}

TEST(SarvikBitmap, DepthChangesAndConvertedCopies)
{
    TSarvikBitmap b;
    ASSERT_TRUE(b.Create(4, 2, nullptr, 24));
    b.FillRect(0x0000FF, 0, 0, 2, 2);
    b.FillRect(0x00FF00, 2, 0, 4, 2);
    b.SetBitsPerPixel(8);
    EXPECT_EQ(b.BitsPerPixel, 8);
    EXPECT_NE(b.GetPixel(0, 0), b.GetPixel(3, 1));
    TSarvikBitmap wide;
    // The target's own depth of 24 is kept, while its 1 x 1 size gives way to the source's 4 x 2.
    ASSERT_TRUE(wide.Create(1, 1, nullptr, 24));
    ASSERT_TRUE(b.CopyConvertedTo(wide));
    EXPECT_EQ(wide.Width, 4);
    EXPECT_EQ(wide.GetPixel(0, 1), 0x0000FFu);
    EXPECT_EQ(wide.GetPixel(3, 0), 0x00FF00u);
}

TEST(SarvikBitmap, CopyFromCreatesAnEmptyTarget)
{
    TSarvikBitmap src;
    RGBQUAD palette[256] {};
    palette[6] = quad(1, 2, 3);
    ASSERT_TRUE(src.Create(5, 4, palette, 8));
    src.FillRect(kit::paletteIndexColor(6), 1, 1, 3, 3);
    src.ColorSpace = 4;
    TSarvikBitmap dst;
    ASSERT_TRUE(dst.CopyFrom(src, gdi::SRCCOPY));
    EXPECT_EQ(dst.Width, 5);
    EXPECT_EQ(dst.BitsPerPixel, 8);
    EXPECT_EQ(dst.GetPixel(2, 2), 6u);
    EXPECT_EQ(dst.KitHandle.palette[6], palette[6]);
    EXPECT_EQ(dst.ColorSpace, 4);
    EXPECT_EQ(src.Busy, 0);
    EXPECT_EQ(dst.Busy, 0);

    HDC held = src.GetDC();
    EXPECT_FALSE(dst.CopyFrom(src, gdi::SRCCOPY)) << "the source's context is out";
    src.ReleaseDC(held);
}

TEST(SarvikBitmap, SizeRotateFlipAndMirror)
{
    TSarvikBitmap b;
    ASSERT_TRUE(b.Create(3, 1, nullptr, 8));
    b.KitHandle.row(0)[0] = 1;
    int changes = 0;
    b.OnChange = [&] { ++changes; };
    // Doubling both sides turns pixel 0 into a 2 x 2 block at the top left, which the steps below
    // move around.
    ASSERT_TRUE(b.SetSize(6, 2, false));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.GetPixel(1, 1), 1u);
    // 9000 is a quarter turn clockwise: 6 x 2 becomes 2 x 6 and the block on the left edge moves
    // to the top.
    ASSERT_TRUE(b.Rotate(9000, true, 0));
    EXPECT_EQ(b.Width, 2);
    EXPECT_EQ(b.Height, 6);
    EXPECT_EQ(b.GetPixel(1, 0), 1u);
    ASSERT_TRUE(b.Flip());
    EXPECT_EQ(b.GetPixel(1, 5), 1u);
    ASSERT_TRUE(b.Reverse());
    EXPECT_EQ(b.GetPixel(0, 5), 1u);
    b.SetFlipped(1);
    EXPECT_EQ(b.GetPixel(0, 0), 1u);
    EXPECT_EQ(b.Flipped, 1);
}

TEST(SarvikBitmap, PixelBlocksRoundTrip)
{
    for (uint8_t mode : { uint8_t(0), uint8_t(2) }) {
        SCOPED_TRACE(int(mode));
        TSarvikBitmap b;
        ASSERT_TRUE(b.Create(7, 3, nullptr, 24));
        for (size_t i = 0; i < b.KitHandle.pixels.size(); ++i)
            b.KitHandle.pixels[i] = uint8_t(i * 7);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        ASSERT_TRUE(b.SavePixels(buffer, mode));
        // Two blocks lie back to back in the buffer, so the first load has to stop exactly where
        // its block ends or the second reads wrong bytes.
        ASSERT_TRUE(b.SaveRectPixels(buffer, mode, 2, 1, 5, 3));
        buffer.seek(0);
        TSarvikBitmap c;
        ASSERT_TRUE(c.Create(7, 3, nullptr, 24));
        ASSERT_TRUE(c.LoadPixels(buffer, mode));
        EXPECT_EQ(c.KitHandle.pixels, b.KitHandle.pixels);
        TSarvikBitmap rect;
        // LoadPixels takes the size from the bitmap it fills: columns 2 to 4 and rows 1 to 2 make
        // 3 x 2.
        ASSERT_TRUE(rect.Create(3, 2, nullptr, 24));
        ASSERT_TRUE(rect.LoadPixels(buffer, mode));
        EXPECT_EQ(rect.GetPixel(0, 0), b.GetPixel(2, 1));
        EXPECT_EQ(rect.GetPixel(2, 1), b.GetPixel(4, 2));
    }
}

TEST(SarvikBitmap, LoadedPaletteKeepsPureWhiteAndDeepFilesBecome24)
{
    lumora::test::ScratchDir dir;
    QImage indexed(4, 2, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Entry 1 is (10, 0, 0), the colour expected of the background pixels below.
    for (int i = 0; i < 256; ++i)
        table << qRgb(i % 200 * 10 % 250, i / 200, 0);  // 256 entries: an 8-bit file
    table[3] = qRgb(255, 255, 255);
    table[4] = qRgb(253, 252, 253);
    indexed.setColorTable(table);
    indexed.fill(1);
    indexed.setPixel(0, 0, 3);
    indexed.setPixel(1, 0, 4);
    const QString palettePath = dir.file("white.bmp");
    ASSERT_TRUE(indexed.save(palettePath, "BMP"));

    TSarvikBitmap b;
    ASSERT_EQ(b.LoadFromFile(palettePath), 1);
    ASSERT_EQ(b.BitsPerPixel, 8);
    RGBQUAD palette[256] {};
    b.GetPalette(0, 256, palette);
    EXPECT_EQ(palette[b.GetPixel(0, 0)], quad(255, 255, 255));
    EXPECT_EQ(palette[b.GetPixel(1, 0)], quad(255, 255, 255));
    EXPECT_EQ(palette[b.GetPixel(2, 1)], quad(10, 0, 0));

    QImage deep(3, 2, QImage::Format_ARGB32);
    deep.fill(qRgba(1, 2, 3, 255));
    const QString deepPath = dir.file("deep.png");
    ASSERT_TRUE(deep.save(deepPath, "PNG"));
    TSarvikBitmap d;
    ASSERT_EQ(d.LoadFromFileEx(deepPath, true), 1);
    EXPECT_EQ(d.BitsPerPixel, 24);
    EXPECT_EQ(d.GetPixel(2, 1), 0x030201u);

    // A failed load drops the image loaded before.
    EXPECT_EQ(d.LoadFromFile(dir.file("missing.png")), 0);
    EXPECT_EQ(d.GetHandle(), nullptr);
}
