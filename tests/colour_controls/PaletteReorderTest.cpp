// Palette reordering by colour use on single images.
#include "colour_controls/PaletteReorder.h"

#include "PaletteReorderTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Checks that colours are ranked by how many pixels use them and moved to the front of the
// palette, with the image's pixels rewritten to match. Ranking is tried first on plain lists, then
// whole 8-bit images go through the reordering. Indices 2 to 251 take part, 0 and 1 stay, and the
// rest become 0. The call changes image and palette together, so tests copy the old state before
// it.
TEST(UsageInsertPositionTest, KeepsDescendingCountsAndInsertionOrderOfEqualCounts)
{
    const TUsageList list {{4, 0, 90}, {2, 0, 50}, {7, 0, 50}, {3, 0, 10}};
    struct Case {
        uint64_t count;
        size_t position;
    };
    // Count 50 goes to position 3, behind both entries that already have 50; 60 goes to 1, between
    // 90 and the first 50.
    for (const Case& c : {Case {100, 0}, Case {90, 1}, Case {60, 1}, Case {50, 3}, Case {10, 4}, Case {1, 4}})
        EXPECT_EQ(UsageInsertPosition(c.count, list), c.position) << "count " << c.count;
    EXPECT_EQ(UsageInsertPosition(5, TUsageList {}), 0u);
}

class PaletteReorderBitmapTest : public ::testing::Test {
protected:
    // Use colour 12 differs from the results the tests expect, 4 and 1, so a use colour left
    // unchanged is noticed.
    void SetUp() override
    {
        scratch.redirectUserFolders();
        fillPalette(palette, 12);
        const auto quads = quadsOf(palette);
        ASSERT_TRUE(image.Create(Width, Height, quads.data(), 8));
        image.SetBackgroundColor(BackgroundIndex1);
    }

    lumora::test::ScratchDir scratch;
    // Takes over the message handler for one test and puts the previous one back when destroyed.
    MessageRecorder messages;
    TPalette palette;
    TUnionBitmap image;
};

// Index 3 with 400 pixels goes to 2. Indices 5 and 9 tie at 100, so the lower index goes first, to
// 3 and 4; 253 lies outside the range and becomes 0.
TEST_F(PaletteReorderBitmapTest, SortsByUseAndRewritesPixelsAndPalette)
{
    paintExample(image);
    const std::vector<uint8_t> before = pixelsOf(image);
    const std::vector<uint32_t> oldColours = coloursOf(palette);

    ASSERT_EQ(NoError, ArrangeBitmapPaletteByUsage(&image, &palette));

    EXPECT_EQ(pixelsOf(image), remapped(before, ExampleMoves));
    EXPECT_EQ(palette.GetColorRef(2), oldColours[3]);
    EXPECT_EQ(palette.GetColorRef(3), oldColours[5]);
    EXPECT_EQ(palette.GetColorRef(4), oldColours[9]);
    EXPECT_EQ(palette.GetColorRef(5), oldColours[5]);  // beyond the sorted entries nothing moves
    EXPECT_EQ(palette.GetColorRef(1), oldColours[1]);
    // The last sorted index: three colours starting at 2 end at 4.
    EXPECT_EQ(palette.GetUseColor(), 4);
    // The image's colour table is the new palette.
    ASSERT_TRUE(image.Palette);
    EXPECT_EQ(image.Palette[2], quadsOf(palette)[2]);
    EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(PaletteReorderBitmapTest, BlankTilesFollowTheirBackgroundIndex)
{
    // Background 255 lies outside the sorted range and turns into 0, also in
    // tiles never painted; background 1 stays, and so do its blank tiles.
    for (uint32_t background : {0x010000FFu, BackgroundIndex1}) {
        TUnionBitmap layer;
        // Taken anew in each pass, because the previous pass has rearranged the shared palette.
        const auto quads = quadsOf(palette);
        ASSERT_TRUE(layer.Create(Width, Height, quads.data(), 8));
        layer.SetBackgroundColor(background);
        layer.FillRect(indexColor(6), 0, 0, 10, 10);
        ASSERT_TRUE(layer.TileStates[0][2].Blank);

        ASSERT_EQ(NoError, ArrangeBitmapPaletteByUsage(&layer, &palette));
        const uint32_t expected = background == BackgroundIndex1 ? 1u : 0u;
        EXPECT_EQ(layer.GetPixel(999, 19), expected);
        EXPECT_EQ(layer.GetPixel(500, 0), expected);
        EXPECT_EQ(layer.GetPixel(5, 5), 2u);
        // With background 255 the tile's pixels now read 0, so it may no longer count as blank.
        EXPECT_EQ(layer.TileStates[0][2].Blank, background == BackgroundIndex1 ? 1 : 0);
    }
}

// Only 0 and the background 1 occur, so nothing is ranked and the use colour drops from 12 to 1,
// just before the first sortable index.
TEST_F(PaletteReorderBitmapTest, ImageWithoutSortedColoursGetsUseColorOne)
{
    image.FillRect(indexColor(0), 0, 0, 500, 5);
    const std::vector<uint8_t> before = pixelsOf(image);
    ASSERT_EQ(NoError, ArrangeBitmapPaletteByUsage(&image, &palette));
    EXPECT_EQ(palette.GetUseColor(), 1);
    EXPECT_EQ(pixelsOf(image), before);
}

TEST_F(PaletteReorderBitmapTest, RefusesImagesItCannotRewrite)
{
    TUnionBitmap unmade;
    TUnionBitmap fullColour;
    ASSERT_TRUE(fullColour.Create(40, 4, nullptr, 24));
    const std::vector<uint32_t> oldColours = coloursOf(palette);
    // The cast gives the list one element type; a bare nullptr beside the two pointers would not
    // compile.
    for (TUnionBitmap* bitmap : {static_cast<TUnionBitmap*>(nullptr), &unmade, &fullColour})
        EXPECT_EQ(ArrangeBitmapPaletteByUsage(bitmap, &palette), ErrNoMemory);
    EXPECT_EQ(coloursOf(palette), oldColours);
    // The model tells the caller; it shows nothing itself.
    EXPECT_TRUE(messages.Shown.empty());
}

TEST_F(PaletteReorderBitmapTest, PermuteAndPortableRewritesGiveTheSameDesign)
{
    // Every index 0 to 255 in a noise of uneven counts; the tile widths (480,
    // 480, 40) leave partial 8- and 64-pixel blocks at each tile's end.
    std::mt19937 random(7);
    std::vector<uint8_t> design(size_t(Width) * size_t(Height));
    for (uint8_t& p : design)
        p = uint8_t(random() % (1 + random() % 256));
    const std::vector<uint8_t> expected = reorderedByHand(design);

    for (bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable" : "fastest");
        TUnionBitmap copy;
        const auto quads = quadsOf(palette);
        ASSERT_TRUE(copy.Create(Width, Height, quads.data(), 8));
        ASSERT_TRUE(copy.BeginLineAccess());
        for (int32_t y = 0; y < Height; ++y) {
            std::copy_n(design.begin() + std::ptrdiff_t(y) * Width, Width, copy.ReadLine(y));
            copy.WriteLine(y);
        }
        copy.EndLineAccess();
        // A fresh palette per pass, since the call rearranges it; the fixture's own stays as it
        // was for the next copy.
        TPalette work;
        fillPalette(work, 12);
        ForcePortablePixelRewrite(portable);
        const bool done = ArrangeBitmapPaletteByUsage(&copy, &work) == NoError;
        // The switch outlives the call, so it is reset before the ASSERT, whose failure would
        // leave the test at once and carry the portable path into later tests.
        ForcePortablePixelRewrite(false);
        ASSERT_TRUE(done);
        EXPECT_EQ(pixelsOf(copy), expected);
    }
}

} // namespace
