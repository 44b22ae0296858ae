// One zoom step (the A and S keys pressed on the canvas) on a 12000 x 9000
// photograph-like design in the whole program, 8-bit and 24-bit, as a
// designer meets it: the frame at 1920 x 1200 (a third of that in the smoke
// run) with the document window maximised in it and the overview (View >
// Full View) open; each step is
// the key and everything it repaints (the canvas, the rulers, the
// overview's frame), from 16:1 out to 1:16 and back in (32 steps a run).
// Beside it the floor the program does not contain: nearest sampling of the
// same visible rectangles, step by step, from a flat copy of the design
// into a true-colour buffer of the view's size. The worst step of a run is
// a counter ("worst_ms"); a run's time over 32 is the mean step.
//
// BM_ZoomOutAfterEdit times the steps out from 1:1 to 1:16 after every tile
// changed (a design just opened or filled whole: no preview level is built
// yet), beside the same floor. BM_OverviewRebuild brings the overview up to
// date after every tile was edited, beside nearest sampling of the flat
// copy into a buffer of the overview's size. Ratios by CPU time (wall time
// beside) at the end.
#include "BenchProgram.h"
#include "BenchRatio.h"
#include "BenchData.h"

#include <QImage>
#include <QMdiSubWindow>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

const int32_t Width = bench::smokeSized(12000);
const int32_t Height = bench::smokeSized(9000);
const int FrameWidth = bench::smokeSized(1920, 3);
const int FrameHeight = bench::smokeSized(1200, 3);
constexpr Qt::Key KeyIn = Qt::Key_A;
constexpr Qt::Key KeyOut = Qt::Key_S;
constexpr int StepsEachWay = 16;

// A photograph's rows: smooth shading with a little noise.
void writePhotograph()
{
    const size_t pixel = size_t(MainImageForm->iMainImage->CurrentBitmap->BitsPerPixel / 8);
    const std::vector<uint8_t> noise = bench::designLikeBytes(size_t(Width) * pixel + 4096);
    bench::writeRows([&](int32_t y, uint8_t* line, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i)
            line[i] = uint8_t((i * 7 / pixel + size_t(y) / 3) / 16 + (noise[(i + size_t(y) * 131) % noise.size()] & 7));
    });
}

// What a step showed: the visible rectangle and the screen area it filled.
struct Shown {
    int left, top, viewWidth, viewHeight, screenWidth, screenHeight;
};

struct Design {
    TMainImageForm* form = nullptr;
    std::vector<uint8_t> flat;  // the design's pixels, rows packed
    size_t stride = 0;
    std::array<uint32_t, 256> colours {};
    QImage screen;
    std::vector<Shown> sweep;  // what the 32 steps of a sweep showed
    std::vector<Shown> outAfterEdit;
};

Design designs[2];  // 8-bit, 24-bit

VQLayerImage& viewOf(Design& d)
{
    return *d.form->iMainImage;
}

Shown shownNow(Design& d)
{
    const ScreenGeometry& s = viewOf(d).Screen;
    return Shown {s.Left, s.Top, s.ViewWidth, s.ViewHeight, s.ScreenWidth, s.ScreenHeight};
}

// The window of d made the active one, as a click on its title makes it.
void activate(Design& d)
{
    if (MainImageForm != d.form) {
        auto* sub = qobject_cast<QMdiSubWindow*>(d.form->parentWidget());
        MainForm->ClientArea->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
    }
    bench::activateFrame();
}

// A key that missed the canvas would time as a fast step: every step must
// change the zoom.
void step(Design&, Qt::Key key)
{
    const VQLayerImage& view = *MainImageForm->iMainImage;
    const std::pair before {view.ZoomIn, view.ZoomOut};
    QTest::keyClick(MainImageForm->iMainImage, key);
    QCoreApplication::processEvents();
    if (std::pair {view.ZoomIn, view.ZoomOut} == before)
        bench::fail("a zoom key left the zoom as it was");
}

void zoomTo(Design& d, int code)
{
    d.form->ZoomAt(code);
    QCoreApplication::processEvents();
}

void build(Design& d, int bits)
{
    bench::newDesign(bits, Width, Height);
    d.form = MainImageForm;
    auto* sub = qobject_cast<QMdiSubWindow*>(d.form->parentWidget());
    if (!sub)
        bench::fail("the document window is not in the workspace");
    sub->showMaximized();
    writePhotograph();
    bench::showOverview();
    bench::activateFrame();
    const QSize view = viewOf(d).size();
    d.screen = QImage(view, QImage::Format_RGB32);
    TUnionBitmap& image = *viewOf(d).CurrentBitmap;
    RGBQUAD palette[256] {};
    if (bits == 8)
        image.GetPalette(0, 256, palette);
    for (int i = 0; i < 256; ++i)
        d.colours[size_t(i)] = qRgb(palette[i].red, palette[i].green, palette[i].blue);
    const size_t bytes = size_t(bits / 8);
    d.stride = size_t(Width) * bytes;
    d.flat.resize(d.stride * size_t(Height));
    image.BeginLineAccess();
    for (int32_t y = 0; y < Height; ++y)
        std::memcpy(d.flat.data() + size_t(y) * d.stride, image.ReadLine(y), d.stride);
    image.EndLineAccess();
    // What each step shows, recorded once for the floor.
    zoomTo(d, 1601);
    for (int i = 0; i < StepsEachWay; ++i) {
        step(d, KeyOut);
        d.sweep.push_back(shownNow(d));
    }
    for (int i = 0; i < StepsEachWay; ++i) {
        step(d, KeyIn);
        d.sweep.push_back(shownNow(d));
    }
    zoomTo(d, 101);
    for (int i = 0; i < 8; ++i) {
        step(d, KeyOut);
        d.outAfterEdit.push_back(shownNow(d));
    }
}

// Nearest sampling of the visible rectangle into the screen buffer.
void sample(Design& d, const Shown& s, bool eightBit)
{
    if (s.screenWidth <= 0 || s.screenHeight <= 0)
        return;
    std::vector<int32_t> columns(size_t(s.screenWidth));
    for (int x = 0; x < s.screenWidth; ++x)
        columns[size_t(x)] = s.left + int32_t(int64_t(x) * s.viewWidth / s.screenWidth);
    for (int y = 0; y < s.screenHeight; ++y) {
        const uint8_t* row = d.flat.data() + size_t(s.top + int32_t(int64_t(y) * s.viewHeight / s.screenHeight)) * d.stride;
        auto* out = reinterpret_cast<uint32_t*>(d.screen.scanLine(y));
        if (eightBit) {
            for (int x = 0; x < s.screenWidth; ++x)
                out[x] = d.colours[row[columns[size_t(x)]]];
        } else {
            for (int x = 0; x < s.screenWidth; ++x) {
                const uint8_t* p = row + size_t(columns[size_t(x)]) * 3;
                out[x] = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
        }
    }
}

double milliseconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

void BM_ZoomSweep(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    activate(d);
    zoomTo(d, 1601);
    double worst = 0;
    for (auto _ : state) {
        for (Qt::Key key : {KeyOut, KeyIn})
            for (int i = 0; i < StepsEachWay; ++i) {
                const auto start = std::chrono::steady_clock::now();
                step(d, key);
                worst = std::max(worst, milliseconds(start));
            }
    }
    state.counters["worst_ms"] = worst;
}

void BM_NearestSweep(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    double worst = 0;
    for (auto _ : state) {
        for (const Shown& s : d.sweep) {
            const auto start = std::chrono::steady_clock::now();
            sample(d, s, state.range(0) == 0);
            worst = std::max(worst, milliseconds(start));
        }
        benchmark::DoNotOptimize(d.screen.bits());
    }
    state.counters["worst_ms"] = worst;
}

void BM_ZoomOutAfterEdit(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    activate(d);
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zoomTo(d, 101);
        viewOf(d).CurrentBitmap->MarkAllChanged();
        state.ResumeTiming();
        for (size_t i = 0; i < d.outAfterEdit.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            step(d, KeyOut);
            worst = std::max(worst, milliseconds(start));
        }
    }
    state.counters["worst_ms"] = worst;
}

void BM_NearestOut(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    for (auto _ : state) {
        for (const Shown& s : d.outAfterEdit)
            sample(d, s, state.range(0) == 0);
        benchmark::DoNotOptimize(d.screen.bits());
    }
}

void BM_OverviewRebuild(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    activate(d);
    int drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        viewOf(d).CurrentBitmap->MarkAllChanged();
        state.ResumeTiming();
        drawn = viewOf(d).FullViewUpdate(false);
        QCoreApplication::processEvents();
    }
    if (drawn <= 0)
        state.SkipWithError("the overview drew nothing");
    const TSarvikBitmap& overview = *viewOf(d).FullViewBitmap;
    state.counters["overview_w"] = overview.Width;
    state.counters["overview_h"] = overview.Height;
}

void BM_NearestOverview(benchmark::State& state)
{
    Design& d = designs[state.range(0)];
    const TSarvikBitmap& overview = *viewOf(d).FullViewBitmap;
    const Shown all {0, 0, Width, Height, overview.Width, overview.Height};
    for (auto _ : state) {
        sample(d, all, state.range(0) == 0);
        benchmark::DoNotOptimize(d.screen.bits());
    }
}

} // namespace

BENCHMARK(BM_ZoomSweep)->ArgName("bits24")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_NearestSweep)->ArgName("bits24")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_ZoomOutAfterEdit)->ArgName("bits24")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_NearestOut)->ArgName("bits24")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_OverviewRebuild)->ArgName("bits24")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_NearestOverview)->ArgName("bits24")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    const bench::ScratchAccount account;
    QApplication app(argc, argv);
    bench::startProgram()->resize(FrameWidth, FrameHeight);
    build(designs[0], 8);
    build(designs[1], 24);
    std::printf("view %d x %d, overview %d x %d\n", designs[1].screen.width(), designs[1].screen.height(),
        viewOf(designs[1]).FullViewBitmap->Width, viewOf(designs[1]).FullViewBitmap->Height);
    return bench::runWithRatios(argc, argv,
        {{"BM_ZoomSweep/bits24:0", "BM_NearestSweep/bits24:0"}, {"BM_ZoomSweep/bits24:1", "BM_NearestSweep/bits24:1"},
            {"BM_ZoomOutAfterEdit/bits24:0", "BM_NearestOut/bits24:0"},
            {"BM_ZoomOutAfterEdit/bits24:1", "BM_NearestOut/bits24:1"},
            {"BM_OverviewRebuild/bits24:0", "BM_NearestOverview/bits24:0"},
            {"BM_OverviewRebuild/bits24:1", "BM_NearestOverview/bits24:1"}});
}
