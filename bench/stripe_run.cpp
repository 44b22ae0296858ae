// The stripe designer's hot paths.
//  - Whole45 / Whole0: the crossed pattern laid over a whole 8000 x 8000
//    8-bit design turned by 45 degrees / not turned, through the image's line
//    access. Floors: QPainter filling the same rectangle of a Format_RGB32
//    image with the pattern as a rotated QBrush texture, no smoothing
//    (Brush45), and one memcpy of every row from a plain buffer (RowCopy).
//  - Parts2000: the warp and weft part bitmaps of a 2000 x 2000 pattern
//    and their crossing (Gauze). Floor: a 256-entry table pass over the same
//    bytes (TablePass).
#include "BenchData.h"
#include "BenchOffscreen.h"

#include "imaging/UnionBitmap.h"
#include "weave/StripePattern.h"
#include "weave/StripeRun.h"

#include <QApplication>
#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QTransform>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(8000);
const int32_t PartSide = bench::smokeSized(2000);

// Stripes of colours 2.. of lengths 3..; a list about length pixels long.
TStripeList stripes(int32_t length, uint8_t first)
{
    TStripeList list;
    int32_t laid = 0;
    for (int i = 0; laid < length; ++i) {
        TStripeItem s;
        s.ColorIndex = uint8_t(first + i % 20);
        s.Length = int16_t(std::min<int32_t>(3 + i % 11, length - laid));
        s.Repetition = 1;
        s.Set = 1;
        laid += s.Length;
        list.push_back(s);
    }
    return list;
}

// The parts and their crossing rebuilt into the rasters of the last build,
// as the designer rebuilds them after every edit.
struct Build {
    TStripeRaster warpPart, weftPart, pattern;
    void make(int32_t side)
    {
        const TStripeList warp = stripes(side, 2), weft = stripes(side, 30);
        MakeStripePart(warp, side, 1, false, warpPart);
        MakeStripePart(weft, side, 1, true, weftPart);
        TStripeMixer mixer(nullptr, 50);
        CrossStripes(pattern, warpPart, weftPart, cmGauze, mixer);
    }
};

TStripeRaster pattern(int32_t side)
{
    Build build;
    build.make(side);
    return build.pattern;
}

struct Design {
    Design()
    {
        image.Create(Side, Side, nullptr, 8);
        image.FillRect(1, 0, 0, Side, Side);
        repeat = pattern(237);
    }
    TUnionBitmap image;
    TStripeRaster repeat;
};

Design& design()
{
    static Design d;
    return d;
}

void BM_StripeWhole45(benchmark::State& state)
{
    Design& d = design();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunStripesWhole(d.image, nullptr, d.repeat, 45, nullptr));
}

void BM_StripeWhole0(benchmark::State& state)
{
    Design& d = design();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunStripesWhole(d.image, nullptr, d.repeat, 0, nullptr));
}

void BM_StripeBrush45(benchmark::State& state)
{
    Design& d = design();
    QImage target(Side, Side, QImage::Format_RGB32);
    QImage texture(d.repeat.Width, d.repeat.Height, QImage::Format_RGB32);
    for (int32_t y = 0; y < d.repeat.Height; ++y)
        for (int32_t x = 0; x < d.repeat.Width; ++x)
            texture.setPixel(x, y, qRgb(d.repeat.Row(y)[x], 0, 0));
    QBrush brush(texture);
    brush.setTransform(QTransform().rotate(-45));
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.fillRect(target.rect(), brush);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_StripeRowCopy(benchmark::State& state)
{
    std::vector<uint8_t> from(size_t(Side) * size_t(Side), 3), to(from.size());
    for (auto _ : state) {
        for (int32_t y = 0; y < Side; ++y)
            std::memcpy(to.data() + size_t(y) * size_t(Side), from.data() + size_t(y) * size_t(Side), size_t(Side));
        benchmark::DoNotOptimize(to.data());
    }
}

void BM_StripeParts2000(benchmark::State& state)
{
    Build build;
    build.make(PartSide);
    for (auto _ : state) {
        build.make(PartSide);
        benchmark::DoNotOptimize(build.pattern.Pixels.data());
    }
}

void BM_StripeTablePass(benchmark::State& state)
{
    std::vector<uint8_t> bytes(size_t(PartSide) * size_t(PartSide), 5);
    std::array<uint8_t, 256> table {};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint8_t(255 - i);
    for (auto _ : state) {
        for (uint8_t& b : bytes)
            b = table[b];
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(BM_StripeWhole45)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_StripeBrush45)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_StripeWhole0)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_StripeRowCopy)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_StripeParts2000)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5))->MeasureProcessCPUTime();
BENCHMARK(BM_StripeTablePass)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5))->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QApplication>(argc, argv,
        {
            { "BM_StripeWhole45", "BM_StripeBrush45" },
            { "BM_StripeWhole0", "BM_StripeRowCopy" },
            { "BM_StripeParts2000", "BM_StripeTablePass" },
        });
}
