#include "KitTestUtil.h"

#include <random>

using namespace kittest;

TEST(KitRegion, CombineModesAndClipping)
{
    kit::KitBitmap b = make(8, 10, 10, {});
    EXPECT_FALSE(kit::HasRegion(b));
    ASSERT_EQ(kit::SetRegionRect(b, QRect(-5, -5, 8, 8), kit::RegionSet), kit::Success);
    EXPECT_EQ(kit::GetRegionBounds(b), QRect(0, 0, 3, 3)) << "clipped to the bitmap";
    ASSERT_EQ(kit::SetRegionEllipse(b, QRect(5, 5, 4, 4), kit::RegionOr), kit::Success);
    QRegion r;
    ASSERT_EQ(kit::GetRegionHandle(b, r), kit::Success);
    EXPECT_EQ(r, QRegion(0, 0, 3, 3).united(QRegion(QRect(5, 5, 4, 4), QRegion::Ellipse)));
    ASSERT_EQ(kit::SetRegionHandle(b, QRegion(0, 0, 10, 5), kit::RegionSetNot), kit::Success);
    ASSERT_EQ(kit::GetRegionHandle(b, r), kit::Success);
    EXPECT_EQ(r, QRegion(0, 5, 10, 5));
    EXPECT_LT(kit::SetRegionRect(b, QRect(0, 0, 1, 1), 5), 1) << "unknown mode";
    kit::FreeRegion(b);
    EXPECT_FALSE(kit::HasRegion(b));
    EXPECT_EQ(kit::GetRegionHandle(b, r), kit::Failure);
    EXPECT_TRUE(r.isEmpty());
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
        kit::KitBitmap carrier = make(1, 37, 23, {});
        ASSERT_EQ(kit::SetRegionMask(carrier, mask, kit::RegionSet), kit::Success);
        QRegion r;
        kit::GetRegionHandle(carrier, r);
        EXPECT_EQ(r, expected);
    }
}

TEST(KitRegion, CopyOwnsItsRegion)
{
    kit::KitBitmap a = make(8, 4, 4, {});
    kit::SetRegionRect(a, QRect(0, 0, 2, 2), kit::RegionSet);
    kit::KitBitmap b;
    ASSERT_EQ(kit::CopyBitmap(b, a), kit::Success);
    kit::SetRegionRect(b, QRect(2, 2, 2, 2), kit::RegionSet);
    EXPECT_EQ(kit::GetRegionBounds(a), QRect(0, 0, 2, 2));
}
