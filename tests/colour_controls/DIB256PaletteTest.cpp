// Attaching, colours, the choice and colour-count rules and the entry
// setters of the palette grid.
#include "DIB256PaletteTestSupport.h"

#include "support/TestSupport.h"

#include <QScrollBar>
#include <functional>
#include <gtest/gtest.h>

using DIB256PaletteRules = grid_test::GridFixture;

namespace {

// White has all three colour bytes at 255, so the test reads the same whichever end of the value
// holds red.
bool IsWhite(const TPalette& palette, int i) { return palette.GetColorRef(i) == 0xFFFFFF; }

} // namespace

// The log is connected before the attach, so the notifications of SetPalette itself are caught.
// With a count of 20, entries 20 to 251 turn white, 252 to 254 keep their colours and 255 turns
// white again.
TEST(DIB256PaletteAttach, SetPaletteWhitensUnusedEntriesAndNotifiesInOrder)
{
    TPalette palette;
    grid_test::FillDistinct(palette);
    palette.SetColorCount(20);
    TDIB256Palette grid;
    QStringList log;
    grid_test::LogEvents(grid, log);

    grid.SetPalette(&palette);

    EXPECT_EQ(grid.GetPalette(), &palette);
    EXPECT_EQ(palette.GetColorCount(), 20);
    // FillDistinct gives each entry a blue of 7, so an entry that reads white here can only have
    // been whitened by the grid.
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(IsWhite(palette, i)) << i;
    for (int i = 20; i <= 251; ++i)
        EXPECT_TRUE(IsWhite(palette, i)) << i;
    for (int i = 252; i <= 254; ++i)
        EXPECT_FALSE(IsWhite(palette, i)) << i;
    EXPECT_TRUE(IsWhite(palette, 255));
    EXPECT_EQ(log, QStringList({ "color", "cursor", "use" }));
    // Entries 2 to 251 are 250 cells. At 8 to a row they need 32 rows, and with 6 rows in view the
    // bar ends at 32 - 6 = 26.
    EXPECT_EQ(grid.ScrollMaximum(), 26);

    log.clear();
    // Detaching is silent: none of the logged signals may fire when the palette goes away.
    grid.SetPalette(nullptr);
    EXPECT_EQ(grid.GetPalette(), nullptr);
    EXPECT_TRUE(log.isEmpty());
}

TEST(DIB256PaletteAttach, WithoutAPaletteEverythingIsANoOp)
{
    TDIB256Palette grid;
    QStringList log;
    grid_test::LogEvents(grid, log);
    TColorData colour;
    colour.SetRGB(1, 2, 3);

    grid.SetChoiceIndex(40);
    grid.SetUseColor(40);
    grid.SetNormal(3, 1, 2, 3);
    grid.Copy(3, colour);
    grid.LeaveUseColorOnly();
    grid.ClearAll();
    lumora::test::ScratchDir dir;
    EXPECT_FALSE(grid.LoadFromFile(dir.file("a.fcr")));
    EXPECT_FALSE(grid.SaveToFile(dir.file("a.fcr")));

    // These are the resting values without a palette: the choice stays at 1 although 40 was asked
    // for, and colours and counters read 0.
    EXPECT_EQ(grid.GetChoiceIndex(), 1);
    EXPECT_EQ(grid.GetFGColor(), 0u);
    EXPECT_EQ(grid.GetForegroundRgb(), 0u);
    EXPECT_EQ(grid.GetUseColor(), 0);
    EXPECT_EQ(grid.GetColorCount(), 0);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file("a.fcr")));
    // grab() renders the widget into a pixmap at once, so the paint code runs without the window
    // being shown.
    grid.grab(); // paints without touching a palette
}

TEST_F(DIB256PaletteRules, ChoosingBeyondTheCountGrowsCountAndUseColourAndScrolls)
{
    // The index lies above both counters, so the count goes from 20 to 200 + 1 and the use colour
    // from 10 to 200.
    grid.SetChoiceIndex(200);

    EXPECT_EQ(grid.GetChoiceIndex(), 200);
    EXPECT_EQ(grid.GetPreviousChoice(), 1);
    EXPECT_EQ(palette.GetColorCount(), 201);
    EXPECT_EQ(palette.GetUseColor(), 200);
    // Row (200 - 1) / 8 - 6 / 2 = 21.
    EXPECT_EQ(grid.ScrollBar()->value(), 21);
    // The top index is 2 + 8 * scroll value, here 2 + 8 * 21 = 170, because the first cell shows
    // entry 2.
    EXPECT_EQ(grid.GetTopIndex(), 170);
    EXPECT_LT(200 - grid.GetTopIndex(), 8 * 6);
    // The use colour rose too, yet only the choice is announced; a listener that follows the use
    // colour gets no signal of its own here.
    EXPECT_EQ(log, QStringList({ "choice" }));

    log.clear();
    // Choosing the current entry again is ignored. Otherwise the previous choice would become 200
    // and the way back to entry 1 would be lost.
    grid.SetChoiceIndex(200);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(grid.GetPreviousChoice(), 1);
}

TEST_F(DIB256PaletteRules, ChoosingInsideTheCountChangesNeitherCounterNorScroll)
{
    grid.SetChoiceIndex(5);
    EXPECT_EQ(palette.GetColorCount(), 20);
    EXPECT_EQ(palette.GetUseColor(), 10);
    EXPECT_EQ(grid.GetTopIndex(), 2);

    // The use colour only grows.
    grid.SetChoiceIndex(15);
    // Choosing 15 lifted the use colour from 10 to 15; going back to 12 must leave it there.
    grid.SetChoiceIndex(12);
    EXPECT_EQ(palette.GetUseColor(), 15);
    EXPECT_EQ(grid.GetPreviousChoice(), 15);
    EXPECT_EQ(log, QStringList({ "choice", "choice", "choice" }));
}

TEST_F(DIB256PaletteRules, ChoosingScrollsBackAndClampsToTheRange)
{
    grid.SetChoiceIndex(251);
    // (251 - 1) / 8 - 3 = 28, above the maximum 26.
    EXPECT_EQ(grid.ScrollBar()->value(), 26);
    EXPECT_EQ(grid.GetTopIndex(), 210);

    // (3 - 1) / 8 - 3 is -3, below the range, so the bar stops at 0.
    grid.SetChoiceIndex(3);
    EXPECT_EQ(grid.ScrollBar()->value(), 0);
    EXPECT_EQ(grid.GetTopIndex(), 2);

    // Entry 1, the background, is never shown; choosing it keeps the top row.
    grid.SetChoiceIndex(1);
    EXPECT_EQ(grid.GetChoiceIndex(), 1);
    EXPECT_EQ(grid.GetTopIndex(), 2);
}

TEST_F(DIB256PaletteRules, CursorIndexFiresOnlyOnChange)
{
    // The cursor already stands at 1, so this sets nothing new and must stay silent.
    grid.SetCursorIndex(1);
    EXPECT_TRUE(log.isEmpty());
    grid.SetCursorIndex(33);
    grid.SetCursorIndex(33);
    EXPECT_EQ(grid.GetCursorIndex(), 33);
    EXPECT_EQ(log, QStringList({ "cursor" }));
}

TEST_F(DIB256PaletteRules, SetUseColorNeedsANonZeroUseColour)
{
    grid.SetUseColor(30);
    EXPECT_EQ(palette.GetUseColor(), 30);
    EXPECT_EQ(palette.GetColorCount(), 31);
    EXPECT_EQ(log, QStringList({ "use" }));

    log.clear();
    // The field is written directly to reach zero. What blocks the next call is the palette's
    // present use colour, not the 40 passed in.
    palette.UseColor = 0;
    grid.SetUseColor(40);
    EXPECT_EQ(palette.GetUseColor(), 0);
    EXPECT_EQ(palette.GetColorCount(), 31);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DIB256PaletteRules, ColoursInBothForms)
{
    palette.SetRGB(5, 0x11, 0x22, 0x33);
    // Only GetForegroundRgb carries this fourth byte, in its top byte; the other forms of entry 5
    // below leave it out.
    palette.GetColorData(5).Fourth = 0x44;
    palette.SetRGB(1, 0xA1, 0xB2, 0xC3);
    grid.SetChoiceIndex(5);
    grid.SetCursorIndex(9);

    // At depth 8 the result is a palette reference, 0x01000000 plus the index. At depth 24 it is
    // the colour itself with red in the low byte.
    EXPECT_EQ(grid.GetFGCOLORREF(8), 0x01000005u);
    EXPECT_EQ(grid.GetFGCOLORREF(24), 0x332211u);
    EXPECT_EQ(grid.GetBGCOLORREF(8), 0x01000001u);
    EXPECT_EQ(grid.GetBGCOLORREF(24), 0xC3B2A1u);
    EXPECT_EQ(grid.GetFGColor(), 0x332211u);
    EXPECT_EQ(grid.GetBGColor(), 0xC3B2A1u);
    EXPECT_EQ(grid.GetCursorColor(), palette.GetColorRef(9));
    // This form has blue in the low byte, the reverse of GetFGColor: 0x44, then red 0x11, green
    // 0x22, blue 0x33.
    EXPECT_EQ(grid.GetForegroundRgb(), 0x44112233u);
    EXPECT_EQ(grid.GetBackgroundRgb(), 0x00A1B2C3u);
    EXPECT_EQ(grid.GetUseColor(), 10);
    EXPECT_EQ(grid.GetColorCount(), 20);
}

// Every entry setter writes the entry as the matching colour operation does,
// tells the listeners once and grows the colour count by one when the index
// is at or above it.
TEST_F(DIB256PaletteRules, EntrySettersWriteNotifyAndGrowTheCountByOne)
{
    TColorData source;
    source.SetVQStandardColor(7, 3, 10, 20, 30);
    const QString fileName = "lib.ucl";
    const QString colourName = "Moss";
    // "set" drives the grid, and "expect" applies the matching operation to a bare TColorData, so
    // a setter that mixes up its arguments shows as a difference.
    struct Case {
        const char* name;
        std::function<void(uint8_t)> set;
        std::function<void(TColorData&)> expect;
    };
    const std::vector<Case> cases = {
        { "SetNormal", [&](uint8_t i) { grid.SetNormal(i, 10, 20, 30); },
            [](TColorData& c) { c.SetRGB(10, 20, 30); } },
        { "SetPrinterColor", [&](uint8_t i) { grid.SetPrinterColor(i, 4, 2, 10, 20, 30); },
            [](TColorData& c) { c.SetPrinterColor(4, 2, 10, 20, 30); } },
        { "SetPantone1000", [&](uint8_t i) { grid.SetPantone1000(i, 4, 2, 10, 20, 30); },
            [](TColorData& c) { c.SetPantone1000(4, 2, 10, 20, 30); } },
        { "SetPantoneDezudez", [&](uint8_t i) { grid.SetPantoneDezudez(i, 4, 2, 10, 20, 30); },
            [](TColorData& c) { c.SetPantoneDezudez(4, 2, 10, 20, 30); } },
        { "SetVQStandardColor", [&](uint8_t i) { grid.SetVQStandardColor(i, 4, 2, 10, 20, 30); },
            [](TColorData& c) { c.SetVQStandardColor(4, 2, 10, 20, 30); } },
        { "SetVQDezudezColor", [&](uint8_t i) { grid.SetVQDezudezColor(i, 4, 2, 10, 20, 30); },
            [](TColorData& c) { c.SetVQDezudezColor(4, 2, 10, 20, 30); } },
        { "SetPantoneColor", [&](uint8_t i) { grid.SetPantoneColor(i, 4, 2, 10, 20, 30); },
            [](TColorData& c) { c.SetPantoneColor(4, 2, 10, 20, 30); } },
        { "SetUserColor values",
            [&](uint8_t i) { grid.SetUserColor(i, 0, 4, 2, 10, 20, 30, &fileName, &colourName); },
            [&](TColorData& c) { c.SetUserColor(0, 4, 2, 10, 20, 30, &fileName, &colourName); } },
        { "SetUserColor copy", [&](uint8_t i) { grid.SetUserColor(i, source); },
            [&](TColorData& c) { c.AssignUserColor(source); } },
        { "SetPantoneColor2", [&](uint8_t i) { grid.SetPantoneColor2(i, source); },
            [&](TColorData& c) { c.AssignPantoneColor(source); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is put back for each case, since the case before left it at 11 and index 30
        // must again lie above it.
        palette.SetColorCount(10);
        log.clear();
        TColorData expected;
        c.expect(expected);

        c.set(30);
        EXPECT_TRUE(palette.GetColorData(30).IsSame(expected));
        // All cases use the colour (10, 20, 30), so one value serves them all: 30 is 0x1E, 20 is
        // 0x14 and 10 is 0x0A.
        EXPECT_EQ(palette.GetColorRef(30), 0x1E140Au);
        // The count becomes 10 + 1, not 30 + 1; Copy, tested below, differs in this.
        EXPECT_EQ(palette.GetColorCount(), 11);
        EXPECT_EQ(log, QStringList({ "color" }));

        c.set(3);
        EXPECT_EQ(palette.GetColorCount(), 11);
    }
    // Entry 30 still holds the result of the last case in the table, SetPantoneColor2, whose kind
    // joins two flags.
    EXPECT_EQ(palette.GetColorData(30).GetKind(), ColorKindStandard | ColorKindDtp);
}

TEST_F(DIB256PaletteRules, CopyRaisesTheCountToIndexPlusOne)
{
    TColorData colour;
    colour.SetVQDezudezColor(1002, 5, 1, 2, 3);
    palette.SetColorCount(10);

    // Unlike the setters above, Copy makes the count cover the index: 30 + 1 = 31. Index 4 is
    // already covered and changes nothing.
    grid.Copy(30, colour);
    EXPECT_TRUE(palette.GetColorData(30).IsSame(colour));
    EXPECT_EQ(palette.GetColorCount(), 31);
    EXPECT_EQ(log, QStringList({ "color" }));

    grid.Copy(4, colour);
    EXPECT_EQ(palette.GetColorCount(), 31);
}

TEST_F(DIB256PaletteRules, SetColorIsADarkRedPlainEntry)
{
    grid.SetColor(25);
    // 100 in the low byte is red 100 with green and blue 0.
    EXPECT_EQ(palette.GetColorRef(25), 100u);
    EXPECT_EQ(palette.GetColorData(25).GetKind(), ColorKindPlain);
}

TEST_F(DIB256PaletteRules, LeaveUseColorOnlyWhitensAboveTheUseColour)
{
    // After the clearing, each shown entry gets red 1, so it cannot be taken for white.
    grid.ClearAll();
    for (int i = 2; i <= 251; ++i)
        palette.SetRGB(i, 1, 2, uint8_t(i));
    palette.SetRGB(252, 9, 9, 9);
    palette.UseColor = 40;
    // The count is set well above the use colour, so the 41 expected below can only come from 40 +
    // 1.
    palette.SetColorCount(100);

    grid.LeaveUseColorOnly();

    for (int i = 2; i <= 40; ++i)
        EXPECT_FALSE(IsWhite(palette, i)) << i;
    for (int i = 41; i <= 251; ++i)
        EXPECT_TRUE(IsWhite(palette, i)) << i;
    EXPECT_EQ(palette.GetColorRef(252), 0x090909u);
    EXPECT_EQ(palette.GetColorCount(), 41);
    EXPECT_EQ(palette.GetUseColor(), 40);
}

TEST_F(DIB256PaletteRules, ClearAllWhitensTheShownEntriesAndTheReservedOnes)
{
    // A colour other than white marks entry 252, which lies just past the cleared range and must
    // survive.
    palette.SetRGB(252, 9, 9, 9);
    grid.ClearAll();
    for (int i = 0; i <= 251; ++i)
        EXPECT_TRUE(IsWhite(palette, i)) << i;
    EXPECT_EQ(palette.GetColorRef(252), 0x090909u);
    EXPECT_EQ(palette.GetColorCount(), 252);
}

TEST_F(DIB256PaletteRules, FilesGoThroughTheAttachedPalette)
{
    lumora::test::ScratchDir dir;
    const QString path = dir.file("saved.fcr");
    palette.SetRGB(7, 70, 71, 72);
    ASSERT_TRUE(grid.SaveToFile(path));

    TPalette other;
    TDIB256Palette reader;
    reader.SetPalette(&other);
    QStringList readerLog;
    // Connected after the attach, so the log holds only what loading announces.
    grid_test::LogEvents(reader, readerLog);
    EXPECT_TRUE(reader.LoadFromFile(path));
    EXPECT_EQ(other.GetColorRef(7), palette.GetColorRef(7));
    // 20 and 10 are the fixture's counters, so both travel in the file along with the colours.
    EXPECT_EQ(other.GetColorCount(), 20);
    EXPECT_EQ(other.GetUseColor(), 10);
    EXPECT_EQ(readerLog, QStringList({ "color", "cursor", "use" }));

    // A missing file still refreshes, as the callers expect.
    readerLog.clear();
    EXPECT_FALSE(reader.LoadFromFile(dir.file("missing.fcr")));
    EXPECT_EQ(readerLog, QStringList({ "color", "cursor", "use" }));
}
