// The colour spread on a palette: the run appended after the use colour, the
// shortened run, no room, and finding the two ends again after an undo.
#include "colour/Palette.h"
#include "pens/ColourSpread.h"

#include <gtest/gtest.h>

namespace {

// Entry i grey (i, i, i); index 3 black, 7 white for the runs below.
void greyPalette(TPalette& palette, uint16_t useColor)
{
    // Every entry first gets a colour that names its own index, so an entry that was overwritten
    // by mistake is easy to spot. The two run ends must be set after this loop or it would replace
    // them.
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(i), uint8_t(i));
    palette.SetRGB(3, 0, 0, 0);
    palette.SetRGB(7, 255, 255, 255);
    palette.SetUseColor(useColor);
}

// The multiplication copies the value into all three channels: 63 becomes 0x3F3F3F. With equal
// channels their byte order does not matter.
uint32_t grey(int v)
{
    return uint32_t(v) * 0x010101u;
}

TEST(ColourSpread, RunFromBlackToWhite)
{
    TPalette palette;
    greyPalette(palette, 100);
    // Entries 101..251 would hold 151 colours, so here the limit of 70 decides and not the room
    // left.
    EXPECT_EQ(SpreadGradeMax(palette), 70);
    const TSpreadResult r = MakeSpreadColors(palette, 3, 7, 5);
    ASSERT_TRUE(r.Made);
    EXPECT_EQ(r.Message, 0u);
    EXPECT_EQ(r.Grade, 5);
    EXPECT_EQ(r.First, 101);
    EXPECT_EQ(r.Second, 105);
    EXPECT_EQ(palette.GetUseColor(), 105);
    // Step i is 255 * i / 4 cut to a whole number: 63.75 gives 63, 127.5 gives 127 and 191.25
    // gives 191. Both ends are hit exactly.
    const uint32_t run[] = { grey(0), grey(63), grey(127), grey(191), grey(255) };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(palette.GetColorRef(101 + i), run[i]) << 101 + i;
    EXPECT_EQ(palette.GetColorRef(106), grey(106));
}

TEST(ColourSpread, ARunThatDoesNotFitIsShortened)
{
    TPalette palette;
    greyPalette(palette, 200);
    // 251 is the last entry a run may use, so 251 - 200 = 51 are left. The run is squeezed into
    // them and still ends on the full second colour, and entry 252 stays as it was.
    EXPECT_EQ(SpreadGradeMax(palette), 51);
    const TSpreadResult r = MakeSpreadColors(palette, 3, 7, 70);
    ASSERT_TRUE(r.Made);
    EXPECT_EQ(r.Message, InfoNoPaletteRoom);
    EXPECT_EQ(r.Grade, 51);
    EXPECT_EQ(r.First, 201);
    EXPECT_EQ(r.Second, 251);
    EXPECT_EQ(palette.GetUseColor(), 251);
    EXPECT_EQ(palette.GetColorRef(201), grey(0));
    EXPECT_EQ(palette.GetColorRef(251), grey(255));
    EXPECT_EQ(palette.GetColorRef(252), grey(252));
}

TEST(ColourSpread, OneEntryLeftTakesACopyOfTheFirstColour)
{
    TPalette palette;
    greyPalette(palette, 250);
    const TSpreadResult r = MakeSpreadColors(palette, 3, 7, 70);
    ASSERT_TRUE(r.Made);
    EXPECT_EQ(r.Message, InfoNoPaletteRoom);
    EXPECT_EQ(r.Grade, 1);
    // A run of one entry has no separate second end, so both results name 251.
    EXPECT_EQ(r.First, 251);
    EXPECT_EQ(r.Second, 251);
    EXPECT_EQ(palette.GetUseColor(), 251);
    EXPECT_EQ(palette.GetColorRef(251), grey(0));
}

// 251 is full; a palette whose use colour lies beyond it has no room either,
// and nothing of it changes.
TEST(ColourSpread, AFullPaletteHasNoRoom)
{
    for (uint16_t use : { 251, 252, 254, 255 }) {
        TPalette palette, before;
        greyPalette(palette, use);
        greyPalette(before, use);
        EXPECT_EQ(SpreadGradeMax(palette), 0) << use;
        // Even the shortest run of two must be refused, not just a long one that could be
        // shortened.
        for (int grade : { 2, 70 }) {
            const TSpreadResult r = MakeSpreadColors(palette, 3, 7, grade);
            EXPECT_FALSE(r.Made) << use;
            EXPECT_EQ(r.Message, InfoNoPaletteRoom) << use;
            // With the use colour beyond 251 the room left is negative, 251 - 255 = -4, and that
            // must not come back as a grade.
            EXPECT_GE(r.Grade, 0) << use;
        }
        EXPECT_EQ(palette.GetUseColor(), use);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(palette.GetColorRef(i), before.GetColorRef(i)) << use << " entry " << i;
    }
}

TEST(ColourSpread, AGradeBelowTwoMakesTheTwoEnds)
{
    TPalette palette;
    greyPalette(palette, 100);
    const TSpreadResult r = MakeSpreadColors(palette, 3, 7, -4);
    ASSERT_TRUE(r.Made);
    EXPECT_EQ(r.Grade, 2);
    EXPECT_EQ(palette.GetUseColor(), 102);
    EXPECT_EQ(palette.GetColorRef(101), grey(0));
    EXPECT_EQ(palette.GetColorRef(102), grey(255));
}

TEST(ColourSpread, FindingTheEndsAgain)
{
    struct Case {
        const char* name;
        uint32_t firstSwatch, secondSwatch;
        uint8_t first, second;
        uint16_t useColor;
        bool found;
    };
    // Palette: entry 2 red, 3 green, 4 blue; use colour 4; the ends were 2 and 3.
    const Case table[] = {
        { "still in place", 0x0000FF, 0x00FF00, 2, 3, 4, false },
        { "moved within the used entries", 0xFF0000, 0x0000FF, 4, 2, 4, true },
        { "missing colours are appended", 0x123456, 0x654321, 5, 6, 6, true },
    };
    for (const Case& c : table) {
        // Built anew for each case, because appending missing colours changes the palette.
        TPalette palette;
        palette.SetRGB(2, 255, 0, 0);
        palette.SetRGB(3, 0, 255, 0);
        palette.SetRGB(4, 0, 0, 255);
        palette.SetUseColor(4);
        // Passed by reference: they go in as the old ends and come back as the entries that now
        // hold the swatch colours.
        uint8_t first = 2, second = 3;
        EXPECT_EQ(FindSpreadEnds(palette, first, second, 4, c.firstSwatch, c.secondSwatch), c.found) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(second, c.second) << c.name;
        EXPECT_EQ(palette.GetUseColor(), c.useColor) << c.name;
        EXPECT_EQ(palette.GetColorRef(first), c.firstSwatch) << c.name;
        EXPECT_EQ(palette.GetColorRef(second), c.secondSwatch) << c.name;
    }
}

TEST(ColourSpread, EndsFoundBeyondTheUseColourRaiseItAndAFullPaletteAddsNothing)
{
    TPalette palette;
    palette.SetRGB(9, 1, 2, 3);
    palette.SetUseColor(4);
    uint8_t first = 2, second = 2;
    // The limit of 20 lets the search go past use colour 4 to entry 9. Both ends want the same
    // colour and may share that entry.
    ASSERT_TRUE(FindSpreadEnds(palette, first, second, 20, 0x030201, 0x030201));
    EXPECT_EQ(first, 9);
    EXPECT_EQ(second, 9);
    EXPECT_EQ(palette.GetUseColor(), 9);

    TPalette full;
    full.SetUseColor(255);
    first = 5;
    second = 6;
    // Entry 0 is watched because an index of 256 kept in eight bits would wrap round to it.
    const uint32_t before = full.GetColorRef(0);
    // 300 lies beyond the 256 entries of a palette, so this also covers a limit larger than the
    // table.
    ASSERT_TRUE(FindSpreadEnds(full, first, second, 300, 0xABCDEF, 0xABCDEF));
    EXPECT_EQ(full.GetUseColor(), 255);
    EXPECT_EQ(full.GetColorRef(0), before);
}

} // namespace
