// Merging a palette file into the design's palette after its use colour.
#include "colour/PaletteMerge.h"

#include "colour/Palette.h"

#include <gtest/gtest.h>

namespace {

// Loaded entry i is (i, 100, 200); design entry i is (0, i, 0).
void fill(TPalette& design, uint16_t use, TPalette& loaded, uint16_t loadedCount)
{
    for (int i = 0; i < 256; ++i) {
        design.SetRGB(i, 0, uint8_t(i), 0);
        loaded.SetRGB(i, uint8_t(i), 100, 200);
    }
    design.SetUseColor(use);
    design.SetColorCount(uint16_t(use + 1));
    loaded.SetColorCount(loadedCount);
}

TEST(PaletteMerge, LoadedEntriesFromTwoFollowTheUseColour)
{
    struct Case {
        uint16_t use, count;
        int firstWritten, lastWritten;
        uint16_t designCount;
    };
    const Case cases[] = {
        { 30, 10, 31, 38, 39 },  // loaded 2..9 to 31..38
        { 250, 10, 251, 251, 252 },  // only loaded 2, to 251
        { 245, 10, 246, 251, 252 },  // would reach 253: stops at the grid's last entry
        { 200, 55, 201, 251, 252 },  // use + count 255: also capped
        { 251, 10, 0, -1, 252 },  // no room: nothing copied
        { 30, 1, 0, -1, 31 },  // a file of one colour adds nothing
    };
    for (const Case& c : cases) {
        TPalette design, loaded;
        fill(design, c.use, loaded, c.count);
        const int copied = MergePalette(design, loaded);
        EXPECT_EQ(copied, c.lastWritten >= c.firstWritten ? c.lastWritten - c.firstWritten + 1 : 0) << c.use;
        for (int i = 0; i < 256; ++i) {
            const bool written = i >= c.firstWritten && i <= c.lastWritten;
            const TColorData& e = design.GetColorData(i);
            if (written) {
                EXPECT_EQ(e.GetRed(), i - c.use + 1) << "use " << c.use << " entry " << i;
                EXPECT_EQ(e.GetBlue(), 200);
            } else {
                EXPECT_EQ(e.GetGreen(), i) << "use " << c.use << " entry " << i;
            }
        }
        EXPECT_EQ(design.GetUseColor(), c.use);
        EXPECT_EQ(design.GetColorCount(), c.designCount) << c.use;
    }
}

} // namespace
