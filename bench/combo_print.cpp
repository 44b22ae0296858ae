// The combo sheet printed at 600 DPI on an A4 page (7.5 x 11 inches
// printable, 4500 x 6600 design pixels), its four pictures 2000 x 1500 8-bit
// pictures of 12 colours.
//  - Page: the whole page image: frame, rules, the four pictures stretched into
//    their boxes, twelve chips and labels a slot.
//    Floor: QPainter::drawImage of the four pictures into the same boxes of a
//    white QImage of the page size (SlotsDraw).
#include "BenchData.h"
#include "BenchOffscreen.h"

#include "colour/Palette.h"
#include "combo/ColorWayBook.h"
#include "combo/ComboPrintPage.h"
#include "combo/ComboSheet.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Dpi = 600;
const QSize Page(bench::smokeSized(4500), bench::smokeSized(6600));
const QSize SlotSize(bench::smokeSized(2000), bench::smokeSized(1500));

struct Sheet {
    Sheet()
    {
        for (int i = 0; i < 256; ++i)
            design.SetRGB(i, uint8_t(i), uint8_t(3 * i), uint8_t(7 * i));
        std::vector<uint8_t> used;
        for (uint8_t p = 1; p <= 12; ++p)
            used.push_back(p);
        sheet.Init(used, design);
        sheet.CopyAllToPalette(design);
        for (int k = 0; k < 4; ++k) {
            QImage& slot = pictures[size_t(k)];
            slot = QImage(SlotSize, QImage::Format_Indexed8);
            slot.setColorTable(PaletteColourTable(sheet.Slots[size_t(k)]));
            for (int y = 0; y < slot.height(); ++y)
                std::fill_n(slot.scanLine(y), slot.width(), uint8_t(1 + (y / 7) % 12));
        }
        // The boxes the page gives the pictures.
        const double s = Dpi * 0.00625;
        const int hw = Page.width() / 2, hh = Page.height() / 2;
        const double r = std::min(double(int(hw - 40 * s)) / SlotSize.width(), double(int(hh - 130 * s)) / SlotSize.height());
        const QSize shown(int(SlotSize.width() * r), int(SlotSize.height() * r));
        for (int k = 0; k < 4; ++k)
            boxes[size_t(k)] = QRect(QPoint(k % 2 == 0 ? int(30 * s) : hw + int(10 * s), k < 2 ? int(30 * s) : hh + int(10 * s)), shown);
    }
    TPalette design;
    TComboSheet sheet;
    std::array<QImage, 4> pictures;
    std::array<QRect, 4> boxes;
};

Sheet& sheet()
{
    static Sheet s;
    return s;
}

void BM_ComboPrintPage(benchmark::State& state)
{
    Sheet& s = sheet();
    QImage page;
    for (auto _ : state) {
        MakeComboPrintPage(page, Page, Dpi, s.sheet, s.pictures, s.design, {});
        benchmark::DoNotOptimize(page.constBits());
    }
}

void BM_ComboSlotsDraw(benchmark::State& state)
{
    Sheet& s = sheet();
    for (auto _ : state) {
        QImage page(Page, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        for (int k = 0; k < 4; ++k)
            painter.drawImage(s.boxes[size_t(k)], s.pictures[size_t(k)]);
        painter.end();
        benchmark::DoNotOptimize(page.constBits());
    }
}

BENCHMARK(BM_ComboPrintPage)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_ComboSlotsDraw)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QApplication>(argc, argv, { { "BM_ComboPrintPage", "BM_ComboSlotsDraw" } });
}
