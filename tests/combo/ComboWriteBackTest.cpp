// The slot written into the design when the combo tool closes: the slot's
// colours above the design's highest index, the region's pixels moved up to
// reach them, and a design too full to take them left alone.
#include "colour/Palette.h"
#include "combo/ComboWriteBack.h"
#include "imaging/UnionBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A 40 x 30 design in indices 1 .. m (column x has index 1 + x mod m, the
// last pixel m), and a
// slot whose entry i is (i, 200, 7).
struct Fixture {
    explicit Fixture(int m)
    {
        EXPECT_TRUE(design.Create(40, 30, nullptr, 8));
        EXPECT_TRUE(design.BeginLineAccess());
        for (int y = 0; y < 30; ++y) {
            uint8_t* row = design.ReadLine(y);
            for (int x = 0; x < 40; ++x)
                row[x] = uint8_t(y == 29 && x == 39 ? m : 1 + x % std::min(m, 40));
            design.WriteLine(y);
        }
        design.EndLineAccess();
        for (int i = 0; i < 256; ++i) {
            palette.SetRGB(i, 9, 9, uint8_t(i));
            slot.SetRGB(i, uint8_t(i), 200, 7);
        }
    }
    std::vector<uint8_t> pixels()
    {
        std::vector<uint8_t> all;
        design.BeginLineAccess();
        for (int y = 0; y < 30; ++y)
            all.insert(all.end(), design.ReadLine(y), design.ReadLine(y) + 40);
        design.EndLineAccess();
        return all;
    }
    // The slot's picture of the region (10, 5, 20 x 12) of the design.
    QImage region()
    {
        QImage image(20, 12, QImage::Format_Indexed8);
        const std::vector<uint8_t> all = pixels();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                image.scanLine(y)[x] = all[size_t((y + 5) * 40 + x + 10)];
        return image;
    }
    TUnionBitmap design;
    TPalette palette;
    TPalette slot;
};

TEST(ComboWriteBackTest, SlotColoursGoAboveTheHighestIndexAndTheRegionMovesUp)
{
    Fixture f(40);
    ASSERT_EQ(HighestUsedIndex(f.design), 40);
    const std::vector<uint8_t> before = f.pixels();
    ASSERT_EQ(WriteSlotIntoDesign(f.design, QPoint(10, 5), f.region(), f.slot, f.palette), 0u);
    for (int k = 1; k <= 40; ++k)
        ASSERT_EQ(f.palette.GetColorRef(40 + k), f.slot.GetColorRef(k)) << "entry " << 40 + k;
    EXPECT_EQ(f.palette.GetColorRef(81), 0x510909u) << "entry 81 keeps its colour";
    EXPECT_EQ(f.palette.GetColorRef(40), 0x280909u) << "the design's own colours stay";
    EXPECT_EQ(f.palette.GetUseColor(), 80);
    const std::vector<uint8_t> after = f.pixels();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 17;
            const size_t i = size_t(y * 40 + x);
            ASSERT_EQ(after[i], inside ? before[i] + 40 : before[i]) << x << "," << y;
        }
}

TEST(ComboWriteBackTest, ADesignTooFullOrEmptyStaysAsItWas)
{
    for (int m : { 126, 200, 0 }) {
        Fixture f(std::max(m, 1));
        if (m == 0) {
            f.design.FillRect(0, 0, 0, 40, 30);
        }
        const std::vector<uint8_t> before = f.pixels();
        const uint32_t entry130 = f.palette.GetColorRef(130);
        EXPECT_EQ(WriteSlotIntoDesign(f.design, QPoint(10, 5), f.region(), f.slot, f.palette),
            m == 0 ? 0u : ComboPaletteFull)
            << "m = " << m;
        EXPECT_EQ(f.pixels(), before) << "m = " << m;
        EXPECT_EQ(f.palette.GetColorRef(130), entry130) << "m = " << m;
    }
    Fixture f(125);
    EXPECT_EQ(WriteSlotIntoDesign(f.design, QPoint(0, 0), f.region(), f.slot, f.palette), 0u) << "2 x 125 still fits";
    EXPECT_EQ(f.palette.GetUseColor(), 250);
}

} // namespace
