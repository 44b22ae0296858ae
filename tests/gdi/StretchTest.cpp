/*
 * Checks which source pixel StretchBlt picks for each target pixel when it shrinks, enlarges,
 * mirrors or clips. Sources are mostly filled so that a stored value tells the column or row it
 * came from, and the target is compared with positions worked out beforehand. The first three
 * tests share one table of ratios, applied to columns, rows and other depths. The later ones add
 * negative extents, runs that reach outside either bitmap, a combining operation under a clip
 * rectangle, and extents near the limits of int.
 */
#include "GdiTestUtil.h"

#include <gtest/gtest.h>

namespace gdi::test {
namespace {

struct Ratio {
    int source;
    int target;
    std::vector<int> taken;  // source pixel of each target pixel, worked out by hand
};

// floor(k * source / target) for every target pixel k.
const Ratio kRatios[] = {
    { 4, 2, { 0, 2 } },
    { 2, 4, { 0, 0, 1, 1 } },
    { 6, 2, { 0, 3 } },
    { 2, 6, { 0, 0, 0, 1, 1, 1 } },
    { 32, 2, { 0, 16 } },
    { 3, 2, { 0, 1 } },
    { 7, 3, { 0, 2, 4 } },
    { 3, 7, { 0, 0, 0, 1, 1, 2, 2 } },
    { 5, 5, { 0, 1, 2, 3, 4 } },
};

// With a start of 0, a blit that ignored the source position would still pass.
constexpr int kOffset = 1;  // source runs start one pixel in

TEST(StretchBlt, NearestColumnsOnEightBit)
{
    for (const Ratio& r : kRatios) {
        SCOPED_TRACE(testing::Message() << r.source << " -> " << r.target);
        kit::KitBitmap src = makeBitmap(r.source + kOffset, 1, 8);
        for (int x = 0; x < src.width; ++x)
            src.row(0)[x] = uint8_t(100 + x);
        kit::KitBitmap dst = makeBitmap(r.target, 1, 8);
        DeviceContext d(dst), s(src);
        // For 7 -> 3 the target must read 101, 103, 105: base 100, offset 1, and the taken columns
        // 0, 2, 4.
        ASSERT_TRUE(StretchBlt(d, 0, 0, r.target, 1, s, kOffset, 0, r.source, 1, SRCCOPY));
        std::vector<int> expected;
        for (int t : r.taken)
            expected.push_back(100 + kOffset + t);
        EXPECT_EQ(indices(dst, 0), expected);
    }
}

TEST(StretchBlt, NearestRowsOnEightBit)
{
    for (const Ratio& r : kRatios) {
        SCOPED_TRACE(testing::Message() << r.source << " -> " << r.target);
        kit::KitBitmap src = makeBitmap(1, r.source + kOffset, 8);
        for (int y = 0; y < src.height; ++y)
            src.row(y)[0] = uint8_t(100 + y);
        kit::KitBitmap dst = makeBitmap(1, r.target, 8);
        DeviceContext d(dst), s(src);
        // Same ratios with the axes exchanged: the width stays 1 and the offset moves to the
        // source y.
        ASSERT_TRUE(StretchBlt(d, 0, 0, 1, r.target, s, 0, kOffset, 1, r.source, SRCCOPY));
        for (int y = 0; y < r.target; ++y)
            EXPECT_EQ(dst.row(y)[0], 100 + kOffset + r.taken[size_t(y)]) << "row " << y;
    }
}

TEST(StretchBlt, NearestColumnsOnTwentyFourAndOneBit)
{
    for (const Ratio& r : kRatios) {
        SCOPED_TRACE(testing::Message() << r.source << " -> " << r.target);
        kit::KitBitmap src24 = makeBitmap(r.source + kOffset, 1, 24);
        kit::KitBitmap src1 = makeBitmap(r.source + kOffset, 1, 1);
        for (int x = 0; x < src24.width; ++x) {
            for (int c = 0; c < 3; ++c)
                src24.row(0)[3 * x + c] = uint8_t(10 * x + c);
            // The bit pattern runs 000111000111..., because the parity of x * 7 / 3 changes every
            // three pixels.
            setBit(src1, x, 0, (x * 7 / 3) & 1);
        }
        kit::KitBitmap dst24 = makeBitmap(r.target, 1, 24);
        kit::KitBitmap dst1 = makeBitmap(r.target, 1, 1);
        DeviceContext d24(dst24), s24(src24), d1(dst1), s1(src1);
        ASSERT_TRUE(StretchBlt(d24, 0, 0, r.target, 1, s24, kOffset, 0, r.source, 1, SRCCOPY));
        ASSERT_TRUE(StretchBlt(d1, 0, 0, r.target, 1, s1, kOffset, 0, r.source, 1, SRCCOPY));
        for (int k = 0; k < r.target; ++k) {
            // The 24-bit expectation 10 * from + c is not cut to a byte, so it only holds up to
            // column 25. The ratios stay below that: 32 -> 2 reads column 1 + 16 = 17 at most.
            // Keep this in mind when adding a ratio.
            const int from = kOffset + r.taken[size_t(k)];
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(dst24.row(0)[3 * k + c], 10 * from + c) << "pixel " << k;
            EXPECT_EQ(bit(dst1, k, 0), bit(src1, from, 0)) << "bit " << k;
        }
    }
}

TEST(StretchBlt, NegativeExtentsMirrorAndFlip)
{
    kit::KitBitmap src = makeBitmap(4, 2, 8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            src.row(y)[x] = uint8_t(10 * y + x);
    DeviceContext s(src);
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy, sw, sh;
        std::vector<int> row0, row1;
    };
    // A negative extent starts at the given pixel and runs left or up, so x = 3 with w = -4 covers
    // columns 3 down to 0. In the shrinking case, source columns 0 and 2 go to target columns 1
    // and 0, and the 99s mark pixels outside the run.
    const Case cases[] = {
        { "mirror_target", 3, 0, -4, 2, 0, 0, 4, 2, { 3, 2, 1, 0 }, { 13, 12, 11, 10 } },
        { "mirror_source", 0, 0, 4, 2, 3, 0, -4, 2, { 3, 2, 1, 0 }, { 13, 12, 11, 10 } },
        { "both_negative_is_plain", 3, 0, -4, 2, 3, 0, -4, 2, { 0, 1, 2, 3 }, { 10, 11, 12, 13 } },
        { "flip_target", 0, 1, 4, -2, 0, 0, 4, 2, { 10, 11, 12, 13 }, { 0, 1, 2, 3 } },
        { "mirror_and_flip", 3, 1, -4, -2, 0, 0, 4, 2, { 13, 12, 11, 10 }, { 3, 2, 1, 0 } },
        { "mirror_while_enlarging", 3, 0, -4, 2, 0, 0, 2, 2, { 1, 1, 0, 0 }, { 11, 11, 10, 10 } },
        { "mirror_while_shrinking", 1, 0, -2, 2, 0, 0, 4, 2, { 2, 0, 99, 99 }, { 12, 10, 99, 99 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::KitBitmap dst = makeBitmap(4, 2, 8, 99);
        DeviceContext d(dst);
        ASSERT_TRUE(StretchBlt(d, c.x, c.y, c.w, c.h, s, c.sx, c.sy, c.sw, c.sh, SRCCOPY));
        EXPECT_EQ(indices(dst, 0), c.row0);
        EXPECT_EQ(indices(dst, 1), c.row1);
    }
}

// A 1:2 enlargement that starts 10 pixels left of the target: the first
// visible column shows source column 5; mirrored, the source's last 5 columns
// fall off instead.
TEST(StretchBlt, ClippedEnlargementCutsTheSourceOnTheRightSide)
{
    kit::KitBitmap src = makeBitmap(20, 1, 8);
    for (int x = 0; x < 20; ++x)
        src.row(0)[x] = uint8_t(x);
    kit::KitBitmap dst = makeBitmap(30, 1, 8);
    DeviceContext d(dst), s(src);

    // Target column 0 is pixel 10 of the 40-pixel run, and 10 * 20 / 40 = 5. Column 5 is pixel 15,
    // which gives 7.5 and is cut to 7.
    ASSERT_TRUE(StretchBlt(d, -10, 0, 40, 1, s, 0, 0, 20, 1, SRCCOPY));
    std::vector<int> plain = indices(dst, 0);
    EXPECT_EQ(plain.front(), 5);
    EXPECT_EQ(plain.back(), 19);
    EXPECT_EQ(plain[5], 7);

    // The run now goes from column 29 down to -10. Column 0 is its pixel 29, so it shows 29 * 20 /
    // 40 = 14, and source columns 15 to 19 would land left of the target.
    ASSERT_TRUE(StretchBlt(d, 29, 0, -40, 1, s, 0, 0, 20, 1, SRCCOPY));
    std::vector<int> mirrored = indices(dst, 0);
    EXPECT_EQ(mirrored.front(), 14);
    EXPECT_EQ(mirrored.back(), 0);
    EXPECT_EQ(*std::max_element(mirrored.begin(), mirrored.end()), 14);
}

TEST(StretchBlt, TargetPixelsWithoutASourcePixelStayUnchanged)
{
    kit::KitBitmap src = makeBitmap(3, 1, 8, 5);
    kit::KitBitmap dst = makeBitmap(8, 1, 8, 99);
    DeviceContext d(dst), s(src);
    // Source run -2 .. 3 (6 pixels) onto 6 target pixels: the first two and the last have no source.
    ASSERT_TRUE(StretchBlt(d, 1, 0, 6, 1, s, -2, 0, 6, 1, SRCCOPY));
    EXPECT_EQ(indices(dst, 0), (std::vector<int> { 99, 99, 99, 5, 5, 5, 99, 99 }));
    // Enlarged 1:2 from source pixel -1: the first two target pixels have no source.
    std::fill(dst.pixels.begin(), dst.pixels.end(), 99);
    // The run is also wider than the target: its last two pixels, which would read source column
    // 3, fall beyond column 7.
    ASSERT_TRUE(StretchBlt(d, 0, 0, 10, 1, s, -1, 0, 5, 1, SRCCOPY));
    EXPECT_EQ(indices(dst, 0), (std::vector<int> { 99, 99, 5, 5, 5, 5, 5, 5 }));
}

TEST(StretchBlt, CombiningOperationsAndClipRect)
{
    kit::KitBitmap src = makeBitmap(2, 1, 8);
    src.row(0)[0] = 0x0F;
    src.row(0)[1] = 0xF0;
    kit::KitBitmap dst = makeBitmap(4, 1, 8, 0x3C);
    DeviceContext d(dst), s(src);
    d.setClipRect(QRect(1, 0, 2, 1));
    // Clipping must not shift the mapping. Columns 1 and 2 still read source pixels 0 and 1: 0x3C
    // ^ 0x0F = 0x33 and 0x3C ^ 0xF0 = 0xCC.
    ASSERT_TRUE(StretchBlt(d, 0, 0, 4, 1, s, 0, 0, 2, 1, SRCINVERT));
    EXPECT_EQ(indices(dst, 0), (std::vector<int> { 0x3C, 0x33, 0xCC, 0x3C }));
}

TEST(StretchBlt, AbsurdExtentsStayWithinTheTarget)
{
    kit::KitBitmap src = makeBitmap(4, 4, 8, 7);
    kit::KitBitmap dst = makeBitmap(4, 4, 8);
    DeviceContext d(dst), s(src);
    // Target column 0 is pixel 2^30 of the run; multiplied by the source width 4 that is 2^32, too
    // large for a 32-bit int. INT_MIN in the next calls has no positive counterpart in int. Only
    // the return values are asserted, not the pixels.
    ASSERT_TRUE(StretchBlt(d, -(1 << 30), 0, INT_MAX, 4, s, 0, 0, 4, 4, SRCCOPY));
    ASSERT_TRUE(StretchBlt(d, 0, 0, 4, 4, s, 0, 0, INT_MAX, INT_MIN, SRCCOPY));
    ASSERT_TRUE(StretchBlt(d, 3, 3, INT_MIN, INT_MIN, s, 3, 3, -4, -4, SRCCOPY));
}

} // namespace
} // namespace gdi::test
