// The mirrored view: a 1920 x 1080 view at zoom 1 scrolled so that it shows
// 960 columns of the working half and their 960 mirrored columns beside
// them, painted in full (the view's cache, the axis and the control's
// pixels), beside QPainter drawing the same two halves onto a true-colour
// image of the view's size: the half as a QImage of the design's own depth
// (indexed or BGR, converted by QPainter) and, the strictest reference,
// already converted to RGB32. 8-bit and 24-bit designs of 4000 x 2000; the
// 8-bit one also about a horizontal axis (540 rows of the top half above
// their 540 mirrored rows).
#include "BenchData.h"
#include "BenchLayers.h"
#include "BenchRatio.h"
#include "selection/Reflection.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int ViewWidth = 1920;
constexpr int ViewHeight = 1080;
constexpr int32_t DesignWidth = 4000;
constexpr int32_t DesignHeight = 2000;
constexpr int Half = ViewWidth / 2;
constexpr int HalfRows = ViewHeight / 2;
constexpr int32_t VerticalAxis = 2;
constexpr int32_t HorizontalAxis = 1;

struct MirroredDesign {
    std::array<RGBQUAD, 256> colours = bench::rampPalette(7);
    std::unique_ptr<VQLayerImage> view;
    std::unique_ptr<TReflection> reflection;
    QImage half;  // the working half's shown columns, at the design's depth
    QImage halfRGB32;
};

void fill(TUnionBitmap& image)
{
    const int bytes = image.BitsPerPixel / 8;
    const std::vector<uint8_t> band = bench::designLikeBytes(size_t(DesignWidth) * bytes * 64 + 4096);
    image.BeginLineAccess();
    for (int32_t y = 0; y < DesignHeight; ++y) {
        uint8_t* line = image.ReadLine(y);
        std::memcpy(line, band.data() + size_t(y % 64) * size_t(DesignWidth) * size_t(bytes), size_t(DesignWidth) * bytes);
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

std::unique_ptr<MirroredDesign> makeDesign(int bpp, int32_t axis)
{
    const bool vertical = axis == VerticalAxis;
    auto d = std::make_unique<MirroredDesign>();
    d->view = std::make_unique<VQLayerImage>();
    VQLayerImage& view = *d->view;
    view.resize(ViewWidth, ViewHeight);
    if (!view.Create(DesignWidth, DesignHeight, bpp, bpp == 8 ? 0x01000001 : 0xFFFFFF, d->colours.data())) {
        std::fprintf(stderr, "cannot make the design\n");
        std::exit(1);
    }
    fill(*view.CurrentBitmap);
    d->reflection = std::make_unique<TReflection>();
    TReflection& r = *d->reflection;
    if (r.Setup(view.CurrentBitmap, nullptr, {0, 0, DesignWidth, DesignHeight}, axis, false, 0, vertical ? 1 : 0)
        != NoError) {
        std::fprintf(stderr, "cannot set the reflection up\n");
        std::exit(1);
    }
    // What the document window installs on its view.
    const TileRect work = r.WorkingHalf();
    view.ReflectionRange = QRect(work.left, work.top, work.width(), work.height());
    view.ReflectionKind = axis;
    TReflection* reflection = d->reflection.get();
    view.OnReflectionPaint = [reflection](const QRect&, TSarvikBitmap* screen, int x, int y, double zoom) {
        reflection->SetViewLeft(x);
        reflection->SetViewTop(y);
        reflection->SetScale(zoom);
        reflection->PaintView(*screen);
    };
    view.OnReflectionGridPaint = [reflection](HDC dc, const QRect& range, int x, int y, double zoom) {
        reflection->DrawAxis(dc, x, y, zoom, TileRect {range.x(), range.y(), range.x() + range.width(),
                                                     range.y() + range.height()});
    };
    view.SetReflection(true);
    view.SetReflectionGridVisible(true);
    view.SetZoom(1, 1);
    const int32_t left = vertical ? r.HalfW - Half : 0;
    const int32_t top = vertical ? 0 : r.HalfH - HalfRows;
    view.SetPosition(left, top);
    view.PaintTop();

    // The same half for QPainter: the shown columns (rows) of the working half.
    TUnionBitmap& image = *view.CurrentBitmap;
    const int columns = vertical ? Half : ViewWidth;
    const int rows = vertical ? ViewHeight : HalfRows;
    d->half = QImage(columns, rows, bpp == 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (bpp == 8) {
        QList<QRgb> table;
        for (const RGBQUAD& q : d->colours)
            table.push_back(qRgb(q.red, q.green, q.blue));
        d->half.setColorTable(table);
    }
    const int bytes = bpp / 8;
    image.BeginLineAccess();
    for (int y = 0; y < rows; ++y)
        std::memcpy(d->half.scanLine(y), image.ReadLine(top + y) + size_t(left) * bytes, size_t(columns) * bytes);
    image.EndLineAccess();
    d->halfRGB32 = d->half.convertToFormat(QImage::Format_RGB32);
    return d;
}

// Made on first use, freed before the application goes.
std::unique_ptr<MirroredDesign> eightBitDesign, fullColourDesign, eightBitRowsDesign;

MirroredDesign& design(int bpp, int32_t axis = VerticalAxis)
{
    std::unique_ptr<MirroredDesign>& d
        = axis == HorizontalAxis ? eightBitRowsDesign : bpp == 8 ? eightBitDesign : fullColourDesign;
    if (!d)
        d = makeDesign(bpp, axis);
    return *d;
}

void mirroredView(benchmark::State& state, int bpp, int32_t axis = VerticalAxis)
{
    VQLayerImage& view = *design(bpp, axis).view;
    for (auto _ : state) {
        view.ScreenDirty = true;
        view.PaintTop();
    }
}

// The half and its mirror image side by side (one above the other).
void paintHalves(QImage& target, const QImage& half, bool vertical)
{
    QPainter painter(&target);
    painter.drawImage(0, 0, half);
    if (vertical) {
        painter.translate(2 * Half, 0);
        painter.scale(-1, 1);
    } else {
        painter.translate(0, 2 * HalfRows);
        painter.scale(1, -1);
    }
    painter.drawImage(0, 0, half);
}

void painterHalves(benchmark::State& state, int bpp, bool converted, int32_t axis = VerticalAxis)
{
    const MirroredDesign& d = design(bpp, axis);
    QImage target(ViewWidth, ViewHeight, QImage::Format_RGB32);
    for (auto _ : state)
        paintHalves(target, converted ? d.halfRGB32 : d.half, axis == VerticalAxis);
}

void BM_MirroredView8(benchmark::State& state) { mirroredView(state, 8); }
void BM_MirroredView24(benchmark::State& state) { mirroredView(state, 24); }
void BM_QPainterHalves8(benchmark::State& state) { painterHalves(state, 8, false); }
void BM_QPainterHalves24(benchmark::State& state) { painterHalves(state, 24, false); }
void BM_QPainterHalvesRGB32_8(benchmark::State& state) { painterHalves(state, 8, true); }
void BM_QPainterHalvesRGB32_24(benchmark::State& state) { painterHalves(state, 24, true); }
void BM_MirroredViewRows8(benchmark::State& state) { mirroredView(state, 8, HorizontalAxis); }
void BM_QPainterHalvesRows8(benchmark::State& state) { painterHalves(state, 8, false, HorizontalAxis); }

} // namespace

// CPU time of the whole process (QPainter converts large images on threads
// of its own); the ratios are of the medians of the repetitions.
#define REFLECTION_BENCH(f) \
    BENCHMARK(f)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()
REFLECTION_BENCH(BM_MirroredView8);
REFLECTION_BENCH(BM_MirroredView24);
REFLECTION_BENCH(BM_QPainterHalves8);
REFLECTION_BENCH(BM_QPainterHalves24);
REFLECTION_BENCH(BM_QPainterHalvesRGB32_8);
REFLECTION_BENCH(BM_QPainterHalvesRGB32_24);
REFLECTION_BENCH(BM_MirroredViewRows8);
REFLECTION_BENCH(BM_QPainterHalvesRows8);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = bench::runWithRatios(argc, argv,
        {{"BM_MirroredView8", "BM_QPainterHalves8"}, {"BM_MirroredView24", "BM_QPainterHalves24"},
            {"BM_MirroredView8", "BM_QPainterHalvesRGB32_8"}, {"BM_MirroredView24", "BM_QPainterHalvesRGB32_24"},
            {"BM_MirroredViewRows8", "BM_QPainterHalvesRows8"}});
    eightBitDesign.reset();
    eightBitRowsDesign.reset();
    fullColourDesign.reset();
    return result;
}
