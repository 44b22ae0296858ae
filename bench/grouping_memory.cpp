// The grouping workspace's colour grouping on a large full-colour design:
// how much memory the run takes beyond the design itself. A 20000 x 20000
// design (LUMORA_GROUPING_SIDE sets another side) is filled row by row with
// gradients and noise, so nothing but its tiles holds it, then grouped into
// 16 colours. Printed: the design's own bytes ("design_MB"), the resident
// peak from just before the run ("peak_MB") and what the run added to the
// design ("added_MB"), with the rows of the design that this is worth.
#include "BenchData.h"
#include "BenchFloors.h"

#include "grouping/ColorGrouping.h"
#include "imaging/UnionBitmap.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int32_t designSide()
{
    const char* value = std::getenv("LUMORA_GROUPING_SIDE");
    const int32_t side = value ? std::atoi(value) : 0;
    return bench::smokeSized(side > 0 ? side : 20000, 40);
}

// Gradients across the image with a grain of noise, blue, green, red.
void fill(TUnionBitmap& image)
{
    const int32_t side = image.Width;
    uint32_t seed = 2024;
    image.BeginLineAccess();
    for (int32_t y = 0; y < side; ++y) {
        uint8_t* p = image.ReadLine(y);
        for (int32_t x = 0; x < side; ++x, p += 3) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 27) - 16;
            p[0] = uint8_t(std::clamp(int(int64_t(x) * 255 / side) + noise, 0, 255));
            p[1] = uint8_t(std::clamp(int(int64_t(y) * 255 / side) + noise, 0, 255));
            p[2] = uint8_t(std::clamp(int(int64_t(x + y) * 255 / (2 * int64_t(side))) - noise, 0, 255));
        }
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

void BM_GroupLargeDesign(benchmark::State& state)
{
    const int32_t side = designSide();
    const std::vector<uint32_t> colours = bench::scatteredColours(16);
    double peak = 0, before = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TUnionBitmap image;
        if (!image.Create(side, side, nullptr, 24)) {
            state.SkipWithError("the design cannot be made");
            return;
        }
        fill(image);
        before = bench::residentMB();
        bench::resetPeak();
        state.ResumeTiming();
        if (!GroupImageColors(image, colours, nullptr))
            state.SkipWithError("grouping failed");
        state.PauseTiming();
        peak = std::max(peak, bench::peakSinceResetMB());
        state.ResumeTiming();
    }
    const double design = double(side) * double(side) * 3 / (1 << 20);
    const double row = double(side) * 3 / (1 << 20);
    state.counters["design_MB"] = design;
    state.counters["resident_before_MB"] = before;
    state.counters["peak_MB"] = peak;
    state.counters["added_MB"] = peak - before;
    state.counters["added_rows"] = row > 0 ? (peak - before) / row : 0;
}

BENCHMARK(BM_GroupLargeDesign)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
