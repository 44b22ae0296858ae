// The imaging kit's effect filters on an 8000 x 8000 full-colour image,
// beside GraphicsMagick's own operation of the same reach on the same pixels
// (median, blur, sharpen, emboss, each of radius 1 or 2), and the 8-bit path.
//
// Both sides may use every usable processor; the ratios print CPU time over
// all threads and wall time.
#include "BenchRatio.h"

#include "platform/kit/KitBitmapOps.h"
#include "platform/kit/KitEffects.h"

#include <Magick++.h>
#include <benchmark/benchmark.h>
#include <functional>

namespace {

// Two synthetic images are each built once, on first use, and stay const, so the runs of both
// libraries start from equal pixels. runKit and runMagick share one pattern: with the timer paused
// they make a fresh working image, then time only the filter passed in as a lambda. Each BM_
// function binds one filter and its strength to one of these runners. main then pairs the
// registered benchmarks by name for the ratios.
const int Side = bench::smokeSized(8000);

const kit::KitBitmap& source24()
{
    static const kit::KitBitmap image = [] {
        kit::KitBitmap b;
        kit::CreateBitmap(b, kit::MemoryConventional | kit::MemoryNoClear, Side, Side, 24);
        uint32_t seed = 12345;
        for (int y = 0; y < Side; ++y) {
            uint8_t* row = b.row(y);
            for (int x = 0; x < Side * 3; ++x) {
                // Unsigned arithmetic wraps, so the fixed seed gives the same grain in every run.
                // The top four bits add 0 to 15, which keeps bytes within 60..75 or 180..195. x
                // counts bytes, so x / 3 is the pixel: byte 120 of row 0 is pixel 40, in the
                // second 40-pixel square, with base 180.
                seed = seed * 1664525u + 1013904223u;
                // Smooth shapes with some grain, as scanned designs have.
                row[x] = uint8_t(((x / 3 / 40 + y / 40) % 2 ? 180 : 60) + int(seed >> 28));
            }
        }
        return b;
    }();
    return image;
}

const kit::KitBitmap& source8()
{
    static const kit::KitBitmap image = [] {
        kit::KitBitmap b;
        kit::RgbQuad palette[256];
        // The products wrap at 256 (i = 7 gives 259, stored as 3); as the multipliers are odd, no
        // two entries are alike.
        for (int i = 0; i < 256; ++i)
            palette[i] = { uint8_t(i * 37), uint8_t(i * 91), uint8_t(i * 13), 0 };
        kit::CreateBitmap(b, kit::MemoryConventional, Side, Side, 8, palette);
        // The pixels written below use indices 1 to 64, so 65 entries, counted from 0, cover them.
        b.colors = 65;
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                b.row(y)[x] = uint8_t(1 + (x / 50 + y / 70) % 64);
        return b;
    }();
    return image;
}

// The filter works in place, so each iteration needs a new copy; otherwise it would filter its own
// output.
void runKit(benchmark::State& state, const kit::KitBitmap& source, const std::function<int(kit::KitBitmap&)>& filter)
{
    kit::KitBitmap work;
    for (auto _ : state) {
        state.PauseTiming();
        kit::CopyBitmap(work, source);
        state.ResumeTiming();
        if (filter(work) != kit::Success)
            state.SkipWithError("the filter failed");
    }
}

const Magick::Image& magickSource()
{
    static const Magick::Image image = [] {
        const kit::KitBitmap& b = source24();
        // The constructor reads Side * 3 bytes per row without gaps, blue first, so the rows of b
        // must lie packed.
        return Magick::Image(Side, Side, "BGR", Magick::CharPixel, b.pixels.data());
    }();
    return image;
}

void runMagick(benchmark::State& state, const std::function<void(Magick::Image&)>& filter)
{
    for (auto _ : state) {
        state.PauseTiming();
        Magick::Image work(magickSource());
        // Copying a Magick::Image only shares a reference; this detaches work before the clock
        // starts again.
        work.modifyImage();
        state.ResumeTiming();
        filter(work);
    }
}

void BM_KitMedian3(benchmark::State& s) { runKit(s, source24(), [](kit::KitBitmap& b) { return kit::MedianFilter(b, 3); }); }
// A radius r spans 2r + 1 pixels, so 1.0 matches the kit's 3 and 2.0 its 5.
void BM_MagickMedian3(benchmark::State& s) { runMagick(s, [](Magick::Image& i) { i.medianFilter(1.0); }); }
void BM_KitMedian5(benchmark::State& s) { runKit(s, source24(), [](kit::KitBitmap& b) { return kit::MedianFilter(b, 5); }); }
void BM_MagickMedian5(benchmark::State& s) { runMagick(s, [](Magick::Image& i) { i.medianFilter(2.0); }); }
void BM_KitAverage3(benchmark::State& s) { runKit(s, source24(), [](kit::KitBitmap& b) { return kit::AverageFilter(b, 3); }); }
void BM_MagickBlur1(benchmark::State& s) { runMagick(s, [](Magick::Image& i) { i.blur(1.0, 0.5); }); }
void BM_KitSharpen100(benchmark::State& s) { runKit(s, source24(), [](kit::KitBitmap& b) { return kit::Sharpen(b, 100); }); }
void BM_MagickSharpen1(benchmark::State& s) { runMagick(s, [](Magick::Image& i) { i.sharpen(1.0, 0.5); }); }
void BM_KitEmboss(benchmark::State& s) { runKit(s, source24(), [](kit::KitBitmap& b) { return kit::Emboss(b, 4, 100); }); }
void BM_MagickEmboss1(benchmark::State& s) { runMagick(s, [](Magick::Image& i) { i.emboss(1.0, 0.5); }); }
void BM_KitMedian3On8Bit(benchmark::State& s) { runKit(s, source8(), [](kit::KitBitmap& b) { return kit::MedianFilter(b, 3); }); }
void BM_KitAverage3On8Bit(benchmark::State& s) { runKit(s, source8(), [](kit::KitBitmap& b) { return kit::AverageFilter(b, 3); }); }

// Without MeasureProcessCPUTime only the main thread's processor time would count, hiding the work
// of other threads.
#define FILTER_BENCH(fn) BENCHMARK(fn)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->MeasureProcessCPUTime()->UseRealTime()
FILTER_BENCH(BM_KitMedian3);
FILTER_BENCH(BM_MagickMedian3);
FILTER_BENCH(BM_KitMedian5);
FILTER_BENCH(BM_MagickMedian5);
FILTER_BENCH(BM_KitAverage3);
FILTER_BENCH(BM_MagickBlur1);
FILTER_BENCH(BM_KitSharpen100);
FILTER_BENCH(BM_MagickSharpen1);
FILTER_BENCH(BM_KitEmboss);
FILTER_BENCH(BM_MagickEmboss1);
FILTER_BENCH(BM_KitMedian3On8Bit);
FILTER_BENCH(BM_KitAverage3On8Bit);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the first Magick image, which magickSource builds lazily inside a benchmark.
    Magick::InitializeMagick(*argv);
    // The names must match the registered functions; the last pair sets the kit's 8-bit median
    // against its own 24-bit one.
    return bench::runWithRatios(argc, argv,
        { { "BM_KitMedian3", "BM_MagickMedian3" }, { "BM_KitMedian5", "BM_MagickMedian5" },
            { "BM_KitAverage3", "BM_MagickBlur1" }, { "BM_KitSharpen100", "BM_MagickSharpen1" },
            { "BM_KitEmboss", "BM_MagickEmboss1" }, { "BM_KitMedian3On8Bit", "BM_KitMedian3" } });
}
