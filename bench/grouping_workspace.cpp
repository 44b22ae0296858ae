// Opening the colour grouping workspace on a 10000 x 10000 full-colour
// design: the workspace window is made and its working bitmaps are copied
// from the canvas (the original, the image shown, the halftone source and
// the preview backup). Closing it is not timed.
// Floor: memcpy of the bytes the opening copies (the design twice, 24 bits
// a pixel) into freshly allocated buffers, as the opening's copies are.
// Peak resident memory of each is printed as "peak_MB".
#include "BenchFloors.h"
#include "BenchProgramFolders.h"
#include "BenchRatio.h"

#include "foundation/CanvasSize.h"
#include "grouping/NewGrouping_F.h"
#include "imaging/UnionBitmap.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QMainWindow>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

const int32_t Side = bench::smokeSized(10000);

struct Canvas {
    Canvas()
    {
        main.resize(1200, 900);
        form = std::make_unique<TMainImageForm>(&main);
        form->FormCreate();
        CanvasSizeInfo size;
        size.PaperKind = pkCustom;
        size.DPI = 160;
        size.Width = Side;
        size.Height = Side;
        form->InitForm(size, 24);
        MainImageForm = form.get();
        paint();
    }

    // Gradients with a little noise, written a row at a time.
    void paint()
    {
        TUnionBitmap& layer = *form->iMainImage->CurrentBitmap;
        layer.BeginLineAccess();
        uint32_t seed = 7;
        for (int32_t y = 0; y < Side; ++y) {
            uint8_t* row = layer.ReadLine(y);
            for (int32_t x = 0; x < Side; ++x) {
                seed = seed * 1664525u + 1013904223u;
                row[3 * x] = uint8_t(x * 255 / Side);
                row[3 * x + 1] = uint8_t(y * 255 / Side);
                row[3 * x + 2] = uint8_t(seed >> 24);
            }
            layer.WriteLine(y);
        }
        layer.EndLineAccess();
    }

    QMainWindow main;
    std::unique_ptr<TMainImageForm> form;
};

Canvas& canvas()
{
    static Canvas c;
    return c;
}

void BM_OpenWorkspace(benchmark::State& state)
{
    Canvas& c = canvas();
    double peak = 0;
    for (auto _ : state) {
        bench::resetPeak();
        auto* workspace = new TNewGroupingForm(&c.main);
        workspace->InitForm(0);
        benchmark::DoNotOptimize(workspace);
        state.PauseTiming();
        peak = std::max(peak, bench::peakSinceResetMB());
        delete workspace;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

void BM_CopyFloor(benchmark::State& state)
{
    const size_t bytes = size_t(Side) * size_t(Side) * 3;
    std::unique_ptr<uint8_t[]> design(new uint8_t[bytes]);
    std::memset(design.get(), 0x5a, bytes);
    double peak = 0;
    for (auto _ : state) {
        bench::resetPeak();
        std::unique_ptr<uint8_t[]> original(new uint8_t[bytes]);
        std::unique_ptr<uint8_t[]> shown(new uint8_t[bytes]);
        std::memcpy(original.get(), design.get(), bytes);
        std::memcpy(shown.get(), original.get(), bytes);
        benchmark::DoNotOptimize(shown.get());
        benchmark::ClobberMemory();
        state.PauseTiming();
        peak = std::max(peak, bench::peakSinceResetMB());
        original.reset();
        shown.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

const int Iterations = bench::smokeIterations(3);

BENCHMARK(BM_OpenWorkspace)->Unit(benchmark::kMillisecond)->Iterations(Iterations)->MeasureProcessCPUTime();
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->Iterations(Iterations)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const bench::ProgramFolders folders;
    return bench::runWithRatios(argc, argv, { { "BM_OpenWorkspace", "BM_CopyFloor" } });
}
