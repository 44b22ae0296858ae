// The styles loaded from the style chart: which one is current, which
// float or are placed, what a click hits, what a removal leaves current, and
// how a placed style is drawn into a layer.
#include "imaging/UnionBitmap.h"
#include "weave/StyleImageList.h"

#include <array>
#include <gtest/gtest.h>

namespace {

// An 8-bit bitmap from rows of bytes.
std::unique_ptr<TUnionBitmap> styleBitmap(const std::vector<std::vector<uint8_t>>& rows, uint16_t bpp = 8)
{
    std::array<RGBQUAD, 256> quads {};
    auto bitmap = std::make_unique<TUnionBitmap>();
    const int32_t width = bpp == 1 ? int32_t(rows[0].size()) * 8 : int32_t(rows[0].size()) / (bpp / 8);
    EXPECT_TRUE(bitmap->Create(width, int32_t(rows.size()), quads.data(), bpp));
    EXPECT_TRUE(bitmap->BeginLineAccess());
    for (size_t y = 0; y < rows.size(); ++y) {
        std::copy(rows[y].begin(), rows[y].end(), bitmap->ReadLine(int32_t(y)));
        bitmap->WriteLine(int32_t(y));
    }
    bitmap->EndLineAccess();
    return bitmap;
}

std::vector<std::vector<uint8_t>> styleRows(TUnionBitmap& bitmap, size_t rowBytes)
{
    std::vector<std::vector<uint8_t>> rows;
    EXPECT_TRUE(bitmap.BeginLineAccess());
    for (int32_t y = 0; y < bitmap.Height; ++y) {
        const uint8_t* row = bitmap.ReadLine(y);
        rows.emplace_back(row, row + rowBytes);
    }
    bitmap.EndLineAccess();
    return rows;
}

// A style of w x h with no lines, at (x, y).
std::unique_ptr<TStyleImage> blankStyle(int32_t x, int32_t y, int32_t w = 4, int32_t h = 4)
{
    auto image = std::make_unique<TStyleImage>();
    image->Bitmap = styleBitmap(std::vector<std::vector<uint8_t>>(size_t(h), std::vector<uint8_t>(size_t(w), 255)));
    image->X = x;
    image->Y = y;
    return image;
}

TEST(StyleImageListTest, LoadingPlacesTheFloatingStyleAndFloatsTheNewOne)
{
    TStyleImageList list;
    EXPECT_EQ(list.ImageState, TStyleImageList::NoneLoaded);
    EXPECT_FALSE(list.CanDeleteImage());
    EXPECT_FALSE(list.Add(blankStyle(0, 0))) << "nothing floated before the first";
    EXPECT_EQ(list.ImageIndex, 0);
    EXPECT_EQ(list.ImageState, TStyleImageList::Floating);
    EXPECT_TRUE(list.CurrentFloats());
    EXPECT_TRUE(list.Add(blankStyle(10, 0))) << "the first floated: it must be drawn now";
    EXPECT_TRUE(list.At(0)->Placed);
    EXPECT_FALSE(list.At(1)->Placed);
    EXPECT_EQ(list.ImageIndex, 1);
    EXPECT_TRUE(list.CanDeleteImage());

    // A placed style taken up again floats; the one floating until then stays where it is.
    EXPECT_TRUE(list.Pick(0));
    EXPECT_EQ(list.ImageIndex, 0);
    EXPECT_FALSE(list.At(0)->Placed);
    EXPECT_TRUE(list.At(1)->Placed);
    EXPECT_FALSE(list.Pick(2));
    EXPECT_EQ(list.ImageIndex, 0);

    list.Clear();
    EXPECT_EQ(list.ImageState, TStyleImageList::NoneLoaded);
    EXPECT_EQ(list.Current(), nullptr);
}

TEST(StyleImageListTest, ClicksHitTheFloatingStyleBeforeThePlacedOnesNewestFirst)
{
    // Three 4 x 4 styles: 0 and 1 placed and overlapping at (2..3, 0..3), 2 floating over 1.
    TStyleImageList list;
    list.Add(blankStyle(0, 0));
    list.Add(blankStyle(2, 0));
    list.Add(blankStyle(4, 0));
    ASSERT_TRUE(list.CurrentFloats());
    const struct {
        QPoint at;
        int hit;
    } cases[] = {
        { { 0, 0 }, 0 },  // only the first
        { { 3, 3 }, 1 },  // both placed ones: the newer
        { { 4, 1 }, 2 },  // the floating one lies over the second
        { { 7, 3 }, 2 },  // its last pixel
        { { 8, 0 }, -1 },  // just beside
        { { 0, 4 }, -1 },  // just below
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.HitTest(c.at), c.hit) << c.at.x() << "," << c.at.y();
    // A style loaded but not placed and not current is not on the design.
    list.Pick(0);
    list.At(2)->Placed = false;
    EXPECT_EQ(list.HitTest(QPoint(7, 0)), -1);
}

TEST(StyleImageListTest, RemovalKeepsTheCurrentStyleOrTheOneAfterIt)
{
    const struct {
        int count;
        int current;
        int removed;
        int current_after;
    } cases[] = {
        { 3, 2, 0, 1 },  // one before the current: it stays current
        { 3, 0, 2, 0 },  // one after it: nothing moves
        { 3, 1, 1, 1 },  // the current one: the next takes its place
        { 3, 2, 2, 1 },  // the current last one: the one before it
        { 1, 0, 0, -1 },  // the only one
    };
    for (const auto& c : cases) {
        TStyleImageList list;
        for (int i = 0; i < c.count; ++i)
            list.Add(blankStyle(i * 10, 0));
        list.ImageIndex = c.current;
        const TStyleImage* expected = c.current_after < 0 ? nullptr
            : list.At(c.current_after < c.removed ? c.current_after : c.current_after + 1);
        list.Remove(c.removed);
        EXPECT_EQ(list.Count(), c.count - 1);
        EXPECT_EQ(list.ImageIndex, c.current_after) << c.current << " less " << c.removed;
        EXPECT_EQ(list.Current(), expected) << c.current << " less " << c.removed;
        EXPECT_EQ(list.ImageState, TStyleImageList::Deleted);
    }
}

TEST(StyleImageListTest, PlacedStyleDrawsItsLinesClippedAndPaintsTheLayer)
{
    // Lines where the style's mask is 0; the style hangs one pixel off the left edge.
    TStyleImage lines;
    lines.Bitmap = styleBitmap({ { 0, 255, 0 }, { 255, 0, 255 } });
    lines.X = -1;
    lines.Y = 1;
    auto image = styleBitmap({ { 1, 1, 1, 1 }, { 1, 1, 1, 1 }, { 1, 1, 1, 1 } });
    auto layerMask = styleBitmap({ { 9, 9, 9, 9 }, { 9, 9, 9, 9 }, { 9, 9, 9, 9 } });
    ASSERT_TRUE(DrawStyleImage(lines, *image, layerMask.get(), 7));
    EXPECT_EQ(styleRows(*image, 4), (std::vector<std::vector<uint8_t>> { { 1, 1, 1, 1 }, { 1, 7, 1, 1 }, { 7, 1, 1, 1 } }));
    EXPECT_EQ(styleRows(*layerMask, 4),
        (std::vector<std::vector<uint8_t>> { { 9, 9, 9, 9 }, { 9, 0, 9, 9 }, { 0, 9, 9, 9 } }));

    // Full colour: black lines, the 1-bit layer mask's bits cleared.
    lines.X = 6;
    lines.Y = 0;
    auto colour = styleBitmap(std::vector<std::vector<uint8_t>>(2, std::vector<uint8_t>(24, 200)), 24);
    auto bits = styleBitmap({ { 0xFF }, { 0xFF } }, 1);
    ASSERT_TRUE(DrawStyleImage(lines, *colour, bits.get(), 7));
    std::vector<uint8_t> top(24, 200), second(24, 200);
    std::fill(top.begin() + 18, top.begin() + 21, 0);
    std::fill(second.begin() + 21, second.end(), 0);
    EXPECT_EQ(styleRows(*colour, 24), (std::vector<std::vector<uint8_t>> { top, second }));
    EXPECT_EQ(styleRows(*bits, 1), (std::vector<std::vector<uint8_t>> { { 0xFD }, { 0xFE } }));

    // Wholly off the image: nothing is touched.
    lines.X = 40;
    ASSERT_TRUE(DrawStyleImage(lines, *image, nullptr, 3));
    EXPECT_EQ(styleRows(*image, 4), (std::vector<std::vector<uint8_t>> { { 1, 1, 1, 1 }, { 1, 7, 1, 1 }, { 7, 1, 1, 1 } }));
}

} // namespace
