// Merging two closed paths of 200 cubic segments each, about 2000 pixels
// round, that cross 40 times: the whole merge (crossings, split, sorting
// of the pieces, joining) beside the crossing search alone, against Qt's
// QPainterPath::united on the same pair, which flattens the curves and
// unites the polygons. Ratio by CPU time at the end.
#include "BenchRatio.h"
#include "vector/VecCutter.h"
#include "vector/VecPathRegion.h"

#include <QPainterPath>
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr int kSegments = 200;
const QPointF kCentre(1000, 1000);

// A closed curve about the centre; a wave of 20 periods on its radius makes
// it cross the plain circle of the same radius 40 times, none of them at
// the curves' first point.
std::unique_ptr<TVecData> curve(double wave)
{
    auto object = std::make_unique<TVecData>(0);
    object->Kind = VecBezier;
    object->Count = kSegments;
    object->ResizePoints(3 * kSegments + 1);
    auto at = [wave](double a) {
        const double r = 320 + wave * std::sin(20 * a + 0.5);
        return kCentre + QPointF(r * std::cos(a), r * std::sin(a));
    };
    const double step = 2 * std::numbers::pi / kSegments;
    for (int i = 0; i < kSegments; ++i) {
        const double a = i * step;
        // Handles along the tangent, from the curve a third of a step on.
        object->Points[size_t(3 * i)] = at(a);
        object->Points[size_t(3 * i + 1)] = at(a) + (at(a + step / 100) - at(a)) * (100.0 / 3);
        object->Points[size_t(3 * i + 2)] = at(a + step) - (at(a + step) - at(a + step - step / 100)) * (100.0 / 3);
    }
    object->Points.back() = object->Points.front();
    object->Closed = 1;
    object->Selected = 1;
    object->LineWidth = 1;
    object->UpdateBounds();
    return object;
}

QPainterPath qtPath(const TVecData& object)
{
    QPainterPath path;
    path.moveTo(object.Points[0]);
    for (int s = 0; s < object.Count; ++s)
        path.cubicTo(object.Points[size_t(3 * s + 1)], object.Points[size_t(3 * s + 2)], object.Points[size_t(3 * s + 3)]);
    path.closeSubpath();
    return path;
}

void LumoraMerge(benchmark::State& state)
{
    const auto a = curve(30), b = curve(0);
    for (auto _ : state) {
        TVecList list;
        list.push_back(CopyOf(*a, 0));
        list.push_back(CopyOf(*b, 0));
        list[0]->Selected = list[1]->Selected = 1;
        const TCutResult result = TVecCutter(list, 0, nullptr).CutObjects(TCutCode::Merge);
        if (result != TCutResult::Done)
            state.SkipWithError("the merge failed");
        benchmark::DoNotOptimize(list.data());
    }
}

void LumoraFindIntersections(benchmark::State& state)
{
    const auto a = curve(30), b = curve(0);
    for (auto _ : state) {
        TMeetingPoints points;
        FindIntersections(*a, *b, points);
        if (points.size() != 40)
            state.SkipWithError(("not 40 crossings: " + std::to_string(points.size())).c_str());
        benchmark::DoNotOptimize(points.data());
    }
}

void QtUnited(benchmark::State& state)
{
    const auto a = curve(30), b = curve(0);
    const QPainterPath pa = qtPath(*a), pb = qtPath(*b);
    for (auto _ : state) {
        QPainterPath united = pa.united(pb);
        benchmark::DoNotOptimize(united);
    }
}

} // namespace

BENCHMARK(LumoraMerge)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LumoraFindIntersections)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QtUnited)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return bench::runWithRatios(argc, argv, { { "LumoraMerge", "QtUnited" }, { "LumoraFindIntersections", "QtUnited" } });
}
