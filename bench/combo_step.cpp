// The colour combo tool's hot paths on an 8000 x 8000 8-bit design.
//  - Step: one play step of a slot at fit zoom: the sheet's step, the slot's
//    new colour table and the picture drawn into its 486 x 486 view.
//    Floor: QImage::setColorTable with a prepared table and QPainter::
//    drawImage of the same rows into the same rectangle (TableDraw).
//  - WriteBack: the current slot written into the design when the tool
//    closes, through the design's line access. Floor: a 256-entry table
//    pass (std::transform) over the same bytes (TablePass).
#include "BenchData.h"
#include "BenchOffscreen.h"

#include "colour/Palette.h"
#include "combo/ColorWayBook.h"
#include "combo/ComboSheet.h"
#include "combo/ComboWriteBack.h"
#include "imaging/UnionBitmap.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(8000);
constexpr int ViewSide = 486;

// Stripes of indices 1 .. 12 in rows.
QImage design8()
{
    QImage image(Side, Side, QImage::Format_Indexed8);
    for (int32_t y = 0; y < Side; ++y)
        std::fill_n(image.scanLine(y), Side, uint8_t(1 + (y / 7) % 12));
    return image;
}

struct Step {
    Step() : image(design8()), target(ViewSide, ViewSide, QImage::Format_RGB32)
    {
        for (int i = 0; i < 256; ++i) {
            design.SetRGB(i, uint8_t(i), uint8_t(3 * i), uint8_t(7 * i));
            source.SetRGB(i, uint8_t(255 - i), uint8_t(i), 9);
        }
        std::vector<uint8_t> used;
        for (uint8_t p = 1; p <= 12; ++p)
            used.push_back(p);
        sheet.Init(used, design);
        for (int k = 0; k < 4; ++k)
            sheet.Marks[size_t(k)] = { true, true, true, false, false, false, false, false, false, false, false, false };
        for (int p = 0; p < 6; ++p)
            pool.push_back(&source.GetColorData(30 + p));
        sheet.PrepareRun(int(pool.size()));
        const double z = std::min(double(ViewSide) / Side, double(ViewSide) / Side);
        rect = QRect(0, 0, int(Side * z), int(Side * z));
    }
    QImage image;
    QImage target;
    TPalette design, source;
    TComboSheet sheet;
    std::vector<const TColorData*> pool;
    QRect rect;
};

Step& step()
{
    static Step s;
    return s;
}

void BM_ComboStep(benchmark::State& state)
{
    Step& s = step();
    for (auto _ : state) {
        s.sheet.NextCombo(s.pool, 2);
        s.image.setColorTable(PaletteColourTable(s.sheet.Slots[0]));
        QPainter painter(&s.target);
        painter.drawImage(s.rect, s.image);
        painter.end();
        benchmark::DoNotOptimize(s.target.constBits());
    }
}

void BM_ComboTableDraw(benchmark::State& state)
{
    Step& s = step();
    const QList<QRgb> table = PaletteColourTable(s.design);
    for (auto _ : state) {
        s.image.setColorTable(table);
        QPainter painter(&s.target);
        painter.drawImage(s.rect, s.image);
        painter.end();
        benchmark::DoNotOptimize(s.target.constBits());
    }
}

struct WriteBack {
    WriteBack()
    {
        bitmap.Create(Side, Side, nullptr, 8);
        slotImage = QImage(Side, Side, QImage::Format_Indexed8);
        slotImage.fill(1);
        for (int i = 0; i < 256; ++i)
            slot.SetRGB(i, uint8_t(i), 1, 2);
    }
    TUnionBitmap bitmap;
    QImage slotImage;
    TPalette slot, palette;
};

void BM_ComboWriteBack(benchmark::State& state)
{
    static WriteBack w;
    for (auto _ : state) {
        state.PauseTiming();
        w.bitmap.FillRect(1, 0, 0, Side, Side);
        state.ResumeTiming();
        benchmark::DoNotOptimize(WriteSlotIntoDesign(w.bitmap, QPoint(0, 0), w.slotImage, w.slot, w.palette));
    }
}

void BM_ComboTablePass(benchmark::State& state)
{
    std::vector<uint8_t> bytes(size_t(Side) * size_t(Side), 1);
    std::array<uint8_t, 256> table {};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(i + 1);
    for (auto _ : state) {
        std::transform(bytes.begin(), bytes.end(), bytes.begin(), [&table](uint8_t b) { return table[b]; });
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(BM_ComboStep)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(10));
BENCHMARK(BM_ComboTableDraw)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(10));
BENCHMARK(BM_ComboWriteBack)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));
BENCHMARK(BM_ComboTablePass)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QApplication>(argc, argv,
        {
            { "BM_ComboStep", "BM_ComboTableDraw" },
            { "BM_ComboWriteBack", "BM_ComboTablePass" },
        });
}
