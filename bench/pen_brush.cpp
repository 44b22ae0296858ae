// The pen window's brush line on a 20000 x 20000 8-bit design: one line of
// 10000 round dabs of size 20 with the plain brush and with the crayon,
// beside memset of the same dab spans into one flat buffer of the design's
// bytes (the floor), and, as a second line, the same memsets through the
// design's own line access (one access held for the line, each stamp row
// read, set and written back). Ratios by CPU time (wall time beside) at the
// end.
#include "BenchRatio.h"
#include "colour/Palette.h"
#include "imaging/SarvikRandom.h"
#include "imaging/UnionBitmap.h"
#include "pens/BrushStamps.h"
#include "pens/PenHosts.h"
#include "pens/PenManager.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

const int32_t Side = bench::smokeSized(20000);
const int32_t Dabs = bench::smokeSized(10000);
constexpr int32_t DabSize = 20;
const int32_t StartX = bench::smokeSized(5000);
const int32_t LineY = bench::smokeSized(9990);  // the band crosses a tile row boundary (480 x 20 = 9600, 21 x 480 = 10080)

class BenchCanvas : public TPenCanvas {
public:
    VQLayerImage* View() override { return view; }
    TPalette* Palette() override { return &palette; }

    VQLayerImage* view = nullptr;
    TPalette palette;
};

std::unique_ptr<VQLayerImage> view;
std::unique_ptr<TPenManagerForm> pen;
BenchCanvas canvas;

void build()
{
    view = std::make_unique<VQLayerImage>();
    std::array<RGBQUAD, 256> quads {};
    for (int i = 0; i < 256; ++i)
        quads[size_t(i)] = RGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
    if (!view->Create(Side, Side, 8, 0x01000001, quads.data())) {
        std::fprintf(stderr, "the design could not be made\n");
        std::exit(1);
    }
    canvas.view = view.get();
    PenCanvas = &canvas;
    pen = std::make_unique<TPenManagerForm>();
    pen->PaintSegments = 0;
}

void drawLine(int kind, uint8_t index)
{
    pen->PenKind = int8_t(kind);
    pen->DrawBrushLine(StartX, LineY, StartX + Dabs - 1, LineY, DabSize, DabSize, 0, 1, index);
}

void BM_BrushLine(benchmark::State& state)
{
    uint8_t index = 2;
    for (auto _ : state)
        drawLine(TPenManagerForm::pkNormal, index++);
    state.counters["dabs/s"] = benchmark::Counter(double(Dabs) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CrayonLine(benchmark::State& state)
{
    TSarvikRandom::SetSeed(1);
    pen->CrayonDensity = 5;
    uint8_t index = 2;
    for (auto _ : state)
        drawLine(TPenManagerForm::pkCrayon, index++);
    state.counters["dabs/s"] = benchmark::Counter(double(Dabs) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Calls span(y, first, length) for every stamp row of every dab of the line.
template <typename Span>
void forEachDabSpan(const TBrushStamps& stamps, Span span)
{
    for (int32_t x = StartX; x < StartX + Dabs; ++x)
        for (int u = TBrushStamps::ScanFirst(DabSize); u <= TBrushStamps::ScanLast(DabSize); ++u) {
            const TBrushStamps::Run run = stamps.RowRun(0, DabSize, u);
            if (run.First > run.Last)
                continue;
            span(LineY - TBrushStamps::Centre + u, x - TBrushStamps::Centre + run.First, run.Last - run.First + 1);
        }
}

// The same spans, written with memset into one flat buffer of the design's bytes.
void BM_MemsetSpansFlat(benchmark::State& state)
{
    const TBrushStamps& stamps = *pen->BrushStamps;
    std::vector<uint8_t> flat(size_t(Side) * Side, 1);
    uint8_t index = 2;
    for (auto _ : state) {
        forEachDabSpan(stamps, [&](int32_t y, int32_t first, int32_t length) {
            std::memset(flat.data() + size_t(y) * Side + size_t(first), index, size_t(length));
        });
        benchmark::ClobberMemory();
        ++index;
    }
    state.counters["dabs/s"] = benchmark::Counter(double(Dabs) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The same spans, written with memset through the design's line access.
void BM_MemsetSpansThroughLines(benchmark::State& state)
{
    const TBrushStamps& stamps = *pen->BrushStamps;
    TUnionBitmap& image = *view->CurrentBitmap;
    uint8_t index = 2;
    for (auto _ : state) {
        if (!image.BeginLineAccess())
            state.SkipWithError("line access");
        for (int32_t x = StartX; x < StartX + Dabs; ++x) {
            for (int u = TBrushStamps::ScanFirst(DabSize); u <= TBrushStamps::ScanLast(DabSize); ++u) {
                const TBrushStamps::Run run = stamps.RowRun(0, DabSize, u);
                if (run.First > run.Last)
                    continue;
                const int32_t y = LineY - TBrushStamps::Centre + u;
                const int32_t first = x - TBrushStamps::Centre + run.First;
                const int32_t length = run.Last - run.First + 1;
                uint8_t* row = image.ReadLineSpan(y, first, length);
                std::memset(row + first, index, size_t(length));
                image.WriteLineSpan(y, first, length);
            }
        }
        image.EndLineAccess();
        ++index;
    }
    state.counters["dabs/s"] = benchmark::Counter(double(Dabs) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_MemsetSpansFlat)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemsetSpansThroughLines)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_BrushLine)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_CrayonLine)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    build();
    const int result = bench::runWithRatios(argc, argv,
        {
            {"BM_BrushLine", "BM_MemsetSpansFlat"},
            {"BM_CrayonLine", "BM_MemsetSpansFlat"},
            {"BM_BrushLine", "BM_MemsetSpansThroughLines"},
            {"BM_CrayonLine", "BM_MemsetSpansThroughLines"},
            {"BM_MemsetSpansThroughLines", "BM_MemsetSpansFlat"},
        });
    pen.reset();
    PenCanvas = nullptr;
    view.reset();
    return result;
}
