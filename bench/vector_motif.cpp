// Screen paint of a motif path: 100 copies of a 10-object motif (small
// filled and stroked Bezier shapes) along a 200-segment wavy path, drawn
// smoothed onto a 2000 x 1000 view by the program's screen paint (layout
// from its cache, each copy placed and drawn by the object painter). The
// floor is Cairo filling and stroking the same copies already placed.
// Ratio by CPU time at the end.
#include "BenchRatio.h"
#include "vector/VecMotif.h"
#include "vector/VecPainter.h"
#include "vector/VecScreenPaint.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <numbers>

namespace {

// Times the program's screen paint of one motif path against Cairo drawing the same shapes. The
// path and its child shapes are built once in a static list that both benchmarks share. One hands
// that list to DrawObjectsOnScreen in each frame; the other takes the layout and the placed copies
// from the path before its loop starts, so that only filling and stroking is left to time. Both
// clear a canvas of the same size to white within each frame.
constexpr int kWidth = 2000, kHeight = 1000;
constexpr int kSegments = 200, kChildren = 10;
const int kCopies = bench::smokeRun() ? 10 : 100;

// Thirteen points make four cubic segments: those with k divisible by 3 are anchors on the radius,
// the rest handles at 1.3 times it. The shapes stand in two rows of five; i = 7 gives centre (10,
// 12) and r = 2.9.
std::unique_ptr<TVecData> shape(int i)
{
    auto child = std::make_unique<TVecData>(0);
    child->Kind = VecBezier;
    child->Count = 4;
    child->ResizePoints(13);
    const double cx = 2 + 4 * (i % 5), cy = 4 + 8 * (i / 5), r = 1.5 + 0.2 * i;
    for (int k = 0; k <= 12; ++k) {
        // The modulo puts point 12 exactly on point 0, so the ring closes without a gap from
        // rounding.
        const double a = 2 * std::numbers::pi * (k % 12) / 12;
        const double radius = k % 3 == 0 ? r : r * 1.3;
        child->Points[size_t(k)] = QPointF(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    child->Closed = 1;
    child->Filled = 1;
    // Only the top byte grows, from 0x20 to 0x7A at i = 9, so nothing carries out of the 24 bits.
    child->FillColor = 0x2040C0u + uint32_t(i) * 0x0A0000u;
    child->LineColor = 0x101010;
    child->LineWidth = 0.8;
    child->UpdateBounds();
    return child;
}

// The path runs from x = 100 to 1900 in steps of 9 and swings up to 300 either side of y = 500.
// Handles are samples of the sine at thirds of a segment, not tangents, so the curve follows the
// wave closely but not exactly.
std::unique_ptr<TVecData> motifPath()
{
    auto path = std::make_unique<TVecData>(0);
    path->Kind = VecBezier;
    path->Count = kSegments;
    path->ResizePoints(3 * kSegments + 1);
    const double step = 1800.0 / kSegments;
    auto at = [&](double u) { return QPointF(100 + u * step, 500 + 300 * std::sin(u * 0.05)); };
    for (int i = 0; i < kSegments; ++i) {
        path->Points[size_t(3 * i)] = at(i);
        path->Points[size_t(3 * i + 1)] = at(i + 1.0 / 3);
        path->Points[size_t(3 * i + 2)] = at(i + 2.0 / 3);
    }
    path->Points.back() = at(kSegments);
    for (int i = 0; i < kChildren; ++i)
        path->Children.push_back(shape(i));
    path->MotifPath = 1;
    path->MotifMode = 1;
    path->MotifCount = kCopies;
    path->MotifScale = 1;
    path->MotifWidth = path->MotifHeight = 20;
    path->MotifCentreX = 10;
    path->MotifCentreY = 10;
    path->UpdateBounds();
    return path;
}

// Each call returns the same object, so a layout cached in one frame is still there for the next.
TVecList& screenList()
{
    static TVecList list = [] {
        TVecList one;
        one.push_back(motifPath());
        return one;
    }();
    return list;
}

TVecData& design()
{
    return *screenList().front();
}

void LumoraMotifPaint(benchmark::State& state)
{
    QImage view(kWidth, kHeight, QImage::Format_RGB32);
    TVecScreenView screen;
    screen.Width = kWidth;
    screen.Height = kHeight;
    for (auto _ : state) {
        view.fill(Qt::white);
        // The painter is opened after the fill and destroyed at the end of the iteration, so it is
        // closed before the next fill touches the image.
        QPainter painter(&view);
        DrawObjectsOnScreen(painter, screenList(), screen);
    }
    benchmark::DoNotOptimize(view.bits());
}

void CairoPlacedCopies(benchmark::State& state)
{
    // The copies placed once, as the floor draws them already laid out.
    TVecData& path = design();
    const TMotifLayout& layout = LayoutMotif(path);
    TMotifCopies copies(path);
    struct Placed {
        std::vector<QPointF> points;
        uint32_t fill, line;
        double width;
    };
    std::vector<Placed> placed;
    for (int k = 0; k < layout.CopyCount(); ++k)
        for (int i = 0; i < copies.Size(); ++i) {
            const TVecData& c = copies.Placed(i, layout.Positions[size_t(k)], layout.Angles[size_t(k)]);
            // The values are copied out, so the timed loop needs neither the layout nor the copies
            // object. Copy by copy, then child by child, is also the drawing order: later ones
            // cover earlier ones.
            placed.push_back({ c.Points, c.FillColor, c.LineColor, c.LineWidth });
        }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    auto source = [cr](uint32_t ref) {
        // Red is in the low byte: 0x2040C0 gives red 192/255, green 64/255 and blue 32/255.
        cairo_set_source_rgb(cr, (ref & 0xFF) / 255.0, ((ref >> 8) & 0xFF) / 255.0, ((ref >> 16) & 0xFF) / 255.0);
    };
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const Placed& p : placed) {
            cairo_new_path(cr);
            cairo_move_to(cr, p.points[0].x(), p.points[0].y());
            // With 13 points s takes 1, 4, 7 and 10, the last curve ending at point 12.
            for (size_t s = 1; s + 2 < p.points.size(); s += 3)
                cairo_curve_to(cr, p.points[s].x(), p.points[s].y(), p.points[s + 1].x(), p.points[s + 1].y(),
                    p.points[s + 2].x(), p.points[s + 2].y());
            cairo_close_path(cr);
            source(p.fill);
            // The path is kept for the stroke below; a plain fill would clear it and leave nothing
            // to stroke.
            cairo_fill_preserve(cr);
            source(p.line);
            cairo_set_line_width(cr, p.width);
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace

BENCHMARK(LumoraMotifPaint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoPlacedCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, { { "LumoraMotifPaint", "CairoPlacedCopies" } });
}
