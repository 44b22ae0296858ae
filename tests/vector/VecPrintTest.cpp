// Vector objects on printed pages: the print mapping, the grid of repeated
// copies with their clips, the print pen and motif paths on the page.
#include "VecPaintTestSupport.h"

#include "vector/VecPainter.h"
#include "vector/VecPrint.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace vecpaint;

TEST(PrintMapping, ScalesByResolutionOverDivisorAndTruncates)
{
    struct Case {
        TPrintMapping mapping;
        QPointF point;
        QPoint expected;
    };
    const Case cases[] = {
        { { 0, 0, 600, 600, 150 }, { 10, 20 }, { 40, 80 } },
        { { 100, 50, 600, 600, 150 }, { 100, 50 }, { 0, 0 } },
        { { 0, 0, 300, 600, 160 }, { 10.9, 10.9 }, { 20, 40 } },
        { { 10, 0, 600, 600, 150 }, { 9.9, 0 }, { 0, 0 } },  // toward zero
        { { 0, 0, 600, 600, 72.5 }, { 29, 0 }, { 240, 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintPoint(c.mapping, c.point), c.expected) << c.point.x() << "," << c.point.y();
}

TEST(PrintMapping, PenWidthFollowsTheMappingAndSolidPrintsAsADash)
{
    auto line = polygonPath({ { 0, 0 }, { 10, 0 } }, false);
    line->LineWidth = 1.5;
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    for (double divisor : { 150.0, 150.5 }) {
        TVecPainter objectPainter(painter, PrintPaintSettings({ 0, 0, 600, 600, divisor }));
        const QPen pen = objectPainter.Pen(*line);
        EXPECT_NEAR(pen.widthF(), 600 * 1.5 / divisor, 1e-3);
        EXPECT_EQ(pen.dashPattern(), (QList<qreal> { 10.0, 0.0 }));
    }
    line->DashStyle = 1;
    EXPECT_EQ(TVecPainter(painter, PrintPaintSettings({})).Pen(*line).dashPattern(), (QList<qreal> { 3.0, 1.0 }));
}

TEST(RepeatPrintCells, HalfDropsShiftAndCutTheExtraCopies)
{
    const TPrintMapping unit { 0, 0, 1, 1, 1 };
    struct Case {
        const char* name;
        int mode;
        std::vector<std::pair<QPoint, QRect>> cells;  // copy origin, clip
    };
    const Case cases[] = {
        { "normal 2 x 2", 0,
            { { { 0, 0 }, QRect(0, 0, 100, 60) }, { { -100, 0 }, QRect(100, 0, 100, 60) },
                { { 0, -60 }, QRect(0, 60, 100, 60) }, { { -100, -60 }, QRect(100, 60, 100, 60) } } },
        // Odd rows stand half a cell left: the first copy's clip starts at 0
        // (its right edge keeps its place), the extra one is cut to half.
        { "drop by rows", 1,
            { { { 0, 0 }, QRect(0, 0, 100, 60) }, { { -100, 0 }, QRect(100, 0, 100, 60) },
                { { 50, -60 }, QRect(0, 60, 50, 60) }, { { -50, -60 }, QRect(50, 60, 100, 60) },
                { { -150, -60 }, QRect(150, 60, 50, 60) } } },
        { "drop by columns", 2,
            { { { 0, 0 }, QRect(0, 0, 100, 60) }, { { -100, 30 }, QRect(100, 0, 100, 30) },
                { { 0, -60 }, QRect(0, 60, 100, 60) }, { { -100, -30 }, QRect(100, 30, 100, 60) },
                { { -100, -90 }, QRect(100, 90, 100, 30) } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cells = RepeatPrintCells(unit, 0, 0, 100, 60, 2, 2, c.mode);
        ASSERT_EQ(cells.size(), c.cells.size());
        for (size_t k = 0; k < cells.size(); ++k) {
            EXPECT_EQ(QPoint(cells[k].CopyX, cells[k].CopyY), c.cells[k].first) << k;
            EXPECT_EQ(cells[k].Clip, c.cells[k].second) << k;
        }
    }
    // At 600 over 150 every length is four times longer.
    const auto scaled = RepeatPrintCells({ 0, 0, 600, 600, 150 }, 0, 0, 100, 60, 2, 1, 0);
    EXPECT_EQ(scaled[1].Clip, QRect(400, 0, 400, 240));
}

// The red pixels of each 40 x 30 cell of a printed 2 x 2 grid.
std::vector<int> redPerCell(const QImage& page)
{
    std::vector<int> counts(4, 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            if (page.pixelColor(x, y) == QColor(255, 0, 0))
                ++counts[size_t((y / 30) * 2 + x / 40)];
    return counts;
}

TEST(PrintObjectsRepeated, EveryCellHoldsItsClippedCopy)
{
    // A filled square overhanging the 40 x 30 design on the right: each copy
    // is cut at its cell's edge.
    TVecList list;
    auto square = polygonPath({ { 10, 10 }, { 60, 10 }, { 60, 20 }, { 10, 20 } }, true);
    square->Filled = 1;
    square->FillColor = square->LineColor = 0x0000FF;
    square->LineWidth = 0;
    list.push_back(std::move(square));
    QImage page(80, 60, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        TRepeatPrint repeat;
        repeat.Columns = repeat.Rows = 2;
        repeat.Cell = { 0, 0, 40, 30 };
        PrintObjectsRepeated(painter, list, 0, { 0, 0, 1, 1, 1 }, repeat);
    }
    for (int count : redPerCell(page))
        EXPECT_EQ(count, 30 * 10);
    EXPECT_EQ(page.pixelColor(39, 15), QColor(255, 0, 0));
    EXPECT_EQ(page.pixelColor(40 + 5, 15), QColor(255, 255, 255));  // not the first copy's overhang
    EXPECT_EQ(list[0]->Points[0], QPointF(10, 10));
}

TEST(PrintObjectsRepeated, UnequalResolutionsClipEachCopyToItsOwnCell)
{
    // Twice the resolution down as across: a 40 x 30 cell prints 40 x 60.
    // The bar overhangs its cell at the bottom; the copy of the second row
    // must show inside that row, and the first copy's overhang must not.
    TVecList list;
    auto bar = polygonPath({ { 10, 10 }, { 20, 10 }, { 20, 50 }, { 10, 50 } }, true);
    bar->Filled = 1;
    bar->FillColor = bar->LineColor = 0x0000FF;
    bar->LineWidth = 0;
    list.push_back(std::move(bar));
    QImage page(40, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        TRepeatPrint repeat;
        repeat.Columns = 1;
        repeat.Rows = 2;
        repeat.Cell = { 0, 0, 40, 30 };
        PrintObjectsRepeated(painter, list, 0, { 0, 0, 1, 2, 1 }, repeat);
    }
    const QColor red(255, 0, 0), white(255, 255, 255);
    struct Probe {
        int y;
        QColor expected;
        const char* what;
    };
    const Probe probes[] = {
        { 30, red, "first copy inside its cell" },
        { 70, white, "first copy's overhang, cut at its cell" },
        { 90, red, "second copy inside the second row" },
        { 118, red, "second copy down to the page's end" },
    };
    for (const Probe& p : probes)
        EXPECT_EQ(page.pixelColor(15, p.y), p.expected) << p.what;
}

TEST(PrintObjectsRepeated, MotifPathsPrintTheirCopiesByTheMapping)
{
    TVecList list;
    auto path = polygonPath({ { 0, 10 }, { 40, 10 } }, false);
    auto dot = polygonPath({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } }, true);
    dot->Filled = 1;
    dot->FillColor = dot->LineColor = 0x0000FF;
    path->Children.push_back(std::move(dot));
    path->MotifPath = 1;
    path->MotifMode = 2;
    path->MotifGap = 10;
    path->MotifScale = 1;
    path->MotifCentreX = path->MotifCentreY = 1;
    list.push_back(std::move(path));
    // One cell, a selection at (0, 5): the mapping starts there; scale 2.
    TRepeatPrint once;
    once.Cell = { 0, 5, 40, 20 };
    once.CellIsSelection = true;
    QImage page(90, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        PrintObjectsRepeated(painter, list, 0, { 0, 0, 2, 2, 1 }, once);
    }
    // Copies at 0, 10, 20, 30 along the path: device x 0, 20, 40, 60, y 10.
    for (int x : { 20, 40, 60 })
        EXPECT_EQ(page.pixelColor(x, 10), QColor(255, 0, 0)) << x;
    EXPECT_EQ(page.pixelColor(80, 10), QColor(255, 255, 255));
    EXPECT_EQ(list[0]->MotifCount, 4);
    EXPECT_NEAR(list[0]->MotifGap, 10, 1e-9);
}

} // namespace
