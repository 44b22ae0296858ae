// Undo by pen on the document window: a stroke of 1000 segments of a size-50
// round pen across a 20000 x 20000 design, 8-bit and 24-bit, painting back the
// pixels of an older history step through the undo window's span writers,
// beside floors the program does not contain: memcpy of the same spans from
// the before-step rows into the live rows through the design's own line
// access (the undo-line read, the line read and write of every span), and
// two flat floors: memcpy of the same spans between two plain buffers that
// hold each row's touched stretch packed (BM_MemcpySpansFlat), and between
// two plain buffers of the design's size laid out as a flat image, each span
// at its own place (BM_MemcpySpansFlatImage: the same bytes at the same
// places the job moves them; the target is set against this one).
//
// BM_RestoreSpans runs the span writers alone over the recorded spans;
// BM_PenStroke the whole canvas stroke (its history step, the pen outline of
// every segment, the spans through the canvas into the writers).
// Ratios by CPU time (wall time beside) at the end.
#include "BenchRatio.h"
#include "BenchStrokeWindow.h"
#include "imaging/Undo.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"
#include "tools/UndoPenRestore.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(20000);
constexpr int Segments = 1000;
constexpr int PenSize = 50;

// One design of a depth with two history steps (the second one the step
// painted back) and the stroke's spans.
struct Design {
    std::unique_ptr<TMainImageForm> form;
    std::vector<QPoint> points;
    std::vector<bench::StrokeSpan> spans;
    TUndoPenRestorer restorer;
    std::array<uint8_t, 256> identity {};
};

bench::RoundPen pen(PenSize);
Design designs[2];  // 8-bit, 24-bit

void fillBand(TUnionBitmap& image, uint8_t value)
{
    // Only the band the stroke crosses: the design's diagonal.
    image.BeginLineAccess();
    for (int32_t y = 0; y < Side; ++y) {
        const int32_t from = std::max(0, y - 450), to = std::min(Side, y + 450);
        uint8_t* row = image.ReadLineSpan(y, from, to - from);
        const size_t bytes = size_t(image.BitsPerPixel / 8);
        std::memset(row + size_t(from) * bytes, value, size_t(to - from) * bytes);
        image.WriteLineSpan(y, from, to - from);
    }
    image.EndLineAccess();
}

void build(Design& d, int bits)
{
    d.form = bench::makeStrokeWindow(Side, bits);
    d.form->Undo->SetDepth(1000);
    TUnionBitmap& image = *d.form->iMainImage->CurrentBitmap;
    d.form->SaveUndo(hkImage, TileRect { 0, 0, Side, Side });
    fillBand(image, 7);
    d.form->SaveUndo(hkImage, TileRect { 0, 0, Side, Side });
    fillBand(image, 9);
    d.form->Undo->BeginPenUndo();
    if (!d.form->Undo->PenStepBack() || !d.form->Undo->PendingPenEntry) {
        std::fprintf(stderr, "no step to paint back\n");
        std::exit(1);
    }
    std::iota(d.identity.begin(), d.identity.end(), 0);
    for (int i = 0; i <= Segments; ++i) {
        const double t = double(i) / Segments;
        d.points.push_back(QPoint(int(500 + t * (Side - 1000)), int(500 + t * (Side - 1000) + 300 * std::sin(i / 15.0))));
    }
    d.spans = bench::strokeSpans(*d.form, d.points, 0);
    const bool eightBit = bits == 8;
    d.form->OnPenSpan = [&d, eightBit](int32_t x, int32_t y, int32_t length, uint32_t) {
        if (eightBit)
            d.restorer.Span8(d.identity.data(), x, y, length);
        else
            d.restorer.Span24(x, y, length);
    };
}

bool openRestorer(Design& d)
{
    VQLayerImage& view = *d.form->iMainImage;
    return d.restorer.Begin(*d.form->Undo->PendingPenEntry, view.CurrentBitmap, view.CurrentMask, view.ViewMask())
        == NoError;
}

void BM_RestoreSpans(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    const bool eightBit = state.range(0) == 0;
    for (auto _ : state) {
        if (!openRestorer(d))
            state.SkipWithError("access");
        if (eightBit)
            for (const bench::StrokeSpan& s : d.spans)
                d.restorer.Span8(d.identity.data(), s.x, s.y, s.length);
        else
            for (const bench::StrokeSpan& s : d.spans)
                d.restorer.Span24(s.x, s.y, s.length);
        d.restorer.End();
    }
    state.counters["spans"] = double(d.spans.size());
}

// The floor: memcpy of the same spans from the before-step rows into the
// live rows, through the design's undo-line and line access.
void BM_MemcpySpansThroughLines(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    TUnionBitmap& image = *d.form->iMainImage->CurrentBitmap;
    const size_t bytes = size_t(image.BitsPerPixel / 8);
    for (auto _ : state) {
        if (!image.BeginUndoLineAccess() || !image.BeginLineAccess())
            state.SkipWithError("access");
        for (const bench::StrokeSpan& s : d.spans) {
            const uint8_t* before = image.ReadUndoLineSpan(s.y, s.x, s.length);
            uint8_t* row = image.ReadLineSpan(s.y, s.x, s.length);
            std::memcpy(row + size_t(s.x) * bytes, before + size_t(s.x) * bytes, size_t(s.length) * bytes);
            image.WriteLineSpan(s.y, s.x, s.length);
        }
        image.EndLineAccess();
        image.EndUndoLineAccess();
    }
}

// The flat floor: the same spans copied between two plain buffers. Each row
// keeps the stretch of it the spans cover, packed one after another.
void BM_MemcpySpansFlat(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    const size_t bytes = size_t(d.form->iMainImage->CurrentBitmap->BitsPerPixel / 8);
    std::vector<int32_t> first(Side, Side), last(Side, -1);
    for (const bench::StrokeSpan& s : d.spans) {
        first[size_t(s.y)] = std::min(first[size_t(s.y)], s.x);
        last[size_t(s.y)] = std::max(last[size_t(s.y)], s.x + s.length);
    }
    std::vector<size_t> offset(Side + 1, 0);
    for (int32_t y = 0; y < Side; ++y)
        offset[size_t(y) + 1] = offset[size_t(y)] + size_t(std::max(0, last[size_t(y)] - first[size_t(y)])) * bytes;
    std::vector<uint8_t> before(offset.back(), 7), live(offset.back(), 9);
    for (auto _ : state) {
        for (const bench::StrokeSpan& s : d.spans)
            std::memcpy(live.data() + offset[size_t(s.y)] + size_t(s.x - first[size_t(s.y)]) * bytes,
                before.data() + offset[size_t(s.y)] + size_t(s.x - first[size_t(s.y)]) * bytes,
                size_t(s.length) * bytes);
        benchmark::DoNotOptimize(live.data());
        benchmark::ClobberMemory();
    }
}

// The flat floor laid out as the job lays it: the same spans, in the same
// order, copied between two plain buffers of the design's size whose rows
// lie one after another (a row of Side pixels), each span at its own place.
// Only the pages the spans touch are ever brought in.
struct FlatImage {
    explicit FlatImage(size_t size) : data(static_cast<uint8_t*>(std::calloc(size, 1))) {}
    ~FlatImage() { std::free(data); }
    FlatImage(const FlatImage&) = delete;
    FlatImage& operator=(const FlatImage&) = delete;
    uint8_t* data;
};

void BM_MemcpySpansFlatImage(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    const size_t bytes = size_t(d.form->iMainImage->CurrentBitmap->BitsPerPixel / 8);
    const size_t stride = size_t(Side) * bytes;
    FlatImage before(stride * size_t(Side)), live(stride * size_t(Side));
    if (!before.data || !live.data) {
        state.SkipWithError("memory");
        return;
    }
    for (const bench::StrokeSpan& s : d.spans) {
        const size_t at = size_t(s.y) * stride + size_t(s.x) * bytes;
        std::memset(before.data + at, 7, size_t(s.length) * bytes);
        std::memset(live.data + at, 9, size_t(s.length) * bytes);
    }
    for (auto _ : state) {
        for (const bench::StrokeSpan& s : d.spans) {
            const size_t at = size_t(s.y) * stride + size_t(s.x) * bytes;
            std::memcpy(live.data + at, before.data + at, size_t(s.length) * bytes);
        }
        benchmark::DoNotOptimize(live.data);
        benchmark::ClobberMemory();
    }
}

// The whole stroke as the canvas draws it with the undo window's writers:
// one history step, every segment's outline, the spans. Between strokes the
// stroke's tile-undo step is undone and its entry dropped, untimed, so every
// stroke starts from the same history (a bare DropNewest would leave each
// stroke's step behind in the tile undo, one more per iteration).
void BM_PenStroke(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    TUndoManager& tiles = *d.form->iMainImage->CurrentBitmap->UndoManager;
    for (auto _ : state) {
        d.form->SaveUndo(hkImage, TileRect {});
        if (!openRestorer(d))
            state.SkipWithError("access");
        bench::strokeThrough(*d.form, d.points, 0);
        d.restorer.End();
        state.PauseTiming();
        tiles.Undo();
        d.form->Undo->DropNewest();
        state.ResumeTiming();
    }
}

// The same strokes with every stroke's step kept (its entry dropped, its
// tile-undo step left in place): the tile undo grows by a stroke each time,
// and once its copies fill the memory budget each stroke writes as many older
// copies out to the undo files.
void BM_PenStrokeKept(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    for (auto _ : state) {
        d.form->SaveUndo(hkImage, TileRect {});
        if (!openRestorer(d))
            state.SkipWithError("access");
        bench::strokeThrough(*d.form, d.points, 0);
        d.restorer.End();
        state.PauseTiming();
        d.form->Undo->DropNewest();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_MemcpySpansFlat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySpansFlatImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySpansThroughLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreSpans)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenStroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PenStrokeKept)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PenWindowHook = &pen;
    build(designs[0], 8);
    build(designs[1], 24);
    // One untimed pass each, so every run reads tiles already brought in.
    for (Design& d : designs) {
        if (openRestorer(d)) {
            for (const bench::StrokeSpan& s : d.spans)
                d.form->OnPenSpan(s.x, s.y, s.length, 0);
            d.restorer.End();
        }
    }
    const int result = bench::runWithRatios(argc, argv,
        {
            { "BM_RestoreSpans/0", "BM_MemcpySpansThroughLines/0" },
            { "BM_RestoreSpans/1", "BM_MemcpySpansThroughLines/1" },
            { "BM_PenStroke/0", "BM_MemcpySpansThroughLines/0" },
            { "BM_PenStroke/1", "BM_MemcpySpansThroughLines/1" },
            { "BM_PenStrokeKept/0", "BM_MemcpySpansThroughLines/0" },
            { "BM_PenStrokeKept/1", "BM_MemcpySpansThroughLines/1" },
            { "BM_RestoreSpans/0", "BM_MemcpySpansFlat/0" },
            { "BM_RestoreSpans/1", "BM_MemcpySpansFlat/1" },
            { "BM_PenStroke/0", "BM_MemcpySpansFlat/0" },
            { "BM_PenStroke/1", "BM_MemcpySpansFlat/1" },
            { "BM_MemcpySpansThroughLines/0", "BM_MemcpySpansFlat/0" },
            { "BM_MemcpySpansThroughLines/1", "BM_MemcpySpansFlat/1" },
            { "BM_RestoreSpans/0", "BM_MemcpySpansFlatImage/0" },
            { "BM_RestoreSpans/1", "BM_MemcpySpansFlatImage/1" },
            { "BM_PenStroke/0", "BM_MemcpySpansFlatImage/0" },
            { "BM_PenStroke/1", "BM_MemcpySpansFlatImage/1" },
            { "BM_MemcpySpansFlat/0", "BM_MemcpySpansFlatImage/0" },
            { "BM_MemcpySpansFlat/1", "BM_MemcpySpansFlatImage/1" },
        });
    for (Design& d : designs) {
        d.restorer.End();
        d.form.reset();
    }
    PenWindowHook = nullptr;
    return result;
}
