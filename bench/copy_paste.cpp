// Copy then paste of a 4000 x 4000 work area of a 20000 x 20000 palette
// design: the private block built from the design (colours, rows through
// line access, the work-area mask) and read back into a floating piece, with
// a rectangular, an elliptic and a free polygonal work area of the same
// bounds, against memcpy of the same rows through the design's line access
// and against the flat floor: one memcpy of the area's bytes from one plain
// buffer into another. The copy and paste together should stay within 3x of
// the flat floor with every shape.
//
// Both run a warm-up first: the first round of a process page-faults the
// block and the piece's tiles fresh (a one-time cost of tens of thousands
// of faults); the figure is the steady state of repeated copies and pastes.
#include "BenchRatio.h"
#include "colour/Palette.h"
#include "files/SarvikClipboard.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <QApplication>
#include <QPolygon>
#include <QRegion>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t kDesign = bench::smokeSized(20000);
const int32_t kArea = bench::smokeSized(4000);
const int32_t kLeft = bench::smokeSized(7000), kTop = bench::smokeSized(9000);

enum Shape { Rectangle = 0, Ellipse = 1, Polygon = 2, ShapeCount };

struct CopyPasteDesign {
    std::unique_ptr<TUnionBitmap> image;
    TUnionBitmap* owner = nullptr;
    std::unique_ptr<VQWorkArea> workAreas[ShapeCount];
    TPalette palette;
};

// The work area of each shape, all of the same bounds: the free polygon is a
// star of 60 points whose spikes reach the bounds' edges.
QRegion shapeRegion(Shape shape)
{
    const QRect bounds(kLeft, kTop, kArea, kArea);
    if (shape == Ellipse)
        return QRegion(bounds, QRegion::Ellipse);
    if (shape == Polygon) {
        QPolygon star;
        const QPointF centre = QRectF(bounds).center();
        for (int i = 0; i < 60; ++i) {
            const double a = 2 * M_PI * i / 60;
            const double r = i % 2 == 0 ? kArea / 2.0 : kArea / 3.0;
            star << QPoint(int(std::lround(std::clamp(centre.x() + r * std::cos(a), double(kLeft), double(kLeft + kArea)))),
                int(std::lround(std::clamp(centre.y() + r * std::sin(a), double(kTop), double(kTop + kArea)))));
        }
        star << QPoint(kLeft, kTop) << QPoint(kLeft + kArea, kTop + kArea);  // the bounds' corners
        return QRegion(star, Qt::OddEvenFill);
    }
    return QRegion(bounds);
}

std::unique_ptr<CopyPasteDesign> design;

CopyPasteDesign& theDesign()
{
    if (design)
        return *design;
    design = std::make_unique<CopyPasteDesign>();
    RGBQUAD quads[256] {};
    for (int i = 0; i < 256; ++i) {
        design->palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(3 * i));
        quads[i] = RGBQUAD { uint8_t(3 * i), uint8_t(255 - i), uint8_t(i), 0 };
    }
    design->palette.SetUseColor(40);
    design->image = std::make_unique<TUnionBitmap>();
    design->image->Create(kDesign, kDesign, quads, 8);
    TUnionBitmap& image = *design->image;
    image.BeginLineAccess();
    for (int32_t y = kTop; y < kTop + kArea; ++y) {
        uint8_t* row = image.ReadLineSpan(y, kLeft, kArea);
        for (int32_t x = kLeft; x < kLeft + kArea; ++x)
            row[x] = uint8_t(2 + (x * 7 + y * 13) % 38);
        image.WriteLineSpan(y, kLeft, kArea);
    }
    image.EndLineAccess();
    design->owner = design->image.get();
    for (int shape = 0; shape < ShapeCount; ++shape) {
        design->workAreas[shape] = std::make_unique<VQWorkArea>(&design->owner);
        const QRegion area = shapeRegion(Shape(shape));
        design->workAreas[shape]->SetRegion(&area);
    }
    return *design;
}

void BM_CopyThenPaste(benchmark::State& state)
{
    CopyPasteDesign& d = theDesign();
    const TClipboardSource source { d.image.get(), &d.palette, d.workAreas[state.range(0)].get() };
    TPalette target;
    target.Assign(d.palette);
    int32_t stamp = 0;
    for (auto _ : state) {
        QByteArray block;
        if (BuildClipboardBlock(source, ++stamp, block) != 0) {
            state.SkipWithError("copy failed");
            break;
        }
        TClipboardBlockLayout layout;
        TPasteTarget paste;
        paste.Palette = &target;
        paste.ShowMode = 1;
        if (CheckClipboardBlock(block, kDesign, kDesign, layout) != 0
            || ReadSarvikFormat8To8(paste, block, layout) != 0) {
            state.SkipWithError("paste failed");
            break;
        }
        target.Assign(d.palette);  // the next round merges the colours again
        benchmark::DoNotOptimize(paste.Image.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea * kArea);
}

void BM_RowMemcpy(benchmark::State& state)
{
    CopyPasteDesign& d = theDesign();
    std::vector<uint8_t> out(size_t(kArea) * kArea);
    for (auto _ : state) {
        TUnionBitmap& image = *d.image;
        image.BeginLineAccess();
        for (int32_t y = 0; y < kArea; ++y) {
            const uint8_t* row = image.ReadLineSpan(kTop + y, kLeft, kArea);
            std::memcpy(out.data() + size_t(y) * kArea, row + kLeft, size_t(kArea));
        }
        image.EndLineAccess();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea * kArea);
}

void BM_FlatMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> in(size_t(kArea) * kArea, 5);
    std::vector<uint8_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea * kArea);
}

} // namespace

// Process CPU time on every side: whatever work a library hands to other
// threads is counted.
BENCHMARK(BM_CopyThenPaste)
    ->Arg(Rectangle)
    ->Arg(Ellipse)
    ->Arg(Polygon)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.3)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_RowMemcpy)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->MeasureProcessCPUTime();
BENCHMARK(BM_FlatMemcpy)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = bench::runWithRatios(argc, argv,
        {
            { "BM_CopyThenPaste/0", "BM_FlatMemcpy" },
            { "BM_CopyThenPaste/1", "BM_FlatMemcpy" },
            { "BM_CopyThenPaste/2", "BM_FlatMemcpy" },
            { "BM_CopyThenPaste/0", "BM_RowMemcpy" },
            { "BM_CopyThenPaste/1", "BM_RowMemcpy" },
            { "BM_CopyThenPaste/2", "BM_RowMemcpy" },
            { "BM_RowMemcpy", "BM_FlatMemcpy" },
        });
    design.reset();
    return result;
}
