// A pen stroke on the document window: 1000 segments of a size-50 round pen
// across a 20000 x 20000 8-bit design, as the canvas draws it (one history
// step, the outline of every segment, the spans through PenSpanOut into the
// window's span writer), beside writing the same spans with memset through
// the same line access, and the undo of the stroke. The ratios are printed
// at the end.
#include "imaging/UnionBitmap.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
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

constexpr int32_t Side = 20000;
constexpr int Segments = 1000;
constexpr int PenSize = 50;

class BenchPen : public TPenWindowHook {
public:
    int PenShape() override { return 0; }
    int PenSize() override { return ::PenSize; }
};

struct Span {
    int32_t x, y, length;
};

BenchPen pen;
std::unique_ptr<TMainImageForm> form;
std::vector<QPoint> points;
std::vector<Span> spans;

void build()
{
    PenWindowHook = &pen;
    form = std::make_unique<TMainImageForm>();
    if (!form->FormCreate()) {
        std::fprintf(stderr, "the window could not be made\n");
        std::exit(1);
    }
    CanvasSizeInfo size;
    size.PaperKind = pkCustom;
    size.DPI = 160;
    size.Width = Side;
    size.Height = Side;
    if (form->InitForm(size, 8) != NoError) {
        std::fprintf(stderr, "the design could not be made\n");
        std::exit(1);
    }
    form->UpdatePenOptions();
    // Corner to corner with a wave, so segments run in every slant.
    for (int i = 0; i <= Segments; ++i) {
        const double t = double(i) / Segments;
        points.push_back(QPoint(int(500 + t * (Side - 1000)), int(500 + t * (Side - 1000) + 300 * std::sin(i / 15.0))));
    }
    // The spans the stroke writes, recorded once.
    TPenSpanEvent writer = form->OnPenSpan;
    form->OnPenSpan = [](int32_t x, int32_t y, int32_t length, uint32_t) { spans.push_back({ x, y, length }); };
    for (int i = 0; i < Segments; ++i)
        form->MirrorSegment(points[size_t(i)].x(), points[size_t(i)].y(), points[size_t(i) + 1].x(),
            points[size_t(i) + 1].y(), 2);
    form->OnPenSpan = writer;
}

void stroke(uint32_t value)
{
    form->SaveUndo(hkImage, TileRect {});
    for (int i = 0; i < Segments; ++i)
        form->MirrorSegment(points[size_t(i)].x(), points[size_t(i)].y(), points[size_t(i) + 1].x(),
            points[size_t(i) + 1].y(), value);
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

// The same spans, written with memset through the same line access.
void BM_MemsetSpans(benchmark::State& state)
{
    TUnionBitmap& image = *form->iMainImage->CurrentBitmap;
    uint8_t value = 2;
    for (auto _ : state) {
        if (!image.BeginLineAccess())
            state.SkipWithError("line access");
        for (const Span& s : spans) {
            uint8_t* row = image.ReadLineSpan(s.y, s.x, s.length);
            std::memset(row + s.x, value, size_t(s.length));
            image.WriteLineSpan(s.y, s.x, s.length);
        }
        image.EndLineAccess();
        ++value;
    }
    state.counters["spans"] = double(spans.size());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

BENCHMARK(BM_MemsetSpans)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stroke)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UndoStroke)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    build();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double memset = reporter.times["BM_MemsetSpans"];
    const double strokeTime = reporter.times["BM_Stroke"];
    if (memset > 0 && strokeTime > 0) {
        std::printf("BM_Stroke / BM_MemsetSpans = %.2f\n", strokeTime / memset);
        std::printf("BM_UndoStroke / BM_Stroke = %.2f\n", reporter.times["BM_UndoStroke"] / strokeTime);
    }
    benchmark::Shutdown();
    form.reset();
    PenWindowHook = nullptr;
    return 0;
}
