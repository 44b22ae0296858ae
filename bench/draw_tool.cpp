// The draw tool's two hot paths on a 10000 x 10000 8-bit design, each beside
// memset over the very spans it writes:
//  - the fill of a 5000-vertex star (2500 spikes) covering the design;
//  - a 2000-point continuous curve drawn tapered (pen 30 down to 10), its
//    pieces rendered by the round pen. "Piece" spans are the runs of every
//    segment's footprint, as a pen hands them over one by one; the stroke
//    gathers them and writes their union, the "Spans" references.
// "Lines" references memset the same spans through the design's line
// access, so the rest of each ratio is the scan conversion or the stroke
// geometry. No history step is open: the writes capture nothing.
#include "BenchRatio.h"

#include "draw/DrawPenRaster.h"
#include "draw/DrawStroke.h"
#include "imaging/UnionBitmap.h"
#include "pens/DrawPolygonCoverage.h"
#include "pens/DrawPolygonFill.h"
#include "platform/kit/KitBitmap.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds the star and the curve from fixed formulas, records the horizontal spans each one covers,
// then times drawing them against plain memory writes over the recorded spans. The span lists come
// from the same scan routine and the same pen set-up as the timed drawing, so both sides of a
// ratio touch the same dots. Each list is made once, on first use, and shared by the cases that
// need it. The cases request it outside their timed loops, so recording is not measured.
const int32_t Side = bench::smokeSized(10000);
// The low byte is the palette index, the same 77 that the memset references write and the pens are
// given as chosen index. Change them together.
constexpr uint32_t Ink = 0x01000000u | 77u;

// The spans of one row. Both ends are inclusive, so 10 to 12 is three dots. A list may hold the
// same row more than once.
struct RowSpans {
    int32_t y;
    std::vector<DrawSpan> spans;
};

// Even points lie on radius 4999, odd ones on 3000: i = 0 gives (9999, 5000) and i = 1 gives
// (8000, 5004). The count must stay even, or two outer points would meet where the outline closes.
// Coordinates run from 1 to 9999, inside a 10000-dot side.
std::vector<DrawPoint> starPoints()
{
    std::vector<DrawPoint> points;
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = i % 2 == 0 ? 4999.0 : 3000.0;
        points.push_back(DrawPoint { int32_t(std::lround(5000 + r * std::cos(a))),
            int32_t(std::lround(5000 + r * std::sin(a))) });
    }
    return points;
}

std::unique_ptr<TUnionBitmap> makeDesign()
{
    auto image = std::make_unique<TUnionBitmap>();
    image->Create(Side, Side, nullptr, 8);
    image->FillRect(kit::paletteIndexColor(1), 0, 0, Side, Side);
    return image;
}

// The canvas holds only the image's address, so the caller must keep the image alive while the
// canvas is in use.
DrawCanvas canvasOf(TUnionBitmap& image)
{
    DrawCanvas canvas;
    canvas.Image = &image;
    return canvas;
}

// Rows are packed Side bytes apart with no padding. Nothing is clipped here: a span outside 0 to
// Side - 1 would write outside its row.
void memsetRows(std::vector<uint8_t>& pixels, const std::vector<RowSpans>& rows)
{
    for (const RowSpans& row : rows) {
        uint8_t* line = pixels.data() + size_t(row.y) * Side;
        for (const DrawSpan& s : row.spans)
            std::memset(line + s.Left, 77, size_t(s.Right - s.Left + 1));
    }
}

// Reads and writes back each group of spans less than a tile apart.
void memsetRowsThroughLines(TUnionBitmap& image, const std::vector<RowSpans>& rows)
{
    image.BeginLineAccess();
    const int32_t gap = image.GetTileWidth();
    for (const RowSpans& row : rows) {
        size_t first = 0;
        // Running i one past the last span flushes the final group, and a row with no spans does
        // nothing. With tiles 256 wide, spans 0-9, 200-210 and 600-620 make two groups: 200 - 9 =
        // 191 joins, 600 - 210 = 390 does not. Spans must be ordered left to right.
        for (size_t i = 1; i <= row.spans.size(); ++i) {
            if (i < row.spans.size() && row.spans[i].Left - row.spans[i - 1].Right <= gap)
                continue;
            const int32_t from = row.spans[first].Left;
            const int32_t length = row.spans[i - 1].Right - from + 1;
            // The write back covers the whole group, so the dots between its spans must be read
            // first to keep their values. The returned pointer is indexed by absolute column, not
            // from the start of the group.
            uint8_t* line = image.ReadLineSpan(row.y, from, length);
            for (size_t k = first; k < i; ++k)
                std::memset(line + row.spans[k].Left, 77, size_t(row.spans[k].Right - row.spans[k].Left + 1));
            image.WriteLineSpan(row.y, from, length);
            first = i;
        }
    }
    image.EndLineAccess();
}

// Sums over the list as recorded, so a dot found in several spans counts each time.
void countSpans(benchmark::State& state, const std::vector<RowSpans>& rows)
{
    double spans = 0, pixels = 0;
    for (const RowSpans& row : rows)
        for (const DrawSpan& s : row.spans) {
            ++spans;
            pixels += s.Right - s.Left + 1;
        }
    state.counters["spans"] = spans;
    state.counters["Mpixels"] = pixels / 1e6;
}

// ---- star fill -----------------------------------------------------------------

const std::vector<RowSpans>& starSpans()
{
    static const std::vector<RowSpans> rows = [] {
        std::vector<RowSpans> out;
        // The spans are copied out, so the list does not depend on the scanner's own buffer.
        ScanPolygon(starPoints(), 0, 0, Side, Side, [&](int32_t y, const DrawSpan* s, size_t n) {
            out.push_back(RowSpans { y, std::vector<DrawSpan>(s, s + n) });
        });
        return out;
    }();
    return rows;
}

void BM_StarFill(benchmark::State& state)
{
    auto image = makeDesign();
    const std::vector<DrawPoint> star = starPoints();
    const DrawPen pen { false, false, Ink };
    // Every pass fills the same image again, so later passes write ink over ink.
    for (auto _ : state)
        FillPolygon(star, canvasOf(*image), pen);
    countSpans(state, starSpans());
}

void BM_StarScanOnly(benchmark::State& state)
{
    const std::vector<DrawPoint> star = starPoints();
    for (auto _ : state) {
        size_t spans = 0;
        ScanPolygon(star, 0, 0, Side, Side, [&](int32_t, const DrawSpan*, size_t n) { spans += n; });
        // Using the sum keeps the compiler from dropping the scan, whose result nothing else
        // needs.
        benchmark::DoNotOptimize(spans);
    }
}

void BM_StarSpansMemset(benchmark::State& state)
{
    // Setting every byte to 1 touches the whole buffer before timing starts, so first-use page
    // faults stay out of the loop.
    std::vector<uint8_t> pixels(size_t(Side) * Side, 1);
    const auto& rows = starSpans();
    for (auto _ : state) {
        memsetRows(pixels, rows);
        benchmark::ClobberMemory();
    }
    countSpans(state, rows);
}

void BM_StarSpansMemsetLines(benchmark::State& state)
{
    auto image = makeDesign();
    const auto& rows = starSpans();
    for (auto _ : state)
        memsetRowsThroughLines(*image, rows);
}

// ---- tapered curve stroke ----------------------------------------------------

std::vector<DrawPoint> curvePoints()
{
    // Three full sine waves from x = 200 to 9800. The first points are (200, 5000), (205, 5053)
    // and (210, 5057); the chord's middle is near y = 5028, so the 25 added to odd points makes a
    // real bend.
    std::vector<DrawPoint> points;
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / (n - 1);
        const double bend = i % 2 == 1 ? 25.0 : 0.0;  // bend points off the chord
        points.push_back(DrawPoint { int32_t(std::lround(200 + 9600 * t)),
            int32_t(std::lround(5000 + 3000 * std::sin(6 * M_PI * t) + bend)) });
    }
    return points;
}

// The curve as the point list redraws it, one stroke: start, then bend and
// end point of each piece.
void drawCurve(DrawPenHost& pen)
{
    static const std::vector<DrawPoint> points = curvePoints();
    DrawToolState state;
    state.Taper = true;
    state.StartSize = 30;
    state.EndSize = 10;
    state.Settings.Function = dfCurve;
    DrawStroke stroke(state, pen);
    // The batch spans all pieces, making them one stroke. Declared after the stroke, it ends
    // before it, and both end before this function returns.
    const DrawStroke::Batch batch(stroke);
    // Stepping by two makes each piece start where the last one ended. The last k is 1996, which
    // gives 999 pieces. The state reaches the stroke only through its constructor, so the loop
    // relies on the stroke reading this same object.
    for (size_t k = 0; k + 2 < points.size(); k += 2) {
        state.Start = points[k];
        state.Third = points[k + 1];
        state.End = points[k + 2];
        stroke.DrawTaperCurve(Ink);
    }
}

const std::vector<RowSpans>& strokeSpans()
{
    static const std::vector<RowSpans> rows = [] {
        std::vector<RowSpans> out;
        auto image = makeDesign();
        // Pen size and index must match BM_TaperCurveStroke, or the references would cover other
        // dots than the timed stroke.
        DrawPenRaster pen(canvasOf(*image), DrawPen { false, false, Ink }, 30);
        pen.SetChosenIndex(77);
        pen.SetRowObserver([&](int32_t y, const DrawSpan* s, size_t n) {
            out.push_back(RowSpans { y, std::vector<DrawSpan>(s, s + n) });
        });
        drawCurve(pen);
        return out;
    }();
    return rows;
}

// Every run each segment's footprint covers, as the canvas pen would hand
// them to its span writer one by one.
const std::vector<RowSpans>& strokePieceSpans()
{
    static const std::vector<RowSpans> rows = [] {
        std::vector<RowSpans> out;
        auto image = makeDesign();
        DrawPenRaster pen(canvasOf(*image), DrawPen { false, false, Ink }, 30);
        pen.SetChosenIndex(77);
        // Segments overlap, so one row can be recorded many times.
        pen.SetSegmentObserver([&](int32_t y, const DrawSpan* s, size_t n) {
            out.push_back(RowSpans { y, std::vector<DrawSpan>(s, s + n) });
        });
        drawCurve(pen);
        return out;
    }();
    return rows;
}

void BM_TaperCurveStroke(benchmark::State& state)
{
    auto image = makeDesign();
    // Built once outside the loop, so pen set-up is not timed.
    DrawPenRaster pen(canvasOf(*image), DrawPen { false, false, Ink }, 30);
    pen.SetChosenIndex(77);
    for (auto _ : state)
        drawCurve(pen);
    countSpans(state, strokeSpans());
}

void BM_TaperCurveSpansMemset(benchmark::State& state)
{
    std::vector<uint8_t> pixels(size_t(Side) * Side, 1);
    const auto& rows = strokeSpans();
    for (auto _ : state) {
        memsetRows(pixels, rows);
        benchmark::ClobberMemory();
    }
    countSpans(state, rows);
}

void BM_TaperCurvePieceSpansMemset(benchmark::State& state)
{
    std::vector<uint8_t> pixels(size_t(Side) * Side, 1);
    const auto& rows = strokePieceSpans();
    for (auto _ : state) {
        memsetRows(pixels, rows);
        benchmark::ClobberMemory();
    }
    countSpans(state, rows);
}

void BM_TaperCurveSpansMemsetLines(benchmark::State& state)
{
    auto image = makeDesign();
    const auto& rows = strokeSpans();
    for (auto _ : state)
        memsetRowsThroughLines(*image, rows);
}

// All star cases share one iteration count and all curve cases another, so paired cases are timed
// over equally many passes.
BENCHMARK(BM_StarFill)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_StarScanOnly)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_StarSpansMemset)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_StarSpansMemsetLines)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(5));
BENCHMARK(BM_TaperCurveStroke)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(20));
BENCHMARK(BM_TaperCurveSpansMemset)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(20));
BENCHMARK(BM_TaperCurvePieceSpansMemset)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(20));
BENCHMARK(BM_TaperCurveSpansMemsetLines)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(20));

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Each pair names the measured case, then its reference. The names are plain strings, so
    // renaming a benchmark function means changing them here too.
    return bench::runWithRatios(argc, argv,
        {
            { "BM_StarFill", "BM_StarSpansMemset" },
            { "BM_StarFill", "BM_StarSpansMemsetLines" },
            { "BM_StarScanOnly", "BM_StarSpansMemset" },
            { "BM_TaperCurveStroke", "BM_TaperCurveSpansMemset" },
            { "BM_TaperCurveStroke", "BM_TaperCurvePieceSpansMemset" },
            { "BM_TaperCurveStroke", "BM_TaperCurveSpansMemsetLines" },
        });
}
