// Pattern and gradient fills of large closed paths, against Cairo:
//  - PatternImageAndMask: the mask and pattern image of a closed curve with
//    5000 x 5000 bounds, a 64 x 64 tile at 30 degrees. Floor: Cairo filling
//    the same path with a repeating surface pattern turned by 30 degrees
//    (CairoPatternFill).
//  - RadialGradient: a radial gradient of 15 parts on a closed curve with
//    4000 x 4000 bounds, painted clipped to the path. Floor: a Cairo mesh
//    pattern of the same triangles filling the same path (CairoMeshGradient).
#include "BenchFloors.h"
#include "BenchRatio.h"

#include "imaging/SarvikBitmap.h"
#include "vector/VecData.h"
#include "vector/VecGradient.h"
#include "vector/VecPatternMask.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <cmath>
#include <numbers>

namespace {

const int32_t PatternSide = bench::smokeSized(5000);
const int32_t GradientSide = bench::smokeSized(4000);
// Keep this even: wavyCurve alternates two anchor radii, and an odd count would put two outer
// anchors side by side where the curve closes.
constexpr int Segments = 16;

// A closed, gently waving curve that fills a side x side box from (0, 0).
std::unique_ptr<TVecData> wavyCurve(int32_t side)
{
    auto object = std::make_unique<TVecData>(0);
    object->Kind = VecBezier;
    object->Count = Segments;
    // Each segment stores its start anchor and two control points, and one final anchor ends the
    // last segment: 3 x 16 + 1 = 49 points.
    object->ResizePoints(3 * Segments + 1);
    const double c = side / 2.0;
    auto at = [&](double a, double r) { return QPointF(c + r * std::cos(a), c + r * std::sin(a)); };
    for (int i = 0; i < Segments; ++i) {
        const double a = 2 * std::numbers::pi * i / Segments, step = 2 * std::numbers::pi / Segments;
        // For a side of 5000, c is 2500 and the anchors alternate between radii 2500 and 2125.
        // Anchors 0, 4, 8 and 12 are even and lie on the axes, so the curve touches all four sides
        // of the box.
        const double r = i % 2 ? c * 0.85 : c;
        object->Points[size_t(3 * i)] = at(a, r);
        object->Points[size_t(3 * i + 1)] = at(a + step / 3, c * 0.98);
        object->Points[size_t(3 * i + 2)] = at(a + 2 * step / 3, c * 0.98);
    }
    // The loop stops at index 47, so the last point is still unset here. Copying the first one
    // closes the curve exactly, with no rounding gap.
    object->Points.back() = object->Points.front();
    object->Closed = 1;
    // Must follow the last change to the points, because the benchmarks take surface sizes,
    // offsets and gradient boxes from Bounds.
    object->UpdateBounds();
    return object;
}

// Rebuilds the object's path in Cairo, moved so that the top left of its bounds lands on (0, 0),
// the origin of the target surface.
void cairoPath(cairo_t* cr, const TVecData& o)
{
    const auto& p = o.Points;
    cairo_new_path(cr);
    cairo_move_to(cr, p[0].x() - o.Bounds.left, p[0].y() - o.Bounds.top);
    // Segment i starts where the previous one ended, so only points 3i + 1 to 3i + 3 are passed
    // on; the last segment, i = 15, reads points 46 to 48.
    for (int i = 0; i < o.Count; ++i) {
        const QPointF& a = p[size_t(3 * i + 1)];
        const QPointF& b = p[size_t(3 * i + 2)];
        const QPointF& d = p[size_t(3 * i + 3)];
        cairo_curve_to(cr, a.x() - o.Bounds.left, a.y() - o.Bounds.top, b.x() - o.Bounds.left, b.y() - o.Bounds.top,
            d.x() - o.Bounds.left, d.y() - o.Bounds.top);
    }
    cairo_close_path(cr);
}

// Writes the same 64 x 64 picture into either pixel layout: 3 bytes per pixel for the 24-bit
// bitmap, 4 for Cairo's RGB24, whose spare byte is left alone. The stride is passed separately
// because rows may be padded.
void fillTile(uint8_t* bits, int stride, int bytes)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = bits + y * stride + bytes * x;
            // Coordinates up to 63 times 4 stay within a byte, at most 252. Pixel (5, 3) gets 20,
            // 12 and (5 ^ 3) x 4 = 24.
            p[0] = uint8_t(x * 4), p[1] = uint8_t(y * 4), p[2] = uint8_t((x ^ y) * 4);
        }
}

void BM_PatternImageAndMask(benchmark::State& state)
{
    auto object = wavyCurve(PatternSide);
    object->HasPattern = 1;
    object->PatternAngle = 30;
    object->PatternTile = std::make_unique<TSarvikBitmap>();
    object->PatternTile->Create(64, 64, nullptr, 24);
    fillTile(object->PatternTile->KitHandle.pixels.data(), object->PatternTile->KitHandle.bytesPerLine, 3);
    for (auto _ : state) {
        // The same object is rebuilt on every pass; its curve and tile are prepared once, outside
        // the timing.
        BuildObjectMask(*object);
        benchmark::DoNotOptimize(object->PatternImage.get());
    }
}

void BM_CairoPatternFill(benchmark::State& state)
{
    auto object = wavyCurve(PatternSide);
    const int w = object->Bounds.right - object->Bounds.left, h = object->Bounds.bottom - object->Bounds.top;
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    fillTile(cairo_image_surface_get_data(tile), cairo_image_surface_get_stride(tile), 4);
    // Cairo has to be told about pixels written directly into a surface before it uses them again.
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    // By default a surface pattern is transparent outside its surface, so without this only one 64
    // x 64 tile would be painted.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t turn;
    cairo_matrix_init_rotate(&turn, 30 * std::numbers::pi / 180);
    // A pattern matrix maps user space to pattern space, so the tile appears turned the opposite
    // way to the matrix.
    cairo_pattern_set_matrix(pattern, &turn);
    for (auto _ : state) {
        // A fresh target each time, as the pattern image is made afresh.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source(cr, pattern);
        cairoPath(cr, *object);
        cairo_fill(cr);
        // Completes any pending drawing before the pixels are accessed directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
}

// Both gradient benchmarks take their object from here, so the curve, the colours and the number
// of parts cannot drift apart.
std::unique_ptr<TVecData> radialCurve()
{
    auto object = wavyCurve(GradientSide);
    object->HasGradient = 1;
    object->GradientType = 3;
    object->GradientDirection = 15;
    object->GradientColors = { StoredGradientColor(0x2040F0), StoredGradientColor(0xF08010) };
    return object;
}

// Keeps the order and number of the points, control points included, and drops the fractions
// towards zero: 2499.7 becomes 2499.
std::vector<QPoint> pointsOf(const TVecData& o)
{
    std::vector<QPoint> points;
    for (const QPointF& p : o.Points)
        points.emplace_back(int(p.x()), int(p.y()));
    return points;
}

void BM_RadialGradient(benchmark::State& state)
{
    auto object = radialCurve();
    QImage target(GradientSide, GradientSide, QImage::Format_RGB32);
    const TGradientBox box { object->Bounds.left, object->Bounds.top, object->Bounds.right, object->Bounds.bottom };
    const std::vector<QPoint> points = pointsOf(*object);
    for (auto _ : state) {
        QPainter painter(&target);
        FillGradient(painter, *object, box, points, nullptr, 0, false);
        // The painter is ended inside the loop, so its drawing is complete before the target's
        // bits are used and the next pass starts with fresh painter state.
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_CairoMeshGradient(benchmark::State& state)
{
    auto object = radialCurve();
    const TGradientBox box { object->Bounds.left, object->Bounds.top, object->Bounds.right, object->Bounds.bottom };
    // The mesh and the Cairo pattern made from it are built once before the loop, so this floor
    // times only clipping and painting.
    const TGradientMesh mesh = GradientMeshOf(*object, box, pointsOf(*object));
    cairo_pattern_t* pattern = cairo_pattern_create_mesh();
    // Each triangle becomes a patch of its own. Only two lines are drawn, since ending the patch
    // closes it with a straight line back to its first point.
    for (const gdi::GradientTriangle& t : mesh.Triangles) {
        cairo_mesh_pattern_begin_patch(pattern);
        const uint32_t corners[3] = { t.Vertex1, t.Vertex2, t.Vertex3 };
        cairo_mesh_pattern_move_to(pattern, mesh.Vertices[corners[0]].x, mesh.Vertices[corners[0]].y);
        for (int k = 1; k < 3; ++k)
            cairo_mesh_pattern_line_to(pattern, mesh.Vertices[corners[k]].x, mesh.Vertices[corners[k]].y);
        for (int k = 0; k < 3; ++k) {
            const gdi::TriVertex& v = mesh.Vertices[corners[k]];
            // Vertex colours are 16-bit and Cairo wants 0 to 1, so 65535 maps to 1.0.
            cairo_mesh_pattern_set_corner_color_rgb(pattern, unsigned(k), v.Red / 65535.0, v.Green / 65535.0,
                v.Blue / 65535.0);
        }
        cairo_mesh_pattern_end_patch(pattern);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, GradientSide, GradientSide);
    cairo_t* cr = cairo_create(surface);
    for (auto _ : state) {
        cairoPath(cr, *object);
        cairo_clip(cr);
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
        // cairo_clip intersects with the clip already set, so without the reset each pass would
        // add its clip to those before it.
        cairo_reset_clip(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_pattern_destroy(pattern);
}

} // namespace

// Both sides of a pair run the same fixed number of iterations.
BENCHMARK(BM_PatternImageAndMask)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_CairoPatternFill)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_RadialGradient)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_CairoMeshGradient)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));

int main(int argc, char** argv)
{
    // The measured fill comes first in each pair, its Cairo floor second.
    return bench::runWithRatios(argc, argv,
        {
            { "BM_PatternImageAndMask", "BM_CairoPatternFill" },
            { "BM_RadialGradient", "BM_CairoMeshGradient" },
        });
}
