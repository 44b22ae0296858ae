// "Single" with "Similar" on a 20000 x 20000 8-bit design: a click reads the
// seed's index, marks every pixel of that index in the piece mask, a row at
// a time over rows read through the design's line access, sets the kit
// region from it, and takes the region into the work area's 8-bit mask, as
// the selection tool's region building does. The reference counts that index
// over the same rows read by line access (a memchr-like pass).
//
// Two designs: 64 vertical bands (the piece is one band, one rectangle) and
// dithered noise of 64 indices (the piece is a sixty-fourth of the pixels,
// scattered: millions of rectangles). Peak resident memory ("peak_MB") is
// the process's high-water mark after the run, reset before each.
#include "BenchRatio.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"
#include "selection/PixelTests.h"
#include "selection/WorkAreaFill.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <string>

namespace {

const int32_t Side = bench::smokeSized(20000);
enum Design { Bands = 0, Noise = 1 };

// The design, made once per benchmark outside the timed loop.
std::unique_ptr<TUnionBitmap> makeDesign(Design kind)
{
    auto image = std::make_unique<TUnionBitmap>();
    image->Create(Side, Side, nullptr, 8);
    image->BeginLineAccess();
    uint32_t state = 0x2545F491u;
    for (int32_t y = 0; y < Side; ++y) {
        uint8_t* row = image->ReadLine(y);
        for (int32_t x = 0; x < Side; ++x) {
            if (kind == Bands) {
                row[x] = uint8_t(int64_t(x) * 64 / Side);
            } else {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                row[x] = uint8_t(state & 63);
            }
        }
        image->WriteLine(y);
    }
    image->EndLineAccess();
    return image;
}

// The high-water mark of resident memory: reset, and read in MB.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
double peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kb = 0;
            status >> kb;
            return kb / 1024.0;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

void similarSingleClick(benchmark::State& state, Design design)
{
    std::unique_ptr<TUnionBitmap> image = makeDesign(design);
    TUnionBitmap* current = image.get();
    VQWorkArea area(&current);
    area.MaskDepth = 8;
    kit::KitBitmap& carrier = *image->UseRegionBitmap()->GetHandle();
    resetPeak();
    for (auto _ : state) {
        const uint8_t seed = uint8_t(image->GetPixel(Side / 3, Side / 2));
        TSarvikBitmap mask;
        mask.Create(Side, 1, nullptr, 1);
        QRegion piece;
        MaskRegion(*image, WholeImageArea(*image), mask, IsSeedIndex { seed }, piece);
        kit::SetRegionHandle(carrier, piece, kit::RegionSet);
        mask.Free();
        QRegion region;
        kit::GetRegionHandle(carrier, region);
        area.SetRegion(&region);
        benchmark::DoNotOptimize(area.Mask.get());
    }
    QRegion region;
    kit::GetRegionHandle(carrier, region);
    state.counters["rects"] = double(region.rectCount());
    state.counters["peak_MB"] = peakMegabytes();
}
void BM_SimilarSingleClickBands(benchmark::State& state) { similarSingleClick(state, Bands); }
void BM_SimilarSingleClickNoise(benchmark::State& state) { similarSingleClick(state, Noise); }
BENCHMARK(BM_SimilarSingleClickBands)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));
BENCHMARK(BM_SimilarSingleClickNoise)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

void countIndexByLines(benchmark::State& state, Design design)
{
    std::unique_ptr<TUnionBitmap> image = makeDesign(design);
    resetPeak();
    for (auto _ : state) {
        const uint8_t seed = uint8_t(image->GetPixel(Side / 3, Side / 2));
        int64_t count = 0;
        image->BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            const uint8_t* row = image->ReadLine(y);
            count += std::count(row, row + Side, seed);
        }
        image->EndLineAccess();
        benchmark::DoNotOptimize(count);
    }
    state.counters["peak_MB"] = peakMegabytes();
}
void BM_CountIndexByLinesBands(benchmark::State& state) { countIndexByLines(state, Bands); }
void BM_CountIndexByLinesNoise(benchmark::State& state) { countIndexByLines(state, Noise); }
BENCHMARK(BM_CountIndexByLinesBands)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));
BENCHMARK(BM_CountIndexByLinesNoise)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runWithRatios(argc, argv,
        { { "BM_SimilarSingleClickBands", "BM_CountIndexByLinesBands" },
            { "BM_SimilarSingleClickNoise", "BM_CountIndexByLinesNoise" } });
}
