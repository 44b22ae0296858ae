// Canvas print jobs into PDF files, read back by rendering the pages with
// ghostscript: the design shows where its page and placement put it, the
// image is cut into pages row by row, and a page past the last is refused.
#include "imaging/UnionBitmap.h"
#include "print/CommonPrint.h"
#include "print/PrinterHost.h"
#include "support/PdfPages.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Sample points are given in inches and multiplied by this, so one pixel covers 0.05 inch and the
// half-inch margin is 10 pixels. The points lie well inside a colour area, which keeps rounding at
// its edges out of the result.
constexpr int RenderDpi = 20;

// Left half red, right half blue, 24 bits.
void makeTwoColourImage(TUnionBitmap& image, int32_t width, int32_t height)
{
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(image.Create(width, height, nullptr, 24));
    image.FillRect(0x0000FF, 0, 0, width / 2, height);  // COLORREF red
    image.FillRect(0xFF0000, width / 2, 0, width, height);  // blue
}

// The tests count on a printable area of 7.5 x 10 inches behind half-inch margins, which is 750 x
// 1000 design pixels at 100 DPI. The printer is returned by pointer because a QPrinter cannot be
// copied.
std::unique_ptr<QPrinter> pdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    lumora::test::makePdfPrinter(*printer, path);
    return printer;
}

// Callers create the folder first and give each rendering one of its own.
std::vector<QImage> renderPages(const QString& pdf, const QString& folder)
{
    return lumora::test::renderPdfPages(pdf, folder, RenderDpi);
}

bool near(QRgb c, int r, int g, int b)
{
    return lumora::test::nearColour(c, r, g, b);
}

class PrintCanvasTest : public ::testing::Test {
protected:
    // A skip here keeps the test body from running. The plain TEST cases below do not use this
    // fixture, so they run without ghostscript.
    void SetUp() override
    {
        if (!lumora::test::haveGhostscript())
            GTEST_SKIP() << "ghostscript (gs) is not installed: the printed pages cannot be read back";
    }
    QString pdf() const { return scratch.file(QStringLiteral("out.pdf")); }
    lumora::test::ScratchDir scratch;
};

TEST_F(PrintCanvasTest, ADesignSmallerThanAPagePrintsOnePageAtTheMarginOrItsPlacement)
{
    // Position 9 takes all the free space: 750 - 300 = 450 pixels or 4.5 inches across, 1000 - 200
    // = 800 or 8 inches down. Position 10 measures from the whole page instead, half of 7.5 and of
    // 10 inches.
    struct Case {
        int32_t position;
        double left;  // inches from the paper's left edge to the design
        double top;
    } cases[] = {
        { 0, 0.5, 0.5 },
        { 5, 0.5 + 2.25, 0.5 + 4.0 },  // (750 - 300) / 2 and (1000 - 200) / 2 design pixels at 100 DPI
        { 9, 0.5 + 4.5, 0.5 + 8.0 },
        { 10, 0.5 + 3.75, 0.5 + 5.0 },  // offsets 5000, 5000: the top-left corner at the middle
    };
    for (const Case& c : cases) {
        TUnionBitmap image;
        makeTwoColourImage(image, 300, 200);
        auto printer = pdfPrinter(pdf());
        TCanvasPrintJob job;
        job.Resolution = 100;
        // The offsets are the same in every case, but only position 10 may react to them.
        job.Placement = { c.position, 5000, 5000 };
        ASSERT_EQ(PrintCanvas(*printer, image, job), TPrintResult::Printed);
        const QString folder = scratch.file(QStringLiteral("p%1").arg(c.position));
        QDir().mkpath(folder);
        // The printer object still exists here, so PrintCanvas must have completed the PDF before
        // it returned.
        const std::vector<QImage> pages = renderPages(pdf(), folder);
        ASSERT_EQ(pages.size(), 1u) << c.position;
        const QImage& page = pages.front();
        // Takes inches from the design's own corner. For position 5, (0.75, 1.0) becomes pixel
        // (int(3.5 * 20), int(5.5 * 20)) = (70, 110).
        auto at = [&](double x, double y) { return page.pixel(int((c.left + x) * RenderDpi), int((c.top + y) * RenderDpi)); };
        // The design is 3 x 2 inches, so 0.75 and 2.25 are the middles of its red and blue halves.
        EXPECT_TRUE(near(at(0.75, 1.0), 255, 0, 0)) << c.position;
        EXPECT_TRUE(near(at(2.25, 1.0), 0, 0, 255)) << c.position;
        EXPECT_TRUE(near(at(3.2, 1.0), 255, 255, 255)) << c.position << ": right of the design";
        EXPECT_TRUE(near(at(1.0, 2.2), 255, 255, 255)) << c.position << ": below the design";
    }
}

TEST_F(PrintCanvasTest, AWideDesignGoesOutOnPagesRowByRowAndOnePageAlone)
{
    // 1000 x 1500 design pixels at 100 DPI on pages of 750 x 1000: 2 x 2 pages.
    TUnionBitmap image;
    makeTwoColourImage(image, 1000, 1500);
    auto printer = pdfPrinter(pdf());
    TCanvasPrintJob job;
    job.Resolution = 100;
    ASSERT_EQ(PrintCanvas(*printer, image, job), TPrintResult::Printed);
    QDir().mkpath(scratch.file(QStringLiteral("all")));
    std::vector<QImage> pages = renderPages(pdf(), scratch.file(QStringLiteral("all")));
    ASSERT_EQ(pages.size(), 4u);
    auto inch = [](double v) { return int(v * RenderDpi); };
    // Page 1: columns 0..749, red to 500 then blue; page 2: columns 750..999, blue, 2.5 inches wide.
    EXPECT_TRUE(near(pages[0].pixel(inch(1), inch(1)), 255, 0, 0));
    // Six inches into the page is design column 600, past the colour change at 500.
    EXPECT_TRUE(near(pages[0].pixel(inch(0.5 + 6), inch(1)), 0, 0, 255));
    // This fixes the page order: cut column by column, page 2 would start at column 0 of row 1000
    // and be red here.
    EXPECT_TRUE(near(pages[1].pixel(inch(1), inch(1)), 0, 0, 255));
    EXPECT_TRUE(near(pages[1].pixel(inch(0.5 + 3), inch(1)), 255, 255, 255));
    // Page 3 holds the last 500 rows: 5 inches.
    EXPECT_TRUE(near(pages[2].pixel(inch(1), inch(0.5 + 4.5)), 255, 0, 0));
    // Half an inch below the last row, the paper must be blank.
    EXPECT_TRUE(near(pages[2].pixel(inch(1), inch(0.5 + 5.5)), 255, 255, 255));

    // The new job writes to the same path, so the single page replaces the four pages read above.
    auto again = pdfPrinter(pdf());
    // Page numbers start at 1, so 4 is the last page. It begins at column 750, row 1000, where the
    // design is blue.
    ASSERT_EQ(PrintCanvasSelectedPage(*again, image, job, 4), TPrintResult::Printed);
    QDir().mkpath(scratch.file(QStringLiteral("one")));
    pages = renderPages(pdf(), scratch.file(QStringLiteral("one")));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(near(pages[0].pixel(inch(1), inch(1)), 0, 0, 255));
    auto past = pdfPrinter(scratch.file(QStringLiteral("past.pdf")));
    EXPECT_EQ(PrintCanvasSelectedPage(*past, image, job, 5), TPrintResult::Failed);
}

TEST_F(PrintCanvasTest, PaletteDesignsPrintTheirPaletteColours)
{
    TUnionBitmap image;
    RGBQUAD palette[256] {};
    // RGBQUAD holds blue, green, red. The entries not set stay black, so a wrong index cannot pass
    // for this green.
    palette[3] = RGBQUAD { 0, 160, 0, 0 };  // green
    palette[255] = RGBQUAD { 255, 255, 255, 0 };
    ASSERT_TRUE(image.Create(200, 200, palette, 8));
    // In an 8-bit image the fill value is a palette index, not a COLORREF.
    image.FillRect(3, 0, 0, 200, 200);
    auto printer = pdfPrinter(pdf());
    TCanvasPrintJob job;
    job.Resolution = 100;
    job.Method = 2;
    ASSERT_EQ(PrintCanvas(*printer, image, job), TPrintResult::Printed);
    QDir().mkpath(scratch.file(QStringLiteral("g")));
    const std::vector<QImage> pages = renderPages(pdf(), scratch.file(QStringLiteral("g")));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(near(pages[0].pixel(RenderDpi, RenderDpi), 0, 160, 0));
}

TEST(PrintPlacement, OffsetsComeFromEachPiecesOwnFreeSpace)
{
    // The free space is 200 - 99 = 101 across and 100 - 49 = 51 down. Both are odd, so the centred
    // positions show that halves are cut off: 50 and 25. Position 10 ignores the piece's size and
    // gives half of 200 and of 100.
    struct Case {
        int32_t position;
        int32_t x, y;
    } cases[] = { { 1, 0, 0 }, { 2, 50, 0 }, { 3, 101, 0 }, { 4, 0, 25 }, { 5, 50, 25 }, { 6, 101, 25 },
        { 7, 0, 51 }, { 8, 50, 51 }, { 9, 101, 51 }, { 10, 100, 50 }, { 0, 0, 0 } };
    for (const Case& c : cases) {
        // Starting at -1 makes an output that was never written fail, even where 0 is expected.
        int32_t x = -1, y = -1;
        PlacementOffset({ c.position, 5000, 5000 }, 200, 100, 99, 49, x, y);
        EXPECT_EQ(x, c.x) << c.position;
        EXPECT_EQ(y, c.y) << c.position;
    }
}

TEST(PrintCanvasErrors, APrinterThatCannotStartIsThePrinterError)
{
    TUnionBitmap image;
    makeTwoColourImage(image, 10, 10);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The PDF cannot be opened in a folder that does not exist, so the job fails at its start.
    printer.setOutputFileName(QStringLiteral("/nonexistent-folder/out.pdf"));
    TCanvasPrintJob job;
    EXPECT_EQ(PrintCanvas(printer, image, job), TPrintResult::PrinterError);
}

} // namespace
