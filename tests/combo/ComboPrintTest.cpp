// The combo tool's printed pages: the combo sheet's geometry and chips, the
// chip labels, the colour-way chip legend, the layouts of the print forms,
// and the page counts of the jobs read back from PDF files.
#include "colour/ChoiceColor.h"
#include "colour/ColorChipLabel.h"
#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "combo/ColorWayBook.h"
#include "combo/ColorWayPrint.h"
#include "combo/ComboPrintPage.h"
#include "combo/ComboSheet.h"
#include "support/PdfPages.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

bool isWhite(QRgb c)
{
    // The bound leaves room for the (250, 250, 250) that the fixture gives to unused design
    // entries. The slot colours have a blue of 200, so neither this test nor the one for black
    // takes them.
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

bool isBlack(QRgb c)
{
    return qRed(c) < 30 && qGreen(c) < 30 && qBlue(c) < 30;
}

// A sheet of n used colours (indices 1..n, colour (10 i, 0, 0)) whose slot k
// shows used colour i as (10 i, 40 k + 20, 200) in the reserved block, and
// slot pictures of one index each.
struct ComboFixture {
    explicit ComboFixture(int n)
    {
        // Everything that is not a used colour becomes nearly white, so the used ones stand out
        // wherever they are drawn.
        for (int i = 0; i < 256; ++i)
            design.SetRGB(i, 250, 250, 250);
        std::vector<uint8_t> used;
        for (int i = 1; i <= n; ++i) {
            design.SetRGB(i, uint8_t(10 * i), 0, 0);
            used.push_back(uint8_t(i));
        }
        // Init refuses more colours than a sheet may hold. For those the used list and the slots
        // are filled directly, which lets a test hand the page a sheet of 14 colours.
        if (n <= TComboSheet::MaxUsed) {
            EXPECT_TRUE(sheet.Init(used, design));
        } else {
            sheet.Used = used;
            for (TPalette& slot : sheet.Slots)
                slot.Assign(design);
        }
        // Green tells the slot and red the colour: the first colour of slot 1 is (10, 60, 200). A
        // chip drawn in the wrong place therefore never matches by chance.
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < n; ++i)
                sheet.Slots[size_t(k)].SetRGB(used[size_t(i)], uint8_t(10 * (i + 1)), uint8_t(40 * k + 20), 200);
        // Has to follow the loop above, so that the design passed to the page goes with the final
        // slot colours.
        sheet.CopyAllToPalette(design);
        for (int k = 0; k < 4; ++k) {
            pictures[size_t(k)] = QImage(100, 50, QImage::Format_Indexed8);
            pictures[size_t(k)].setColorTable(PaletteColourTable(sheet.Slots[size_t(k)]));
            // Index 1 is the first used colour, so the picture of slot k is one flat area of
            // slotColour(k, 0) and its edges can be found by reading single pixels.
            pictures[size_t(k)].fill(1);
        }
    }
    // Here i counts from 0, while the palette index of the same colour is i + 1.
    QRgb slotColour(int k, int i) const { return qRgb(10 * (i + 1), 40 * k + 20, 200); }

    TPalette design;
    TComboSheet sheet;
    std::array<QImage, 4> pictures;
};

TEST(ComboPrintTest, ComboPageAtTheLayoutsOwnScalePlacesSlotsChipsAndRules)
{
    ComboFixture f(3);
    QImage page;
    // At 160 DPI a page of 1600 x 2400 needs no scaling, so the pixel positions below are the
    // layout's own units.
    ASSERT_TRUE(MakeComboPrintPage(page, QSize(1600, 2400), 160, f.sheet, f.pictures, f.design, {}));
    ASSERT_EQ(page.size(), QSize(1600, 2400));
    // Slot pictures 100 x 50 enlarge to fit 760 x 1070: 7.6 times.
    EXPECT_EQ(page.pixel(810, 30), f.slotColour(1, 0)) << "slot 1's picture starts at (810, 30)";
    EXPECT_TRUE(isWhite(page.pixel(809, 30)));
    EXPECT_TRUE(isWhite(page.pixel(810, 29)));
    EXPECT_EQ(page.pixel(810 + 759, 30 + 379), f.slotColour(1, 0));
    EXPECT_TRUE(isWhite(page.pixel(810 + 761, 30 + 381))) << "the picture is 760 x 380";
    EXPECT_EQ(page.pixel(30, 1210), f.slotColour(2, 0)) << "slot 2 below the centre cross";

    // Chips: cw = (800 - 50) / 6 = 125, 120 wide, 20 high.
    struct Chip {
        // Chips start 20 inside their half of the page, at 40 or 820, and step by 125, so the
        // third colour of slot 0 is at 290. They stand 7 below the rule above them: 1107 under
        // 1100, and 2287 under 2280.
        int slot, colour, x, y;
    } chips[] = {
        { 0, 0, 40, 1107 },
        { 0, 2, 40 + 250, 1107 },
        { 1, 1, 820 + 125, 1107 },
        { 3, 0, 820, 2400 - 113 },
    };
    for (const Chip& c : chips) {
        // The first and last pixels of a chip must have its colour and the neighbours to the left
        // and above must not, which fixes both its place and its size of 120 x 20.
        EXPECT_EQ(page.pixel(c.x, c.y), f.slotColour(c.slot, c.colour)) << c.slot << "/" << c.colour;
        EXPECT_EQ(page.pixel(c.x + 119, c.y + 19), f.slotColour(c.slot, c.colour));
        EXPECT_FALSE(page.pixel(c.x - 1, c.y) == f.slotColour(c.slot, c.colour));
        EXPECT_FALSE(page.pixel(c.x, c.y - 1) == f.slotColour(c.slot, c.colour));
    }
    // Rules: the bottom legend rule (1 pixel) and the frame (3 pixels).
    EXPECT_TRUE(isBlack(page.pixel(500, 2280)));
    EXPECT_TRUE(isWhite(page.pixel(500, 2282)));
    EXPECT_TRUE(isBlack(page.pixel(500, 1100)));
    EXPECT_TRUE(isBlack(page.pixel(20, 600)));
    EXPECT_TRUE(isBlack(page.pixel(800, 600))) << "the centre cross";
    // Plain colours are labelled under their chips with 255 minus the RGB.
    bool inked = false;
    // Looks at the 20 rows right below the chip, which ends at 1127. The label for (10, 20, 200)
    // reads 245-235-55, but one dark pixel is enough here, since the shape of the letters depends
    // on the font.
    for (int y = 1127; y < 1147; ++y)
        for (int x = 40; x < 160; ++x)
            inked = inked || isBlack(page.pixel(x, y));
    EXPECT_TRUE(inked) << "slot 0's first chip has its label";
}

TEST(ComboPrintTest, ComboPageCapsTheChipsAtTwelveAndShowsNumbersOnlyWhenGiven)
{
    ComboFixture f(14);
    QImage page;
    ASSERT_TRUE(MakeComboPrintPage(page, QSize(1600, 2400), 160, f.sheet, f.pictures, f.design, {}));
    // Six chips fit in a row, so the twelfth is in column 5 of row 1, at x = 40 + 625. Rows are 40
    // apart, 20 for the chip and 20 for its label.
    EXPECT_EQ(page.pixel(40 + 5 * 125, 1107 + 40), f.slotColour(0, 11)) << "chip 12 ends the second row";
    // A third row would begin at 1187. A chip there would be (130, 20, 200), neither white nor
    // black, so colour 13 would be noticed if it were drawn.
    for (int y = 1107 + 80; y < 1107 + 100; ++y)
        EXPECT_TRUE(isWhite(page.pixel(45, y)) || isBlack(page.pixel(45, y))) << "no third row of chips, y " << y;

    ComboFixture g(2);
    QImage plain, numbered;
    ASSERT_TRUE(MakeComboPrintPage(plain, QSize(1600, 2400), 160, g.sheet, g.pictures, g.design, {}));
    ASSERT_TRUE(MakeComboPrintPage(numbered, QSize(1600, 2400), 160, g.sheet, g.pictures, g.design,
        { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4") }));
    // Without numbers the pixel 5 inside the corner of the first picture shows the picture. With
    // numbers the same spot falls on the outline of the box.
    EXPECT_EQ(plain.pixel(35, 35), g.slotColour(0, 0));
    EXPECT_TRUE(isBlack(numbered.pixel(35, 35))) << "the number box outline over the picture";
    EXPECT_TRUE(isBlack(numbered.pixel(815, 1215))) << "slot 3's number box";

    QImage none;
    // A page with no width is refused, and so is one where any slot lacks its picture, even if the
    // other three are there.
    EXPECT_FALSE(MakeComboPrintPage(none, QSize(0, 2400), 160, g.sheet, g.pictures, g.design, {}));
    g.pictures[2] = QImage();
    EXPECT_FALSE(MakeComboPrintPage(none, QSize(1600, 2400), 160, g.sheet, g.pictures, g.design, {}));
}

TEST(ComboPrintTest, ChipLabelsByKindOnThePageAndInALegend)
{
    TPalette palette;
    palette.SetRGB(0, 255, 0, 0);
    // The label depends on the kind of colour before its value. This kind has no text on the page
    // and a fixed one in the legend, while the named colour shows its name in both.
    palette.SetPantone1000(1, 0, 0, 10, 20, 30);
    const QString name = QStringLiteral("Spring Leaf");
    palette.SetUserColor(2, 0, 0, 0, 1, 2, 3, nullptr, &name);
    palette.SetRGB(3, 0, 0, 0);
    struct Row {
        int index;
        const char* page;
        const char* legend;
    } rows[] = {
        { 0, "0-255-255", "0 - 255 - 255" },
        { 1, "", "Special Color" },
        { 2, "Spring Leaf", "Spring Leaf" },
        { 3, "255-255-255", "255 - 255 - 255" },
    };
    // Both styles give 255 minus each part, so (255, 0, 0) becomes 0, 255, 255; the legend puts
    // spaces around the dashes.
    for (const Row& r : rows) {
        EXPECT_EQ(ColorChipLabel(palette.GetColorData(r.index), TChipLabelStyle::Page), QLatin1String(r.page))
            << r.index;
        EXPECT_EQ(ColorChipLabel(palette.GetColorData(r.index), TChipLabelStyle::Legend), QLatin1String(r.legend))
            << r.index;
    }
}

// The rows of column x whose pixel is exactly colour.
int rowsOf(const QImage& image, int x, QRgb colour)
{
    // Counts matching pixels over the whole height, in one piece or not. The match is exact, so
    // blended pixels at the edge of text do not count.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += image.pixel(x, y) == colour;
    return n;
}

TEST(ComboPrintTest, WayLegendGridSizesAndLongLabels)
{
    // Chips are 90 wide, begin at 44 and repeat every 100. The eleventh ends at 44 + 1000 + 90 =
    // 1134, and a twelfth would end at 1234, past the width of 1200.
    const TPrinterMetrics printer { 160, 160, 1200, 1600 };  // 1200 units: 11 chips a row
    TPalette palette;
    TChoiceColor colors;
    QImage legend;
    ASSERT_EQ(MakeWayChipLegend(legend, colors, 160, printer), 0);
    // The height is 70 for each row plus 60, and an empty list still takes one row.
    EXPECT_EQ(legend.size(), QSize(1200, 130)) << "no colour: one empty row";
    ASSERT_EQ(MakeWayChipLegend(legend, colors, 320, printer), 0);
    // The printer is measured in 160ths of an inch, so asking for 320 DPI doubles both sides.
    EXPECT_EQ(legend.size(), QSize(2400, 260)) << "scaled to the DPI";

    for (int i = 0; i < 12; ++i) {
        palette.SetRGB(i, uint8_t(20 * i), 100, 50);
        colors.Add(palette, i);
    }
    ASSERT_EQ(MakeWayChipLegend(legend, colors, 160, printer), 0);
    EXPECT_EQ(legend.size(), QSize(1200, 2 * 70 + 60));
    EXPECT_EQ(legend.pixel(44, 30), qRgb(0, 100, 50));
    int chipColumns = 0;
    for (int x = 0; x < legend.width(); ++x)
        chipColumns += legend.pixel(x, 31) == qRgb(0, 100, 50);
    EXPECT_EQ(chipColumns, 90);
    // A chip is 50 high with a label of one line. The second line takes 20 from it, which leaves
    // 30.
    EXPECT_EQ(rowsOf(legend, 44 + 5, qRgb(0, 100, 50)), 30) << "\"255 - 155 - 205\" takes a second line";
    EXPECT_EQ(legend.pixel(44 + 100, 30), qRgb(20, 100, 50));
    // Chip 11 wraps to the left margin one row of 70 further down, at 30 + 70 = 100, with a red of
    // 11 * 20 = 220.
    EXPECT_EQ(legend.pixel(44, 100), qRgb(220, 100, 50)) << "the twelfth chip starts the second row";

    // A name far wider than a chip takes lines from the chip's height.
    TChoiceColor named;
    const QString shortName = QStringLiteral("Red");
    const QString longName = QStringLiteral("A very long colour name for a small chip");
    palette.SetUserColor(0, 0, 0, 0, 0, 200, 0, nullptr, &shortName);
    palette.SetUserColor(1, 0, 0, 0, 0, 0, 200, nullptr, &longName);
    named.Add(palette, 0);
    named.Add(palette, 1);
    ASSERT_EQ(MakeWayChipLegend(legend, named, 160, printer), 0);
    // A short name fits on one line and leaves the chip its full 50, the measure for the long name
    // beside it.
    EXPECT_EQ(rowsOf(legend, 44 + 5, qRgb(0, 200, 0)), 50);
    const int longChip = rowsOf(legend, 144 + 5, qRgb(0, 0, 200));
    EXPECT_LT(longChip, 50);
    // How many lines the name needs depends on the font, so only the step is checked: whatever the
    // chip lost must be a whole number of lines.
    EXPECT_EQ((50 - longChip) % 20, 0) << "20 units a line";
    bool textOverChipPlace = false;
    // Begins below the last row of the chip. Its blue of (0, 0, 200) has a grey value of 31, so
    // the chip itself would pass for dark text if it were included. The end at 80 is where a full
    // chip of 50 would stop.
    for (int y = 30 + longChip; y < 80; ++y)
        for (int x = 144; x < 234; ++x)
            textOverChipPlace = textOverChipPlace || qGray(legend.pixel(x, y)) < 128;
    EXPECT_TRUE(textOverChipPlace) << "the text starts where the chip ends";

    // One chip needs 44 + 90 units, more than the 100 on offer, so no grid is possible and the
    // result is -1 instead of 0.
    EXPECT_EQ(MakeWayChipLegend(legend, named, 160, TPrinterMetrics { 160, 160, 100, 100 }), -1)
        << "a page narrower than one chip";
}

TEST(ComboPrintTest, OnePaperGridShrinksUntilTheWaysFit)
{
    struct Row {
        QSize image;
        int k;
        QSize page;
        TOnePaperGrid expected;
    } rows[] = {
        { { 100, 100 }, 3, { 2000, 3000 }, { 1000, 1000, 2, 3 } },
        { { 100, 100 }, 1, { 2000, 3000 }, { 1792, 1792, 1, 1 } },
        { { 200, 100 }, 2, { 2000, 2000 }, { 1692, 876, 1, 2 } },
        { { 100, 100 }, 40, { 120, 120 }, { 61, 61, 1, 1 } },
    };
    // Less 60 on each side, an expected cell has the proportions of its picture: 1692 x 876 leaves
    // 1632 x 816 for 200 x 100. Columns and rows are the whole cells that fit the page, as 2000 /
    // 876 gives 2. In the last row the picture is down to 1 x 1 and the shrinking ends, although
    // 40 ways do not fit.
    for (const Row& r : rows) {
        const TOnePaperGrid g = OnePaperGrid(r.image, r.k, r.page);
        EXPECT_EQ(g.CellWidth, r.expected.CellWidth) << r.k;
        EXPECT_EQ(g.CellHeight, r.expected.CellHeight) << r.k;
        EXPECT_EQ(g.Columns, r.expected.Columns) << r.k;
        EXPECT_EQ(g.Rows, r.expected.Rows) << r.k;
    }
}

TEST(ComboPrintTest, FittingRaisesTheResolutionOnlyForPicturesLargerThanThePage)
{
    EXPECT_DOUBLE_EQ(FitPrintDpi(150, { 2000, 500 }, { 1000, 1500 }, true), 300) << "twice the width: half size";
    EXPECT_DOUBLE_EQ(FitPrintDpi(150, { 2000, 500 }, { 1000, 1500 }, false), 150);
    EXPECT_DOUBLE_EQ(FitPrintDpi(150, { 500, 300 }, { 1000, 1500 }, true), 150) << "never enlarged";
    // A higher resolution prints the same pixels smaller. The side that overshoots most decides:
    // 6000 / 1500 = 4 raises 150 to 600, although the width would fit as it is.
    EXPECT_DOUBLE_EQ(FitPrintDpi(150, { 500, 6000 }, { 1000, 1500 }, true), 600);
}

// A colour-way book over an 8-bit image of w x h, index 1 everywhere, with
// ways that colour index 1 differently.
struct WaysFixture {
    WaysFixture(int w, int h, int ways)
    {
        image = QImage(w, h, QImage::Format_Indexed8);
        book.WorkPalette.SetRGB(1, 0, 0, 0);
        image.setColorTable(PaletteColourTable(book.WorkPalette));
        image.fill(1);
        book.WorkColors.Add(book.WorkPalette, 1);
        for (int i = 0; i < ways; ++i) {
            // Way i is (60i, 0, 200), which fits a byte up to i = 4, enough for the five ways used
            // at most. After the loop the work palette still has the colours of the last way.
            book.WorkPalette.SetRGB(1, uint8_t(60 * i), 0, 200);
            // Emptied first, so that each way has a single colour and its legend a single row, 130
            // high at 160 DPI.
            book.WorkColors.Clear();
            book.WorkColors.Add(book.WorkPalette, 1);
            book.AddWay(image);
        }
    }
    TColorWayBook book;
    QImage image;
};

TEST(ComboPrintTest, WayImagesTakeTheWayColoursAndMoveTheLegendPastAPageBreak)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    makePdfPrinter(printer, dir.filePath(QStringLiteral("probe.pdf")));
    // The page size in pixels at 160 DPI is the base for all page breaks below, so a different
    // paper would make the later numbers meaningless and the test stops here.
    const QSize page = PrintPageSize(PrinterMetrics(printer), 160);
    ASSERT_EQ(page, QSize(1200, 1600)) << "7.5 x 10 inches";

    WaysFixture small(100, 100, 2);
    TColorWayPrinter p(small.book, small.image, 160, printer);
    EXPECT_EQ(p.WayImage(1).pixel(5, 5), qRgb(60, 0, 200));
    // The number -1 asks for the working colours, which are those of the last way added, so the
    // result equals that of way 1.
    EXPECT_EQ(p.WayImage(-1).pixel(5, 5), qRgb(60, 0, 200)) << "the working colours";
    EXPECT_EQ(p.WayImage(0).pixel(5, 5), qRgb(0, 0, 200));
    const QImage withChips = p.WayImageWithChips(0);
    ASSERT_EQ(withChips.size(), QSize(1200, 100 + 130));
    // The legend starts at row 100, right after the picture, and its first chip is 30 further
    // down.
    EXPECT_EQ(withChips.pixel(44, 130), qRgb(0, 0, 200)) << "the legend right under the picture";

    WaysFixture tall(100, 1500, 1);
    TColorWayPrinter q(tall.book, tall.image, 160, printer);
    // 1500 + 130 = 1630 would run over the page end at 1600. The legend therefore moves down to
    // 1600 as a whole and the gap stays blank, so no chip is cut by the break.
    EXPECT_EQ(q.WayImageWithChips(0).height(), 1600 + 130) << "the legend on the next page";
    WaysFixture twoPages(100, 1700, 1);
    TColorWayPrinter r(twoPages.book, twoPages.image, 160, printer);
    // The picture ends 100 rows into the second page. The legend fits between there and 3200, so
    // it follows without a gap.
    EXPECT_EQ(r.WayImageWithChips(0).height(), 1700 + 130) << "room left on the second page";
}

TEST(ComboPrintTest, PrintFormsGiveTheirPageCounts)
{
    if (!haveGhostscript())
        GTEST_SKIP() << "ghostscript (gs) is not installed: the printed pages cannot be read back";
    QTemporaryDir dir;
    struct Row {
        const char* name;
        QSize image;
        int ways;
        TWayPrintForm form;
        bool chips;
        // A page is 1600 rows at 160 DPI. Three ways of 300 fit one page, while only two of 700
        // do, so the third needs a second. With chips each way takes 300 + 130, together 1290,
        // still one page. A way 2000 high covers two pages at real size and one when fitted, which
        // makes 4 and 2 for two ways.
        size_t pages;
    } rows[] = {
        { "real", { 300, 300 }, 3, TWayPrintForm::RealSize, false, 1 },
        { "realbreak", { 300, 700 }, 3, TWayPrintForm::RealSize, false, 2 },
        { "realchips", { 300, 300 }, 3, TWayPrintForm::RealSize, true, 1 },
        { "oversize", { 300, 2000 }, 2, TWayPrintForm::RealSize, false, 4 },
        { "fit", { 300, 2000 }, 2, TWayPrintForm::FitInPaper, false, 2 },
        { "onepaper", { 300, 300 }, 5, TWayPrintForm::AllInPaper, true, 1 },
        { "chips", { 300, 300 }, 3, TWayPrintForm::OnlyChips, false, 1 },
    };
    for (const Row& row : rows) {
        const QString pdf = dir.filePath(QLatin1String(row.name) + QStringLiteral(".pdf"));
        // A new printer and file for each row, so pages of one form cannot be counted for another.
        QPrinter printer(QPrinter::HighResolution);
        makePdfPrinter(printer, pdf);
        WaysFixture f(row.image.width(), row.image.height(), row.ways);
        TColorWayPrinter p(f.book, f.image, 160, printer);
        std::vector<int> ways;
        for (int i = 0; i < row.ways; ++i)
            ways.push_back(i);
        // Stops the test on failure, since there would be no finished file whose pages could be
        // counted.
        ASSERT_TRUE(p.Print(row.form, row.chips, ways)) << row.name;
        // A job per way still prints every way into the one file.
        EXPECT_EQ(renderPdfPages(pdf, dir.filePath(QLatin1String(row.name)), 20).size(), row.pages) << row.name;
        // A second file with a number in its name would mean that the job was split, and the page
        // count of the first file alone would not show it.
        EXPECT_FALSE(QFile::exists(dir.filePath(QLatin1String(row.name) + QStringLiteral("-2.pdf")))) << row.name;
        EXPECT_FALSE(p.OnePerPage) << row.name;
    }
}

} // namespace
