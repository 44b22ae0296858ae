// The dezudez view on a 1920 x 1080 control:
// - repeat mode with a 300 x 200 8-bit picture and the grid on (gap 10) at
//   zoom 1 and 1/2, beside QPainter drawing the same tiles: the picture
//   drawn once at the zoom into a tile with the same grid lines, then that
//   tile drawn at every copy's place on a true-colour buffer of the view;
// - RectPaint of a 64 x 64 rectangle beside QPainter drawing that rectangle
//   of the 8-bit picture onto the view's buffer.
// Ratios (view / QPainter) follow the runs, by the CPU time of the whole
// process: QPainter may hand work to Qt's thread pool.
#include "BenchRatio.h"
#include "views/VQDezudezImage.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <array>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int TileWidth = 300;
constexpr int TileHeight = 200;
constexpr int GridGap = 10;
constexpr int RectSide = 64;

std::array<RGBQUAD, 256> benchPalette()
{
    std::array<RGBQUAD, 256> p {};
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
    return p;
}

uint8_t benchIndex(int x, int y)
{
    return uint8_t((x * 3 + y * 5) & 0xFF);
}

// The view and the same picture as an 8-bit QImage.
struct Scene {
    Scene()
    {
        const auto palette = benchPalette();
        view = std::make_unique<VQDezudezImage>();
        view->resize(ViewWidth, ViewHeight);
        TSarvikBitmap& bitmap = *view->getBitmap();
        bitmap.Create(TileWidth, TileHeight, palette.data(), 8);
        picture = QImage(TileWidth, TileHeight, QImage::Format_Indexed8);
        QVector<QRgb> table;
        for (const RGBQUAD& q : palette)
            table << qRgb(q.red, q.green, q.blue);
        picture.setColorTable(table);
        for (int y = 0; y < TileHeight; ++y)
            for (int x = 0; x < TileWidth; ++x)
                bitmap.KitHandle.row(y)[x] = picture.scanLine(y)[x] = benchIndex(x, y);
        view->SetGridGapX(GridGap);
        view->SetGridGapY(GridGap);
        view->SetGridColor(0x00808080);
        view->SetBorderColor(0x000000FF);
        view->SetGrid(true);
        view->SetRepeat(true);
        screen = QImage(ViewWidth, ViewHeight, QImage::Format_RGB32);
    }
    void setZoomOut(int out)
    {
        view->SetZoom(1, out);
        view->SetPosition(0, 0);
    }
    // QPainter: the tile at the zoom with its grid, then every copy.
    void painterTiles(int out)
    {
        const int tw = TileWidth / out, th = TileHeight / out;
        if (tile.size() != QSize(tw, th))
            tile = QImage(tw, th, QImage::Format_RGB32);
        {
            QPainter p(&tile);
            p.drawImage(QRect(0, 0, tw, th), picture);
            p.setPen(QColor(128, 128, 128));
            const double step = double(GridGap) / out;
            if (step >= 5) {
                for (double x = 0; x < tw; x += step)
                    p.drawLine(QPointF(int(x), 0), QPointF(int(x), th - 1));
                for (double y = 0; y < th; y += step)
                    p.drawLine(QPointF(0, int(y)), QPointF(tw - 1, int(y)));
            }
        }
        QPainter p(&screen);
        for (int y = 0; y < ViewHeight; y += th)
            for (int x = 0; x < ViewWidth; x += tw)
                p.drawImage(QPoint(x, y), tile);
    }
    std::unique_ptr<VQDezudezImage> view;
    QImage picture;
    QImage tile;
    QImage screen;
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_DezudezRepeatPaint(benchmark::State& state)
{
    Scene& s = scene();
    s.setZoomOut(int(state.range(0)));
    for (auto _ : state)
        s.view->Paint();
}

void BM_PainterRepeatTiles(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        s.painterTiles(int(state.range(0)));
}

void BM_DezudezRectPaint(benchmark::State& state)
{
    Scene& s = scene();
    s.setZoomOut(1);
    s.view->Paint();
    const TileRect rect {100, 60, 100 + RectSide, 60 + RectSide};
    for (auto _ : state)
        s.view->RectPaint(rect);
}

void BM_PainterRect(benchmark::State& state)
{
    Scene& s = scene();
    const QRect area(100, 60, RectSide, RectSide);
    for (auto _ : state) {
        QPainter p(&s.screen);
        p.drawImage(area, s.picture, area);
    }
}

} // namespace

BENCHMARK(BM_DezudezRepeatPaint)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PainterRepeatTiles)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DezudezRectPaint)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PainterRect)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = bench::runWithRatios(argc, argv,
        {{"BM_DezudezRepeatPaint/1", "BM_PainterRepeatTiles/1"}, {"BM_DezudezRepeatPaint/2", "BM_PainterRepeatTiles/2"},
            {"BM_DezudezRectPaint", "BM_PainterRect"}});
    scene().view.reset();
    return result;
}
