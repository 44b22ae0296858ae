// The palette grouping tool's Type run (16 groups) on a 10000 x 10000 8-bit
// design with a work area of 3000 rectangles: the channels read from the
// rectangle around the area, the median cut, and the pixels under the mask
// rewritten. The design's bytes are put back between runs, untimed, so every
// run groups the design itself.
// Floor: one pass over the rows through the line access that reads and
// writes every row (LinePass). Beside it: GraphicsMagick quantizing the same
// pixels, as RGB, to 16 colours without dither (MagickQuantize16).
#include "BenchData.h"
#include "BenchRatio.h"

#include "grouping/AutoGrouping.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitBitmap.h"

#include <Magick++.h>
#include <QApplication>
#include <QRegion>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(10000);
constexpr int Groups = 16;

// 3000 rectangles (60 x 50) spread over the design, each about a fifth of a
// cell of the grid they stand on.
QRegion scatteredRectangles(int32_t side)
{
    QRegion region;
    const int32_t cellW = std::max(1, side / 60), cellH = std::max(1, side / 50);
    for (int32_t row = 0; row < 50; ++row)
        for (int32_t column = 0; column < 60; ++column) {
            const int32_t x = column * cellW + (row * 7) % std::max(1, cellW / 2);
            const int32_t y = row * cellH + (column * 5) % std::max(1, cellH / 2);
            region += QRect(x, y, std::max(1, cellW / 2), std::max(1, cellH / 2));
        }
    return region;
}

struct TypeDesign {
    TypeDesign()
    {
        for (int i = 0; i < 256; ++i)
            palette[size_t(i)] = RGBQUAD { uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3), 0 };
        image.Create(Side, Side, nullptr, 8);
        body = bench::designLikeBytes(size_t(Side) * size_t(Side));
        putBody();
        area = std::make_unique<VQWorkArea>(&imagePointer);
        area->MaskDepth = 8;
        area->SetRegionHandle(scatteredRectangles(Side));
    }
    ~TypeDesign() { area.reset(); }

    void putBody()
    {
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            std::memcpy(image.ReadLine(y), body.data() + size_t(y) * size_t(Side), size_t(Side));
            image.WriteLine(y);
        }
        image.EndLineAccess();
    }

    TUnionBitmap image;
    TUnionBitmap* imagePointer = &image;
    std::unique_ptr<VQWorkArea> area;
    std::vector<uint8_t> body;
    std::array<RGBQUAD, 256> palette {};
};

TypeDesign& design()
{
    static TypeDesign d;
    return d;
}

void BM_TypeRun16(benchmark::State& state)
{
    TypeDesign& d = design();
    const QRect rect = d.area->Bounds.intersected(QRect(0, 0, Side, Side));
    for (auto _ : state) {
        TAutoGrouping grouping(&d.image, d.area.get());
        grouping.UseIndexedPixels(d.palette.data());
        grouping.SetRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
        grouping.TargetN = Groups;
        if (!grouping.Run())
            state.SkipWithError("the grouping failed");
        state.PauseTiming();
        d.putBody();
        state.ResumeTiming();
    }
}

void BM_LinePass(benchmark::State& state)
{
    TUnionBitmap& image = design().image;
    std::vector<uint8_t> row(static_cast<size_t>(Side));
    for (auto _ : state) {
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            uint8_t* line = image.ReadLine(y);
            std::memcpy(row.data(), line, row.size());
            std::memcpy(line, row.data(), row.size());
            image.WriteLine(y);
        }
        image.EndLineAccess();
        benchmark::ClobberMemory();
    }
}

void BM_MagickQuantize16(benchmark::State& state)
{
    TypeDesign& d = design();
    std::vector<uint8_t> rgb(size_t(Side) * size_t(Side) * 3);
    for (size_t i = 0; i < d.body.size(); ++i) {
        const RGBQUAD& c = d.palette[d.body[i]];
        rgb[i * 3] = c.red;
        rgb[i * 3 + 1] = c.green;
        rgb[i * 3 + 2] = c.blue;
    }
    const Magick::Image source(Side, Side, "RGB", Magick::CharPixel, rgb.data());
    rgb = {};
    for (auto _ : state) {
        state.PauseTiming();
        Magick::Image work(source);
        work.modifyImage();
        state.ResumeTiming();
        work.quantizeColors(Groups);
        work.quantizeDither(false);
        work.quantize();
        benchmark::DoNotOptimize(work.columns());
    }
}

BENCHMARK(BM_TypeRun16)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(bench::smokeIterations(3));
BENCHMARK(BM_LinePass)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(bench::smokeIterations(3));
BENCHMARK(BM_MagickQuantize16)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(bench::smokeIterations(3));

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    Magick::InitializeMagick(argv[0]);
    return bench::runWithRatios(argc, argv,
        {
            { "BM_TypeRun16", "BM_LinePass" },
            { "BM_TypeRun16", "BM_MagickQuantize16" },
        });
}
