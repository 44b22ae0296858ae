// The jacquard sheet's table and page: where chips and weaves go with and
// without a selection, the weaves' repeat lines, and the page's size and
// picture at the design's resolution.
#include "weave/JacquardSheet.h"

#include "imaging/UnionBitmap.h"
#include "weave/VazBitData.h"

#include <gtest/gtest.h>

namespace {

// Of the six cells the first and the fifth are set; the first is the one looked for at the bottom
// left of the drawn weave.
TVazBitData weave3x2()
{
    TVazBitData weave;
    weave.Width = 3;
    weave.Height = 2;
    weave.Cells = { 1, 0, 0, 0, 1, 0 };
    return weave;
}

constexpr int TableWidth = 1200;
// Integer division: 1140 / 7 gives 162, so a row of weaves, A + 30, is 192 pixels high.
constexpr int A = (TableWidth - 60) / 7; // the weave pitch

TEST(JacquardSheetTest, ChipsAndWeavesLieWhereTheSelectionSaysAndTakeTheirRows)
{
    const TVazBitData weave = weave3x2();
    const std::vector<TSheetChip> chips = { { QColor(200, 0, 0), QStringLiteral("0 - 255 - 255"), false },
        { QColor(0, 0, 200), QStringLiteral("blue"), false } };
    const std::vector<TSheetWeave> weaves = { { &weave, 3, QStringLiteral("< 4 x 4 >"), 1 } };
    for (bool selection : { false, true }) {
        const QImage table = DrawJacquardTable(TableWidth, 2000, chips, selection, weaves);
        // Without a selection everything starts 90 pixels lower: chips at 120 in place of 30,
        // weaves at 220 in place of 130.
        const int chipTop = selection ? 30 : 120;
        EXPECT_EQ(table.pixel(50, chipTop + 5), qRgb(200, 0, 0)) << selection;
        EXPECT_EQ(table.pixel(150, chipTop + 5), qRgb(0, 0, 200)) << selection;
        EXPECT_EQ(table.pixel(50, chipTop - 3), qRgb(255, 255, 255)) << selection;
        const int top = 70 + 60 + (selection ? 0 : 90);
        EXPECT_EQ(table.pixel(37 + 9, top + 5), qRgb(255, 0, 0)) << "repeat line 3 cells of 3 pixels in";
        EXPECT_EQ(table.pixel(37 + 1, top + A - 15 - 2), qRgb(0, 0, 0)) << "cell (0, 0) at the bottom left";
        // The returned picture is cut to its content, not the 2000 passed in: 130 + 192 + 10 = 332
        // with a selection and 422 without.
        EXPECT_EQ(table.height(), top + (A + 30) + 10) << "one row of weaves, then 10 pixels";
    }
    const QImage none = DrawJacquardTable(TableWidth, 2000, chips, true, {});
    EXPECT_EQ(none.height(), 70 + 60 + (A + 30) + 10) << "an empty weave list still takes a row";
}

TEST(JacquardSheetTest, ALabelOfTwoLinesPushesTheRowsAfterItDown)
{
    std::vector<TSheetChip> chips(12, TSheetChip { QColor(10, 200, 10), QString(), false });
    chips[0].WithExtraLine = true;
    const QImage table = DrawJacquardTable(TableWidth, 2000, chips, true, {});
    // 1166 / 100 gives 11 chips in a row, so the twelfth wraps. The check below keeps the test
    // meaningful if the width changes.
    const int perRow = (TableWidth - 34) / 100;
    ASSERT_LT(perRow, 12);
    // Rows are 70 apart and chips start at 30, so the second row would begin at 100; the extra
    // line moves it to 120. Pixel row 102 is therefore still white.
    EXPECT_EQ(table.pixel(50, 70 + 20 + 30 + 2), qRgb(10, 200, 10)) << "the second row 20 pixels lower";
    EXPECT_EQ(table.pixel(50, 70 + 30 + 2), qRgb(255, 255, 255));
    EXPECT_EQ(table.height(), 2 * 70 + 60 + 20 + (A + 30) + 10);
}

TEST(JacquardSheetTest, ThePageHoldsTheRegionAboveTheTableAtTheDesignsResolution)
{
    TUnionBitmap image;
    ASSERT_TRUE(image.Create(100, 80, nullptr, 8));
    ASSERT_TRUE(image.BeginLineAccess());
    for (int y = 0; y < 80; ++y) {
        std::fill_n(image.ReadLine(y), 100, uint8_t(y < 40 ? 2 : 3));
        image.WriteLine(y);
    }
    image.EndLineAccess();
    uint32_t quads[256] {};
    quads[2] = 0x00FF0000; // red (B,G,R,0 little-endian: red in the third byte)
    quads[3] = 0x000000FF; // blue
    QImage table(320, 100, QImage::Format_RGB32);
    table.fill(qRgb(0, 200, 0));
    // The table is scaled by dpi / 160 and the design is not. At 160 dpi the page is 320 wide and
    // 80 + 100 high; at 80 dpi the table halves to 160 x 50, giving 160 x 130.
    for (auto [dpi, width, height] : { std::tuple { 160, 320, 180 }, std::tuple { 80, 160, 130 } }) {
        TUnionBitmap page;
        ASSERT_TRUE(BuildJacquardSheet(page, image, quads, TileRect { 0, 0, 100, 80 }, nullptr, table, dpi));
        EXPECT_EQ(page.Width, width) << dpi;
        EXPECT_EQ(page.Height, height) << dpi;
        ASSERT_TRUE(page.BeginLineAccess());
        const uint8_t* top = page.ReadLine(10);
        EXPECT_EQ(top[2], 255) << "red, stored B,G,R";
        // Column 150 lies past the design's 100 columns but inside both page widths.
        EXPECT_EQ(top[3 * 150 + 0], 255) << "white beside a narrower design";
        // Row 85 is below the design's 80 rows, so it shows the green table.
        const uint8_t* below = page.ReadLine(85);
        EXPECT_EQ(below[1], 200) << "the table under the design";
        page.EndLineAccess();
    }
}

} // namespace
