// The bitmap print job into a PDF file, read back by rendering each page with
// ghostscript: a picture larger than the page goes out on pages row by row
// from the top and left to right, none of it clipped, at 8 and 24 bits, each
// piece where its placement puts it.
#include "colour_controls/PrintBitmap.h"
#include "imaging/SarvikBitmap.h"
#include "support/PdfPages.h"
#include "support/TestSupport.h"

#include <QPrinter>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Printed at 20 pixels per inch and rendered at 20 dots per inch: one design
// pixel is one rendered pixel; the half-inch margin is 10.
constexpr int Dpi = 20;
constexpr int Margin = 10;
constexpr int PageW = 150, PageH = 200;  // 7.5 x 10 inches
constexpr int ImageW = 320, ImageH = 450;  // 3 x 3 pages: the last column 20 wide, the last row 50 high

QRgb blockColour(int column, int row)
{
    return qRgb(30 + column * 90, 30 + row * 90, 200);
}

// Every pixel takes the colour of the page it falls on.
void paintBlocks(TSarvikBitmap& picture, int bpp)
{
    kit::RgbQuad palette[256] {};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const QRgb colour = blockColour(c, r);
            palette[1 + r * 3 + c] = kit::RgbQuad { uint8_t(qBlue(colour)), uint8_t(qGreen(colour)),
                uint8_t(qRed(colour)), 0 };
        }
    ASSERT_TRUE(picture.Create(ImageW, ImageH, bpp == 8 ? palette : nullptr, bpp));
    for (int32_t y = 0; y < ImageH; ++y) {
        uint8_t* row = picture.KitHandle.row(y);
        for (int32_t x = 0; x < ImageW; ++x) {
            const int c = x / PageW, r = y / PageH;
            if (bpp == 8) {
                row[x] = uint8_t(1 + r * 3 + c);
            } else {
                const QRgb colour = blockColour(c, r);
                row[3 * x] = uint8_t(qBlue(colour));
                row[3 * x + 1] = uint8_t(qGreen(colour));
                row[3 * x + 2] = uint8_t(qRed(colour));
            }
        }
    }
}

TEST(PrintBitmapTest, APictureLargerThanThePagePrintsOnPagesRowByRowFromTheTop)
{
    if (!lumora::test::haveGhostscript())
        GTEST_SKIP() << "ghostscript (gs) is not installed: the printed pages cannot be read back";
    lumora::test::ScratchDir scratch;
    struct Case {
        int bpp;
        int placement;
        int method;
    };
    for (const Case& c : { Case { 24, 0, 0 }, Case { 8, 0, 2 }, Case { 24, 5, 1 }, Case { 8, 9, 0 } }) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, placement " << c.placement);
        TSarvikBitmap picture;
        paintBlocks(picture, c.bpp);
        const QString pdf = scratch.file(QStringLiteral("out%1-%2.pdf").arg(c.bpp).arg(c.placement));
        lumora::test::makePdfPrinter(Printer(), pdf);
        ASSERT_TRUE(PrintBitmap(picture, QStringLiteral("Blocks"), 1, c.placement, 0, 0, 0, c.method, Dpi));
        const std::vector<QImage> pages = lumora::test::renderPdfPages(pdf,
            scratch.file(QStringLiteral("pages%1-%2").arg(c.bpp).arg(c.placement)), Dpi);
        ASSERT_EQ(pages.size(), 9u);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) {
                SCOPED_TRACE(testing::Message() << "page " << col << "," << r);
                const QImage& page = pages[size_t(r * 3 + col)];
                const int w = std::min(PageW, ImageW - col * PageW), h = std::min(PageH, ImageH - r * PageH);
                int32_t ox = 0, oy = 0;
                PlacementOffset(TPrintPlacement { c.placement, 0, 0 }, PageW, PageH, w, h, ox, oy);
                const int left = Margin + ox, top = Margin + oy;
                const QRgb want = blockColour(col, r);
                EXPECT_TRUE(lumora::test::nearColour(page.pixel(left + w / 2, top + h / 2), qRed(want), qGreen(want),
                    qBlue(want)));
                EXPECT_TRUE(lumora::test::nearColour(page.pixel(left + 2, top + 2), qRed(want), qGreen(want),
                    qBlue(want)));
                // White beside and below a piece smaller than its page.
                if (left + w + 4 < page.width() - Margin) {
                    EXPECT_TRUE(lumora::test::nearColour(page.pixel(left + w + 4, top + h / 2), 255, 255, 255));
                }
                if (top + h + 4 < page.height() - Margin) {
                    EXPECT_TRUE(lumora::test::nearColour(page.pixel(left + w / 2, top + h + 4), 255, 255, 255));
                }
                if (ox > 4) {
                    EXPECT_TRUE(lumora::test::nearColour(page.pixel(left - 4, top + h / 2), 255, 255, 255));
                }
            }
    }
}

TEST(PrintBitmapTest, NothingIsPrintedOfNoPictureOrAnotherDepth)
{
    TSarvikBitmap none;
    EXPECT_FALSE(PrintBitmap(none, QStringLiteral("None"), 1, 0, 0, 0, 0, 0, Dpi));
    TSarvikBitmap oneBit;
    ASSERT_TRUE(oneBit.Create(8, 8, nullptr, 1));
    EXPECT_FALSE(PrintBitmap(oneBit, QStringLiteral("One bit"), 1, 0, 0, 0, 0, 0, Dpi));
}

} // namespace

// Jobs printed while a document lives go into one file, each after the pages
// before; the document's end closes the file, and a job after it starts a new
// one. A document opened inside another adds nothing and ends nothing.
TEST(PrintBitmapTest, JobsInOneDocumentKeepEveryPage)
{
    lumora::test::ScratchDir scratch;
    TSarvikBitmap twoPages, onePage;
    ASSERT_TRUE(twoPages.Create(PageW, PageH + 10, nullptr, 24));
    ASSERT_TRUE(onePage.Create(PageW, PageH, nullptr, 8));
    const QString together = scratch.file(QStringLiteral("together.pdf"));
    lumora::test::makePdfPrinter(Printer(), together);
    {
        const TPrintDocument document(Printer());
        ASSERT_TRUE(PrintBitmap(twoPages, QStringLiteral("First"), 1, 0, 0, 0, 0, 0, Dpi));
        {
            const TPrintDocument inner(Printer());
            ASSERT_TRUE(PrintBitmap(onePage, QStringLiteral("Second"), 1, 5, 0, 0, 0, 1, Dpi));
        }
        ASSERT_TRUE(PrintBitmap(onePage, QStringLiteral("Third"), 1, 0, 0, 0, 0, 2, Dpi));
    }
    EXPECT_EQ(lumora::test::pdfPageCount(together), 4);

    const QString alone = scratch.file(QStringLiteral("alone.pdf"));
    lumora::test::makePdfPrinter(Printer(), alone);
    ASSERT_TRUE(PrintBitmap(onePage, QStringLiteral("Alone"), 1, 0, 0, 0, 0, 0, Dpi));
    EXPECT_EQ(lumora::test::pdfPageCount(alone), 1);
    EXPECT_EQ(lumora::test::pdfPageCount(together), 4) << "the ended document is left alone";
}
