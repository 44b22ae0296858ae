// The floating image and its selection mask, written together.
#include "ItrTestSupport.h"
#include "WorkAreaTestSupport.h"

#include "imaging/WindowItr.h"

namespace {

using namespace lumora::test;

// Edits an image and its mask together through the 8-bit and 24-bit iterators. build() makes both
// bitmaps 8 by 2. The editing tests fill the rows, call Begin, load a span with SetRow, change
// pixels by column and store the span with WriteRow before End. The fixture owns the bitmaps, so
// they outlive an iterator that is local to a test.
class WindowItrTest : public DocumentFixture {
protected:
    void build(int bpp)
    {
        const auto palette = greyPalette();
        image = std::make_unique<TUnionBitmap>();
        mask = std::make_unique<TUnionBitmap>();
        ASSERT_TRUE(image->Create(8, 2, bpp == 8 ? palette.data() : nullptr, uint16_t(bpp)));
        // An 8-bit image gets an 8-bit mask with the same palette; a 24-bit image gets a 1-bit
        // mask without one.
        ASSERT_TRUE(mask->Create(8, 2, bpp == 8 ? palette.data() : nullptr, uint16_t(bpp == 8 ? 8 : 1)));
    }
    std::unique_ptr<TUnionBitmap> image;
    std::unique_ptr<TUnionBitmap> mask;
};

TEST_F(WindowItrTest, EightBitOperations)
{
    build(8);
    putBytes(*image, 0, {9, 9, 9, 9, 9, 1, 0, 0});
    // 7 is neither 0 nor 255, the two values the calls write, so the 7 left in column 5 shows that
    // the mask there was not touched.
    putBytes(*mask, 0, {7, 7, 7, 7, 7, 7, 0, 0});
    WindowItr_8 itr(image.get(), mask.get());
    ASSERT_TRUE(itr.Begin());
    itr.SetRow(0, 0, 6);
    const uint8_t source = 42;
    itr.CopyOut(0, &source);
    itr.CopyIn(1, &source);
    itr.EraseSelected(2);
    itr.Select(3);
    itr.Deselect(4);
    // No background was set, yet pixel value 1 counts as background; column 0 holds 42 by now.
    EXPECT_TRUE(itr.IsBackground(5));
    EXPECT_FALSE(itr.IsBackground(0));
    itr.WriteRow(0, 0, 6);
    itr.End();
    EXPECT_EQ(getBytes(*image, 0, 6), (std::vector<uint8_t> {42, 42, 0, 9, 9, 1}));
    EXPECT_EQ(getBytes(*mask, 0, 6), (std::vector<uint8_t> {0, 255, 255, 255, 0, 7}));
    EXPECT_EQ(image->LineAccessCount, 0);
    EXPECT_EQ(mask->LineAccessCount, 0);
}

TEST_F(WindowItrTest, FullColourOperations)
{
    build(24);
    putBytes(*image, 0, std::vector<uint8_t>(24, 0x55));
    putBytes(*mask, 0, bitRow({0, 1, 0, 0, 1, 0}));
    WindowItr_24 itr(image.get(), mask.get());
    itr.SetBackground(0x7FFFFFFF);  // only the low 24 bits count
    ASSERT_TRUE(itr.Begin());
    itr.SetRow(0, 0, 6);
    const uint8_t source[3] = {1, 2, 3};
    itr.CopyOut(1, source);
    itr.CopyIn(0, source);
    // Erasing writes zeros, not the background colour set above, and sets the mask bit.
    itr.EraseSelected(2);
    itr.Select(3);
    itr.Deselect(4);
    itr.WriteRow(0, 0, 6);
    itr.End();
    const std::vector<uint8_t> row = getBytes(*image, 0, 12);
    EXPECT_EQ(row, (std::vector<uint8_t> {1, 2, 3, 1, 2, 3, 0, 0, 0, 0x55, 0x55, 0x55}));
    EXPECT_EQ(getBits(*mask, 0, 6), (std::vector<int> {1, 0, 1, 1, 0, 0}));

    // The background comes down to 0xFFFFFF: the first pixel equals it, the second differs in its
    // last byte alone.
    putBytes(*image, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE});
    ASSERT_TRUE(itr.Begin());
    itr.SetRow(1, 0, 2);
    EXPECT_TRUE(itr.IsBackground(0));
    EXPECT_FALSE(itr.IsBackground(1));
    itr.End();
}

TEST_F(WindowItrTest, AnIteratorLeftBegunEndsItsLineAccessWhenDestroyed)
{
    build(24);
    {
        WindowItr_24 itr(image.get(), mask.get());
        ASSERT_TRUE(itr.Begin());
        // No End follows, so leaving the block has to close the access on both bitmaps.
        itr.SetRow(1, 0, 8);
    }
    EXPECT_EQ(image->LineAccessCount, 0);
    EXPECT_EQ(mask->LineAccessCount, 0);
}

TEST_F(WindowItrTest, BeginWithoutMaskFails)
{
    build(8);
    WindowItr_8 itr(image.get(), nullptr);
    EXPECT_FALSE(itr.Begin());
    // A Begin that fails must not leave the image's line access open.
    EXPECT_EQ(image->LineAccessCount, 0);
}

} // namespace
