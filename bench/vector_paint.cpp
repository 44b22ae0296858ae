// Drawing vector objects, against Cairo drawing the same paths:
//  - ScreenPaint: 10 000 closed four-segment Bezier paths (every other one
//    filled, smoothed) over a 1920 x 1080 view, as the canvas paints them;
//    beside it the plain-line road (ScreenPaintSpeedRoad). Floor: Cairo
//    filling and stroking the same paths with its default antialiasing
//    (CairoScreenPaint).
//  - Rasterize: 1 000 such paths laid into an 8000 x 8000 24-bit design
//    tile by tile, as the Rasterize command does, with the peak memory of
//    the run beside it. Floor: Cairo drawing them once onto one 8000 x 8000
//    surface (CairoRasterize).
#include "BenchOffscreen.h"

#include "imaging/UnionBitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "vector/VecData.h"
#include "vector/VecRasterize.h"
#include "vector/VecScreenPaint.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace {

// Times vector drawing on a screen view and into a tiled design, each against Cairo given the same
// objects. Two static lists from fixed seeds hold the closed paths, one for each job, and are
// built on first use. The screen runs differ from each other only in the SpeedRoad setting and
// share one Cairo floor. The raster runs go through measureWithPeak, which reports added memory
// beside the time; their target image or surface is made before that measurement starts.
const int ScreenObjects = bench::smokeRun() ? 200 : 10000;
const int RasterObjects = bench::smokeRun() ? 50 : 1000;
const int32_t RasterSide = bench::smokeSized(8000);
constexpr int Segments = 4;

// Runs the work each iteration; "peak_MB" is the peak resident memory above
// what was resident before.
template <typename Work> void measureWithPeak(benchmark::State& state, Work&& work)
{
    // Read before the peak is reset, so objects built earlier fall into the baseline. With 300 MB
    // resident here and a later peak of 550, the counter shows 250.
    const double before = bench::residentMB();
    bench::resetPeak();
    for (auto _ : state)
        work();
    state.counters["peak_MB"] = bench::peakSinceResetMB() - before;
}

// A closed path of four cubic segments around (cx, cy), its anchors on a
// jittered circle of the given radius and its handles bowed outward.
std::unique_ptr<TVecData> blob(std::mt19937& random, double cx, double cy, double radius, bool filled)
{
    std::uniform_real_distribution<double> jitter(0.7, 1.3), width(1, 12);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    auto object = std::make_unique<TVecData>(0);
    object->Kind = VecBezier;
    object->Count = Segments;
    object->ResizePoints(3 * Segments + 1);
    std::vector<QPointF> anchors;
    for (int i = 0; i < Segments; ++i) {
        // Each anchor draws its own radius, between 0.7 and 1.3 times the one asked for, which
        // makes the blobs uneven.
        const double a = 2 * std::numbers::pi * i / Segments, r = radius * jitter(random);
        anchors.push_back(QPointF(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    // The first anchor is repeated rather than computed again, because a second draw from the
    // generator would give another radius and leave the path open.
    anchors.push_back(anchors.front());
    const QPointF centre(cx, cy);
    for (int i = 0; i < Segments; ++i) {
        const QPointF a = anchors[size_t(i)], b = anchors[size_t(i + 1)];
        // The push runs from the centre through the middle of the chord. For anchors (100, 0) and
        // (0, 100) about the origin it is (20, 20), so the handles are about (86.7, 53.3) and
        // (53.3, 86.7), and the middle of the curve moves from (50, 50) out to (65, 65).
        const QPointF bow = ((a + b) / 2 - centre) * 0.4;
        object->Points[size_t(3 * i)] = a;
        object->Points[size_t(3 * i + 1)] = a + (b - a) / 3 + bow;
        object->Points[size_t(3 * i + 2)] = a + (b - a) * 2 / 3 + bow;
    }
    object->Points.back() = anchors.back();
    object->Closed = 1;
    object->Filled = filled ? 1 : 0;
    object->AntiAlias = 1;
    object->LineWidth = width(random);
    object->LineColor = colour(random);
    // Drawn for unfilled paths too, so the filled flag does not shift the random sequence for the
    // paths that follow.
    object->FillColor = colour(random);
    object->UpdateBounds();
    return object;
}

// Centres may fall anywhere in the area, so paths near an edge reach past it and are clipped when
// drawn. Even indexes are filled.
TVecList scatter(int count, int32_t width, int32_t height, double smallest, double largest, unsigned seed)
{
    TVecList list;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> x(0, width), y(0, height), radius(smallest, largest);
    for (int i = 0; i < count; ++i)
        list.push_back(blob(random, x(random), y(random), radius(random), i % 2 == 0));
    return list;
}

TVecList& screenObjects()
{
    static TVecList list = scatter(ScreenObjects, 1920, 1080, 10, 100, 12);
    return list;
}

// The radii follow the side of the design: at 8000 they run from 100 to 500, and a smaller design
// keeps the same proportions.
TVecList& rasterObjects()
{
    static TVecList list = scatter(RasterObjects, RasterSide, RasterSide, RasterSide / 80.0, RasterSide / 16.0, 13);
    return list;
}

// Clearing the view and opening the painter are timed with the drawing, as the Cairo run times its
// own clearing.
void screenPaint(benchmark::State& state, bool speedRoad)
{
    QImage view(1920, 1080, QImage::Format_RGB32);
    TVecScreenView settings;
    settings.Width = view.width();
    settings.Height = view.height();
    settings.Settings.SpeedRoad = speedRoad;
    for (auto _ : state) {
        view.fill(Qt::white);
        QPainter painter(&view);
        DrawObjectsOnScreen(painter, screenObjects(), settings);
        // Ended by hand so that the painter has finished with the image before its pixels are
        // looked at.
        painter.end();
        benchmark::DoNotOptimize(view.constBits());
    }
}

void BM_ScreenPaint(benchmark::State& state) { screenPaint(state, false); }
void BM_ScreenPaintSpeedRoad(benchmark::State& state) { screenPaint(state, true); }

// Needs 3 * Count + 1 points, since each segment starts at the last point of the one before: four
// segments read up to index 12.
void cairoPath(cairo_t* cr, const TVecData& object)
{
    const auto& p = object.Points;
    cairo_new_path(cr);
    cairo_move_to(cr, p[0].x(), p[0].y());
    for (int s = 0; s < object.Count; ++s)
        cairo_curve_to(cr, p[size_t(3 * s + 1)].x(), p[size_t(3 * s + 1)].y(), p[size_t(3 * s + 2)].x(),
            p[size_t(3 * s + 2)].y(), p[size_t(3 * s + 3)].x(), p[size_t(3 * s + 3)].y());
    cairo_close_path(cr);
}

// The low byte is red, the opposite of the usual RRGGBB reading: 0xFF8000 gives red 0, green
// 128/255 and blue 1.
void setColour(cairo_t* cr, uint32_t colorRef)
{
    cairo_set_source_rgb(cr, (colorRef & 0xFF) / 255.0, ((colorRef >> 8) & 0xFF) / 255.0, ((colorRef >> 16) & 0xFF) / 255.0);
}

void cairoDraw(cairo_t* cr, const TVecList& list)
{
    for (const auto& object : list) {
        cairoPath(cr, *object);
        if (object->Filled) {
            setColour(cr, object->FillColor);
            // Keeps the path so that the outline can be stroked over the fill; cairo_stroke then
            // clears it.
            cairo_fill_preserve(cr);
        }
        setColour(cr, object->LineColor);
        cairo_set_line_width(cr, object->LineWidth);
        cairo_stroke(cr);
    }
}

void cairoPaint(benchmark::State& state, int32_t width, int32_t height, const TVecList& list)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        // The surface serves all iterations, so white must cover the previous frame first.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairoDraw(cr, list);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void BM_CairoScreenPaint(benchmark::State& state) { cairoPaint(state, 1920, 1080, screenObjects()); }

void BM_Rasterize(benchmark::State& state)
{
    TVecList& list = rasterObjects();
    TUnionBitmap image;
    // Made outside the measurement, so the time of Create is not counted.
    if (!image.Create(RasterSide, RasterSide, nullptr, 24)) {
        state.SkipWithError("the design could not be made");
        return;
    }
    const TileRect whole { 0, 0, image.Width, image.Height };
    const int32_t tiles = image.TileColumns * image.TileRows;
    measureWithPeak(state, [&] {
        for (int32_t tile = 0; tile < tiles; ++tile) {
            // The part of the design this tile covers. Its left and top become the job's origin,
            // which lets the same list, in design coordinates, be drawn into each tile in turn.
            const TileRect place = image.ClipToTile(tile, false, whole);
            HDC dc = image.GetTileDC(tile);
            // A tile that yields no DC is passed over. Nothing was obtained, so there is nothing
            // to release.
            if (!dc)
                continue;
            TVecRasterJob job;
            job.OriginX = place.left;
            job.OriginY = place.top;
            RasterizeObjects(*dc, list, job);
            // Each tile drawn is marked and its DC given back before the next is asked for, so the
            // loop holds one DC at a time.
            image.MarkTileChanged(tile);
            image.ReleaseTileDC(dc, tile);
        }
        image.MarkAllChanged();
    });
}

void BM_CairoRasterize(benchmark::State& state)
{
    const TVecList& list = rasterObjects();
    // Cairo stores RGB24 in four bytes a pixel, so at a side of 8000 this surface takes
    // 256,000,000 bytes.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, RasterSide, RasterSide);
    cairo_t* cr = cairo_create(surface);
    measureWithPeak(state, [&] {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairoDraw(cr, list);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace

// Process CPU time counts the work of other threads as well, so a paint that spreads over several
// cores is charged in full. The iteration count is fixed instead of being left to the library.
BENCHMARK(BM_ScreenPaint)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(10))->MeasureProcessCPUTime();
BENCHMARK(BM_ScreenPaintSpeedRoad)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(10))->MeasureProcessCPUTime();
BENCHMARK(BM_CairoScreenPaint)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(10))->MeasureProcessCPUTime();
BENCHMARK(BM_Rasterize)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->MeasureProcessCPUTime();
BENCHMARK(BM_CairoRasterize)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QGuiApplication>(argc, argv,
        {
            { "BM_ScreenPaint", "BM_CairoScreenPaint" },
            { "BM_ScreenPaintSpeedRoad", "BM_CairoScreenPaint" },
            { "BM_Rasterize", "BM_CairoRasterize" },
        });
}
