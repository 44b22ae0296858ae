// A size-200 pen stroke across a 20000 x 20000 full-colour design on the
// document window: 200 segments corner to corner with a wave, as the canvas
// draws them (one history step, every span through the window's span
// writer), then undone outside the timing. Beside it the floor: memset of
// the same spans, 3 bytes a pixel, into a flat buffer of the design's
// bytes whose pages are touched (before the timing) only where the spans
// fall. Each reports the process's peak resident memory after it ran (the
// stroke runs first, so its figure holds no floor buffer); ratios by CPU
// time at the end.
#include "BenchData.h"
#include "BenchRatio.h"
#include "BenchStrokeWindow.h"
#include "imaging/UnionBitmap.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(20000);
constexpr int Segments = 200;
constexpr int PenSize = 200;

bench::RoundPen pen(PenSize);
std::unique_ptr<TMainImageForm> form;
std::vector<QPoint> points;
std::vector<bench::StrokeSpan> spans;

void build()
{
    PenWindowHook = &pen;
    form = bench::makeStrokeWindow(Side, 24);
    form->UpdatePenOptions();
    for (int i = 0; i <= Segments; ++i) {
        const double t = double(i) / Segments;
        points.push_back(QPoint(int(300 + t * (Side - 600)), int(300 + t * (Side - 600) + 150 * std::sin(i / 7.0))));
    }
    spans = bench::strokeSpans(*form, points, 0x123456);
}

void BM_Stroke200(benchmark::State& state)
{
    uint32_t value = 0x102030;
    for (auto _ : state) {
        form->SaveUndo(hkImage, TileRect {});
        bench::strokeThrough(*form, points, value);
        value += 0x010101;
        state.PauseTiming();
        form->UndoStep();
        state.ResumeTiming();
    }
    state.counters["spans"] = double(spans.size());
    state.counters["peak_MB"] = bench::peakMegabytes();
}

void BM_MemsetSpansFlat(benchmark::State& state)
{
    // Left uninitialised: only the pages the spans reach become resident,
    // in one pass before the timing, so the floor times the stores alone.
    std::unique_ptr<uint8_t[]> flat(new uint8_t[size_t(Side) * size_t(Side) * 3]);
    const auto setSpans = [&](uint8_t value) {
        for (const bench::StrokeSpan& s : spans)
            std::memset(flat.get() + (size_t(s.y) * size_t(Side) + size_t(s.x)) * 3, value, size_t(s.length) * 3);
        benchmark::ClobberMemory();
    };
    setSpans(1);
    uint8_t value = 2;
    for (auto _ : state)
        setSpans(value++);
    state.counters["spans"] = double(spans.size());
    state.counters["peak_MB"] = bench::peakMegabytes();
}

} // namespace

BENCHMARK(BM_Stroke200)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemsetSpansFlat)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    build();
    const int result = bench::runWithRatios(argc, argv, { { "BM_Stroke200", "BM_MemsetSpansFlat" } });
    form.reset();
    PenWindowHook = nullptr;
    return result;
}
