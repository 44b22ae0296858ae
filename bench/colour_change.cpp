// Colour change by work area on a 10000 x 10000 8-bit design whose whole
// image is the work area (an 8-bit selection mask), against a plain
// byte-wise table lookup over the same pixels. One colour (an eighth of the
// pixels) changes each run, back and forth, so every run does the same work.
//  - Pass: the row pass alone (line access, selection test, write-back).
//  - Swap: the whole change with its history step, which captures every tile
//    of the work area first; the undo that resets the history between runs
//    is not timed.
#include "BenchData.h"
#include "BenchOffscreen.h"

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/ColorChangeArea.h"
#include "platform/kit/KitBitmap.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(10000);
constexpr uint8_t From = 17;  // one of the design's inks
constexpr uint8_t To = 99;

std::array<uint8_t, 256> swapTable(uint8_t a, uint8_t b)
{
    std::array<uint8_t, 256> table {};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uint8_t(v);
    table[a] = b;
    return table;
}

void paintDesign(TUnionBitmap& image, const std::vector<uint8_t>& body)
{
    image.BeginLineAccess();
    for (int32_t y = 0; y < Side; ++y) {
        std::memcpy(image.ReadLine(y), body.data() + size_t(y) * Side, Side);
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

struct Design {
    Design()
    {
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i] = RGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
            palette.SetRGB(i, uint8_t(i), uint8_t(i), uint8_t(i));
        }
        view.Create(Side, Side, 8, kit::paletteIndexColor(1), colors);
        paintDesign(*view.CurrentBitmap, bench::designLikeBytes(size_t(Side) * Side));
        workArea = std::make_unique<VQWorkArea>(&view.CurrentBitmap);
        workArea->MaskDepth = 8;
        const QRegion whole(0, 0, Side, Side);
        workArea->SetRegion(&whole);
        history.Bind(&view, &palette, workArea.get());
        history.SetDepth(4);
    }
    ~Design() { workArea.reset(); }
    ColorChangeTarget target()
    {
        ColorChangeTarget t;
        t.Image = view.CurrentBitmap;
        t.WorkArea = workArea.get();
        t.History = &history;
        t.Palette = &palette;
        return t;
    }
    TPalette palette;
    VQLayerImage view;
    std::unique_ptr<VQWorkArea> workArea;
    TUndo history;
};

Design& design()
{
    static Design d;
    return d;
}

void BM_ColorChangePass(benchmark::State& state)
{
    ColorChangeArea change(design().target());
    bool forth = true;
    for (auto _ : state) {
        change.ChangeIndexes(forth ? swapTable(From, To) : swapTable(To, From));
        forth = !forth;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side);
}

void BM_ColorChangeSwapWithStep(benchmark::State& state)
{
    ColorChangeArea change(design().target());
    for (auto _ : state) {
        if (change.RunWindowSwap(From, To) != 0)
            state.SkipWithError("the change failed");
        state.PauseTiming();
        design().history.Undo(true);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side);
}

void BM_ByteTableLookup(benchmark::State& state)
{
    std::vector<uint8_t> pixels = bench::designLikeBytes(size_t(Side) * Side);
    bool forth = true;
    for (auto _ : state) {
        const std::array<uint8_t, 256> table = forth ? swapTable(From, To) : swapTable(To, From);
        uint8_t* p = pixels.data();
        for (size_t i = 0; i < pixels.size(); ++i)
            p[i] = table[p[i]];
        benchmark::ClobberMemory();
        forth = !forth;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side);
}

BENCHMARK(BM_ByteTableLookup)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(6));
BENCHMARK(BM_ColorChangePass)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(6));
BENCHMARK(BM_ColorChangeSwapWithStep)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QApplication>(argc, argv,
        {
            { "BM_ColorChangePass", "BM_ByteTableLookup" },
            { "BM_ColorChangeSwapWithStep", "BM_ByteTableLookup" },
        });
}
