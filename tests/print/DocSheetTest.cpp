// The worksheet model: which element a point picks, handle hits and drags,
// the page image and printing in page tiles.
#include "print/DocPrinter.h"
#include "print/PrinterHost.h"
#include "print/VQDocBox.h"
#include "print/VQDocNumber.h"
#include "print/VQDocSheet.h"

#include "support/TestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The sheet owns the box. The returned pointer is only for looking at it and is valid as long as
// the sheet keeps the element.
VQDocBox* addBox(VQDocSheet& sheet, const TDocRect& r, uint8_t style = 1)
{
    auto box = std::make_unique<VQDocBox>(&sheet, 0, style, r);
    // Taken before the move, which leaves the unique_ptr empty.
    VQDocBox* made = box.get();
    sheet.Append(std::move(box));
    return made;
}

TEST(DocSheet, ElementAtPicksTheNearestCentreAndKeepsTheEarlierOnATie)
{
    VQDocSheet sheet;
    VQDocBox* left = addBox(sheet, { 0, 0, 100, 100 });
    VQDocBox* right = addBox(sheet, { 50, 0, 150, 100 });
    // Same rectangle as the second box, so it ties with that box at every point and must never be
    // picked.
    VQDocBox* twin = addBox(sheet, { 50, 0, 150, 100 });
    struct Case {
        TDocPoint at;
        VQDocElement* expected;
    };
    const std::vector<Case> cases = {
        { { 60, 50 }, left },  // centres 50 and 100: nearer the first
        { { 90, 50 }, right },  // nearer the second; the twin ties and comes later
        { { 75, 50 }, left },  // equal distance: the earlier one
        { { 150, 100 }, right },  // the bottom-right corner is inside
        { { 151, 50 }, nullptr },
    };
    // Distance is measured to the centre of each rectangle that contains the point. At x = 90 the
    // first centre is 40 away and the second 10; at x = 75 both are 25 away, and order decides.
    for (const Case& c : cases)
        EXPECT_EQ(sheet.ElementAt(c.at.x, c.at.y), c.expected) << c.at.x << "," << c.at.y;
    (void)twin;
}

TEST(DocSheet, HandleWindowsReachTwoPixelsBeforeAndThreeAfter)
{
    VQDocSheet sheet;
    VQDocBox* box = addBox(sheet, { 100, 100, 200, 160 });
    struct Case {
        int x, y;
        uint8_t code;
    };
    // Codes 1 to 8 go round the frame row by row: three on top, two at the sides, three at the
    // bottom. 9 is the rest of the inside and 0 is outside. The window ends before the third
    // pixel: 102 still hits the corner, while 103 is already inside and gives 9. 98 hits, and 97
    // gives 0.
    for (const Case& c : std::vector<Case> { { 100, 100, 1 }, { 98, 100, 1 }, { 97, 100, 0 }, { 102, 102, 1 },
             { 103, 103, 9 }, { 150, 100, 2 }, { 200, 100, 3 }, { 100, 130, 4 }, { 200, 130, 5 }, { 100, 160, 6 },
             { 150, 160, 7 }, { 200, 160, 8 }, { 202, 162, 8 }, { 150, 130, 9 }, { 250, 130, 0 } })
        EXPECT_EQ(box->HitHandle(c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST(DocSheet, DraggingTheCornerAndTheWholeElementChangesItsRectangle)
{
    VQDocSheet sheet;
    VQDocBox* box = addBox(sheet, { 100, 100, 200, 160 });
    // The handle code decides what the drag changes. Here only the right and bottom edges follow
    // the pointer.
    box->HandleCode = hcBottomRight;
    box->BeginTrack(200, 160);
    box->Track(250, 190);
    box->EndTrack();
    EXPECT_EQ(box->Rect, (TDocRect { 100, 100, 250, 190 }));

    box->HandleCode = hcMove;
    box->BeginTrack(150, 130);
    // The pointer goes 10 left and 5 down. The whole rectangle shifts by that once the drag ends,
    // and its size stays 150 by 90.
    box->Track(140, 135);
    EXPECT_EQ(box->Rect, (TDocRect { 100, 100, 250, 190 })) << "only EndTrack applies the drag";
    box->EndTrack();
    EXPECT_EQ(box->Rect, (TDocRect { 90, 105, 240, 195 }));
}

// Drops the alpha byte, so a colour can be compared with a plain 0xRRGGBB value.
QRgb pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST(DocSheet, ThePageImageIsWhiteWithFramesCoveringTheirRightAndBottomEdges)
{
    VQDocSheet sheet;
    // Must be set before RenderPage, as the page image takes its size from the sheet's rectangle.
    sheet.Rect = { 0, 0, 40, 30 };
    addBox(sheet, { 5, 5, 20, 15 });
    addBox(sheet, { 22, 2, 38, 28 }, 2);
    ASSERT_TRUE(sheet.RenderPage());
    const QImage& page = sheet.PageImage;
    ASSERT_EQ(page.size(), QSize(40, 30));
    const QRgb black = 0, white = 0xFFFFFF;
    struct Case {
        int x, y;
        QRgb colour;
    };
    // The right and bottom edges belong to the frame, so (20, 15) is black and (21, 5) white. The
    // double frame runs from (22, 2) to (38, 28), and its inner outline from (26, 6) to (34, 24).
    for (const Case& c : std::vector<Case> { { 5, 5, black }, { 20, 5, black }, { 5, 15, black }, { 20, 15, black },
             { 12, 15, black }, { 21, 5, white }, { 5, 16, white }, { 6, 6, white }, { 0, 0, white },
             // the double frame's inner outline, four in
             { 22, 2, black }, { 26, 6, black }, { 34, 24, black }, { 35, 24, white }, { 25, 5, white },
             { 30, 15, white } })
        EXPECT_EQ(pixel(page, c.x, c.y), c.colour) << c.x << "," << c.y;
}

// Stands in for a printer: it accepts every call and keeps what it was given, so a test can check
// the tiles, page breaks and job ends. At 300 pixels per inch and 160 sheet units per inch, one
// unit is 1.875 printer pixels.
class RecordingPrinter : public IDocPrinter {
public:
    struct Tile {
        int x, y, width, height;
        // The tile's own size is in sheet units, whereas width and height above are the printer
        // pixels it is to cover.
        QSize size;
        QImage image;
    };
    bool BeginDoc(const QString& title, int copies, uint8_t orientation) override
    {
        Title = title;
        Copies = copies;
        Orientation = orientation;
        return true;
    }
    void EndDoc() override { ++Ends; }
    bool NewPage() override
    {
        ++NewPages;
        return true;
    }
    int DpiX() override { return 300; }
    int DpiY() override { return 300; }
    // 2280 pixels, exactly the width of a 1216-unit sheet.
    int HorzRes() override { return 1216 * 300 / 160; }
    int VertRes() override { return 3000; }  // 1600 sheet units
    bool PrintTile(const QImage& tile, int x, int y, int width, int height) override
    {
        // The image is kept by value, so it can still be read after Print has returned.
        Tiles.push_back({ x, y, width, height, tile.size(), tile });
        return true;
    }
    QString Title;
    int Copies = 0;
    uint8_t Orientation = 0;
    int NewPages = 0;
    int Ends = 0;
    std::vector<Tile> Tiles;
};

TEST(DocSheet, PrintCutsATallPageIntoTilesOfThePrintableArea)
{
    VQDocSheet sheet;
    sheet.Name = "Order";
    sheet.Orientation = 1;
    // The field lies between 1650 and 1700, below the first page of 1600 units, so it can only
    // show up on the second tile.
    auto number = std::make_unique<VQDocNumber>(&sheet, 4, QByteArray(), 1, 0, TDocRect { 0, 1650, 300, 1700 });
    // Digits with many strokes would leave plenty of dark pixels if the field were printed.
    number->ValueText = "888888";
    sheet.Append(std::move(number));
    ASSERT_TRUE(sheet.RenderPage());
    RecordingPrinter printer;
    ASSERT_TRUE(sheet.Print(printer, 2, false, 0));
    EXPECT_EQ(printer.Title, QStringLiteral("Order"));
    EXPECT_EQ(printer.Copies, 2);
    EXPECT_EQ(printer.Orientation, 1);
    // The sheet is 1728 units high: a full tile of 1600 and a rest of 128, which covers 240
    // printer pixels. Only one new page is asked for, since the job begins on the first.
    ASSERT_EQ(printer.Tiles.size(), 2u);
    EXPECT_EQ(printer.NewPages, 1);
    EXPECT_EQ(printer.Ends, 1);
    EXPECT_EQ(printer.Tiles[0].size, QSize(1216, 1600));
    EXPECT_EQ(printer.Tiles[1].size, QSize(1216, 128));
    EXPECT_EQ(printer.Tiles[1].height, 128 * 300 / 160);
    EXPECT_EQ(printer.Tiles[1].width, 1216 * 300 / 160);
    EXPECT_EQ(printer.Tiles[0].x, 1) << "no origin flag: (1, 1)";
    // The number is left out of the printout.
    const QImage& second = printer.Tiles[1].image;
    // Rows 50 to 99 of the second tile are sheet rows 1650 to 1699, the place of the number.
    for (int y = 50; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(pixel(second, x, y), 0xFFFFFFu) << x << "," << y;

    RecordingPrinter atOrigin;
    // With the flag set the tiles start at 0. The sheet is as wide as the page, so there is no
    // free space to share out.
    ASSERT_TRUE(sheet.Print(atOrigin, 1, true, 0));
    EXPECT_EQ(atOrigin.Tiles[0].x, 0);
}

// Centred, the sheet lies in the middle of the pages it takes: the free
// space is split before and after it, across and down, and the page count
// stays. A sheet 1216 wide on a 1216-unit page has no room across; 1728
// high on two 1600-unit pages leaves 1472, 736 above it on the first page.
TEST(DocSheet, CentredPrintPutsTheSheetInTheMiddleOfItsPages)
{
    VQDocSheet sheet;
    ASSERT_TRUE(sheet.RenderPage());
    // Integer division cuts the pixel positions: on the wider page the 200 free units leave 100 on
    // the left, and 100 * 300 / 160 gives 187, not 187.5. The 736 units above come to 1380 pixels.
    struct Row {
        const char* name;
        int horzRes;  // printer pixels at 300 per inch
        int tiles;
        QRect firstAt;  // position and size of the first tile, printer pixels
        QSize firstPart;  // sheet units it shows
    } rows[] = {
        { "fits across", 1216 * 300 / 160, 2, { 0, 736 * 300 / 160, 2280, 864 * 300 / 160 }, { 1216, 864 } },
        { "wider page", 1416 * 300 / 160, 2, { 100 * 300 / 160, 736 * 300 / 160, 2280, 864 * 300 / 160 },
            { 1216, 864 } },
    };
    for (const Row& row : rows) {
        // Only the width differs from the recording printer; the page height stays at 1600 units.
        // A new printer for each row starts with no tiles.
        struct WidePrinter : RecordingPrinter {
            int horz = 0;
            int HorzRes() override { return horz; }
        } printer;
        printer.horz = row.horzRes;
        ASSERT_TRUE(sheet.Print(printer, 1, true, 0)) << row.name;
        ASSERT_EQ(int(printer.Tiles.size()), row.tiles) << row.name;
        const RecordingPrinter::Tile& first = printer.Tiles[0];
        EXPECT_EQ(QRect(first.x, first.y, first.width, first.height), row.firstAt) << row.name;
        EXPECT_EQ(first.size, row.firstPart) << row.name;
        const RecordingPrinter::Tile& second = printer.Tiles[1];
        // The second page goes on at its top edge, with the same left margin as the first. The 864
        // units still to print follow without a gap.
        EXPECT_EQ(QPoint(second.x, second.y), QPoint(row.firstAt.x(), 0)) << row.name;
        EXPECT_EQ(second.size, QSize(1216, 1728 - 864)) << row.name;
    }
}

// A sheet three pages high (1600 units a page), printed in part: only the
// pages asked for, in order, with a new page between them and none before.
TEST(DocSheet, APartRangePrintsOnlyItsPages)
{
    VQDocSheet sheet;
    sheet.Rect = { 0, 0, 1216, 4000 };
    ASSERT_TRUE(sheet.RenderPage());
    ASSERT_EQ(sheet.PageImage.height(), 4000);
    {
        // The marks make the three pages differ. Without them, white tiles of equal size would
        // compare equal whichever page they came from.
        QPainter marks(&sheet.PageImage);
        marks.fillRect(0, 1600, 50, 50, Qt::red);
        marks.fillRect(0, 3200, 50, 50, Qt::blue);
    }
    // Pages count from 1 and the last one is included. A range that ends past the sheet is cut
    // short; one that begins past it fails.
    struct Row {
        const char* name;
        int first, last;
        bool ok;
        std::vector<int> tops;  // sheet rows at the top of each printed tile
    } rows[] = {
        { "whole", 1, std::numeric_limits<int>::max(), true, { 0, 1600, 3200 } },
        { "second only", 2, 2, true, { 1600 } },
        { "to past the end", 2, 9, true, { 1600, 3200 } },
        { "from past the end", 4, 5, false, {} },
    };
    for (const Row& row : rows) {
        RecordingPrinter printer;
        EXPECT_EQ(sheet.Print(printer, 1, false, 0, row.first, row.last), row.ok) << row.name;
        // The page count is set even when the range is refused, so a caller can say how many pages
        // there are.
        EXPECT_EQ(sheet.PrintedPageCount, 3) << row.name;
        EXPECT_EQ(printer.Ends, row.ok ? 1 : 0) << row.name << ": a range past the sheet starts no job";
        ASSERT_EQ(printer.Tiles.size(), row.tops.size()) << row.name;
        // One break fewer than there are tiles; max keeps the empty range at 0 instead of -1.
        EXPECT_EQ(printer.NewPages, std::max(0, int(row.tops.size()) - 1)) << row.name;
        for (size_t i = 0; i < row.tops.size(); ++i) {
            // The last page is shorter: 4000 - 3200 leaves 800 rows.
            const int height = std::min(1600, 4000 - row.tops[i]);
            EXPECT_TRUE(printer.Tiles[i].image == sheet.PageImage.copy(0, row.tops[i], 1216, height))
                << row.name << " tile " << i;
        }
    }
}

TEST(DocSheet, PrintingWithoutAPageImageFails)
{
    // RenderPage is not called, so the page image is still null. Print must report this and send
    // no tile.
    VQDocSheet sheet;
    RecordingPrinter printer;
    EXPECT_FALSE(sheet.Print(printer, 1, true, 0));
    EXPECT_TRUE(printer.Tiles.empty());
}

} // namespace

namespace {

TEST(DocSheet, PrintsOnTheProgramsPrinterIntoItsPdfFile)
{
    lumora::test::ScratchDir scratch;
    const QString pdf = scratch.file("sheet.pdf");
    // Must be set before printing, so that the job ends up in a file the test can read.
    SetPrinterFile(pdf);
    VQDocSheet sheet;
    sheet.Name = "Order";
    sheet.Rect = { 0, 0, 1216, 4000 };  // 25 inches: more than one page
    addBox(sheet, { 10, 10, 300, 200 });
    ASSERT_TRUE(sheet.RenderPage());
    TDocPrinter printer;
    ASSERT_TRUE(sheet.Print(printer, 1, true, 0));
    // Read while the printer object still exists, so the file has to be complete by the time Print
    // returns.
    const QByteArray bytes = lumora::test::readFile(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // "/Type /Page" also matches the "/Type /Pages" of the page tree, so those are taken off. The
    // test asks for at least two pages, as the exact number depends on the paper.
    EXPECT_GE(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 2);
}

} // namespace
