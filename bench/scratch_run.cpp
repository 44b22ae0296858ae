// A scratch run (angle 30, density 5, length 20, width 3) over a 4000 x 4000
// work area of an 8-bit design: the region copied out, the stroke pass and
// the write back through the design's line access. Against memset of the
// same rows written back through line access (the spans a run writes), and
// a flat memset of the same bytes (the floor). No history step is open, so
// neither side captures tiles.
#include "BenchRatio.h"

#include "effects/ScratchRun.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <QRegion>
#include <benchmark/benchmark.h>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t Side = 4800;
constexpr int32_t AreaLeft = 400;
constexpr int32_t AreaSide = 4000;

struct ScratchDesign {
    ScratchDesign() : owner(&image), area(&owner)
    {
        image.Create(Side, Side, nullptr, 8);
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            uint8_t* line = image.ReadLine(y);
            for (int32_t x = 0; x < Side; ++x)
                line[x] = uint8_t(2 + (x / 7 + y / 5) % 50);
            image.WriteLine(y);
        }
        image.EndLineAccess();
        const QRegion region(AreaLeft, AreaLeft, AreaSide, AreaSide);
        area.SetRegion(&region);
    }
    TUnionBitmap image;
    TUnionBitmap* owner;
    VQWorkArea area;
};

ScratchDesign& design()
{
    static ScratchDesign d;
    return d;
}

void BM_ScratchRun(benchmark::State& state)
{
    ScratchDesign& d = design();
    const TScratchRegion region = ScratchRegionOf(d.image, &d.area);
    const TScratchSettings settings { 30, 5, 20, 3 };
    std::minstd_rand random(7);
    for (auto _ : state) {
        const TScratchResult result = RunScratch(d.image, region, settings, [&] { return int32_t(random() & 0x7FFFFFFF); });
        if (result != TScratchResult::Done)
            state.SkipWithError("the run failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * AreaSide * AreaSide);
}

// The stroke pass alone, on memory planes of the work area's size with a
// byte mask that selects every pixel: what the run costs besides its copies.
void BM_ScratchPassOnly(benchmark::State& state)
{
    const size_t bytes = size_t(AreaSide) * AreaSide;
    std::vector<uint8_t> source(bytes), work(bytes), mask(bytes, 1);
    for (size_t i = 0; i < bytes; ++i)
        source[i] = uint8_t(2 + (i % AreaSide / 7 + i / AreaSide / 5) % 50);
    TScratchPlanes planes;
    planes.Left = AreaLeft;
    planes.Top = AreaLeft;
    planes.Right = AreaLeft + AreaSide;
    planes.Bottom = AreaLeft + AreaSide;
    planes.Source = source.data();
    planes.Work = work.data();
    planes.Stride = AreaSide;
    planes.Mask = mask.data();
    planes.MaskStride = AreaSide;
    const TScratchSettings settings { 30, 5, 20, 3 };
    std::minstd_rand random(7);
    for (auto _ : state) {
        ScratchPass(planes, settings, [&] { return int32_t(random() & 0x7FFFFFFF); });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * AreaSide * AreaSide);
}

void BM_MemsetSpans(benchmark::State& state)
{
    ScratchDesign& d = design();
    uint8_t value = 3;
    for (auto _ : state) {
        d.image.BeginLineAccess();
        for (int32_t y = AreaLeft; y < AreaLeft + AreaSide; ++y) {
            uint8_t* line = d.image.ReadLine(y);
            std::memset(line + AreaLeft, value, size_t(AreaSide));
            d.image.WriteLineSpan(y, AreaLeft, AreaSide);
        }
        d.image.EndLineAccess();
        benchmark::ClobberMemory();
        value = uint8_t(value ^ 1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * AreaSide * AreaSide);
}

void BM_FlatMemset(benchmark::State& state)
{
    std::vector<uint8_t> flat(size_t(AreaSide) * AreaSide, 3);
    uint8_t value = 3;
    for (auto _ : state) {
        std::memset(flat.data(), value, flat.size());
        benchmark::DoNotOptimize(flat.data());
        benchmark::ClobberMemory();
        value = uint8_t(value ^ 1);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * AreaSide * AreaSide);
}

BENCHMARK(BM_FlatMemset)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8));
BENCHMARK(BM_MemsetSpans)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8));
BENCHMARK(BM_ScratchRun)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8));
BENCHMARK(BM_ScratchPassOnly)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8));

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, { { "BM_ScratchRun", "BM_MemsetSpans" }, { "BM_ScratchRun", "BM_FlatMemset" },
        { "BM_ScratchPassOnly", "BM_MemsetSpans" } });
}
