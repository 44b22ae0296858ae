// The printer colour system: colours computed from positions, the index and
// code texts, and the nearest-colour search over all 26,172 positions.
#include "colour/ColorConversions.h"
#include "colour/PrinterColor.h"

#include <gtest/gtest.h>

namespace {

// The last page group starts its hue count again. Page 0 column 14 gives 14 * 360 / 540 = 9 1/3
// degrees and so does page 37 column 14, while page 72 column 0 is hue number (72 - 37) * 15 =
// 525. That group is also lighter, from 0.7 at row 0 to 0.975 at row 11. Page 36 column 0 has
// saturation 0, and its hue reads 999.
TEST(PrinterColorTest, PositionsGiveTheirHueLightnessAndSaturation)
{
    const struct {
        int page, row, column;
        double hue, saturation, lightness;
    } cases[] = {
        { 0, 0, 0, 0.0, 1.0, 0.0 },
        { 0, 35, 14, 14 * 360.0 / 540, 0.15, 1.0 },
        { 36, 0, 0, 999.0, 0.0, 0.025 },
        { 36, 35, 6, 300.0, 0.05, 0.875 },
        { 37, 11, 14, 9.0 + 1.0 / 3, 0.15, 0.975 },
        { 72, 0, 0, 525 * 360.0 / 540, 1.0, 0.7 },
    };
    TPrinterColor printer;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " row " << c.row << " column " << c.column);
        printer.SetPosition(c.page, c.row, c.column);
        EXPECT_DOUBLE_EQ(printer.Hue, c.hue);
        EXPECT_DOUBLE_EQ(printer.Saturation, c.saturation);
        EXPECT_DOUBLE_EQ(printer.Lightness, c.lightness);
    }
}

// The index is one-based and counts just 7 columns on page 36. Page 37 therefore starts at 36 * 15
// + 7 + 1 = 548, and the last index is 548 + 35 * 15 + 14 = 1087.
TEST(PrinterColorTest, IndexNumbersEveryPageAndColumn)
{
    const struct {
        int page, column, index;
    } cases[] = { { 0, 0, 1 }, { 35, 14, 540 }, { 36, 0, 541 }, { 36, 6, 547 }, { 37, 0, 548 }, { 72, 14, 1087 } };
    TPrinterColor printer;
    for (const auto& c : cases) {
        // Row 300 lies beyond the 36 rows. It must not disturb the index, and the row is kept as
        // its low byte, 300 & 0xFF = 44.
        printer.SetPosition(c.page, 300, c.column);
        EXPECT_EQ(printer.GetIndex(), c.index) << "page " << c.page << " column " << c.column;
    }
    EXPECT_EQ(printer.GetRow(), 300 & 0xFF);
}

TEST(PrinterColorTest, CodeTextOfIndexAndRow)
{
    EXPECT_EQ(TPrinterColor::GetCodeText(1, 0), "1-1:1");
    EXPECT_EQ(TPrinterColor::GetCodeText(540, 35), "36-15:36");
    EXPECT_EQ(TPrinterColor::GetCodeText(541, 5), "37-1:6");
    EXPECT_EQ(TPrinterColor::GetCodeText(548, 0), "38-1:1");
    EXPECT_EQ(TPrinterColor::GetCodeText(1087, 11), "73-15:12");
}

// Codes are one-based, and the limits depend on the page: page 37 stops at column 7 and page 38 at
// row 12. Each field needs two digits, so the unpadded "1-1:1" that GetCodeText returns is not
// accepted here.
TEST(PrinterColorTest, FindByCodeAcceptsOnlyTwoDigitCodesOfValidPositions)
{
    const struct {
        const char* text;
        bool found;
        int page, column, row;
    } cases[] = {
        { "01-01:01", true, 1, 1, 1 },
        { "37-07:36", true, 37, 7, 36 },
        { "73-15:12", true, 73, 15, 12 },
        { "37-08:01", false, 0, 0, 0 },
        { "38-01:13", false, 0, 0, 0 },
        { "74-01:01", false, 0, 0, 0 },
        { "00-01:01", false, 0, 0, 0 },
        { "1-1:1", false, 0, 0, 0 },
        { "01-01:  ", false, 0, 0, 0 },
        { "01-01:01 ", false, 0, 0, 0 },
        { "01/01:01", false, 0, 0, 0 },
        { "0a-01:01", false, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        int page = 0, column = 0, row = 0;
        EXPECT_EQ(TPrinterColor::FindByCode(c.text, page, column, row), c.found) << c.text;
        if (c.found) {
            EXPECT_EQ(page, c.page);
            EXPECT_EQ(column, c.column);
            EXPECT_EQ(row, c.row);
        }
    }
}

TEST(PrinterColorTest, FindNearestMatchesExactColoursFirst)
{
    TPrinterColor printer;
    int column = -1, row = -1, page = -1;
    // The outputs come back as column, row, page, unlike the page, row, column order of
    // SetPosition. Lightness 0 is black at any hue, so many positions match and the first one
    // visited is returned.
    ASSERT_TRUE(printer.FindNearest(0, 0, 0, column, row, page));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);

    ASSERT_TRUE(printer.FindNearest(255, 255, 255, column, row, page));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 35);
}

TEST(PrinterColorTest, FindNearestOfAPositionsColourGivesThatColour)
{
    TPrinterColor printer;
    printer.SetPosition(50, 7, 9);
    uint8_t r, g, b;
    HLSToRGB(printer.Hue, printer.Lightness, printer.Saturation, r, g, b);

    int column = -1, row = -1, page = -1;
    ASSERT_TRUE(printer.FindNearest(r, g, b, column, row, page));
    printer.SetPosition(page, row, column);
    uint8_t fr, fg, fb;
    HLSToRGB(printer.Hue, printer.Lightness, printer.Saturation, fr, fg, fb);
    // Different positions can round to the same 8-bit colour, so the colours are compared and not
    // the positions.
    EXPECT_EQ(fr, r);
    EXPECT_EQ(fg, g);
    EXPECT_EQ(fb, b);
    EXPECT_LE(page, 50) << "the first exact match in visiting order wins";
}

} // namespace
