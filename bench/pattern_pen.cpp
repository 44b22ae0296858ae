// The pattern repeat's spread pens on a 12000 x 12000 8-bit design whose
// current layer has a mask: one stroke of 10000 dabs of size 12 and of
// size 50 with the regular brush, the regular crayon and the irregular
// brush, beside memset of the same dab spans through the design's line
// access (each stamp row read, set and written back, the layer mask row as
// well), and beside the flat floor: memset of the same spans into two plain
// buffers of the design's row stride (image and mask). Ratios by CPU time
// (wall time beside) at the end.
#include "BenchRatio.h"
#include "imaging/SarvikRandom.h"
#include "imaging/UnionBitmap.h"
#include "pens/BrushDab.h"
#include "pens/BrushStamps.h"
#include "repeat/PatternPaint.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(12000);
const int32_t Dabs = bench::smokeSized(10000);
const int32_t StartX = bench::smokeSized(1000);
const int32_t LineY = bench::smokeSized(5750);  // the band crosses a tile row boundary (12 x 480 = 5760)

std::unique_ptr<TUnionBitmap> image;
std::unique_ptr<TUnionBitmap> layerMask;
TBrushStamps stamps;
TPatternSource regular;
TPatternSource irregular;

void build()
{
    image = std::make_unique<TUnionBitmap>();
    layerMask = std::make_unique<TUnionBitmap>();
    RGBQUAD palette[256] {};
    if (!image->Create(Side, Side, palette, 8) || !layerMask->Create(Side, Side, palette, 8)) {
        std::fprintf(stderr, "the design could not be made\n");
        std::exit(1);
    }
    image->FillRect(1, 0, 0, Side, Side);
    layerMask->FillRect(255, 0, 0, Side, Side);
    stamps.MakeBrushStamps();
    TPatternMotif motif;
    motif.Depth = 8;
    motif.Origin = QPoint(333, 777);
    motif.Width = 37;
    motif.Height = 23;
    motif.Motif.Create(37, 23, 1);
    motif.Mask.Create(37, 23, 1, 255);
    for (int32_t y = 0; y < 23; ++y)
        for (int32_t x = 0; x < 37; ++x) {
            motif.Motif.Row(y)[x] = uint8_t(2 + (x * 7 + y * 3) % 200);
            motif.Mask.Row(y)[x] = (x + y) % 11 == 0 ? 0 : 255;
        }
    MakePatternSource(motif, pfRegular, pdNormal, regular);
    MakePatternSource(motif, pfIrregular, pdNormal, irregular);
}

TPatternSurface surface()
{
    TPatternSurface s;
    s.Image = image.get();
    s.LayerMask = layerMask.get();
    return s;
}

void stroke(benchmark::State& state, const TPatternSource& source, int function, bool crayon)
{
    const int32_t size = int32_t(state.range(0));
    TSarvikRandom::SetSeed(1);
    const TPatternSurface s = surface();
    for (auto _ : state) {
        // The canvas holds line access for a stroke's segments.
        image->BeginLineAccess();
        layerMask->BeginLineAccess();
        for (int32_t x = StartX; x < StartX + Dabs; ++x) {
            const TPatternDab dab { x, LineY, size, TBrushStamps::Round, crayon ? CrayonThreshold(1, size) : -1 };
            if (!PatternSpreadDab(s, source, function, stamps, dab))
                state.SkipWithError("line access");
        }
        layerMask->EndLineAccess();
        image->EndLineAccess();
    }
    state.counters["dabs/s"] = benchmark::Counter(double(Dabs) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_RegularPen(benchmark::State& state) { stroke(state, regular, pfRegular, false); }
void BM_RegularCrayon(benchmark::State& state) { stroke(state, regular, pfRegular, true); }
void BM_IrregularPen(benchmark::State& state) { stroke(state, irregular, pfIrregular, false); }

// memset of the same spans into the image and its layer mask through line access.
void BM_MemsetSpans(benchmark::State& state)
{
    const int32_t size = int32_t(state.range(0));
    uint8_t index = 2;
    for (auto _ : state) {
        image->BeginLineAccess();
        layerMask->BeginLineAccess();
        for (int32_t x = StartX; x < StartX + Dabs; ++x)
            for (int u = TBrushStamps::ScanFirst(size); u <= TBrushStamps::ScanLast(size); ++u) {
                const TBrushStamps::Run run = stamps.RowRun(TBrushStamps::Round, size, u);
                if (run.First > run.Last)
                    continue;
                const int32_t y = LineY - TBrushStamps::Centre + u;
                const int32_t first = x - TBrushStamps::Centre + run.First;
                const int32_t length = run.Last - run.First + 1;
                uint8_t* row = image->ReadLineSpan(y, first, length);
                uint8_t* mask = layerMask->ReadLineSpan(y, first, length);
                std::memset(row + first, index, size_t(length));
                std::memset(mask + first, 0, size_t(length));
                layerMask->WriteLineSpan(y, first, length);
                image->WriteLineSpan(y, first, length);
            }
        layerMask->EndLineAccess();
        image->EndLineAccess();
        ++index;
    }
    state.counters["dabs/s"] = benchmark::Counter(double(Dabs) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// memset of the same spans into plain buffers of the design's stride: the
// image's rows and the mask's, the rows the stroke crosses only.
void BM_MemsetSpansFlat(benchmark::State& state)
{
    const int32_t size = int32_t(state.range(0));
    const int32_t top = LineY - TBrushStamps::Centre + TBrushStamps::ScanFirst(size);
    const int32_t rows = TBrushStamps::ScanLast(size) - TBrushStamps::ScanFirst(size) + 1;
    std::vector<uint8_t> flat(size_t(rows) * Side, 1), flatMask(size_t(rows) * Side, 255);
    uint8_t index = 2;
    for (auto _ : state) {
        for (int32_t x = StartX; x < StartX + Dabs; ++x)
            for (int u = TBrushStamps::ScanFirst(size); u <= TBrushStamps::ScanLast(size); ++u) {
                const TBrushStamps::Run run = stamps.RowRun(TBrushStamps::Round, size, u);
                if (run.First > run.Last)
                    continue;
                const size_t at = size_t(LineY - TBrushStamps::Centre + u - top) * Side
                    + size_t(x - TBrushStamps::Centre + run.First);
                const size_t length = size_t(run.Last - run.First + 1);
                std::memset(flat.data() + at, index, length);
                std::memset(flatMask.data() + at, 0, length);
            }
        benchmark::DoNotOptimize(flat.data());
        benchmark::DoNotOptimize(flatMask.data());
        benchmark::ClobberMemory();
        ++index;
    }
    state.counters["dabs/s"] = benchmark::Counter(double(Dabs) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_MemsetSpansFlat)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemsetSpans)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RegularPen)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RegularCrayon)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_IrregularPen)->Arg(12)->Arg(50)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    build();
    const int result = bench::runWithRatios(argc, argv,
        {
            { "BM_RegularPen/12", "BM_MemsetSpans/12" },
            { "BM_RegularPen/50", "BM_MemsetSpans/50" },
            { "BM_RegularCrayon/12", "BM_MemsetSpans/12" },
            { "BM_RegularCrayon/50", "BM_MemsetSpans/50" },
            { "BM_IrregularPen/12", "BM_MemsetSpans/12" },
            { "BM_IrregularPen/50", "BM_MemsetSpans/50" },
            { "BM_RegularPen/12", "BM_MemsetSpansFlat/12" },
            { "BM_RegularPen/50", "BM_MemsetSpansFlat/50" },
            { "BM_RegularCrayon/12", "BM_MemsetSpansFlat/12" },
            { "BM_RegularCrayon/50", "BM_MemsetSpansFlat/50" },
            { "BM_IrregularPen/12", "BM_MemsetSpansFlat/12" },
            { "BM_IrregularPen/50", "BM_MemsetSpansFlat/50" },
            { "BM_MemsetSpans/12", "BM_MemsetSpansFlat/12" },
            { "BM_MemsetSpans/50", "BM_MemsetSpansFlat/50" },
        });
    layerMask.reset();
    image.reset();
    return result;
}
