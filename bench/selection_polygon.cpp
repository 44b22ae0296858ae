// Closing a 1000-point selection polygon on a 20000 x 20000 8-bit design:
// the even-odd region of its outline, set as the kit region of the design's
// region carrier, read back and taken into the work area's 8-bit mask, as
// the selection tool's region building does. The reference fills the same
// polygon even-odd with QPainter into a Grayscale8 image of the design's
// size, the image made and cleared in the loop as the mask is.
#include "BenchRatio.h"

#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"
#include "selection/WorkAreaShapes.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(20000);

// A star of 1000 points about the centre, its spikes of random length.
std::vector<TPolygonPoint> polygon()
{
    std::mt19937 random(42);
    std::vector<TPolygonPoint> points;
    constexpr int n = 1000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = (i % 2 == 0 ? 9900.0 : 2000.0 + double(random() % 7000)) * Side / 20000;
        const int32_t x = int32_t(std::lround(Side / 2 + r * std::cos(a)));
        const int32_t y = int32_t(std::lround(Side / 2 + r * std::sin(a)));
        points.push_back(TPolygonPoint { 0, x, y, x, y });
    }
    return points;
}

void BM_ClosePolygonToWorkArea(benchmark::State& state)
{
    TUnionBitmap image;
    image.Create(Side, Side, nullptr, 8);
    TUnionBitmap* current = &image;
    VQWorkArea area(&current);
    area.MaskDepth = 8;
    kit::KitBitmap& carrier = *image.UseRegionBitmap()->GetHandle();
    const std::vector<TPolygonPoint> points = polygon();
    for (auto _ : state) {
        const QRegion piece = PolygonRegion(FlattenPolygon(points));
        kit::SetRegionHandle(carrier, piece, kit::RegionSet);
        QRegion region;
        kit::GetRegionHandle(carrier, region);
        area.SetRegion(&region);
        benchmark::DoNotOptimize(area.Mask.get());
    }
    QRegion region;
    kit::GetRegionHandle(carrier, region);
    state.counters["rects"] = double(region.rectCount());
}
BENCHMARK(BM_ClosePolygonToWorkArea)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

void BM_QPainterEvenOddFill(benchmark::State& state)
{
    QPolygonF outline;
    for (const TPolygonPoint& p : polygon())
        outline << QPointF(p.X, p.Y);
    for (auto _ : state) {
        QImage mask(Side, Side, QImage::Format_Grayscale8);
        mask.fill(0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255));
        painter.drawPolygon(outline, Qt::OddEvenFill);
        painter.end();
        benchmark::DoNotOptimize(mask.constBits());
    }
}
BENCHMARK(BM_QPainterEvenOddFill)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runWithRatios(argc, argv, { { "BM_ClosePolygonToWorkArea", "BM_QPainterEvenOddFill" } });
}
