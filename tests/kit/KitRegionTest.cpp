/*
 * Checks the regions attached to bitmaps and the functions that build them from rectangles,
 * ellipses and masks. Each result is compared with a QRegion put together independently, often
 * pixel by pixel, so a mistake in the fast path is not repeated in the expectation. The random
 * shapes come from generators with fixed seeds, so a failure repeats on the next run.
 */
#include "KitTestUtil.h"

#include <random>

using namespace kittest;

// The steps build on one another, so their order matters. The first rectangle spans -5 to 2 and is
// clipped to 3 x 3. The and-not step clears rows 0 to 5, which removes that square and the
// circle's top row. The set-not step then discards the rest and takes the complement within the 10
// x 10 bitmap, rows 5 to 9.
TEST(KitRegion, CombineModesAndClipping)
{
    kit::KitBitmap b = make(8, 10, 10, {});
    EXPECT_FALSE(kit::HasRegion(b));
    ASSERT_EQ(kit::SetRegionRect(b, QRect(-5, -5, 8, 8), kit::RegionSet), kit::Success);
    EXPECT_EQ(kit::GetRegionBounds(b), QRect(0, 0, 3, 3)) << "clipped to the bitmap";
    ASSERT_EQ(kit::SetRegionEllipse(b, QRect(5, 5, 4, 4), kit::RegionOr), kit::Success);
    QRegion r;
    ASSERT_EQ(kit::GetRegionHandle(b, r), kit::Success);
    // A 4 x 4 circle leaves out the four corner pixels only.
    const QRegion circle = QRegion(6, 5, 2, 4).united(QRegion(5, 6, 4, 2));
    EXPECT_EQ(r, QRegion(0, 0, 3, 3).united(circle));
    ASSERT_EQ(kit::SetRegionRect(b, QRect(0, 0, 10, 6), kit::RegionAndNot), kit::Success);
    ASSERT_EQ(kit::GetRegionHandle(b, r), kit::Success);
    EXPECT_EQ(r, circle.subtracted(QRegion(0, 0, 10, 6))) << "and-not takes the new region out";
    ASSERT_EQ(kit::SetRegionHandle(b, QRegion(0, 0, 10, 5), kit::RegionSetNot), kit::Success);
    ASSERT_EQ(kit::GetRegionHandle(b, r), kit::Success);
    EXPECT_EQ(r, QRegion(0, 5, 10, 5));
    EXPECT_LT(kit::SetRegionRect(b, QRect(0, 0, 1, 1), 5), 1) << "unknown mode";
    kit::FreeRegion(b);
    EXPECT_FALSE(kit::HasRegion(b));
    EXPECT_EQ(kit::GetRegionHandle(b, r), kit::Failure);
    // r still held the previous region, so this shows that the failing call empties its output.
    EXPECT_TRUE(r.isEmpty());
    ASSERT_EQ(kit::SetRegionRect(b, QRect(0, 0, 4, 4), kit::RegionAndNot), kit::Success);
    EXPECT_FALSE(kit::HasRegion(b)) << "and-not of nothing stays nothing";
}

// Rows of an ellipse, read from its mask: the centres inside or on the rim.
TEST(KitRegion, EllipseTakesThePixelCentresInsideIt)
{
    struct Case {
        QRect rect;
        std::vector<const char*> rows;
    };
    const Case cases[] = {
        { QRect(3, 2, 1, 1), { "#" } },
        { QRect(0, 0, 2, 1), { "##" } },
        { QRect(0, 0, 5, 5), { ".###.", "#####", "#####", "#####", ".###." } },
        { QRect(0, 0, 7, 3), { ".#####.", "#######", ".#####." } },
        { QRect(0, 0, 3, 7), { ".#.", "###", "###", "###", "###", "###", ".#." } },
    };
    // In the 7 x 3 case the corner centre has doubled offsets -6 and -2: 36 * 9 + 4 * 49 = 520
    // exceeds 49 * 9 = 441, so the corner stays out.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.width() << "x" << c.rect.height());
        QRegion expected;
        for (size_t y = 0; y < c.rows.size(); ++y)
            for (int x = 0; c.rows[y][x]; ++x)
                if (c.rows[y][x] == '#')
                    expected += QRect(c.rect.left() + x, c.rect.top() + int(y), 1, 1);
        EXPECT_EQ(kit::EllipseRegion(c.rect), expected);
    }
    // Against the centre test, pixel by pixel, on an ellipse off the origin.
    const QRect big(-1003, 501, 37, 22);
    QRegion brute;
    // QRect's bottom and right are the last row and column inside, hence the inclusive loops.
    // Doubling the coordinates keeps pixel centres whole numbers even for the odd width of 37.
    for (int y = big.top(); y <= big.bottom(); ++y)
        for (int x = big.left(); x <= big.right(); ++x) {
            // Twice the centre's offsets, compared with the radii squared.
            const int64_t u = 2 * x + 1 - (2 * big.left() + big.width());
            const int64_t v = 2 * y + 1 - (2 * big.top() + big.height());
            const int64_t w = big.width(), h = big.height();
            if (u * u * h * h + v * v * w * w <= w * w * h * h)
                brute += QRect(x, y, 1, 1);
        }
    EXPECT_EQ(kit::EllipseRegion(big), brute);
}

// Sixty overlapping rectangles, some starting left of 0, must give the same region as adding them
// one at a time. The last check joins pieces that tile a 5 x 5 square, where row 4 comes in two
// parts, into a single rectangle.
TEST(KitRegion, RectanglesJoinIntoOneBandedRegion)
{
    std::mt19937 random(3);
    std::vector<QRect> rects;
    QRegion expected;
    for (int i = 0; i < 60; ++i) {
        const QRect r(int(random() % 40) - 5, int(random() % 30), int(random() % 9) + 1, int(random() % 6) + 1);
        rects.push_back(r);
        expected += r;
    }
    EXPECT_EQ(kit::RegionFromRects(rects), expected);
    // A block made of row runs and of stacked pieces is one rectangle.
    EXPECT_EQ(kit::RegionFromRects({ QRect(0, 0, 5, 1), QRect(0, 1, 5, 3), QRect(0, 4, 2, 1), QRect(2, 4, 3, 1) })
                  .rectCount(),
        1);
}

TEST(KitRegion, MaskGivesExactlyItsSetPixels)
{
    std::mt19937 random(7);
    for (int bpp : { 1, 8, 24 }) {
        SCOPED_TRACE(bpp);
        kit::KitBitmap mask = make(bpp, 37, 23, {});
        QRegion expected;
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                if ((y >= 5 && y < 12 && x >= 4 && x < 30) || random() % 4 == 0) {
                    setValue(mask, x, y, 1);
                    expected += QRect(x, y, 1, 1);
                }
        EXPECT_EQ(kit::RegionFromMask(mask), expected);
        // The carrier has one bit per pixel whatever the mask's depth, so the two need to agree in
        // size but not in depth.
        kit::KitBitmap carrier = make(1, 37, 23, {});
        ASSERT_EQ(kit::SetRegionMask(carrier, mask, kit::RegionSet), kit::Success);
        QRegion r;
        kit::GetRegionHandle(carrier, r);
        EXPECT_EQ(r, expected);
    }
}

TEST(KitRegion, WideOneBitMasksGiveTheirRunsAcrossWords)
{
    // Runs of every length up to 150, starting anywhere: whole 64-bit words
    // of one value, changes inside words, the last partial word.
    std::mt19937 random(21);
    kit::KitBitmap mask = make(1, 333, 40, {});
    QRegion expected;
    for (int y = 0; y < 40; ++y) {
        int x = int(random() % 10);
        while (x < 333) {
            const int length = 1 + int(random() % 150);
            // A run is cut at the right edge: from 300 with length 100 it ends at 333. That edge
            // lies 13 pixels into the sixth 64-bit word.
            const int end = std::min(333, x + length);
            for (int i = x; i < end; ++i)
                setValue(mask, i, y, 1);
            expected += QRect(x, y, end - x, 1);
            // The added 1 leaves at least one clear pixel between runs, so neighbouring runs never
            // merge.
            x = end + 1 + int(random() % 80);
        }
    }
    EXPECT_EQ(kit::RegionFromMask(mask), expected);
}

TEST(KitRegion, CopyOwnsItsRegion)
{
    kit::KitBitmap a = make(8, 4, 4, {});
    kit::SetRegionRect(a, QRect(0, 0, 2, 2), kit::RegionSet);
    kit::KitBitmap b;
    ASSERT_EQ(kit::CopyBitmap(b, a), kit::Success);
    // If the copy shared its region with the source, the bounds of a would move to (2, 2) as well.
    kit::SetRegionRect(b, QRect(2, 2, 2, 2), kit::RegionSet);
    EXPECT_EQ(kit::GetRegionBounds(a), QRect(0, 0, 2, 2));
}
