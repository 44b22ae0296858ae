// A pen stroke on the document window: 1000 segments of a size-50 round pen
// across a 20000 x 20000 8-bit design, as the canvas draws it (one history
// step, the outline of every segment, the spans through PenSpanOut into the
// window's span writer), and the undo of the stroke, each beside floors the
// program does not contain:
// - the stroke: memset of the same spans into one flat buffer of the
//   design's bytes; and, as a second line, memset of the same spans through
//   the design's own line access (what the stroke adds to its tiles);
// - the undo: memcpy of the bytes of every tile the stroke touched, one flat
//   buffer into another (what restoring them at least moves).
// Ratios by CPU time (wall time beside) at the end.
#include "BenchRatio.h"
#include "BenchStrokeWindow.h"
#include "imaging/UnionBitmap.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(20000);
constexpr int Segments = 1000;
constexpr int PenSize = 50;

bench::RoundPen pen(PenSize);

constexpr int32_t TileCount()
{
    return ((Side + 479) / 480) * ((Side + 479) / 480);
}
std::unique_ptr<TMainImageForm> form;
std::vector<QPoint> points;
std::vector<bench::StrokeSpan> spans;

void build()
{
    PenWindowHook = &pen;
    form = bench::makeStrokeWindow(Side, 8);
    form->UpdatePenOptions();
    // Corner to corner with a wave, so segments run in every slant.
    for (int i = 0; i <= Segments; ++i) {
        const double t = double(i) / Segments;
        points.push_back(QPoint(int(500 + t * (Side - 1000)), int(500 + t * (Side - 1000) + 300 * std::sin(i / 15.0))));
    }
    spans = bench::strokeSpans(*form, points, 2);
}

void stroke(uint32_t value)
{
    form->SaveUndo(hkImage, TileRect {});
    bench::strokeThrough(*form, points, value);
}

void BM_Stroke(benchmark::State& state)
{
    uint32_t value = 2;
    for (auto _ : state) {
        stroke(value++ % 200 + 2);
        state.PauseTiming();
        form->UndoStep();
        state.ResumeTiming();
    }
    state.counters["segments/s"] = benchmark::Counter(double(Segments) * double(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_UndoStroke(benchmark::State& state)
{
    uint32_t value = 2;
    for (auto _ : state) {
        state.PauseTiming();
        stroke(value++ % 200 + 2);
        state.ResumeTiming();
        if (!form->UndoStep())
            state.SkipWithError("nothing to undo");
    }
}

// The same spans, written with memset into one flat buffer of the design's bytes.
void BM_MemsetSpansFlat(benchmark::State& state)
{
    std::vector<uint8_t> flat(size_t(Side) * Side, 1);
    uint8_t value = 2;
    for (auto _ : state) {
        for (const bench::StrokeSpan& s : spans)
            std::memset(flat.data() + size_t(s.y) * Side + size_t(s.x), value, size_t(s.length));
        benchmark::ClobberMemory();
        ++value;
    }
    state.counters["spans"] = double(spans.size());
}

// The bytes of every tile the stroke touches, copied from one flat buffer
// into another.
void BM_MemcpyTouchedTiles(benchmark::State& state)
{
    std::vector<uint8_t> seen(size_t(TileCount()), 0);
    size_t tiles = 0;
    for (const bench::StrokeSpan& s : spans)
        for (int32_t c = s.x / 480; c <= (s.x + s.length - 1) / 480; ++c) {
            uint8_t& mark = seen[size_t(s.y / 480) * size_t((Side + 479) / 480) + size_t(c)];
            tiles += mark ? 0 : 1;
            mark = 1;
        }
    const size_t bytes = tiles * 480 * 480;
    std::vector<uint8_t> from(bytes, 3), to(bytes, 4);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = double(tiles);
}

// The same spans, written with memset through the design's line access.
void BM_MemsetSpansThroughLines(benchmark::State& state)
{
    TUnionBitmap& image = *form->iMainImage->CurrentBitmap;
    uint8_t value = 2;
    for (auto _ : state) {
        if (!image.BeginLineAccess())
            state.SkipWithError("line access");
        for (const bench::StrokeSpan& s : spans) {
            uint8_t* row = image.ReadLineSpan(s.y, s.x, s.length);
            std::memset(row + s.x, value, size_t(s.length));
            image.WriteLineSpan(s.y, s.x, s.length);
        }
        image.EndLineAccess();
        ++value;
    }
    state.counters["spans"] = double(spans.size());
}

} // namespace

BENCHMARK(BM_MemsetSpansFlat)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemsetSpansThroughLines)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_MemcpyTouchedTiles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Stroke)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_UndoStroke)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    build();
    const int result = bench::runWithRatios(argc, argv,
        {
            {"BM_Stroke", "BM_MemsetSpansFlat"},
            {"BM_Stroke", "BM_MemsetSpansThroughLines"},
            {"BM_MemsetSpansThroughLines", "BM_MemsetSpansFlat"},
            {"BM_UndoStroke", "BM_MemcpyTouchedTiles"},
        });
    form.reset();
    PenWindowHook = nullptr;
    return result;
}
