// The layered view's paints on a 1920 x 1080 view of a 20000 x 20000 8-bit
// design with 3 layers (the top one current, so the layers below come from
// the before composite and the current layer goes through its mask):
// - full render (the whole cache, then the control) at zooms 1, 1/4 and 4,
//   beside the floor: QPainter drawing one 8-bit picture of the area the
//   view shows (an indexed image with the design's colours) onto a
//   true-colour buffer of the view's size at the same zoom; and, as second
//   lines, one layer painted through TUnionBitmap::PaintRect at the same
//   zoom onto a cache of the same kind and onto a true-colour buffer;
// - the incremental render after a 200-pixel stroke, beside QPainter
//   drawing the stroke's tiles from such a picture (the floor), and painting
//   the lower layers and the current layer on those tiles alone and showing
//   them (a second line).
// The design holds pixels where the views look (the rest stays blank, as
// unpainted parts of designs do). A summary with the ratios goes to stderr.
#include "BenchFloors.h"

#include "BenchLayers.h"
#include "views/LayerPaint.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int32_t Side = bench::smokeSized(20000);
constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
// The part the views below look at: the view at 1:4 from the origin.
constexpr int32_t FilledWidth = ViewWidth * 4 + 480;
constexpr int32_t FilledHeight = ViewHeight * 4 + 480;

bench::FilledDesign& design()
{
    static bench::FilledDesign d = bench::filledThreeLayerDesign(Side, ViewWidth, ViewHeight, FilledWidth, FilledHeight);
    return d;
}

struct Zoom {
    int in, out;
};

void setZoom(VQLayerImage& view, Zoom z)
{
    view.SetZoom(z.in, z.out);
    view.SetPosition(0, 0);
    view.PaintTop();  // warm: levels built, tiles in
}

// One layer through the union bitmap's paint, onto an 8-bit cache of the
// view's size (what the view composes on) or onto a true-colour screen
// buffer (what a view shows).
struct OneLayer {
    TSarvikBitmap cache;
    HDC dc = nullptr;
    QImage screen;
    std::unique_ptr<gdi::DeviceContext> screenDC;
    explicit OneLayer(VQLayerImage& view)
        : screen(view.Screen.ScreenWidth, view.Screen.ScreenHeight, QImage::Format_RGB32),
          screenDC(std::make_unique<gdi::DeviceContext>(screen))
    {
        cache.Create(view.Screen.ScreenWidth, view.Screen.ScreenHeight, view.RGBPalette.data(), 8);
        dc = cache.GetDC();
    }
    ~OneLayer() { cache.ReleaseDC(dc); }
    int paint(VQLayerImage& view, bool onScreen = false)
    {
        const ScreenGeometry& s = view.Screen;
        return view.Layers[0]->Image->PaintRect(onScreen ? screenDC.get() : dc, s.ScreenWidth, s.ScreenHeight, s.Left,
            s.Top, s.ViewWidth, s.ViewHeight, true, nullptr, false);
    }
    // The changed tiles painted as the view paints them, then shown.
    void paintTiles(VQLayerImage& view, const TScreenPlan& plan, const std::vector<int32_t>& tiles)
    {
        layerpaint::PaintCopy(*view.BeforeBitmap, dc, plan, &tiles);
        layerpaint::PaintMasked(*view.CurrentBitmap, *view.CurrentMask, dc, plan, &tiles);
        layerpaint::CopyToControl(cache.KitHandle, *screenDC, layerpaint::ScreenRectOf(*view.CurrentBitmap, plan, tiles));
    }
};

// The floor: QPainter drawing an 8-bit picture of the area a view shows
// (width x height image pixels, design-like bytes, the design's colours)
// onto a true-colour buffer of the view's size, without smoothing.
struct PainterFloor {
    QImage picture;
    QImage screen;
    PainterFloor(VQLayerImage& view, int width, int height)
        : picture(width, height, QImage::Format_Indexed8),
          screen(view.Screen.ScreenWidth, view.Screen.ScreenHeight, QImage::Format_RGB32)
    {
        QList<QRgb> table;
        for (const RGBQUAD& e : view.RGBPalette)
            table.push_back(qRgb(e.red, e.green, e.blue));
        picture.setColorTable(table);
        const std::vector<uint8_t> band = bench::designLikeBytes(size_t(width) * 64 + 4096);
        for (int y = 0; y < height; ++y)
            std::memcpy(picture.scanLine(y), band.data() + size_t(y % 64) * size_t(width), size_t(width));
    }
    // The picture's rectangle from (0, 0) drawn into target.
    void draw(const QRect& target, const QRect& source)
    {
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, picture, source);
    }
};

// The stroke: 200 pixels across a tile edge, marked changed on the current layer.
std::vector<int32_t> strokeTiles(VQLayerImage& view)
{
    TUnionBitmap& image = *view.CurrentBitmap;
    std::vector<int32_t> tiles;
    for (int32_t x : {400, 599})
        tiles.push_back(image.TileIndexOf(x, 300));
    return tiles;
}

void BM_FullRender(benchmark::State& state)
{
    VQLayerImage& view = *design().view;
    setZoom(view, Zoom {int(state.range(0)), int(state.range(1))});
    for (auto _ : state) {
        view.ScreenDirty = true;
        view.PaintTop();
    }
}

void BM_OneLayerPaintRect(benchmark::State& state)
{
    VQLayerImage& view = *design().view;
    setZoom(view, Zoom {int(state.range(0)), int(state.range(1))});
    OneLayer one(view);
    for (auto _ : state)
        benchmark::DoNotOptimize(one.paint(view, false));
}

void BM_OneLayerPaintRectOnScreen(benchmark::State& state)
{
    VQLayerImage& view = *design().view;
    setZoom(view, Zoom {int(state.range(0)), int(state.range(1))});
    OneLayer one(view);
    for (auto _ : state)
        benchmark::DoNotOptimize(one.paint(view, true));
}

void BM_IncrementalAfterStroke(benchmark::State& state)
{
    VQLayerImage& view = *design().view;
    setZoom(view, Zoom {1, 1});
    bench::strokeCurrentLayer(view);
    const std::vector<int32_t> tiles = strokeTiles(view);
    for (auto _ : state) {
        for (int32_t tile : tiles)
            view.CurrentBitmap->MarkTileChanged(tile);
        view.PaintTop();
    }
}

void BM_PaintStrokeTilesAlone(benchmark::State& state)
{
    VQLayerImage& view = *design().view;
    setZoom(view, Zoom {1, 1});
    const std::vector<int32_t> tiles = strokeTiles(view);
    OneLayer screen(view);
    const TScreenPlan plan {0, 0, view.Screen.ViewWidth, view.Screen.ViewHeight, view.Screen.ScreenWidth,
        view.Screen.ScreenHeight};
    for (auto _ : state)
        screen.paintTiles(view, plan, tiles);
}

void summary()
{
    VQLayerImage& view = *design().view;
    std::fprintf(stderr, "\n1920x1080 view of a 20000x20000 8-bit design, 3 layers, top current (best of 15, ms)\n");
    std::fprintf(stderr, "%-22s %11s %11s %11s   %11s %11s %11s %11s\n", "", "view", "QPainter", "ratio",
        "1 layer 8b", "ratio", "1 layer 32b", "ratio");
    for (const Zoom z : {Zoom {1, 1}, Zoom {1, 4}, Zoom {4, 1}}) {
        setZoom(view, z);
        OneLayer one(view);
        const QRect area(0, 0, view.Screen.ViewWidth, view.Screen.ViewHeight);
        PainterFloor painter(view, area.width(), area.height());
        const double floor = bench::secondsOf(
            [&] { painter.draw(QRect(0, 0, view.Screen.ScreenWidth, view.Screen.ScreenHeight), area); }, 15);
        const double full = bench::secondsOf(
            [&] {
                view.ScreenDirty = true;
                view.PaintTop();
            },
            15);
        const double layer = bench::secondsOf([&] { one.paint(view, false); }, 15);
        const double onScreen = bench::secondsOf([&] { one.paint(view, true); }, 15);
        std::fprintf(stderr, "full render at %d/%-6d %11.2f %11.2f %11.2f   %11.2f %11.2f %11.2f %11.2f\n", z.in,
            z.out, full * 1e3, floor * 1e3, full / floor, layer * 1e3, full / layer, onScreen * 1e3, full / onScreen);
    }
    setZoom(view, Zoom {1, 1});
    bench::strokeCurrentLayer(view);
    const std::vector<int32_t> tiles = strokeTiles(view);
    OneLayer screen(view);
    const TScreenPlan plan {0, 0, view.Screen.ViewWidth, view.Screen.ViewHeight, view.Screen.ScreenWidth,
        view.Screen.ScreenHeight};
    const double incremental = bench::secondsOf(
        [&] {
            for (int32_t tile : tiles)
                view.CurrentBitmap->MarkTileChanged(tile);
            view.PaintTop();
        },
        30);
    const double alone = bench::secondsOf([&] { screen.paintTiles(view, plan, tiles); }, 30);
    const QRect strokeArea = layerpaint::ScreenRectOf(*view.CurrentBitmap, plan, tiles);
    PainterFloor painter(view, strokeArea.right() + 1, strokeArea.bottom() + 1);
    const double floor = bench::secondsOf([&] { painter.draw(strokeArea, strokeArea); }, 30);
    std::fprintf(stderr, "%-22s %11s %11s %11s   %11s %11s\n", "200-pixel stroke, 1/1", "incremental", "QPainter",
        "ratio", "tiles alone", "ratio");
    std::fprintf(stderr, "%-22s %11.3f %11.3f %11.2f   %11.3f %11.2f\n\n", "", incremental * 1e3, floor * 1e3,
        incremental / floor, alone * 1e3, incremental / alone);
    std::fprintf(stderr, "(QPainter: one 8-bit picture drawn, the floor; 1 layer / tiles alone: the program's own "
                         "paints, second lines)\n\n");
}

} // namespace

BENCHMARK(BM_FullRender)->Args({1, 1})->Args({1, 4})->Args({4, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLayerPaintRect)->Args({1, 1})->Args({1, 4})->Args({4, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLayerPaintRectOnScreen)->Args({1, 1})->Args({1, 4})->Args({4, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncrementalAfterStroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintStrokeTilesAlone)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return bench::runWithSummary(argc, argv, summary, [] { design().view.reset(); });
}
