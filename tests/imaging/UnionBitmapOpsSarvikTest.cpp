// Copies between a union bitmap and memory bitmaps or packed buffers, the
// mirror, tile painting and saving through the kit.
#include "UnionBitmapOpsTestSupport.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace opstest;

namespace {

// The tests here move pixels between a tiled union bitmap and flat storage, either a memory bitmap
// or a packed byte buffer, and then through mirroring, painting and saving. Most images are wider
// than 480 pixels, so a transfer has to be split at a tile edge. Two contracts recur: whether a
// call captures tiles for undo itself or leaves that to its caller, and what it does while the
// memory bitmap's context is held by someone else. Held contexts are released before a test ends.
class UnionBitmapOpsSarvikTest : public ::testing::Test {
protected:
    void SetUp() override { scratch.redirectUserFolders(); }

    // Writes one byte per pixel straight into the rows, so it suits 8-bit bitmaps. The value x + 3
    // * y wraps at 256, and expected values have to wrap the same way.
    static void pattern(TSarvikBitmap& bitmap)
    {
        for (int32_t y = 0; y < bitmap.Height; ++y)
            for (int32_t x = 0; x < bitmap.Width; ++x)
                bitmap.KitHandle.row(y)[x] = uint8_t(x + 3 * y);
    }

    lumora::test::ScratchDir scratch;
};

TEST_F(UnionBitmapOpsSarvikTest, DrawSarvikPlacesARectangleAcrossTiles)
{
    const auto palette = greyPalette();
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(600, 10, palette.data(), 8));
    // Uncovered pixels then read 0, which lets the checks just outside the rectangle tell
    // background from copied pixels.
    image.BackgroundColor = 0;
    TSarvikBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(50, 10, palette.data(), 8));
    pattern(bitmap);
    image.UndoManager->BeginStep(0);

    // Twenty columns from 470 reach 489 and so cross the tile edge at 480. Source (5, 1) lands on
    // (470, 2), and source (24, 4) on (489, 5) with 24 + 12 = 36.
    ASSERT_TRUE(image.DrawSarvik(470, 2, bitmap, 5, 1, 20, 4, gdi::SRCCOPY));

    EXPECT_EQ(pixel(image, 470, 2), uint32_t(5 + 3));
    EXPECT_EQ(pixel(image, 489, 5), uint32_t(24 + 12));
    EXPECT_EQ(pixel(image, 490, 5), 0u);
    EXPECT_EQ(pixel(image, 470, 6), 0u);
    EXPECT_EQ(capturedTiles(image), 0);  // tile-wise: the caller captures
    EXPECT_EQ(image.TileStates[0][1].Blank, 0);
}

TEST_F(UnionBitmapOpsSarvikTest, ABusyBitmapIsCopiedRowByRow)
{
    const auto palette = greyPalette();
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(20, 10, palette.data(), 8));
    TSarvikBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(20, 10, palette.data(), 8));
    pattern(bitmap);
    // While this context is held, DrawSarvik has to take its other path, copying rows instead of
    // drawing through the context.
    HDC held = bitmap.GetDC();  // the bitmap's context is in use elsewhere
    ASSERT_NE(held, nullptr);
    image.UndoManager->BeginStep(0);

    ASSERT_TRUE(image.DrawSarvik(2, 3, bitmap, 0, 0, 5, 5, gdi::SRCAND));  // the row copy takes SRCCOPY

    EXPECT_EQ(pixel(image, 2, 3), 0u);
    EXPECT_EQ(pixel(image, 6, 7), uint32_t(4 + 12));
    // The row path captures the tile itself, whereas the tile-wise path in the test above leaves
    // that to the caller. Code that captures beforehand must allow for both.
    EXPECT_EQ(capturedTiles(image), 1);
    bitmap.ReleaseDC(held);
}

TEST_F(UnionBitmapOpsSarvikTest, AssignAndCopyBackRoundTrip)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(500, 6, nullptr, 24));
    TSarvikBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(500, 6, nullptr, 24));
    // 500 pixels of three bytes make 1500 bytes a row; the factor 7 makes neighbouring bytes
    // differ, so shifted or swapped channels show.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t i = 0; i < 1500; ++i)
            bitmap.KitHandle.row(y)[i] = uint8_t(i * 7 + y);
    bitmap.ColorSpace = 1;

    ASSERT_TRUE(image.AssignFromSarvik(bitmap, gdi::SRCCOPY));
    EXPECT_EQ(image.ColorSpace, 1);

    TSarvikBitmap back;
    ASSERT_TRUE(back.Create(500, 6, nullptr, 24));
    // The round trip compares the whole pixel buffers, so both directions must split and join the
    // rows at column 480 without losing a byte.
    ASSERT_TRUE(image.CopyToSarvik(back, 0, 0, 0, 0, 500, 6, gdi::SRCCOPY));
    EXPECT_EQ(back.KitHandle.pixels, bitmap.KitHandle.pixels);

    // From an offset: the image takes the bitmap's pixels from (10, 2) on.
    TUnionBitmap shifted;
    ASSERT_TRUE(shifted.Create(500, 6, nullptr, 24));
    ASSERT_TRUE(shifted.AssignFromSarvikOffset(bitmap, 10, 2, gdi::SRCCOPY));
    EXPECT_EQ(pixel(shifted, 0, 0), pixel(image, 10, 2));

    // In this direction a held context makes the call fail; there is no row-by-row fallback as in
    // DrawSarvik.
    HDC held = back.GetDC();
    EXPECT_FALSE(image.CopyToSarvik(back, 0, 0, 0, 0, 5, 5, gdi::SRCCOPY));
    back.ReleaseDC(held);
}

TEST_F(UnionBitmapOpsSarvikTest, CopyToSarvikReadsAtTheSourceAndDrawsAtTheDestination)
{
    const auto palette = greyPalette();
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(600, 12, palette.data(), 8));
    TSarvikBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(600, 12, palette.data(), 8));
    pattern(bitmap);
    ASSERT_TRUE(image.AssignFromSarvik(bitmap, gdi::SRCCOPY));

    TSarvikBitmap target;
    ASSERT_TRUE(target.Create(40, 9, palette.data(), 8));
    // The fill gives pixels outside the copied rectangle a known value, so a copy that spills over
    // is noticed.
    target.FillRect(kit::paletteIndexColor(250), 0, 0, 40, 9);
    // Image (470, 3) onwards, across a tile edge, to (7, 2) of the target.
    ASSERT_TRUE(image.CopyToSarvik(target, 7, 2, 470, 3, 20, 5, gdi::SRCCOPY));

    for (int32_t y = 0; y < 9; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool inside = x >= 7 && x < 27 && y >= 2 && y < 7;
            // Target (7, 2) shows image (470, 3): 470 + 9 = 479, which wraps to 223 in a byte. The
            // cast repeats the wrap that the pattern had.
            const uint32_t want = inside ? uint8_t((470 + x - 7) + 3 * (3 + y - 2)) : 250u;
            ASSERT_EQ(target.GetPixel(x, y), want) << x << "," << y;
        }
}

TEST_F(UnionBitmapOpsSarvikTest, PutRowsFillsEveryTileFromAPackedBuffer)
{
    for (const bool bottomUp : {false, true}) {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(500, 3, nullptr, 8));
        const int32_t stride = 500;
        std::vector<uint8_t> buffer(size_t(stride) * 3);
        // 251 does not divide the row length of 500, so the rows start differently, with 0, 249
        // and 247, and a wrong row order cannot pass.
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = uint8_t(i % 251);
        image.UndoManager->BeginStep(0);

        EXPECT_TRUE(image.PutRows(buffer.data(), stride, bottomUp));

        // Bottom-up means that the buffer's last row is the top of the image, so pixel (0, 0)
        // comes from buffer[1000]. The middle row is the same in both orders.
        const size_t firstRow = bottomUp ? 2 : 0;
        EXPECT_EQ(pixel(image, 0, 0), buffer[firstRow * stride]);
        EXPECT_EQ(pixel(image, 499, 0), buffer[firstRow * stride + 499]);
        EXPECT_EQ(pixel(image, 481, 1), buffer[stride + 481]);
        // PutRows captures nothing even with a step open; a caller that wants it undoable has to
        // capture the tiles first.
        EXPECT_EQ(capturedTiles(image), 0);
        for (const auto& tile : image.Tiles[0])
            EXPECT_EQ(tile->Busy, 0);  // every hold released
    }
}

// A buffer that cannot hold the image's rows is refused before any tile is
// touched: the image keeps its pixels and the caller hears of it.
TEST_F(UnionBitmapOpsSarvikTest, PutRowsRefusesAMissingBufferOrShortRows)
{
    struct Case {
        int32_t width;
        uint16_t bpp;
        int32_t stride;
        bool buffer;
    };
    // Each case breaks one rule: 499 and 59 are one byte short of a row, the third has a good
    // stride but no buffer, and 9 one-bit pixels need two bytes, not one.
    for (const Case& c : {Case {500, 8, 499, true}, Case {20, 24, 59, true}, Case {20, 24, 60, false},
             Case {9, 1, 1, true}}) {
        TUnionBitmap image;
        ASSERT_TRUE(image.Create(c.width, 2, nullptr, c.bpp));
        image.FillRect(0x7F7F7F, 0, 0, c.width, 2);
        // The filler 0x11 differs from the 0x7F already in the image, so any row that was copied
        // after all would show.
        std::vector<uint8_t> rows(size_t(c.stride + 4) * 2, 0x11);
        EXPECT_FALSE(image.PutRows(c.buffer ? rows.data() : nullptr, c.stride, false)) << c.width << " " << c.bpp;
        if (c.bpp != 1) {
            EXPECT_EQ(pixel(image, 0, 0), c.bpp == 8 ? 0x7Fu : 0x7F7F7Fu) << c.width;
        }
    }
}

TEST_F(UnionBitmapOpsSarvikTest, PutRectAndGetRectUseTheRectangleOnly)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(20, 10, nullptr, 24));
    const uint8_t in[2][9] = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, 12, 13, 14, 15, 16, 17, 18, 19}};
    image.UndoManager->BeginStep(0);
    // The rectangle is given by its edges, right and bottom exclusive: columns 4 to 6 and rows 5
    // to 6, three pixels or 9 bytes a row.
    ASSERT_TRUE(image.PutRect(&in[0][0], 9, 4, 5, 7, 7));
    EXPECT_EQ(capturedTiles(image), 1);
    EXPECT_EQ(pixel(image, 4, 5), 0x010203u);
    // The third pixel of the second row holds 17, 18, 19, which is 0x11, 0x12, 0x13 with blue
    // first.
    EXPECT_EQ(pixel(image, 6, 6), 0x111213u);
    EXPECT_EQ(pixel(image, 7, 6), 0xFFFFFFu);

    uint8_t out[2][9] {};
    ASSERT_TRUE(image.GetRect(&out[0][0], 9, 4, 5, 7, 7));
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);

    // A rectangle outside the image is refused before any byte moves.
    EXPECT_FALSE(image.PutRect(&in[0][0], 9, 18, 5, 21, 7));
    // One rectangle ends at column 21 of 20 and the other starts at -1, so both ends of the range
    // are covered.
    EXPECT_FALSE(image.GetRect(&out[0][0], 9, -1, 0, 2, 2));
}

TEST_F(UnionBitmapOpsSarvikTest, PutRectOnOneBitStartsAtAWholeByte)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(32, 2, nullptr, 1));
    const uint8_t in[2] = {0x0F, 0xA0};
    // The two bytes fill pixels 8 to 23 of row 1, highest bit leftmost: 0x0F gives four zeros and
    // then ones from pixel 12, and 0xA0 gives one, zero, one from pixel 16.
    ASSERT_TRUE(image.PutRect(in, 2, 8, 1, 24, 2));
    EXPECT_EQ(pixel(image, 11, 1), 0u);
    EXPECT_EQ(pixel(image, 12, 1), 1u);
    EXPECT_EQ(pixel(image, 16, 1), 1u);
    EXPECT_EQ(pixel(image, 17, 1), 0u);
    // The width is still 16, but a left edge of 3 falls inside a byte, and the call refuses it.
    EXPECT_FALSE(image.PutRect(in, 2, 3, 1, 19, 2));
}

TEST_F(UnionBitmapOpsSarvikTest, MirrorHorizontalReversesEveryRow)
{
    const auto palette = greyPalette();
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(500, 3, palette.data(), 8));
    fill(image, [](int32_t x, int32_t y) { return uint32_t(x + y) & 0xFF; });
    image.UndoManager->BeginStep(0);
    // The tiles are 480 and 20 pixels wide, so reversing a row carries pixels across the edge:
    // column 20 receives column 479, whose value is 223 after the mask. Both tiles change and both
    // are captured by the call itself.
    image.MirrorHorizontal();
    EXPECT_EQ(pixel(image, 0, 1), uint32_t(499 + 1) & 0xFF);
    EXPECT_EQ(pixel(image, 499, 2), 2u);
    EXPECT_EQ(pixel(image, 20, 0), 479u & 0xFF);
    EXPECT_EQ(capturedTiles(image), 2);
}

TEST_F(UnionBitmapOpsSarvikTest, PaintTilesScalesEachTileIntoTheContext)
{
    const auto palette = greyPalette();
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(960, 4, palette.data(), 8));
    fill(image, [](int32_t x, int32_t) { return x < 480 ? 10u : 20u; });
    TSarvikBitmap target;
    ASSERT_TRUE(target.Create(100, 10, palette.data(), 8));
    HDC dc = target.GetDC();
    ASSERT_TRUE(image.PaintTiles(dc, 2, 1, 96, 8, 0));
    // The context is given back before the rows are read directly, so that the drawing has
    // finished with the bitmap.
    target.ReleaseDC(dc);
    // sx = 0.1: tile 0 to x 2..49, tile 1 to x 50..97.
    EXPECT_EQ(target.KitHandle.row(1)[2], 10);
    EXPECT_EQ(target.KitHandle.row(8)[49], 10);
    EXPECT_EQ(target.KitHandle.row(8)[50], 20);
    EXPECT_EQ(target.KitHandle.row(8)[97], 20);
    // Column 98 and row 9 are the first ones past the painted 96 by 8 area at (2, 1) and must keep
    // the 0 they had.
    EXPECT_EQ(target.KitHandle.row(8)[98], 0);
    EXPECT_EQ(target.KitHandle.row(9)[50], 0);
}

TEST_F(UnionBitmapOpsSarvikTest, SaveToFileWritesWhatTheImageHolds)
{
    auto palette = greyPalette();
    palette[9] = RGBQUAD {0, 0, 255, 0};
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(500, 7, palette.data(), 8));
    // Column 490 lies in the second tile and is the only red one near it; its neighbours hold grey
    // 89 and 91, so a save that misplaced the tile edge would miss it.
    fill(image, [](int32_t x, int32_t) { return x == 490 ? 9u : uint32_t(x % 200); });
    const QString path = scratch.file("saved.png");

    ASSERT_TRUE(image.SaveToFile(path, kit::Png, 300));

    kit::KitBitmap loaded;
    ASSERT_EQ(kit::LoadFile(path, loaded, 0, nullptr), kit::Success);
    ASSERT_EQ(loaded.width, 500);
    ASSERT_EQ(loaded.height, 7);
    // The kit call takes the row first and then the column, the reverse of the pixel helper used
    // elsewhere.
    EXPECT_EQ(kit::GetPixelColor(loaded, 3, 490), 0x000000FFu);  // red as 0x00BBGGRR
    EXPECT_EQ(kit::GetPixelColor(loaded, 6, 120), 0x00787878u);
    // Saving does not create missing folders; the failure comes back as false.
    EXPECT_FALSE(image.SaveToFile(scratch.file("missing/dir/x.png"), kit::Png, 300));
}

} // namespace
