/*
 * Exercises the kit's basic bitmap calls: creating, copying, moving, row and pixel access,
 * palettes, combining and turning the view. Bitmaps are built with make from a list of pixel
 * values and mostly read back with values, so the expectations stay free of row padding. Calls
 * report Success, and refusals are checked as codes below 1.
 */
#include "KitTestUtil.h"

using namespace kittest;

TEST(KitBitmap, CreateLaysOutPaddedZeroedRows)
{
    struct Case {
        int bpp, width, bytesPerLine;
    };
    // Rows are padded to 4 bytes: 33 pixels at 1 bit need 5 bytes and take 8, while 3 pixels at 32
    // bits fill 12 exactly.
    for (const Case& c : { Case { 1, 33, 8 }, Case { 4, 9, 8 }, Case { 8, 5, 8 }, Case { 16, 3, 8 },
             Case { 24, 5, 16 }, Case { 32, 3, 12 } }) {
        SCOPED_TRACE(c.bpp);
        kit::KitBitmap b;
        ASSERT_EQ(kit::CreateBitmap(b, kit::MemoryConventional, c.width, 3, c.bpp), kit::Success);
        EXPECT_TRUE(b.allocated);
        EXPECT_EQ(b.bytesPerLine, c.bytesPerLine);
        EXPECT_EQ(b.pixels.size(), size_t(c.bytesPerLine) * 3);
        EXPECT_TRUE(std::all_of(b.pixels.begin(), b.pixels.end(), [](uint8_t v) { return v == 0; }));
        // Depths up to 8 have 2^bpp colours, deeper ones none.
        EXPECT_EQ(b.colors, c.bpp <= 8 ? 1 << c.bpp : 0);
    }
    kit::KitBitmap mono;
    kit::CreateBitmap(mono, 1, 1, 1, 1);
    EXPECT_EQ(mono.palette[0], (kit::RgbQuad { 0, 0, 0, 0 }));
    EXPECT_EQ(mono.palette[1], (kit::RgbQuad { 255, 255, 255, 0 }));
}

TEST(KitBitmap, AbsurdOrBadRequestsAreRefused)
{
    struct Case {
        int64_t w, h;
        int bpp;
    };
    for (const Case& c : { Case { 0, 1, 8 }, Case { 5, -1, 8 }, Case { int64_t(kit::MaxSide) + 1, 1, 1 },
             Case { 65536, 65536, 1 }, Case { 4, 4, 7 }, Case { 4, 4, 0 } }) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "@" << c.bpp);
        // Starts from a valid bitmap, to show that a refused request also empties the target.
        kit::KitBitmap b = make(8, 2, 2, { 1, 2, 3, 4 });
        EXPECT_LT(kit::CreateBitmap(b, 1, int32_t(c.w), int32_t(c.h), c.bpp), 1);
        EXPECT_FALSE(b.allocated);
        EXPECT_TRUE(b.pixels.empty());
    }
}

TEST(KitBitmap, CopyIsIndependentAndMoveEmptiesTheSource)
{
    kit::KitBitmap a = make(8, 3, 1, { 1, 2, 3 });
    kit::KitBitmap b;
    ASSERT_EQ(kit::CopyBitmap(b, a), kit::Success);
    setValue(b, 0, 0, 9);
    EXPECT_EQ(values(a), (std::vector<int> { 1, 2, 3 }));
    kit::KitBitmap c;
    ASSERT_EQ(kit::MoveBitmap(c, b), kit::Success);
    EXPECT_FALSE(b.allocated);
    EXPECT_EQ(values(c), (std::vector<int> { 9, 2, 3 }));
}

TEST(KitBitmap, RowsPixelDataAndColours)
{
    kit::KitBitmap b = make(24, 3, 2, { 1, 2, 3, 4, 5, 6 });
    uint8_t row[16] {};
    ASSERT_EQ(kit::GetRow(b, row, 1, sizeof row), kit::Success);
    EXPECT_EQ(row[3], 5);
    row[0] = 77;
    ASSERT_EQ(kit::PutRow(b, row, 0, 3), kit::Success) << "a short count writes only the first bytes";
    EXPECT_EQ(b.row(0)[0], 77);
    EXPECT_EQ(b.row(0)[3], 2);
    uint8_t part[3] {};
    ASSERT_EQ(kit::GetPixelData(b, part, 1, 2, 3), kit::Success);
    EXPECT_EQ(part[0], 6);
    EXPECT_LT(kit::GetRow(b, row, 2, sizeof row), 1);
    EXPECT_LT(kit::GetPixelData(b, part, 0, 3, 3), 1);
    // The arguments are row, then column. The value 5 is stored as blue 5, green 10, red 15, and
    // red ends up in the low byte.
    EXPECT_EQ(kit::GetPixelColor(b, 1, 1), 15u | 10u << 8 | 5u << 16);

    kit::KitBitmap nibble = make(4, 3, 1, { 0, 15, 8 });
    EXPECT_EQ(kit::GetPixelColor(nibble, 0, 1), 0xFFFFFFu);
    // A 4-bit index maps to a grey of 17 times its value: 8 * 17 = 136 = 0x88.
    EXPECT_EQ(kit::GetPixelColor(nibble, 0, 2), 0x888888u);
    EXPECT_EQ(kit::GetPixelColor(nibble, 5, 0), 0u) << "outside";
}

TEST(KitBitmap, PaletteRangesAreClipped)
{
    kit::KitBitmap b = make(8, 1, 1, {});
    kit::RgbQuad entries[4] = { { 1, 1, 1, 0 }, { 2, 2, 2, 0 }, { 3, 3, 3, 0 }, { 4, 4, 4, 0 } };
    // Indices 254 and 255 take the first two entries, and the other two fall off the end.
    ASSERT_EQ(kit::SetPalette(b, 254, 4, entries), kit::Success);
    EXPECT_EQ(b.palette[255], entries[1]);
    kit::RgbQuad out[4] {};
    ASSERT_EQ(kit::GetPalette(b, -2, 4, out), kit::Success);
    // Indices -2 and -1 do not exist, so out[0] and out[1] stay untouched and out[2] receives
    // entry 0.
    EXPECT_EQ(out[2], b.palette[0]);
    EXPECT_EQ(out[0], (kit::RgbQuad {}));
}

TEST(KitBitmap, CombineCopiesAClippedRectangle)
{
    for (int bpp : { 1, 4, 8, 24 }) {
        SCOPED_TRACE(bpp);
        kit::KitBitmap src = make(bpp, 3, 3, { 1, 2, 3, 4, 5, 6, 7, 8, 9 });
        kit::KitBitmap dst = make(bpp, 4, 2, {});
        // Column 0 of the source falls off at x = -1, and its row 0 lands in the last row, so 2
        // and 3 arrive. The size 10 x 10 is cut to what both bitmaps have.
        ASSERT_EQ(kit::CombineBitmap(dst, -1, 1, 10, 10, src, 0, 0, kit::CombineCopy), kit::Success);
        EXPECT_EQ(values(dst), masked({ 0, 0, 0, 0, 2, 3, 0, 0 }, bpp));
    }
    kit::KitBitmap same = make(8, 2, 3, { 1, 2, 3, 4, 5, 6 });
    // Rows 0 and 1 move down by one. Copying from the top would overwrite row 1 before it is read
    // and give 1, 2 three times.
    ASSERT_EQ(kit::CombineBitmap(same, 0, 1, 2, 2, same, 0, 0, kit::CombineCopy), kit::Success);
    EXPECT_EQ(values(same), (std::vector<int> { 1, 2, 1, 2, 3, 4 })) << "overlap inside one bitmap";
    kit::KitBitmap deep = make(24, 1, 1, {});
    EXPECT_LT(kit::CombineBitmap(deep, 0, 0, 1, 1, same, 0, 0, kit::CombineCopy), 1) << "depths differ";
}

TEST(KitBitmap, ViewPerspectiveBecomesTopDown)
{
    kit::KitBitmap b = make(8, 2, 2, { 1, 2, 3, 4 });
    // Changes just the label, so the conversion below has to swap the rows.
    b.viewPerspective = kit::BottomLeft;
    ASSERT_EQ(kit::ChangeViewPerspective(b, kit::TopLeft), kit::Success);
    EXPECT_EQ(b.viewPerspective, kit::TopLeft);
    EXPECT_EQ(values(b), (std::vector<int> { 3, 4, 1, 2 }));
}
