/*
 * Checks which pixels a blit copies when the rectangle reaches beyond the target, the source or
 * the clip, and that a blit within one bitmap reads its pixels before they are overwritten. The
 * clipping test works out the expected value of every target pixel from the rule itself and
 * compares the whole target, so both missing and surplus pixels show up. The overlap tests use a
 * single device context as source and target and compare with the pixels as they were before.
 */
#include "GdiTestUtil.h"

#include <gtest/gtest.h>

#include <climits>

namespace gdi::test {
namespace {

constexpr int kSrcW = 8, kSrcH = 6, kDstW = 7, kDstH = 5;
// Source values end at 10 * 5 + 7 = 57, so 0xEE cannot be mistaken for a copied pixel.
constexpr uint8_t kUntouched = 0xEE;

struct BlitCase {
    const char* name;
    int x, y, w, h, sx, sy;
    // An empty rectangle means no clip.
    QRect clip;
};

// Source pixel (x, y) holds 10 * y + x, so every copied pixel shows where it came from.
kit::KitBitmap numberedSource()
{
    kit::KitBitmap src = makeBitmap(kSrcW, kSrcH, 8);
    for (int y = 0; y < kSrcH; ++y)
        for (int x = 0; x < kSrcW; ++x)
            src.row(y)[x] = uint8_t(10 * y + x);
    return src;
}

class BitBltClip : public testing::TestWithParam<BlitCase> {};

TEST_P(BitBltClip, CopiesExactlyThePixelsInsideBothContextsAndTheClip)
{
    const BlitCase& c = GetParam();
    kit::KitBitmap src = numberedSource();
    kit::KitBitmap dst = makeBitmap(kDstW, kDstH, 8, kUntouched);
    DeviceContext d(dst), s(src);
    d.setClipRect(c.clip);
    // The blit reports success even where nothing is left to copy, as in the cases lying wholly
    // outside.
    ASSERT_TRUE(BitBlt(d, c.x, c.y, c.w, c.h, s, c.sx, c.sy, SRCCOPY));
    for (int Y = 0; Y < kDstH; ++Y) {
        for (int X = 0; X < kDstW; ++X) {
            // Worked out in 64 bits, because subtracting an x near INT_MIN would overflow an int.
            const int64_t dx = int64_t(X) - c.x, dy = int64_t(Y) - c.y;
            const int64_t sx = c.sx + dx, sy = c.sy + dy;
            // A pixel is copied when its offset lies in the rectangle, its source position exists
            // and the clip allows it. In target_left, target (0, 0) has offset (2, 0) and comes
            // from source (3, 1), so it holds 13.
            const bool copied = dx >= 0 && dx < c.w && dy >= 0 && dy < c.h && sx >= 0 && sx < kSrcW && sy >= 0
                && sy < kSrcH && (c.clip.isEmpty() || c.clip.contains(X, Y));
            EXPECT_EQ(dst.row(Y)[X], copied ? int(10 * sy + sx) : kUntouched) << "at " << X << "," << Y;
        }
    }
}

// The edge cases cross one border at a time, and all_corners crosses them all. In huge_extent x +
// w no longer fits an int. In far_negative the right edge is INT_MIN + 1 + INT_MAX = 0, so nothing
// reaches the target.
INSTANTIATE_TEST_SUITE_P(Edges, BitBltClip,
    testing::Values(BlitCase { "inside", 1, 1, 3, 2, 2, 3, {} },
        BlitCase { "target_left", -2, 0, 5, 3, 1, 1, {} },
        BlitCase { "target_top", 0, -3, 4, 5, 0, 0, {} },
        BlitCase { "target_right", 4, 1, 6, 2, 0, 0, {} },
        BlitCase { "target_bottom", 1, 3, 2, 6, 0, 0, {} },
        BlitCase { "source_left", 0, 0, 5, 2, -3, 1, {} },
        BlitCase { "source_top", 0, 0, 2, 5, 1, -2, {} },
        BlitCase { "source_right", 0, 0, 6, 2, 5, 0, {} },
        BlitCase { "source_bottom", 0, 0, 2, 6, 0, 4, {} },
        BlitCase { "all_corners", -1, -1, 20, 20, -2, -1, {} },
        BlitCase { "clip_rect", 0, 0, 7, 5, 0, 0, QRect(2, 1, 3, 2) },
        BlitCase { "clip_rect_past_edges", -1, -1, 9, 9, 0, 0, QRect(4, 3, 10, 10) },
        BlitCase { "outside_target", 7, 0, 3, 3, 0, 0, {} },
        BlitCase { "outside_source", 0, 0, 3, 3, 8, 0, {} },
        BlitCase { "huge_extent", 2, 1, INT_MAX, INT_MAX, 0, 0, {} },
        BlitCase { "far_negative", INT_MIN + 1, 0, INT_MAX, 3, 0, 0, {} }),
    [](const testing::TestParamInfo<BlitCase>& info) { return std::string(info.param.name); });

// Source and target in one bitmap: every pixel is read before it is overwritten.
TEST(BitBltOverlap, ScrollsInEveryDirection)
{
    struct Case {
        int x, y, sx, sy;
    };
    // One shift right, left, down, up and diagonally. A fixed copying order would smear pixels in
    // at least one of them. A 7 by 5 block moved by one still fits the 8 by 6 bitmap, so nothing
    // is clipped.
    for (const Case& c : { Case { 1, 0, 0, 0 }, Case { 0, 0, 1, 0 }, Case { 0, 1, 0, 0 }, Case { 0, 0, 0, 1 },
             Case { 1, 1, 0, 0 } }) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " from " << c.sx << "," << c.sy);
        kit::KitBitmap b = numberedSource();
        const kit::KitBitmap before = b;
        DeviceContext dc(b);
        ASSERT_TRUE(BitBlt(dc, c.x, c.y, 7, 5, dc, c.sx, c.sy, SRCCOPY));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(b.row(y + c.y)[x + c.x], before.row(y + c.sy)[x + c.sx]);
    }
}

// With a single bit set at the left, pixel 1 becomes 0 xor 1 = 1 and pixel 2 becomes 0 xor 0 = 0.
// If changed pixels were read back, the 1 would run on to the end of the row.
TEST(BitBltOverlap, CombiningOperationsReadTheOriginalPixels)
{
    kit::KitBitmap b = makeBitmap(8, 1, 1);
    setBit(b, 0, 0, 1);
    DeviceContext dc(b);
    // Each pixel xors with its left neighbour as it was before the blit.
    ASSERT_TRUE(BitBlt(dc, 1, 0, 7, 1, dc, 0, 0, SRCINVERT));
    EXPECT_EQ(bits(b, 0), (std::vector<int> { 1, 1, 0, 0, 0, 0, 0, 0 }));
}

} // namespace
} // namespace gdi::test
