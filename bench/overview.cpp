// The overview after a 200-pixel stroke on a 20000 x 20000 8-bit design of
// 3 layers (the middle one current, so the overview composes the layers
// below, the current one through its mask and the one above): the
// overview's own update (the edited tiles found by their edit serials,
// repainted, and the part pushed to the overview window's buffer) beside
// the floor, QPainter drawing the stroke's tiles of the three layers from
// 8-bit pictures at the overview's scale, and, as a second line, the
// program's own paints repainting only the overview rows the stroke touched
// (every tile of those tile rows, the same three layer paints, the rows
// copied to the buffer). Each iteration marks the stroke's tiles edited
// again, so both program paths rebuild the same preview levels. Ratios go
// to stdout after the runs.
#include "BenchLayers.h"
#include "BenchRatio.h"
#include "views/LayerPaint.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstring>
#include <memory>

namespace {

const int32_t Side = bench::smokeSized(20000);
// The overview fits the overview window's picture, 92 x 129 usable pixels:
// 20000 / 216 = 92.
constexpr int FitOut = 216;
const int32_t Filled = bench::smokeSized(6000);  // the part of each layer holding pixels

struct Design {
    std::array<RGBQUAD, 256> colours = bench::rampPalette(7);
    std::unique_ptr<VQLayerImage> view;
    QImage window;  // the overview window's picture buffer
    std::unique_ptr<gdi::DeviceContext> windowDC;
};

Design& design()
{
    static Design d = [] {
        Design made;
        made.view = bench::threeLayerDesign(Side, made.colours.data());
        VQLayerImage& view = *made.view;
        for (int i = 0; i < 3; ++i)
            bench::fillLayerRows(*view.Layers[size_t(i)]->Image, view.Layers[size_t(i)]->Mask.get(), i, Filled, Filled);
        view.SetIndex(1);
        view.MakeBeforeBitmap();
        view.InitbmFullView(1, FitOut, 0x01000001, made.colours.data());
        made.window = QImage(view.FullViewBitmap->Width, view.FullViewBitmap->Height, QImage::Format_RGB32);
        made.windowDC = std::make_unique<gdi::DeviceContext>(made.window);
        gdi::DeviceContext* window = made.windowDC.get();
        // What the overview window does with a pushed part: one copy.
        view.OnFullViewRectPaint = [window](HDC dc, int px, int py, int vw, int vh) {
            gdi::BitBlt(*window, px, py, vw, vh, *dc, px, py, gdi::SRCCOPY);
        };
        view.FullViewUpdate(true);
        return made;
    }();
    return d;
}

// The stroke: 200 pixels across a tile edge of the current layer.
std::vector<int32_t> stroke(VQLayerImage& view)
{
    bench::strokeCurrentLayer(view);
    const TUnionBitmap& image = *view.CurrentBitmap;
    return {image.TileIndexOf(400, 300), image.TileIndexOf(599, 300)};
}

void BM_OverviewUpdateAfterStroke(benchmark::State& state)
{
    VQLayerImage& view = *design().view;
    const std::vector<int32_t> tiles = stroke(view);
    view.FullViewUpdate(false);
    for (auto _ : state) {
        for (int32_t tile : tiles)
            view.CurrentBitmap->MarkTileChanged(tile);
        benchmark::DoNotOptimize(view.FullViewUpdate(false));
    }
}

// The reference: every tile of the stroke's tile rows repainted through
// the same layer paints, the rows' strip copied to the window buffer.
void BM_RepaintChangedOverviewRows(benchmark::State& state)
{
    Design& d = design();
    VQLayerImage& view = *d.view;
    const std::vector<int32_t> strokeTiles = stroke(view);
    view.FullViewUpdate(false);
    TUnionBitmap& image = *view.CurrentBitmap;
    std::vector<int32_t> rowTiles;
    for (int32_t row = image.TileRowOf(296); row <= image.TileRowOf(303); ++row)
        for (int32_t column = 0; column < image.TileColumns; ++column)
            rowTiles.push_back(row * image.TileColumns + column);
    const TScreenPlan plan {0, 0, Side, Side, view.FullViewBitmap->Width, view.FullViewBitmap->Height};
    const QRect strip = layerpaint::ScreenRectOf(image, plan, rowTiles);
    for (auto _ : state) {
        for (int32_t tile : strokeTiles)
            image.MarkTileChanged(tile);
        HDC dc = view.FullViewBitmap->GetDC();
        layerpaint::PaintCopy(*view.BeforeBitmap, dc, plan, &rowTiles);
        layerpaint::PaintMasked(image, *view.CurrentMask, dc, plan, &rowTiles);
        layerpaint::PaintMasked(*view.AfterBitmap, *view.AfterMask, dc, plan, &rowTiles);
        gdi::BitBlt(*d.windowDC, strip.x(), strip.y(), strip.width(), strip.height(), *dc, strip.x(), strip.y(),
            gdi::SRCCOPY);
        view.FullViewBitmap->ReleaseDC(dc);
    }
}

// The floor: QPainter drawing the stroke's two tiles of each of the three
// layers from 8-bit pictures (indexed images with the design's colours)
// into a true-colour buffer of the overview's size, at the overview's scale.
void BM_QPainterStrokeTilesToOverview(benchmark::State& state)
{
    Design& d = design();
    VQLayerImage& view = *d.view;
    const TUnionBitmap& image = *view.CurrentBitmap;
    const TileRect first = image.TileRects[0][size_t(image.TileIndexOf(400, 300))];
    const TileRect last = image.TileRects[0][size_t(image.TileIndexOf(599, 300))];
    const QRect tiles(first.left, first.top, last.right - first.left, last.bottom - first.top);
    QList<QRgb> table;
    for (const RGBQUAD& e : d.colours)
        table.push_back(qRgb(e.red, e.green, e.blue));
    std::vector<QImage> layers;
    const std::vector<uint8_t> bytes = bench::designLikeBytes(size_t(tiles.width()) * tiles.height() + 4096);
    for (int i = 0; i < 3; ++i) {
        QImage picture(tiles.width(), tiles.height(), QImage::Format_Indexed8);
        picture.setColorTable(table);
        for (int y = 0; y < tiles.height(); ++y)
            std::memcpy(picture.scanLine(y), bytes.data() + size_t(y) * size_t(tiles.width()) + size_t(i * 977),
                size_t(tiles.width()));
        layers.push_back(picture);
    }
    QImage overview(view.FullViewBitmap->Width, view.FullViewBitmap->Height, QImage::Format_RGB32);
    const double scale = double(overview.width()) / Side;
    const QRectF target(tiles.x() * scale, tiles.y() * scale, tiles.width() * scale, tiles.height() * scale);
    for (auto _ : state) {
        QPainter painter(&overview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const QImage& layer : layers)
            painter.drawImage(target, layer, QRectF(layer.rect()));
    }
}

} // namespace

BENCHMARK(BM_OverviewUpdateAfterStroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QPainterStrokeTilesToOverview)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintChangedOverviewRows)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = bench::runWithRatios(
        argc, argv,
        {{"BM_OverviewUpdateAfterStroke", "BM_QPainterStrokeTilesToOverview"},
            {"BM_OverviewUpdateAfterStroke", "BM_RepaintChangedOverviewRows"}});
    design().view.reset();
    return result;
}
