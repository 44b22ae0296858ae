// The page images: chip sheet geometry and labels, the print grid, the
// repeated design, the chip legend page, the mosaic cells, and the fit of
// a page image to one page.
#include "PrintDocument.h"

#include "colour/ColorChipLabel.h"
#include "colour/ColorData.h"
#include "colour/Palette.h"
#include "colour/PrinterColor.h"
#include "print/PrintCommand.h"
#include "print/PrintImages.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace {

using namespace printtest;

// A page of 8 inches (1280 units) across and 10 down at 160 printer dots.
constexpr TPrinterMetrics EightInchPage { 160, 160, 1280, 1600 };

// Paints n colours, one column band each, from index `first` on.
void paintBands(Document& doc, int n, int first = 10)
{
    const int32_t width = doc.Image().Width;
    doc.Paint([&](int32_t x, int32_t, uint8_t* p) { *p = uint8_t(first + x * n / width); });
}

// The font and page the sheet measures its labels with: 9 points on a text
// picture of 160 pixels per inch.
QFontMetrics chipLabelMetrics(int pointSize = 9)
{
    static QImage text = [] {
        QImage t(500, 200, QImage::Format_Grayscale8);
        t.setDotsPerMeterX(int(std::lround(160 / 0.0254)));
        t.setDotsPerMeterY(int(std::lround(160 / 0.0254)));
        return t;
    }();
    QFont font;
    font.setPointSize(pointSize);
    font.setStyleStrategy(QFont::NoAntialias);
    return QFontMetrics(font, &text);
}

// The label area under the chips of a sheet of the colours at indices
// first .. first + n - 1: the longest label's lines at the font's own
// spacing (never under 20 units) below a 2-unit gap.
int32_t labelArea(Document& doc, int first, int n, int chipWidth)
{
    const QFontMetrics metrics = chipLabelMetrics();
    qsizetype lines = 0;
    for (int i = first; i < first + n; ++i) {
        const QString label = ChipLabel(doc.Form->Palette->GetColorData(uint8_t(i)), doc.Form->PrintFlag ? 1 : 0);
        if (!label.isEmpty())
            lines = std::max(lines, metrics.horizontalAdvance(label) <= chipWidth
                    ? qsizetype(1)
                    : BreakChipText(label, metrics, chipWidth).size());
    }
    return 2 + int32_t(lines) * std::max(20, metrics.lineSpacing());
}

TEST(ChipSheet, TenColumnsOnAnEightInchPageAndOneRowMoreThanFull)
{
    struct Case {
        int colours;
        int32_t rows;
    } cases[] = { { 10, 2 }, { 20, 3 }, { 5, 1 } };
    for (const Case& c : cases) {
        Document doc(8, 200, 100);
        paintBands(doc, c.colours);
        int32_t size[2] = { 0, 0 };
        ASSERT_EQ(MakePrintColorChips(*doc.Form, nullptr, false, size, 100, EightInchPage), 0);
        // Cells 120 units wide, a 100-unit chip over the label area; margins
        // 30 above and below; DPI 160 = units.
        EXPECT_EQ(size[0], 1280) << c.colours;
        EXPECT_EQ(size[1], c.rows * (100 + labelArea(doc, 10, c.colours, 110)) + 60) << c.colours;
    }
}

TEST(ChipSheet, ColumnsFollowTheScaleAndAWideDesignWidensTheSheet)
{
    Document doc(8, 2000, 50);
    paintBands(doc, 3);
    int32_t size[2] = { 0, 0 };
    ASSERT_EQ(MakePrintColorChips(*doc.Form, nullptr, false, size, 100, EightInchPage), 0);
    EXPECT_EQ(size[0], 2000);
    const TChipSheetUnits half = ChipSheetUnits(false, 50);
    EXPECT_EQ(half.ChipWidth, 55);
    EXPECT_EQ(half.Gap, 5);
    EXPECT_EQ(half.FontSize, 4);
    const TChipSheetUnits compact = ChipSheetUnits(true, 100);
    EXPECT_EQ(compact.ChipWidth, 90);
    EXPECT_EQ(compact.ChipHeight, 50);
}

TEST(ChipSheet, ChipsTakeTheirColoursAndAWrappedLabelKeepsItsChipWhole)
{
    Document doc(8, 200, 100);
    paintBands(doc, 2);
    // The second colour is a user colour whose name is far wider than a chip.
    const QString longName = QStringLiteral("A very long colour name that wraps");
    TColorData& named = doc.Form->Palette->GetColorData(11);
    named.SetUserColor(0, 0, 0, 200, 10, 10, nullptr, &longName);
    // The first colour is of a kind that has no label.
    doc.Form->Palette->GetColorData(10).Flags = ColorKindPantone;
    doc.Form->ApplyPaletteToLayers();
    TUnionBitmap sheet;
    int32_t size[2] = { 0, 0 };
    ASSERT_EQ(MakePrintColorChips(*doc.Form, &sheet, false, size, 100, EightInchPage), 0);
    ASSERT_EQ(sheet.Width, size[0]);
    ASSERT_EQ(sheet.Height, size[1]);
    // Chip 0 at (44, 30), chip 1 at (164, 30), both 110 wide; 1 unit = 1 pixel.
    EXPECT_EQ(pixelOf(sheet, 60, 40), 10u);
    EXPECT_EQ(pixelOf(sheet, 180, 40), 11u);
    // Both chips keep their full 100 units of colour; the wrapped label's
    // lines go under the chip.
    for (const int32_t x : { 50, 166 }) {
        EXPECT_EQ(pixelOf(sheet, x, 30 + 99), x < 164 ? 10u : 11u) << x;
        EXPECT_NE(pixelOf(sheet, x, 30 + 100), x < 164 ? 10u : 11u) << x;
    }
}

TEST(ChipSheet, LabelTextsFollowTheColourKind)
{
    const QString rose = QStringLiteral("Rose");
    auto colour = [](uint16_t flags, uint16_t page, uint8_t number) {
        TColorData c;
        c.SetRGB(10, 20, 30);
        c.Flags = flags;
        c.Page = page;
        c.Number = number;
        return c;
    };
    TColorData user = colour(ColorFlagUser, 0, 0);
    user.SetColorName(rose);
    TColorData userPantone = colour(ColorFlagUser | ColorKindPantone, 0, 0);
    userPantone.SetColorName(rose);
    TColorData dtp = colour(ColorKindDtp, 0, 0);
    dtp.AdditionalData.Add(AdditionalKeyDtpText, 2, 6, "DTP 12");
    struct Case {
        TColorData color;
        int mode;
        QString label;
    } cases[] = {
        { colour(ColorKindPlain, 0, 0), 0, QStringLiteral("245 - 235 - 225") },
        { colour(ColorKindPlain, 5, 2), 0, TPrinterColor::GetCodeText(5, 2) },
        { colour(ColorKindPantone1000Old, 1, 1), 0, QStringLiteral("Special Color") },
        { colour(ColorKindPantoneDezudezOld, 1, 1), 0, QStringLiteral("Special Color") },
        { colour(ColorKindPantone, 1, 1), 0, QString() },
        { user, 0, rose },
        { userPantone, 0, QString() },
        { dtp, 0, QStringLiteral("DTP 12") },
        { colour(ColorKindPlain, 5, 2), 1, QStringLiteral("10 - 20 - 30") },
        { colour(ColorKindPlain, 0, 0), 2, QString() },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChipLabel(c.color, c.mode), c.label) << c.color.Flags << " mode " << c.mode;
    EXPECT_FALSE(TPrinterColor::GetCodeText(5, 2).isEmpty());
}

// Grid lines drawn over a blank repeat image of 100 x 100 (24 bits).
std::set<int32_t> gridColumns(Document& doc, TUnionBitmap& print, uint32_t colorRef)
{
    std::set<int32_t> columns;
    for (int32_t x = 0; x < print.Width; ++x) {
        const uint32_t v = pixelOf(print, x, 55);
        const uint32_t asRef = (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
        if (asRef == colorRef)
            columns.insert(x);
    }
    return columns;
}

TEST(PrintGrid, GapsOfFivePixelsDrawNothingAndEveryFourthLineIsASection)
{
    struct Case {
        double gap;
        uint8_t unit;
        int32_t linesPerSection;
        std::set<int32_t> grid, section;
    } cases[] = {
        { 5.0, 0, 4, {}, {} },
        { 10.0, 0, 0, { 0, 10, 20, 30, 40, 50, 60, 70, 80, 90 }, {} },
        { 10.0, 0, 4, { 10, 20, 30, 50, 60, 70, 90 }, { 0, 40, 80 } },
        // 0.25 inch at 160 DPI is 40 pixels.
        { 0.25, 1, 0, { 0, 40, 80 }, {} },
    };
    constexpr uint32_t Grid = 0x0000FF, Section = 0xFF0000;  // COLORREF: red, blue
    for (const Case& c : cases) {
        Document doc(24, 100, 100);
        doc.Paint([](int32_t, int32_t, uint8_t* p) { p[0] = p[1] = p[2] = 255; });
        TUnionBitmap print;
        ASSERT_TRUE(MakeRepeatPrintImage(*doc.Form, print, 0, 0, 1, 1));
        DrawPrintGrid(*doc.Form, print, Grid, Section, c.linesPerSection, c.unit, c.gap, c.gap, 1, 1);
        EXPECT_EQ(gridColumns(doc, print, Grid), c.grid) << c.gap;
        EXPECT_EQ(gridColumns(doc, print, Section), c.section) << c.gap;
    }
}

TEST(RepeatPrintImage, RepeatsTheDesignWithTheDropOfEachRow)
{
    Document doc(8, 10, 4);
    doc.Paint([](int32_t x, int32_t, uint8_t* p) { *p = uint8_t(20 + x); });
    TUnionBitmap print;
    ASSERT_TRUE(MakeRepeatPrintImage(*doc.Form, print, 3, 1, 3, 2));
    ASSERT_EQ(print.Width, 30);
    ASSERT_EQ(print.Height, 8);
    EXPECT_EQ(pixelOf(print, 0, 0), 20u);
    EXPECT_EQ(pixelOf(print, 15, 0), 25u);
    // Row 1 is shifted right by 3: it starts with the tile's last 3 columns.
    EXPECT_EQ(pixelOf(print, 0, 4), 27u);
    EXPECT_EQ(pixelOf(print, 3, 4), 20u);
    EXPECT_EQ(pixelOf(print, 29, 4), 26u);
}

TEST(ChipLegendPage, LegendFollowsTheImageOrStartsTheNextPage)
{
    struct Case {
        int32_t height;
        int32_t pageHeightDots;
        int32_t legendTop;
    } cases[] = { { 100, 1600, 100 }, { 1550, 1600, 1600 }, { 1700, 1600, 1700 } };
    for (const Case& c : cases) {
        Document doc(8, 120, c.height);
        paintBands(doc, 3);
        const TPrinterMetrics page { 160, 160, 1280, c.pageHeightDots };
        TUnionBitmap out;
        ASSERT_TRUE(BuildColorChipPrintImage(*doc.Form, out, 100, page));
        int32_t legend[2] = { 0, 0 };
        ASSERT_EQ(MakePrintColorChips(*doc.Form, nullptr, true, legend, 100, page), 0);
        EXPECT_EQ(out.Height, c.legendTop + legend[1]) << c.height;
        EXPECT_EQ(out.Width, std::max(120, legend[0]));
        // The image at the top-left, the first chip of the legend below it.
        EXPECT_EQ(pixelOf(out, 0, 0), 10u);
        EXPECT_EQ(pixelOf(out, 44 + 5, c.legendTop + 30 + 5), 10u) << c.height;
    }
}

TEST(Mosaic, MostFrequentIndexWinsAndTiesGoToTheFirstToReachTheCount)
{
    // One cell of 25 x 20 = 500 pixels: 300 of index 4, then 200 of index 9.
    Document doc(8, 25, 20);
    doc.Paint([](int32_t, int32_t y, uint8_t* p) { *p = y < 12 ? 4 : 9; });
    TUnionBitmap out;
    ASSERT_TRUE(BuildMosaicPrintImage(*doc.Form, out, 1, 1));
    EXPECT_EQ(out.Width, 26);
    EXPECT_EQ(out.Height, 21);
    EXPECT_EQ(pixelOf(out, 5, 5), 4u);
    EXPECT_EQ(pixelOf(out, 0, 5), 0u) << "the frame";
    // Equal counts: index 7 fills the first half of the scan, 3 the second.
    Document tie(8, 20, 20);
    tie.Paint([](int32_t, int32_t y, uint8_t* p) { *p = y < 10 ? 7 : 3; });
    ASSERT_TRUE(BuildMosaicPrintImage(*tie.Form, out, 1, 1));
    EXPECT_EQ(pixelOf(out, 5, 5), 7u);
}

TEST(Mosaic, FullColourCellsTakeTheTruncatedMean)
{
    Document doc(24, 2, 1);
    doc.Paint([](int32_t x, int32_t, uint8_t* p) {
        p[2] = uint8_t(10 + x);
        p[1] = uint8_t(20 + x);
        p[0] = uint8_t(30 + x);
    });
    // Two cells across one pixel high are too small; one cell of two pixels.
    TUnionBitmap out;
    Document wide(24, 20, 20);
    wide.Paint([](int32_t x, int32_t, uint8_t* p) {
        p[2] = uint8_t(10 + (x & 1));
        p[1] = uint8_t(20 + (x & 1));
        p[0] = uint8_t(30 + (x & 1));
    });
    ASSERT_TRUE(BuildMosaicPrintImage(*wide.Form, out, 2, 2));
    // Blue, green, red of the mean (10.5, 20.5, 30.5) truncated.
    EXPECT_EQ(pixelOf(out, 4, 4), 30u | 20u << 8 | 10u << 16);
    EXPECT_FALSE(BuildMosaicPrintImage(*doc.Form, out, 4, 4)) << "cells of no pixel";
}

TEST(FitResolution, ShrinksToOnePageAndNeverGrows)
{
    struct Case {
        int32_t width, height;
        int64_t pageW, pageH;
        double expected;
    } cases[] = {
        { 2000, 500, 1000, 1000, 320 },  // twice the page across: the DPI doubles
        { 500, 4000, 1000, 1000, 640 },
        { 500, 500, 1000, 1000, 160 },  // smaller than the page: unchanged
        { 0, 0, 1000, 1000, 160 },  // an empty image divides by nothing
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FitResolution(160, 100, c.width, c.height, c.pageW, c.pageH), c.expected) << c.width;
    // Zoom 1 on a 50-pixel image: the divisor would be 0 and is 1 instead.
    EXPECT_DOUBLE_EQ(FitResolution(160, 1, 50, 50, 1000, 1000), 160);
}

} // namespace

// A label breaks only between its values, each line within the width; a
// single word too wide for it is cut by characters.
TEST(ChipSheet, LabelsBreakBetweenValuesOnly)
{
    const QFontMetrics metrics = chipLabelMetrics();
    for (const QString label : { QStringLiteral("200 - 140 - 84"), QStringLiteral("255 - 255 - 255"),
             QStringLiteral("10 - 20 - 30") })
        for (const int width : { 60, 90, 110 }) {
            const QStringList lines = BreakChipText(label, metrics, width);
            EXPECT_EQ(lines.join(u' '), label) << label.toStdString() << " in " << width;
            for (const QString& line : lines)
                EXPECT_TRUE(metrics.horizontalAdvance(line) <= width || !line.contains(u' '))
                    << line.toStdString() << " in " << width;
        }
    const QString word = QStringLiteral("Aquamarine");
    const QStringList pieces = BreakChipText(word, metrics, 30);
    EXPECT_GT(pieces.size(), 1);
    EXPECT_EQ(pieces.join(QString()), word);
    for (const QString& piece : pieces)
        EXPECT_TRUE(metrics.horizontalAdvance(piece) <= 30 || piece.size() == 1) << piece.toStdString();
}

// A compact chip labelled 200 - 140 - 84 is too narrow for its label: the
// chip keeps its height and every line shows in the label area under it.
TEST(ChipSheet, AnRgbLabelTooWideForItsChipShowsWholeUnderItsChip)
{
    Document doc(8, 200, 100);
    doc.Paint([](int32_t, int32_t, uint8_t* p) { *p = 10; });
    doc.Form->Palette->SetRGB(10, 200, 140, 84);
    doc.Form->ApplyPaletteToLayers();
    doc.Form->PrintFlag = true;
    const QString label = QStringLiteral("200 - 140 - 84");
    const QStringList lines = BreakChipText(label, chipLabelMetrics(), 90);
    ASSERT_GE(lines.size(), 2) << "the label is wider than a compact chip";
    TUnionBitmap sheet;
    int32_t size[2] = { 0, 0 };
    ASSERT_EQ(MakePrintColorChips(*doc.Form, &sheet, true, size, 100, EightInchPage), 0);
    // Chip at (44, 30), 90 x 50 units; 1 unit = 1 pixel.
    const int32_t chipBottom = 30 + 50;
    EXPECT_EQ(pixelOf(sheet, 60, chipBottom - 1), 10u);
    EXPECT_NE(pixelOf(sheet, 60, chipBottom), 10u);
    const int32_t lineHeight = std::max(20, chipLabelMetrics().lineSpacing());
    const uint32_t paper = pixelOf(sheet, 0, 0);
    for (int k = 0; k < lines.size(); ++k) {
        int inked = 0;
        for (int32_t y = chipBottom + 2 + k * lineHeight; y < chipBottom + 2 + (k + 1) * lineHeight; ++y)
            for (int32_t x = 44; x < 44 + 90; ++x)
                inked += pixelOf(sheet, x, y) != paper;
        EXPECT_GT(inked, 20) << "line " << k << " (" << lines[k].toStdString() << ") shows";
    }
}

namespace {

// Colour k of the row test: an RGB colour, or for k == 2 a user colour whose
// name needs three lines under a chip.
void setRowColour(Document& doc, int index, int k)
{
    if (k == 2) {
        const QString name = QStringLiteral("Deep northern ocean blue of winter");
        doc.Form->Palette->GetColorData(index).SetUserColor(0, 0, 0, 40, 60, 200, nullptr, &name);
    } else {
        doc.Form->Palette->SetRGB(index, uint8_t(141 + k), 130, uint8_t(20 + 9 * k));
    }
}

struct ChipSheetCase {
    bool compact;
    double zoom;
    bool rgbLabels;
};

// The sheet of `colours` colours at indices 10 on, each a band of the design.
TUnionBitmap& chipSheet(Document& doc, int colours, const ChipSheetCase& c, TUnionBitmap& sheet, int firstK = 0)
{
    paintBands(doc, colours);
    for (int k = 0; k < colours; ++k)
        setRowColour(doc, 10 + k, firstK + k);
    doc.Form->ApplyPaletteToLayers();
    doc.Form->PrintFlag = c.rgbLabels;
    int32_t size[2] = { 0, 0 };
    EXPECT_EQ(MakePrintColorChips(*doc.Form, &sheet, c.compact, size, c.zoom, EightInchPage), 0);
    return sheet;
}

} // namespace

// Rows of chips at several zooms, with RGB and with CMY labels, one label of
// three lines among them: every chip is as high as the sheet's chip height,
// and each label shows as whole as on a sheet where nothing lies under it.
TEST(ChipSheet, EveryChipKeepsItsHeightAndNoRowCoversTheLabelsAbove)
{
    const ChipSheetCase cases[] = {
        { false, 100, true }, { false, 100, false }, { false, 200, true }, { false, 200, false },
        { true, 100, true }, { true, 100, false }, { true, 150, true },
    };
    const int colours = 14;
    for (const ChipSheetCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "compact " << c.compact << " zoom " << c.zoom << " rgb " << c.rgbLabels);
        Document doc(8, 280, 40);
        TUnionBitmap sheet;
        chipSheet(doc, colours, c, sheet);
        ASSERT_GT(sheet.Height, 0);
        const TChipSheetUnits u = ChipSheetUnits(c.compact, c.zoom);
        const int32_t cellWidth = u.ChipWidth + u.Gap;
        const int32_t columns = (1280 - u.LeftMargin) / cellWidth;
        ASSERT_LT(columns, colours) << "the sheet needs a second row";
        const uint32_t paper = pixelOf(sheet, 0, 0);
        auto isChip = [](uint32_t v) { return v >= 10 && v < 10 + uint32_t(colours); };

        // Chip tops down the first column, and each chip's height.
        std::vector<int32_t> tops;
        for (int32_t y = 0; y < sheet.Height; ++y)
            if (isChip(pixelOf(sheet, u.LeftMargin + 1, y)) && (y == 0 || !isChip(pixelOf(sheet, u.LeftMargin + 1, y - 1))))
                tops.push_back(y);
        ASSERT_EQ(int(tops.size()), (colours + columns - 1) / columns);
        for (int32_t i = 0; i < colours; ++i) {
            const int32_t x = u.LeftMargin + (i % columns) * cellWidth + 1;
            const int32_t top = tops[size_t(i / columns)];
            int32_t bottom = top;
            while (bottom < sheet.Height && isChip(pixelOf(sheet, x, bottom)))
                ++bottom;
            EXPECT_EQ(bottom - top, u.ChipHeight) << "chip " << i;
        }

        // Each label under the first row against the same colour alone on a
        // sheet, where no chip follows it.
        for (int32_t i = 0; i < columns && i + columns < colours; ++i) {
            const int32_t left = u.LeftMargin + i * cellWidth;
            auto inkUnder = [&](TUnionBitmap& b, int32_t chipTop, int32_t end, int32_t* lastInkRow) {
                int ink = 0;
                for (int32_t y = chipTop + u.ChipHeight; y < end; ++y)
                    for (int32_t x = left; x < left + u.ChipWidth; ++x) {
                        const uint32_t v = pixelOf(b, x, y);
                        if (v != paper && !isChip(v)) {
                            ++ink;
                            if (lastInkRow)
                                *lastInkRow = y;
                        }
                    }
                return ink;
            };
            int32_t lastInk = -1;
            const int shown = inkUnder(sheet, tops[0], tops[1], &lastInk);
            EXPECT_LT(lastInk, tops[1] - 1) << "label " << i << " runs into the next row";

            Document alone(8, 280, 40);
            TUnionBitmap single;
            chipSheet(alone, 1, c, single, i);
            const int32_t singleLeft = u.LeftMargin;
            ASSERT_EQ(singleLeft, left - i * cellWidth);
            const uint32_t singlePaper = pixelOf(single, 0, 0);
            int whole = 0;
            for (int32_t y = u.TopMargin + u.ChipHeight; y < single.Height; ++y)
                for (int32_t x = singleLeft; x < singleLeft + u.ChipWidth; ++x) {
                    const uint32_t v = pixelOf(single, x, y);
                    whole += v != singlePaper && !isChip(v);
                }
            EXPECT_GT(whole, 0) << "label " << i;
            EXPECT_EQ(shown, whole) << "label " << i << " is cut";
        }
    }
}
