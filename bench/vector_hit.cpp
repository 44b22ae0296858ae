// A click on a design of 10 000 vector objects: the topmost object whose
// stroke or fill holds the point, found in the bottom one, every object
// above it tested in full (each is a 50-segment ring about the point, wider
// than its pen, of widths 1 to 1000; the bottom one filled). The floor is
// Cairo's cairo_in_stroke and cairo_in_fill over the same paths and widths,
// the path built for each test as a click would. Ratio by CPU time at the
// end.
#include "BenchRatio.h"
#include "vector/VecData.h"
#include "vector/VecObjectEditor.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <numbers>
#include <random>

namespace {

const int kObjects = bench::smokeRun() ? 100 : 10000;
constexpr int kSegments = 50;
const QPointF kClick(3000, 3000);

struct NoTool : TVecToolValues {
    uint32_t PenColor() override { return 0; }
    int PaletteSlot() override { return 0; }
};

// A closed ring of cubic segments about the click, its radius jittered
// but always clear of the point by more than half the pen.
std::unique_ptr<TVecData> ring(std::mt19937& random, double width, bool filled)
{
    std::uniform_real_distribution<double> extra(10, 500);
    const double base = width / 2 + 20 + extra(random);
    auto object = std::make_unique<TVecData>(0);
    object->Kind = VecBezier;
    object->Count = kSegments;
    object->ResizePoints(3 * kSegments + 1);
    std::vector<QPointF> anchors;
    for (int i = 0; i <= kSegments; ++i) {
        const double a = 2 * std::numbers::pi * (i % kSegments) / kSegments;
        const double r = base + (i % 2 ? 5 : 0);
        anchors.push_back(kClick + QPointF(r * std::cos(a), r * std::sin(a)));
    }
    for (int i = 0; i < kSegments; ++i) {
        const QPointF a = anchors[size_t(i)], b = anchors[size_t(i + 1)];
        object->Points[size_t(3 * i)] = a;
        object->Points[size_t(3 * i + 1)] = a + (b - a) / 3;
        object->Points[size_t(3 * i + 2)] = a + (b - a) * 2 / 3;
    }
    object->Points.back() = anchors.back();
    object->Closed = 1;
    object->Filled = filled ? 1 : 0;
    object->LineWidth = width;
    object->UpdateBounds();
    return object;
}

const TVecList& design()
{
    static TVecList list = [] {
        TVecList all;
        std::mt19937 random(60);
        std::uniform_real_distribution<double> width(1, 1000);
        for (int i = 0; i < kObjects; ++i)
            all.push_back(ring(random, width(random), i == 0));
        return all;
    }();
    return list;
}

void LumoraClick(benchmark::State& state)
{
    TVecList& list = const_cast<TVecList&>(design());
    TVecDocumentState documentState;
    int32_t groups = 0;
    NoTool tool;
    TVecObjectEditor edit(list, 0, nullptr, documentState, groups, tool);
    for (auto _ : state) {
        const int hit = edit.ObjectAt(int(kClick.x()), int(kClick.y()));
        if (hit != 0)
            state.SkipWithError("the bottom object was not hit");
        benchmark::DoNotOptimize(hit);
    }
}

void CairoClick(benchmark::State& state)
{
    const TVecList& list = design();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_set_tolerance(cr, 0.25);
    for (auto _ : state) {
        int hit = -1;
        for (int i = int(list.size()) - 1; i >= 0 && hit < 0; --i) {
            const TVecData& object = *list[size_t(i)];
            const auto& p = object.Points;
            cairo_new_path(cr);
            cairo_move_to(cr, p[0].x(), p[0].y());
            for (int s = 0; s < object.Count; ++s)
                cairo_curve_to(cr, p[size_t(3 * s + 1)].x(), p[size_t(3 * s + 1)].y(), p[size_t(3 * s + 2)].x(),
                    p[size_t(3 * s + 2)].y(), p[size_t(3 * s + 3)].x(), p[size_t(3 * s + 3)].y());
            cairo_close_path(cr);
            cairo_set_line_width(cr, object.LineWidth);
            if (cairo_in_stroke(cr, kClick.x(), kClick.y()) || (object.Filled && cairo_in_fill(cr, kClick.x(), kClick.y())))
                hit = i;
        }
        if (hit != 0)
            state.SkipWithError("the bottom object was not hit");
        benchmark::DoNotOptimize(hit);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace

BENCHMARK(LumoraClick)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CairoClick)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, { { "LumoraClick", "CairoClick" } });
}
