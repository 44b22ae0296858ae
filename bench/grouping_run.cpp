// The grouping workspace's two pixel runs beside GraphicsMagick on the same
// pixels: grouping a 4000 x 4000 photo-like image (gradients and noise)
// into 16 and 100 colours against mapping it to the same colours without
// dither, and the two-colour halftone of an 8000 x 8000 image against
// GraphicsMagick's dithered map to the same two colours. Peak resident
// memory is reported as "peak_MB". The ratios by CPU time (summed over
// threads; wall time beside) close the run.
#include "BenchData.h"
#include "BenchRatio.h"
#include "grouping/ColorGrouping.h"
#include "imaging/UnionBitmap.h"

#include <Magick++.h>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

const int32_t GroupSide = bench::smokeSized(4000);
const int32_t HalftoneSide = bench::smokeSized(8000);

// Gradients across the image with a grain of noise, blue, green, red.
const std::vector<uint8_t>& photo(int32_t side)
{
    // One image is cached for the whole program. Asking for another side refills the same vector,
    // so a reference handed out earlier then sees the new pixels.
    static std::vector<uint8_t> pixels;
    static int32_t made = 0;
    if (made == side)
        return pixels;
    pixels.resize(size_t(side) * size_t(side) * 3);
    uint32_t seed = 2024;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top five bits of the seed give 0 to 31, so the noise runs from -16 to 15.
            const int noise = int(seed >> 27) - 16;
            uint8_t* p = pixels.data() + (size_t(y) * size_t(side) + size_t(x)) * 3;
            // In a 4000-wide image, x = 2000 gives 127 before noise. Near the edges the sum can
            // leave the byte range, as 0 - 16 does, so it is clamped before the cast, which would
            // otherwise wrap it to 240.
            p[0] = uint8_t(std::clamp(x * 255 / side + noise, 0, 255));
            p[1] = uint8_t(std::clamp(y * 255 / side + noise, 0, 255));
            // The noise is subtracted here and added to the other two channels, so the grain
            // shifts the hue as well as the brightness.
            p[2] = uint8_t(std::clamp((x + y) * 255 / (2 * side) - noise, 0, 255));
        }
    made = side;
    return pixels;
}

// Expects a 24-bit image and tightly packed rows of the same width, at least as many as the image
// is high.
void fill(TUnionBitmap& image, const std::vector<uint8_t>& pixels)
{
    image.BeginLineAccess();
    const size_t line = size_t(image.Width) * 3;
    for (int32_t y = 0; y < image.Height; ++y) {
        std::memcpy(image.ReadLine(y), pixels.data() + line * size_t(y), line);
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

void BM_GroupImageColors(benchmark::State& state)
{
    const std::vector<uint32_t> colours = bench::scatteredColours(int(state.range(0)));
    TUnionBitmap image;
    image.Create(GroupSide, GroupSide, nullptr, 24);
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled before each run, outside the timing, so that a run never starts from pixels
        // already grouped. The first call also generates the photo here, untimed.
        fill(image, photo(GroupSide));
        state.ResumeTiming();
        if (!GroupImageColors(image, colours, nullptr))
            state.SkipWithError("grouping failed");
    }
    state.counters["peak_MB"] = bench::peakMegabytes();
}

Magick::Image magickImage(int32_t side)
{
    // The channel order must match the bytes photo() writes, or the two libraries would work on
    // different colours.
    return Magick::Image(side, side, "BGR", Magick::CharPixel, photo(side).data());
}

// Lays the colours out as an image one pixel high, the form map() takes its palette in: 16 colours
// become 48 bytes and a 16 x 1 image.
Magick::Image paletteImage(const std::vector<uint32_t>& colours)
{
    std::vector<uint8_t> bgr;
    for (uint32_t c : colours) {
        const TPixel3 p = PixelOfColor(c);
        bgr.insert(bgr.end(), p.begin(), p.end());
    }
    return Magick::Image(unsigned(colours.size()), 1, "BGR", Magick::CharPixel, bgr.data());
}

void BM_MagickMap(benchmark::State& state)
{
    const Magick::Image palette = paletteImage(bench::scatteredColours(int(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        // map() changes the image it is called on, so each run gets a new one, built while the
        // clock is stopped.
        Magick::Image work = magickImage(GroupSide);
        state.ResumeTiming();
        work.map(palette, false);
    }
}

void BM_HalftoneImage(benchmark::State& state)
{
    const std::vector<uint32_t> colours = { 0x203040, 0xE0D0C0 };
    TUnionBitmap source, target;
    source.Create(HalftoneSide, HalftoneSide, nullptr, 24);
    target.Create(HalftoneSide, HalftoneSide, nullptr, 24);
    fill(source, photo(HalftoneSide));
    for (auto _ : state) {
        state.PauseTiming();
        // The source is filled once before the loop; only the target is reset, so each run starts
        // from the same flat colour.
        target.FillRect(colours.front(), 0, 0, HalftoneSide, HalftoneSide);
        state.ResumeTiming();
        if (!HalftoneImage(target, source, nullptr, colours, 0.2f))
            state.SkipWithError("halftone failed");
    }
    state.counters["peak_MB"] = bench::peakMegabytes();
}

void BM_MagickDitherMap(benchmark::State& state)
{
    // The same two colours as in BM_HalftoneImage; change both together or the ratio compares
    // different work.
    const Magick::Image palette = paletteImage({ 0x203040, 0xE0D0C0 });
    for (auto _ : state) {
        state.PauseTiming();
        Magick::Image work = magickImage(HalftoneSide);
        state.ResumeTiming();
        work.map(palette, true);
    }
}

// Ends without a semicolon so that Arg() can be chained after it.
#define GROUPING_BENCH(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->MeasureProcessCPUTime()->UseRealTime()
// The argument arrives as state.range(0) and is added to the benchmark's name as "/16" or "/100",
// which the pairs in main() rely on.
GROUPING_BENCH(BM_GroupImageColors)->Arg(16)->Arg(100);
GROUPING_BENCH(BM_MagickMap)->Arg(16)->Arg(100);
GROUPING_BENCH(BM_HalftoneImage);
GROUPING_BENCH(BM_MagickDitherMap);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Magick::InitializeMagick(*argv);
    return bench::runWithRatios(argc, argv,
        { { "BM_GroupImageColors/16", "BM_MagickMap/16" }, { "BM_GroupImageColors/100", "BM_MagickMap/100" },
            { "BM_HalftoneImage", "BM_MagickDitherMap" } });
}
