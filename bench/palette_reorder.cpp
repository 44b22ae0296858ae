// Palette reordering by colour use on a 20000 x 20000 8-bit design against
// memcpy over the same bytes. The reordering should stay within 4x of it.
// Every timed run starts from the same unsorted design (restored untimed),
// so each run counts every tile and rewrites every tile. Each pattern runs
// twice: with the fastest pixel rewrite the processor offers (the label says
// which) and with the portable loop forced.
#include "BenchRatio.h"
#include "colour/Palette.h"
#include "colour_controls/PaletteReorder.h"
#include "imaging/UnionBitmap.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(20000);
constexpr int Colours = 40;

enum Pattern { Areas, Noise };
enum Rewrite { Fastest, Portable };

// Higher indices are the more frequent ones, so sorting reverses them and
// every pixel moves. Areas: a design of small flat patches (37 x 23 pixels);
// Noise: every pixel differs from its neighbours, the slowest case.
void fillRow(uint8_t* row, int32_t y, Pattern pattern)
{
    for (int32_t x = 0; x < Side; ++x) {
        const int k = pattern == Areas ? (x / 37 + y / 23) % Colours : (x + 3 * y) % Colours;
        row[x] = uint8_t(Colours + 1 - k * k / Colours);
    }
}

void paintDesign(TUnionBitmap& image, Pattern pattern)
{
    image.BeginLineAccess();
    for (int32_t y = 0; y < Side; ++y) {
        fillRow(image.ReadLine(y), y, pattern);
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

void makePalette(TPalette& palette)
{
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(i * 3), uint8_t(i * 5));
    palette.SetUseColor(Colours + 1);
}

void BM_MemcpyReference(benchmark::State& state)
{
    const size_t bytes = size_t(Side) * size_t(Side);
    std::vector<uint8_t> source(bytes, 0x21);
    std::vector<uint8_t> target(bytes, 0x12);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_ArrangeBitmapPaletteByUsage(benchmark::State& state, Pattern pattern, Rewrite rewrite)
{
    ForcePortablePixelRewrite(rewrite == Portable);
    state.SetLabel(PixelRewriteUsesPermute() ? "byte permute" : "portable");
    TUnionBitmap image;
    if (!image.Create(Side, Side, nullptr, 8)) {
        state.SkipWithError("the design could not be made");
        return;
    }
    TPalette palette;
    for (auto _ : state) {
        state.PauseTiming();
        paintDesign(image, pattern);
        makePalette(palette);
        state.ResumeTiming();
        if (ArrangeBitmapPaletteByUsage(&image, &palette) != NoError)
            state.SkipWithError("reordering failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Side) * int64_t(Side));
    ForcePortablePixelRewrite(false);
}

} // namespace

BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK_CAPTURE(BM_ArrangeBitmapPaletteByUsage, Areas, Areas, Fastest)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));
BENCHMARK_CAPTURE(BM_ArrangeBitmapPaletteByUsage, Noise, Noise, Fastest)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));
BENCHMARK_CAPTURE(BM_ArrangeBitmapPaletteByUsage, AreasPortable, Areas, Portable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3));
BENCHMARK_CAPTURE(BM_ArrangeBitmapPaletteByUsage, NoisePortable, Noise, Portable)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3));
int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv,
        {
            {"BM_ArrangeBitmapPaletteByUsage/Areas", "BM_MemcpyReference"},
            {"BM_ArrangeBitmapPaletteByUsage/Noise", "BM_MemcpyReference"},
            {"BM_ArrangeBitmapPaletteByUsage/AreasPortable", "BM_MemcpyReference"},
            {"BM_ArrangeBitmapPaletteByUsage/NoisePortable", "BM_MemcpyReference"},
        });
}
