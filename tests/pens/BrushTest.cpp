// The brush line's dab positions, sizes and values, and the dabs themselves
// on 8- and 24-bit canvases: footprint, clipping, protected colours, the
// colour selection, the crayon and the mask brush.
#include "PenTestSupport.h"

#include "imaging/LineItr.h"
#include "imaging/SarvikRandom.h"
#include "pens/BrushDab.h"
#include "pens/BrushLine.h"
#include "pens/BrushStamps.h"

#include <tuple>

namespace {

using namespace lumora::test;

using Dab = std::tuple<int32_t, int32_t, uint32_t, int32_t>;  // x, y, value, size

// Gathers the dabs in the order the line routine emits them, so comparing the vectors also checks
// the drawing order.
std::vector<Dab> dabsOf(const TBrushSegment& segment, int32_t endSize, uint32_t endValue)
{
    std::vector<Dab> dabs;
    // The lambda captures nothing because the callback takes a context pointer; the address of the
    // local vector travels through it and is cast back inside.
    DrawBrushSegment(segment, endSize, endValue,
        [](void* context, int32_t x, int32_t y, uint32_t value, int32_t size) {
            static_cast<std::vector<Dab>*>(context)->push_back({ x, y, value, size });
        },
        &dabs);
    return dabs;
}

// Size and value here belong to the start of the segment. Those of its far end are passed
// separately to the routines under test.
TBrushSegment segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t size, uint32_t value)
{
    return { x1, y1, x2, y2, size, value };
}

TEST(BrushLine, DabPositionsSizesAndValues)
{
    struct Case {
        const char* name;
        TBrushSegment segment;
        int32_t endSize;
        uint32_t endValue;
        std::vector<Dab> dabs;
    };
    // A point gives at most one dab, and only when the size grows: 4 to 5 paints once with the end
    // size and end value, while 5 to 5 and 6 to 5 paint nothing. Along a line the minor coordinate
    // is cut towards zero, but values round to nearest. In "shallow diagonal", y at x = 1 is 0.5
    // and stays 0; in "vertical", the middle value 2.5 becomes 3.
    const std::vector<Case> table = {
        { "point of equal sizes", segment(10, 10, 10, 10, 5, 7), 5, 7, {} },
        { "point growing", segment(10, 10, 10, 10, 4, 7), 5, 9, { { 10, 10, 9, 5 } } },
        { "point shrinking", segment(10, 10, 10, 10, 6, 7), 5, 9, {} },
        { "horizontal", segment(0, 0, 3, 0, 1, 20), 4, 20,
            { { 0, 0, 20, 1 }, { 1, 0, 20, 2 }, { 2, 0, 20, 3 }, { 3, 0, 20, 4 } } },
        { "horizontal backwards", segment(3, 5, 0, 5, 4, 10), 1, 13,
            { { 3, 5, 10, 4 }, { 2, 5, 11, 3 }, { 1, 5, 12, 2 }, { 0, 5, 13, 1 } } },
        { "vertical", segment(2, 0, 2, 2, 10, 0), 12, 5, { { 2, 0, 0, 10 }, { 2, 1, 3, 11 }, { 2, 2, 5, 12 } } },
        { "shallow diagonal steps x", segment(0, 0, 4, 2, 3, 1), 3, 1,
            { { 0, 0, 1, 3 }, { 1, 0, 1, 3 }, { 2, 1, 1, 3 }, { 3, 1, 1, 3 }, { 4, 2, 1, 3 } } },
        { "steep diagonal steps y", segment(0, 0, 2, 4, 3, 1), 3, 1,
            { { 0, 0, 1, 3 }, { 0, 1, 1, 3 }, { 1, 2, 1, 3 }, { 1, 3, 1, 3 }, { 2, 4, 1, 3 } } },
        // Sizes 2 -> 5 over three steps: 2, 3, 4, 5; values 0 -> 1: 0, 0.33, 0.67, 1 rounded.
        { "rounding", segment(0, 0, 3, -1, 2, 0), 5, 1, { { 0, 0, 0, 2 }, { 1, 0, 0, 3 }, { 2, 0, 1, 4 }, { 3, -1, 1, 5 } } },
        // A diagonal of slope exactly 1 steps y.
        { "slope one", segment(0, 0, -2, -2, 1, 0), 1, 0, { { 0, 0, 0, 1 }, { -1, -1, 0, 1 }, { -2, -2, 0, 1 } } },
    };
    for (const Case& c : table)
        EXPECT_EQ(dabsOf(c.segment, c.endSize, c.endValue), c.dabs) << c.name;
}

// Sizes are interpolated at t1 and t2 and cut to whole numbers: 2 + 10 * 0.25 = 4.5 gives 4, and 2
// + 10 * 0.5 gives 7. Without a spread both end values stay at the plain value 9.
TEST(BrushLine, SegmentEndsAndRepaintRectangle)
{
    struct Case {
        const char* name;
        double s0, s1, t1, t2;
        bool spread;
        int bpp;
        bool tablet;
        TBrushLineEnds ends;
    };
    // An 8-bit spread runs between indices 10 and 20 and rounds, so 12.5 becomes 13. A 24-bit
    // spread yields positions on 0..1023 and cuts them: 255.75 gives 255 and 511.5 gives 511.
    // Without a tablet the 24-bit case falls back to the plain value.
    const std::vector<Case> table = {
        { "plain", 2, 12, 0.25, 0.5, false, 8, true, { 4, 7, 9, 9 } },
        { "spread 8-bit", 2, 12, 0.25, 0.5, true, 8, true, { 4, 7, 13, 15 } },
        { "spread 24-bit with tablet", 2, 12, 0.25, 0.5, true, 24, true, { 4, 7, 255, 511 } },
        { "spread 24-bit without tablet", 2, 12, 0.25, 0.5, true, 24, false, { 4, 7, 9, 9 } },
        { "spread runs downwards", 20, 10, 0.0, 1.0, true, 8, false, { 20, 10, 10, 20 } },
    };
    for (const Case& c : table) {
        const TBrushLineEnds e = BrushLineEnds(c.s0, c.s1, c.t1, c.t2, 9, c.spread, c.bpp, 10, 20, c.tablet, 1023);
        EXPECT_EQ(e.StartSize, c.ends.StartSize) << c.name;
        EXPECT_EQ(e.EndSize, c.ends.EndSize) << c.name;
        EXPECT_EQ(e.StartValue, c.ends.StartValue) << c.name;
        EXPECT_EQ(e.EndValue, c.ends.EndValue) << c.name;
    }
    // End size 5: h = 2, so 3 to the left and top, 4 to the right and bottom.
    const TBrushRect r = BrushSegmentRect(segment(10, 20, 4, 30, 1, 0), 5);
    // The segment runs leftwards from x 10 to x 4, so the left edge must come from its end point,
    // 4 - 3 = 1, and the right edge from its start, 10 + 4 = 14.
    EXPECT_EQ(r.Left, 1);
    EXPECT_EQ(r.Top, 17);
    EXPECT_EQ(r.Right, 14);
    EXPECT_EQ(r.Bottom, 34);
}

TEST(BrushLine, SpreadColourRunsChannelByChannel)
{
    EXPECT_EQ(SpreadColour(0x000000, 0xFFFFFF, 0, 1023), 0x000000u);
    EXPECT_EQ(SpreadColour(0x000000, 0xFFFFFF, 1023, 1023), 0xFFFFFFu);
    // 255 * 511 / 1023 is about 127.4 and is cut to 127, which is 0x7F in each channel.
    EXPECT_EQ(SpreadColour(0x000000, 0xFFFFFF, 511, 1023), 0x7F7F7Fu);
    // A channel that falls runs from the first colour at 0 to the second at M.
    EXPECT_EQ(SpreadColour(0x0000FF, 0xFF0000, 0, 1023), 0x0000FFu);
    EXPECT_EQ(SpreadColour(0x0000FF, 0xFF0000, 1023, 1023), 0xFF0000u);
    // Out-of-range positions and a zero maximum stay on the run.
    EXPECT_EQ(SpreadColour(0x000000, 0xFFFFFF, 5000, 1023), 0xFFFFFFu);
    // Both ends are the same colour, so the expectation holds whichever end a zero maximum
    // selects; what matters is that nothing is divided by it.
    EXPECT_EQ(SpreadColour(0x102030, 0x102030, 3, 0), 0x102030u);
}

// ---- dabs on a canvas --------------------------------------------------------

class BrushDabs : public PenDocument {
protected:
    // Shape 0 selects the round stamps and 1 the square ones. Protection and colour selection keep
    // the defaults of TDabSettings unless a test sets them.
    TDabSettings settings(int shape = 0)
    {
        TDabSettings s;
        s.Stamps = &stamps;
        s.Shape = shape;
        return s;
    }

    // The image as '#' where a pixel has value and '.' elsewhere.
    std::vector<std::string> picture(uint8_t value)
    {
        std::vector<std::string> out;
        for (const auto& row : pixels()) {
            std::string text;
            for (uint8_t p : row)
                text += p == value ? '#' : '.';
            out.push_back(text);
        }
        return out;
    }

    // The settings carry only a pointer to these stamps, so they live in the fixture and outlast
    // each settings object made from them.
    TBrushStamps stamps;
};

// Three dabs with different values that do not overlap, so each footprint can be read from the
// same image by its own value.
TEST_F(BrushDabs, PlainDabStampsItsFootprintAndClipsAtTheEdges)
{
    makeDocument(9, 7);
    LineItr itr(view.get());
    ASSERT_TRUE(PaintBrushDab(itr, 4, 3, 9, 5, settings()));
    ASSERT_TRUE(PaintBrushDab(itr, 0, 0, 7, 2, settings(1)));  // square 2: rows and columns -1..0
    ASSERT_TRUE(PaintBrushDab(itr, 8, 6, 6, 4, settings()));  // round 4 over the far corner
    const std::vector<std::string> nines = picture(9);
    EXPECT_EQ(nines, (std::vector<std::string> {
                         ".........",
                         "...###...",
                         "..#####..",
                         "..#####..",
                         "..#####..",
                         "...###...",
                         ".........",
                     }));
    // Only one pixel of the 2 x 2 square lies inside the image; row -1 and column -1 are cut off.
    EXPECT_EQ(picture(7)[0], "#........");
    // An even size reaches one pixel further to the left and top: size 4 at (8, 6) spans columns
    // 6..9 and rows 4..7. Column 9 and row 7 are clipped, and the round stamp's narrower first row
    // leaves columns 7 and 8.
    EXPECT_EQ(picture(6)[4], ".......##");
    EXPECT_EQ(picture(6)[5], "......###");
    EXPECT_EQ(picture(6)[6], "......###");
    // Outside the image altogether, or a size without a stamp: nothing.
    const auto before = pixels();
    // Size 20 around x = -30 ends well left of column 0. Like the two sizes that have no stamp, it
    // still returns true: painting nothing is not a failure.
    ASSERT_TRUE(PaintBrushDab(itr, -30, 3, 1, 20, settings()));
    ASSERT_TRUE(PaintBrushDab(itr, 4, 3, 1, 0, settings()));
    ASSERT_TRUE(PaintBrushDab(itr, 4, 3, 1, 51, settings()));
    EXPECT_EQ(pixels(), before);
}

TEST_F(BrushDabs, ProtectedColoursAndTheColourSelectionStayUnpainted)
{
    makeDocument(6, 1);
    // The mark stays on entry 5 for the whole test, but it counts only when the settings ask for
    // protection. The first case therefore still paints over 5.
    form->Palette->GetColorData(5).SetProtect(true);
    {
        TUnionBitmap& image = *view->CurrentBitmap;
        ASSERT_TRUE(image.BeginLineAccess());
        uint8_t* row = image.ReadLine(0);
        const uint8_t start[6] = { 3, 5, 4, 3, 5, 4 };
        std::memcpy(row, start, 6);
        image.WriteLine(0);
        image.EndLineAccess();
    }
    struct Case {
        const char* name;
        bool protect;
        std::vector<int> chosen;
        std::vector<uint8_t> row;
    };
    // Protection and selection must both allow a pixel. In the last case 5 is chosen and
    // protected, and it stays unpainted.
    const std::vector<Case> table = {
        { "everywhere", false, {}, { 9, 9, 9, 9, 9, 9 } },
        { "protected 5", true, {}, { 9, 5, 9, 9, 5, 9 } },
        { "over 3 only", false, { 3 }, { 9, 5, 4, 9, 5, 4 } },
        { "over 3 and 5, 5 protected", true, { 3, 5 }, { 9, 5, 4, 9, 5, 4 } },
    };
    for (const Case& c : table) {
        const auto saved = pixels();
        std::array<uint8_t, 256> chosen {};
        for (int p : c.chosen)
            chosen[size_t(p)] = 1;
        TDabSettings s = settings(1);
        s.Protect = c.protect;
        // A null table means no restriction by colour, so the empty list must become null and not
        // a table with nothing chosen.
        s.ChosenColours = c.chosen.empty() ? nullptr : chosen.data();
        LineItr itr(view.get());
        // One dab of size 1 per pixel, so each decision depends on the colour of that pixel alone.
        for (int x = 0; x < 6; ++x)
            ASSERT_TRUE(PaintBrushDab(itr, x, 0, 9, 1, s));
        EXPECT_EQ(pixels()[0], c.row) << c.name;
        // Back to the starting row.
        TUnionBitmap& image = *view->CurrentBitmap;
        ASSERT_TRUE(image.BeginLineAccess());
        std::memcpy(image.ReadLine(0), saved[0].data(), 6);
        image.WriteLine(0);
        image.EndLineAccess();
    }
}

TEST_F(BrushDabs, FullColourDabsWriteTheColourAndIgnoreTheSelection)
{
    makeDocument(4, 3, 24);
    // If the selection were applied here, no pixel could be painted. The dab showing up proves
    // that full colour skips the table.
    std::array<uint8_t, 256> none {};  // no colour chosen at all
    TDabSettings s = settings(1);
    s.ChosenColours = none.data();
    LineItr itr(view.get());
    ASSERT_TRUE(PaintBrushDab(itr, 2, 1, 0x00332211, 2, s));  // square 2: rows 0..1, columns 1..2
    const auto image = pixels();
    // Three bytes per pixel, with the highest colour byte first: 0x332211 is stored as 33 22 11.
    // Columns 1..2 take bytes 3..8 of the 12-byte row.
    const std::vector<uint8_t> painted = { 0, 0, 0, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0, 0, 0 };
    EXPECT_EQ(image[0], painted);
    EXPECT_EQ(image[1], painted);
    EXPECT_EQ(image[2], std::vector<uint8_t>(12, 0));
}

TEST_F(BrushDabs, PaintingALayerMakesItShowUnderTheDab)
{
    makeDocument(5, 1);
    const auto quads = greyQuads();
    ASSERT_TRUE(view->AddLayer("Upper", 5, 1, 8, 0x01000001, quads.data()));
    ASSERT_NE(view->CurrentMask, nullptr);
    {
        TUnionBitmap& mask = *view->CurrentMask;
        ASSERT_TRUE(mask.BeginLineAccess());
        // The mask starts at 255 throughout so that the zeros written under the dab stand out.
        // Painting must clear the mask as well as write the colour, and leave both alone in
        // columns 3 and 4.
        std::memset(mask.ReadLine(0), 255, 5);
        mask.WriteLine(0);
        mask.EndLineAccess();
    }
    const std::vector<uint8_t> before = rows(*view->CurrentBitmap)[0];
    LineItr_Layer itr(view.get());
    ASSERT_TRUE(PaintBrushDab(itr, 2, 0, 8, 3, settings(1)));  // square 3: columns 0..2
    EXPECT_EQ(rows(*view->CurrentBitmap)[0], (std::vector<uint8_t> { 8, 8, 8, before[3], before[4] }));
    EXPECT_EQ(rows(*view->CurrentMask)[0], (std::vector<uint8_t> { 0, 0, 0, 255, 255 }));
}

TEST_F(BrushDabs, CrayonThresholdsAndSeededOutput)
{
    // Each entry is density, size, threshold. The threshold shrinks with the size in whole-number
    // division: densities 0 and 9 share the 30000 of density 5, giving 30000 / 7 = 4285 and 30000
    // / 30 = 1000. Size 0 must still give a usable value.
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> thresholds = {
        { 5, 1, 30000 }, { 1, 50, 100 }, { 2, 3, 4000 }, { 3, 20, 900 }, { 4, 0, 24000 }, { 0, 7, 4285 },
        { 9, 30, 1000 },
    };
    for (const auto& [density, size, threshold] : thresholds)
        EXPECT_EQ(CrayonThreshold(density, size), threshold) << density << "/" << size;

    makeDocument(60, 60);
    // Clears the canvas and sets the seed before each run. Pixels the crayon skips keep their old
    // value, so without the clearing an earlier run would show through and the comparison of seeds
    // would mean nothing.
    auto paint = [&](uint32_t seed, int32_t threshold) {
        fill(0);
        TSarvikRandom::SetSeed(seed);
        LineItr itr(view.get());
        for (int x = 10; x < 50; x += 5)
            EXPECT_TRUE(PaintCrayonDab(itr, x, 30, 9, 40, threshold, settings()));
        return pixels();
    };
    const auto first = paint(1234, CrayonThreshold(5, 1));
    EXPECT_EQ(paint(1234, CrayonThreshold(5, 1)), first);
    EXPECT_NE(paint(99, CrayonThreshold(5, 1)), first);

    // About threshold / 32768 of the covered pixels are written.
    auto written = [&](int32_t threshold) {
        fill(0);
        TSarvikRandom::SetSeed(7);
        LineItr itr(view.get());
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a lambda that returns one.
        EXPECT_TRUE(PaintCrayonDab(itr, 30, 30, 9, 50, threshold, settings(1)));
        int count = 0;
        for (const auto& row : pixels())
            count += int(std::count(row.begin(), row.end(), uint8_t(9)));
        return count;
    };
    // The two limits are exact: 32768 writes all 50 * 50 = 2500 pixels of the square and 0 writes
    // none.
    EXPECT_EQ(written(32768), 2500);
    EXPECT_EQ(written(0), 0);
    // Half the threshold should give about 1250 pixels. The bounds leave room for the random
    // pattern, and the fixed seed keeps the count the same from run to run.
    const int half = written(16384);
    EXPECT_GT(half, 1100);
    EXPECT_LT(half, 1400);
}

TEST_F(BrushDabs, MaskDabsWriteFifteenOrBitsAndEraseThem)
{
    for (int bpp : { 8, 1 }) {
        TUnionBitmap mask;
        const auto quads = greyQuads();
        ASSERT_TRUE(mask.Create(12, 3, bpp == 8 ? quads.data() : nullptr, uint16_t(bpp)));
        // 0x01000000 is the palette-index form of a colour, here index 0; the 1-bit mask has no
        // palette and takes plain 0.
        mask.FillRect(bpp == 8 ? 0x01000000u : 0u, 0, 0, 12, 3);
        ASSERT_TRUE(PaintMaskDab(mask, 5, 1, 3, stamps, 1, false));  // square 3: columns 3..5, rows 0..1
        // Carried on from step to step, so each later comparison also proves that the earlier dabs
        // were left alone.
        std::vector<std::vector<uint8_t>> expected;
        if (bpp == 8) {
            expected = { { 0, 0, 0, 15, 15, 15, 0, 0, 0, 0, 0, 0 }, { 0, 0, 0, 15, 15, 15, 0, 0, 0, 0, 0, 0 },
                std::vector<uint8_t>(12, 0) };
        } else {
            // The leftmost pixel is the highest bit: columns 3, 4 and 5 are 0x10, 0x08 and 0x04,
            // together 0x1C. Erasing column 5 below leaves 0x18.
            expected = { { 0x1C, 0x00 }, { 0x1C, 0x00 }, { 0x00, 0x00 } };
        }
        EXPECT_EQ(rows(mask), expected) << bpp;
        ASSERT_TRUE(PaintMaskDab(mask, 5, 1, 1, stamps, 0, true));  // erase the one pixel (5, 1)
        if (bpp == 8)
            expected[1][5] = 0;
        else
            expected[1][0] = 0x18;
        EXPECT_EQ(rows(mask), expected) << bpp;
        // Square 4 at the corner: rows 0..3 and columns 9..12, clipped.
        ASSERT_TRUE(PaintMaskDab(mask, 11, 2, 4, stamps, 1, false));
        // Columns 9..11 are bits 0x40, 0x20 and 0x10 of the second byte. Column 12 would add 0x08
        // in the unused end of the row, so 0x70 also shows that clipping keeps out of the padding
        // bits.
        for (auto& row : expected) {
            if (bpp == 8)
                row[9] = row[10] = row[11] = 15;
            else
                row[1] = 0x70;
        }
        EXPECT_EQ(rows(mask), expected) << bpp;
    }
}

} // namespace
