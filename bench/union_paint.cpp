// Painting a 1920 x 1080 view of a 20000 x 20000 24-bit design at zooms 1,
// 1/2, 1/3 and 1/16 with warm levels, beside QPainter::drawImage (fast
// transformation) from an in-memory QImage of the same level pixels: as
// BGR888, the tiles' own 24-bit bytes, so the reference converts from the
// same source as the paint does (the floor, "x_drawImage"), and as RGB32,
// already in the view's format (a second line, "x_drawImageRGB32"). Each
// paint reports its median time over both, timed in the same run; the
// ratios by CPU time close the run.
//
// Before the timings, a check: the design is created, filled line by line in
// one undo step, painted at fit zoom, undone (the view then shows the blank
// background) and redone; its times go to stderr and a failure ends the run.
// The views' repaint after an edit then leaves the levels warm.
#include "BenchData.h"
#include "BenchRatio.h"
#include "imaging/UnionBitmap.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(20000);
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;

uint32_t patternBgr(int32_t x, int32_t y)
{
    return uint32_t((x * 7 + y) & 0xFF) | uint32_t((x ^ y) & 0xFF) << 8 | uint32_t(((x >> 4) + (y >> 4)) & 0xFF) << 16;
}

std::unique_ptr<TUnionBitmap> design;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void fail(const char* what)
{
    std::fprintf(stderr, "check failed: %s\n", what);
    std::exit(1);
}

QRgb rgbOf(uint32_t bgr)
{
    return qRgb(int(bgr >> 16) & 0xFF, int(bgr >> 8) & 0xFF, int(bgr) & 0xFF);
}

// Create, fill line by line, paint at fit zoom, undo and redo.
void buildAndCheck()
{
    using clock = std::chrono::steady_clock;
    design = std::make_unique<TUnionBitmap>();
    auto t = clock::now();
    if (!design->Create(Side, Side, nullptr, 24))
        fail("create");
    const double create = secondsSince(t);

    t = clock::now();
    design->UndoManager->BeginStep(0);
    if (!design->BeginLineAccess())
        fail("line access");
    for (int32_t y = 0; y < Side; ++y) {
        uint8_t* line = design->ReadLine(y);
        for (int32_t x = 0; x < Side; ++x) {
            const uint32_t v = patternBgr(x, y);
            line[3 * x] = uint8_t(v);
            line[3 * x + 1] = uint8_t(v >> 8);
            line[3 * x + 2] = uint8_t(v >> 16);
        }
        design->WriteLine(y);
    }
    design->EndLineAccess();
    const double filled = secondsSince(t);

    QImage view(ViewHeight, ViewHeight, QImage::Format_RGB32);
    gdi::DeviceContext dc(view);
    t = clock::now();
    if (design->PaintRect(&dc, ViewHeight, ViewHeight, 0, 0, Side, Side, true, nullptr, false) != 1)
        fail("paint at fit zoom");
    const double painted = secondsSince(t);
    // Fit zoom reads the level ChooseLevel picks (level 3 for 1080 / 20000):
    // view pixel X shows level pixel floor(X x level side / 1080), the image
    // pixel at that over the level's scale.
    const double scale = TUnionBitmap::LevelScale(design->ChooseLevel(double(ViewHeight) / Side, double(ViewHeight) / Side));
    const int32_t levelSide = int32_t(Side * scale);
    const int32_t probe = int32_t((int64_t(700) * levelSide / ViewHeight) / scale);
    if (view.pixel(700, 700) != rgbOf(patternBgr(probe, probe)))
        fail("painted pixel");

    t = clock::now();
    if (!design->UndoManager->Undo())
        fail("undo");
    const double undone = secondsSince(t);
    // A pixel away from the tile edges, at the same place in a smoke run's design.
    const int32_t px = int32_t(int64_t(Side) * 12345 / 20000), py = int32_t(int64_t(Side) * 6789 / 20000);
    if (design->PaintRect(&dc, ViewHeight, ViewHeight, 0, 0, Side, Side, true, nullptr, false) < 0
        || view.pixel(700, 700) != qRgb(255, 255, 255) || design->GetPixel(px, py) != 0xFFFFFF)
        fail("undone image is blank");
    t = clock::now();
    if (!design->UndoManager->Redo())
        fail("redo");
    const double redone = secondsSince(t);
    const uint32_t bgr = patternBgr(px, py);
    if (design->GetPixel(px, py) != (bgr >> 16 | (bgr & 0xFF00) | (bgr & 0xFF) << 16))
        fail("redone pixel");
    // The overview's repaint after the redo cascades the levels and clears the
    // coarsest level's flags, as the views do after every edit.
    for (int32_t row = 0; row < design->TileRows; ++row)
        design->PaintFullViewRow(&dc, ViewHeight, ViewHeight, row, nullptr);
    design->ClearCoarseChanged(0, 0, Side, Side);
    std::fprintf(stderr,
        "check %dx%dx24: create %.2f s, fill by lines %.2f s, paint at fit zoom %.2f s, undo %.2f s, "
        "redo %.2f s, peak %.0f MB\n",
        int(Side), int(Side), create, filled, painted, undone, redone, bench::peakMegabytes());
}

struct Zoom {
    int den;
    int32_t x, y, width, height;  // the image rectangle the view shows
    int32_t level;
};

Zoom zoomFor(int den)
{
    Zoom z {den, 0, 0, ViewWidth * den, ViewHeight * den, design->ChooseLevel(1.0 / den, 1.0 / den)};
    // Centred where the view fits inside the image, else from the corner.
    if (z.width < Side) {
        z.x = (Side - z.width) / 2;
        z.y = (Side - z.height) / 2;
    }
    return z;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

QImage levelImage(const Zoom& z, QImage::Format format);

// One drawImage of the level's pixels under the view onto it.
void drawLevel(QImage& view, const Zoom& z, const QImage& level)
{
    const double viewPerLevel = 1.0 / z.den / TUnionBitmap::LevelScale(z.level);
    const QRectF target(0, 0, level.width() * viewPerLevel, level.height() * viewPerLevel);
    QPainter painter(&view);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, level, QRectF(level.rect()));
}

// Median seconds of a drawImage from an image of the same level, timed in
// the same run as the paint it is compared with.
double drawImageSeconds(const Zoom& z, QImage::Format format)
{
    const QImage level = levelImage(z, format);
    QImage view(ViewWidth, ViewHeight, QImage::Format_RGB32);
    drawLevel(view, z, level);
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        const auto t = std::chrono::steady_clock::now();
        drawLevel(view, z, level);
        times.push_back(secondsSince(t));
    }
    return median(times);
}

// Reports the paint's median time over drawImage's as "x_drawImage".
void BM_PaintRect(benchmark::State& state)
{
    const Zoom z = zoomFor(int(state.range(0)));
    QImage view(ViewWidth, ViewHeight, QImage::Format_RGB32);
    gdi::DeviceContext dc(view);
    design->PaintRect(&dc, ViewWidth, ViewHeight, z.x, z.y, z.width, z.height, true, nullptr, false);  // warm
    std::vector<double> times;
    for (auto _ : state) {
        const auto t = std::chrono::steady_clock::now();
        const int r = design->PaintRect(&dc, ViewWidth, ViewHeight, z.x, z.y, z.width, z.height, true, nullptr, false);
        benchmark::DoNotOptimize(r);
        times.push_back(secondsSince(t));
    }
    state.counters["level"] = z.level;
    state.counters["peak_MB"] = bench::peakMegabytes();
    state.counters["x_drawImage"] = median(times) / drawImageSeconds(z, QImage::Format_BGR888);
    state.counters["x_drawImageRGB32"] = median(times) / drawImageSeconds(z, QImage::Format_RGB32);
}

// The level's pixels under the view, as one in-memory image.
QImage levelImage(const Zoom& z, QImage::Format format)
{
    const double s = TUnionBitmap::LevelScale(z.level);
    const int levelSide = int(Side * s);
    const int left = int(z.x * s), top = int(z.y * s);
    const int w = std::min(int(z.width * s) + 1, levelSide - left);
    const int h = std::min(int(z.height * s) + 1, levelSide - top);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = rgbOf(patternBgr(int((left + x) / s), int((top + y) / s)));
    }
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

void drawReference(benchmark::State& state, QImage::Format format)
{
    const Zoom z = zoomFor(int(state.range(0)));
    const QImage level = levelImage(z, format);
    QImage view(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : state)
        drawLevel(view, z, level);
    state.counters["level"] = z.level;
}

void BM_DrawImageRGB32(benchmark::State& state)
{
    drawReference(state, QImage::Format_RGB32);
}

void BM_DrawImageBGR888(benchmark::State& state)
{
    drawReference(state, QImage::Format_BGR888);
}

} // namespace

BENCHMARK(BM_PaintRect)->Arg(1)->Arg(2)->Arg(3)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawImageRGB32)->Arg(1)->Arg(2)->Arg(3)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawImageBGR888)->Arg(1)->Arg(2)->Arg(3)->Arg(16)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    buildAndCheck();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char* zoom : {"1", "2", "3", "16"}) {
        const std::string z = zoom;
        pairs.push_back({"BM_PaintRect/" + z, "BM_DrawImageBGR888/" + z});
        pairs.push_back({"BM_PaintRect/" + z, "BM_DrawImageRGB32/" + z});
    }
    const int result = bench::runWithRatios(argc, argv, pairs);
    design.reset();
    return result;
}
