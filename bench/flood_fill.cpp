// A Fill click over a 10000 x 10000 region of one colour in a 20000 x 20000
// 8-bit design (the region is marked by the flood fill, then written as
// spans by the pen writers' rules), against memset of the same spans
// through the design's line access. The colour goes back and forth, so
// every run does the same work; no history step is open, so neither side
// captures tiles.
#include "BenchRatio.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "pens/FillRegion.h"
#include "platform/kit/KitBitmap.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t Side = 20000;
constexpr int32_t RegionLeft = 5000;
constexpr int32_t RegionSide = 10000;
constexpr uint8_t Ground = 3;
constexpr uint8_t From = 17;
constexpr uint8_t To = 99;

struct FillDesign {
    FillDesign()
    {
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
            palette.SetRGB(i, uint8_t(i), uint8_t(i), uint8_t(i));
        }
        view.Create(Side, Side, 8, kit::paletteIndexColor(1), colors);
        TUnionBitmap& image = *view.CurrentBitmap;
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            uint8_t* line = image.ReadLine(y);
            std::memset(line, Ground, size_t(Side));
            if (y >= RegionLeft && y < RegionLeft + RegionSide)
                std::memset(line + RegionLeft, From, size_t(RegionSide));
            image.WriteLine(y);
        }
        image.EndLineAccess();
    }
    TPalette palette;
    VQLayerImage view;
};

FillDesign& fillDesign()
{
    static FillDesign d;
    return d;
}

void BM_FillClick(benchmark::State& state)
{
    FillDesign& d = fillDesign();
    TUnionBitmap& image = *d.view.CurrentBitmap;
    DrawCanvas canvas;
    canvas.Image = &image;
    canvas.Palette = &d.palette;
    bool forth = true;
    for (auto _ : state) {
        VQBitmap marking;
        TileRect region;
        if (!MarkFillRegion(image, nullptr, FillSelection {}, Side / 2, Side / 2, FillSource {}, marking, region)) {
            state.SkipWithError("nothing marked");
            break;
        }
        DrawPen pen;
        pen.Color = kit::paletteIndexColor(forth ? To : From);
        if (WriteFillRegion(canvas, pen, marking, region) != 0)
            state.SkipWithError("the write failed");
        forth = !forth;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * RegionSide * RegionSide);
}

void BM_MemsetSpans(benchmark::State& state)
{
    TUnionBitmap& image = *fillDesign().view.CurrentBitmap;
    bool forth = true;
    for (auto _ : state) {
        image.BeginLineAccess();
        for (int32_t y = RegionLeft; y < RegionLeft + RegionSide; ++y) {
            uint8_t* line = image.ReadLineSpan(y, RegionLeft, RegionSide);
            std::memset(line + RegionLeft, forth ? To : From, size_t(RegionSide));
            image.WriteLineSpan(y, RegionLeft, RegionSide);
        }
        image.EndLineAccess();
        benchmark::ClobberMemory();
        forth = !forth;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * RegionSide * RegionSide);
}

BENCHMARK(BM_MemsetSpans)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_FillClick)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return bench::runWithRatios(argc, argv, {{"BM_FillClick", "BM_MemsetSpans"}});
}
