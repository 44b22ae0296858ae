// A linear spread fill over a 10000 x 10000 full-colour layer against
// memset of the same spans through the design's line access and against the
// flat floor, one memset of the layer's bytes in a plain buffer; one kasuri
// stroke of 200 control points across a 10000 x 10000 design against
// QPainter filling the same outline into a scratch image of the stroke's
// bounds. No history step is open, so no side captures tiles. QPainter hands
// the spans of large fills to Qt's thread pool, so every run counts the CPU
// time of the whole process.
#include "BenchOffscreen.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "pens/DrawCanvas.h"
#include "platform/kit/KitBitmap.h"
#include "spread/Kasuri.h"
#include "spread/SpreadFillPaint.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Edge length in pixels of both designs, and the scale for the stroke's control points, so a
// smaller run keeps the wave's proportions.
const int32_t Side = bench::smokeSized(10000);

// A layer image with a grey palette, every pixel byte set to 0x40 through line access. The same
// ramp goes into the layer's colours and into the separate palette handed to the painting calls,
// so index 64 means grey 64 in both.
struct SpreadDesign {
    explicit SpreadDesign(int bpp)
    {
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
            palette.SetRGB(i, uint8_t(i), uint8_t(i), uint8_t(i));
        }
        view.Create(Side, Side, bpp, bpp == 8 ? kit::paletteIndexColor(1) : 0xFFFFFF, colors);
        TUnionBitmap& image = *view.CurrentBitmap;
        // Pixel bytes of one row: at a Side of 10000 that is 10000 for 8 bits and 30000 for 24.
        const size_t bytes = size_t(Side) * (bpp / 8);
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            std::memset(image.ReadLine(y), 0x40, bytes);
            image.WriteLine(y);
        }
        image.EndLineAccess();
    }
    TPalette palette;
    VQLayerImage view;
};

SpreadDesign& design24()
{
    // Built on the first call and kept until exit. Callers ask for it before their timed loop, so
    // the build isn't measured, and they share its pixels: each starts from what the last one
    // left.
    static SpreadDesign d(24);
    return d;
}

SpreadDesign& design8()
{
    static SpreadDesign d(8);
    return d;
}

void BM_LinearSpreadFill24(benchmark::State& state)
{
    SpreadDesign& d = design24();
    DrawCanvas canvas;
    canvas.Image = d.view.CurrentBitmap;
    canvas.Palette = &d.palette;
    SpreadGradeFill fill;
    // The axis is slanted, ending at (9999, 3333) at full size, rather than running along the
    // rows.
    fill.Geometry = SpreadGeometry {SpreadShape::Linear, 0, 0, Side - 1, Side / 3};
    // Fifty colours: the low byte climbs from 0 to 245, the second falls from 255 to 10, the third
    // stays 0x40. Entry 0 is 0x40FF00 and entry 49 is 0x400AF5; no term leaves its byte.
    for (int i = 0; i < 50; ++i)
        fill.Table.push_back(uint32_t(i * 5) | uint32_t(255 - i * 5) << 8 | 0x400000u);
    for (auto _ : state) {
        // Zero means success. SkipWithError doesn't leave the loop by itself, hence the break.
        if (PaintSpreadGrade(canvas, SpreadRegion {}, fill) != 0) {
            state.SkipWithError("the fill failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side * 3);
}

void BM_MemsetSpans24(benchmark::State& state)
{
    TUnionBitmap& image = *design24().view.CurrentBitmap;
    // Flipped after each pass, so every pass writes a value different from the one before it.
    bool forth = true;
    for (auto _ : state) {
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            uint8_t* line = image.ReadLineSpan(y, 0, Side);
            std::memset(line, forth ? 0x20 : 0x30, size_t(Side) * 3);
            image.WriteLineSpan(y, 0, Side);
        }
        image.EndLineAccess();
        benchmark::ClobberMemory();
        forth = !forth;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side * 3);
}

void BM_FlatMemset24(benchmark::State& state)
{
    // Allocated and filled before the loop, so only the memset is timed. The cast widens the
    // product before it is multiplied out: 300,000,000 bytes at full size.
    std::vector<uint8_t> flat(size_t(Side) * Side * 3, 0x40);
    bool forth = true;
    for (auto _ : state) {
        std::memset(flat.data(), forth ? 0x20 : 0x30, flat.size());
        benchmark::DoNotOptimize(flat.data());
        benchmark::ClobberMemory();
        forth = !forth;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side * 3);
}

// 200 points on a wave across the design, pen 400.
TKasuri strokeEngine()
{
    TKasuri engine;
    engine.SetPointCount(200);
    engine.SetBranchCount(1);
    engine.SetTwigCount(6);
    engine.SetProfile({QPointF(0, 20), QPointF(90, 8), QPointF(162, 0), QPointF(180, 20)}, 4, 400);
    // At full size x runs from 200 to 9752 and y swings between 2000 and 8000. Multiplying before
    // dividing keeps the 48-pixel step from rounding to zero on a small Side.
    for (int i = 0; i < 200; ++i)
        engine.Controls.emplace_back((200 + i * 48) * Side / 10000, (5000 + int(3000 * std::sin(i * 0.05))) * Side / 10000);
    engine.SetColor(0x00102030u, 9);
    // Comes last, once the profile and control points it builds from are set.
    engine.BuildShape();
    return engine;
}

void BM_KasuriStroke(benchmark::State& state)
{
    TUnionBitmap& image = *design8().view.CurrentBitmap;
    TKasuri engine = strokeEngine();
    for (auto _ : state) {
        engine.Prepared = false;  // rows, ribbons and coverage each time
        if (!engine.Apply(image, nullptr, false, nullptr, false, false, &design8().palette)) {
            state.SkipWithError("the apply failed");
            break;
        }
        benchmark::ClobberMemory();
    }
}

void BM_QPainterOutline(benchmark::State& state)
{
    TKasuri engine = strokeEngine();
    // Outline and bounds are taken once, outside the timing; clearing the scratch image is timed.
    const QPainterPath path = engine.ShapePath(1, 1, QPoint(0, 0), QPoint(0, 0));
    const TileRect b = engine.ControlBounds();
    QImage target(b.width(), b.height(), QImage::Format_Grayscale8);
    for (auto _ : state) {
        target.fill(0);
        QPainter painter(&target);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Moves the top left of the bounds to pixel (0, 0): with left at 300, x 350 lands in
        // column 50.
        painter.translate(-b.left, -b.top);
        // Grey 9 matches the index 9 given to the engine's colour.
        painter.fillPath(path, QColor(9, 9, 9));
        painter.end();
        benchmark::DoNotOptimize(target.bits());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_FlatMemset24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(4))->MeasureProcessCPUTime();
BENCHMARK(BM_MemsetSpans24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(4))->MeasureProcessCPUTime();
BENCHMARK(BM_LinearSpreadFill24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(4))->MeasureProcessCPUTime();
BENCHMARK(BM_QPainterOutline)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(4))->MeasureProcessCPUTime();
BENCHMARK(BM_KasuriStroke)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(4))->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    // These strings must match the registered function names. BM_MemsetSpans24 stands on both
    // sides, which separates the cost of line access from that of the fill.
    return bench::runOffscreenWithRatios<QApplication>(argc, argv, {{"BM_LinearSpreadFill24", "BM_MemsetSpans24"},
        {"BM_LinearSpreadFill24", "BM_FlatMemset24"}, {"BM_MemsetSpans24", "BM_FlatMemset24"}, {"BM_KasuriStroke", "BM_QPainterOutline"}});
}
