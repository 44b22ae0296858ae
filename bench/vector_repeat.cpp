// The vector repeat preview stamping a 100 x 100 tile (gaps of 20, a half
// drop of 57) over a 10000 x 10000 full-colour canvas: its sub image and its
// 1-bit sub mask, made once as the view holds them. The floor is memcpy over
// twice the canvas bytes between buffers made once. Peak memory of each
// beside it; ratio by CPU time at the end. The same stamping with the stamps
// cut by the canvas edge left out stands beside it.
#include "BenchRatio.h"
#include "imaging/UnionBitmap.h"
#include "vectortool/VecRepeatStamp.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const int32_t kSide = bench::smokeSized(10000, 20);
constexpr int32_t kTile = 100;

TRepeatTile tile()
{
    TRepeatTile t;
    t.Width = t.Height = kTile;
    t.Bytes = 3;
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            t.Pixels.insert(t.Pixels.end(), { uint8_t(x), uint8_t(y), uint8_t(x ^ y) });
            t.Covered.push_back((x - 50) * (x - 50) + (y - 50) * (y - 50) < 45 * 45);
        }
    return t;
}

// Each change of the preview restamps the sub bitmaps the view already
// holds: they are made once, before the timing; the peak memory counts them.
void stampRepeat(benchmark::State& state, bool wholeOnly)
{
    const TRepeatTile t = tile();
    TRepeatLayout layout;
    layout.Rect = { 130, 70, 130 + kTile + 20, 70 + kTile + 20 };
    layout.Mode = vrmHalfDropHorz;
    layout.DropShift = 57;
    layout.WholeOnly = wholeOnly;
    const double before = bench::residentMB();
    bench::resetPeak();
    TUnionBitmap sub, mask;
    const RGBQUAD blackWhite[2] = { { 0, 0, 0, 0 }, { 255, 255, 255, 0 } };
    sub.PageFileOnDemand = mask.PageFileOnDemand = true;
    if (!sub.Create(kSide, kSide, nullptr, 24) || !mask.Create(kSide, kSide, blackWhite, 1)
        || !StampRepeat(t, layout, sub, mask)) {
        state.SkipWithError("stamping failed");
        return;
    }
    for (auto _ : state)
        StampRepeat(t, layout, sub, mask);
    state.counters["peak_MB"] = bench::peakSinceResetMB() - before;
}

void LumoraRepeatStamp(benchmark::State& state)
{
    stampRepeat(state, false);
}

void LumoraRepeatStampWholeTiles(benchmark::State& state)
{
    stampRepeat(state, true);
}

void MemcpyTwiceTheCanvas(benchmark::State& state)
{
    const size_t bytes = size_t(kSide) * size_t(kSide) * 3;
    const double before = bench::residentMB();
    bench::resetPeak();
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        std::memcpy(from.data(), to.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
    state.counters["peak_MB"] = bench::peakSinceResetMB() - before;
}

} // namespace

BENCHMARK(LumoraRepeatStamp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::smokeIterations(5));
BENCHMARK(LumoraRepeatStampWholeTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::smokeIterations(5));
BENCHMARK(MemcpyTwiceTheCanvas)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::smokeIterations(5));

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, { { "LumoraRepeatStamp", "MemcpyTwiceTheCanvas" }, { "LumoraRepeatStampWholeTiles", "MemcpyTwiceTheCanvas" } });
}
