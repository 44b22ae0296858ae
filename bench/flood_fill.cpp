// A Fill click over a 10000 x 10000 region of one colour in a 20000 x 20000
// 8-bit design (the region is marked by the flood fill, then written as
// spans by the pen writers' rules), against memset of the same spans
// through the design's line access, and a flat memset of the same bytes
// at the same places in a plain buffer of the design's stride (the floor).
// The colour goes back and forth, so every run does the same work; no
// history step is open, so neither side captures tiles. The click runs on a layer without a mask, on one with a mask, and
// with a work-area selection (its mask alone, or with the region a selection
// tool keeps beside it); like the Fill window, each click marks into
// the marking of the click before the last, cleared where that one marked.
// The MarkOnly runs time the marking pass of the same clicks alone; the
// write alone (the region marked once) is timed beside them, on a layer
// without and with a mask.
#include "BenchOffscreen.h"

#include "colour/Palette.h"
#include "fill/FillRegion.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQBitmap.h"
#include "platform/kit/KitBitmap.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(20000);
const int32_t RegionLeft = bench::smokeSized(5000);
const int32_t RegionSide = bench::smokeSized(10000);
constexpr uint8_t Ground = 3;
constexpr uint8_t From = 17;
constexpr uint8_t To = 99;

struct FillDesign {
    FillDesign()
    {
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
            palette.SetRGB(i, uint8_t(i), uint8_t(i), uint8_t(i));
        }
        view.Create(Side, Side, 8, kit::paletteIndexColor(1), colors);
        TUnionBitmap& image = *view.CurrentBitmap;
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            uint8_t* line = image.ReadLine(y);
            std::memset(line, Ground, size_t(Side));
            if (y >= RegionLeft && y < RegionLeft + RegionSide)
                std::memset(line + RegionLeft, From, size_t(RegionSide));
            image.WriteLine(y);
        }
        image.EndLineAccess();
        // The layer's mask: covered everywhere but a frame outside the region.
        mask.Create(Side, Side, colors, 8);
        mask.SetBackgroundColor(kit::paletteIndexColor(0));
        mask.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            uint8_t* line = mask.ReadLine(y);
            std::memset(line, 0, size_t(Side));
            if (y == RegionLeft - 2 || y == RegionLeft + RegionSide + 1)
                std::memset(line + RegionLeft - 2, 255, size_t(RegionSide + 4));
            mask.WriteLine(y);
        }
        mask.EndLineAccess();
        // A selection 1000 pixels wider than the region on each side.
        selectionMask.Create(RegionSide + 2000, RegionSide + 2000, nullptr, 8);
        selectionMask.BeginLineAccess();
        for (int32_t y = 0; y < selectionMask.Height; ++y) {
            std::memset(selectionMask.GetRow(y), 255, size_t(selectionMask.Width));
            selectionMask.PutRow(y);
        }
        selectionMask.EndLineAccess();
        selection = FillSelection {&selectionMask, QRect(RegionLeft - 1000, RegionLeft - 1000, RegionSide + 2000, RegionSide + 2000)};
        // The same selection as a selection tool makes it: the mask drawn
        // from a region the work area keeps beside it.
        selectionWithRegion = selection;
        selectionWithRegion.Region = QRegion(selection.Bounds);
    }
    TPalette palette;
    VQLayerImage view;
    TUnionBitmap mask;
    TSarvikBitmap selectionMask;
    FillSelection selection;
    FillSelection selectionWithRegion;
};

FillDesign& fillDesign()
{
    static FillDesign d;
    return d;
}

// The Fill window's two markings: the last click's region, and the one
// before it, which the next click marks into.
struct ClickMarkings {
    VQBitmap marking[2];
    TileRect marked[2] {};
    int last = 0;
};

enum class Layer { Plain, Masked, Selected, SelectedRegion };

void fillClicks(benchmark::State& state, Layer layer)
{
    FillDesign& d = fillDesign();
    TUnionBitmap& image = *d.view.CurrentBitmap;
    DrawCanvas canvas;
    canvas.Image = &image;
    canvas.Palette = &d.palette;
    TUnionBitmap* mask = layer == Layer::Masked ? &d.mask : nullptr;
    canvas.LayerMask = mask;
    const FillSelection selection = layer == Layer::Selected ? d.selection
        : layer == Layer::SelectedRegion                     ? d.selectionWithRegion
                                                             : FillSelection {};
    ClickMarkings markings;
    bool forth = true;
    // Two clicks before the timed ones make the window's two markings, as
    // the first two clicks after opening it do.
    int warming = 2;
    auto click = [&] {
        const int next = 1 - markings.last;
        VQBitmap& marking = markings.marking[next];
        TileRect region;
        if (!MarkFillRegion(image, mask, selection, Side / 2, Side / 2, FillSource {}, marking, region,
                &markings.marked[next]))
            return false;
        markings.marked[next] = region;
        markings.last = next;
        DrawPen pen;
        pen.Color = kit::paletteIndexColor(forth ? To : From);
        forth = !forth;
        return WriteFillRegion(canvas, pen, marking, region) == 0;
    };
    while (warming-- > 0)
        click();
    for (auto _ : state) {
        if (!click()) {
            state.SkipWithError("nothing marked or the write failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * RegionSide * RegionSide);
}

// The marking pass of the same clicks alone (nothing written, so every
// click marks the same region).
void markClicks(benchmark::State& state, Layer layer)
{
    FillDesign& d = fillDesign();
    TUnionBitmap& image = *d.view.CurrentBitmap;
    TUnionBitmap* mask = layer == Layer::Masked ? &d.mask : nullptr;
    const FillSelection selection = layer == Layer::Selected ? d.selection
        : layer == Layer::SelectedRegion                     ? d.selectionWithRegion
                                                             : FillSelection {};
    ClickMarkings markings;
    auto click = [&] {
        const int next = 1 - markings.last;
        TileRect region;
        if (!MarkFillRegion(image, mask, selection, Side / 2, Side / 2, FillSource {}, markings.marking[next],
                region, &markings.marked[next]))
            return false;
        markings.marked[next] = region;
        markings.last = next;
        return true;
    };
    click();
    click();
    for (auto _ : state) {
        if (!click()) {
            state.SkipWithError("nothing marked");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * RegionSide * RegionSide);
}

void BM_MarkOnly(benchmark::State& state)
{
    markClicks(state, Layer::Plain);
}

void BM_MarkOnlyMasked(benchmark::State& state)
{
    markClicks(state, Layer::Masked);
}

void BM_MarkOnlySelected(benchmark::State& state)
{
    markClicks(state, Layer::Selected);
}

void BM_MarkOnlySelectedRegion(benchmark::State& state)
{
    markClicks(state, Layer::SelectedRegion);
}

void BM_FillClick(benchmark::State& state)
{
    fillClicks(state, Layer::Plain);
}

void BM_FillClickMasked(benchmark::State& state)
{
    fillClicks(state, Layer::Masked);
}

void BM_FillClickSelected(benchmark::State& state)
{
    fillClicks(state, Layer::Selected);
}

void BM_FillClickSelectedRegion(benchmark::State& state)
{
    fillClicks(state, Layer::SelectedRegion);
}

// The write alone: the region marked once before the timed runs, then
// written back and forth.
void writeOnly(benchmark::State& state, bool masked)
{
    FillDesign& d = fillDesign();
    TUnionBitmap& image = *d.view.CurrentBitmap;
    DrawCanvas canvas;
    canvas.Image = &image;
    canvas.Palette = &d.palette;
    TUnionBitmap* mask = masked ? &d.mask : nullptr;
    canvas.LayerMask = mask;
    VQBitmap marking;
    TileRect region;
    if (!MarkFillRegion(image, mask, FillSelection {}, Side / 2, Side / 2, FillSource {}, marking, region)) {
        state.SkipWithError("nothing marked");
        return;
    }
    const uint8_t present = [&] {
        image.BeginLineAccess();
        const uint8_t v = image.ReadLine(Side / 2)[Side / 2];
        image.EndLineAccess();
        return v;
    }();
    bool forth = present == From;
    for (auto _ : state) {
        DrawPen pen;
        pen.Color = kit::paletteIndexColor(forth ? To : From);
        forth = !forth;
        if (WriteFillRegion(canvas, pen, marking, region) != 0) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    // Leave the region in the colour the clicks start from.
    if (!forth) {
        DrawPen pen;
        pen.Color = kit::paletteIndexColor(From);
        WriteFillRegion(canvas, pen, marking, region);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * RegionSide * RegionSide);
}

void BM_WriteOnly(benchmark::State& state)
{
    writeOnly(state, false);
}

void BM_WriteOnlyMasked(benchmark::State& state)
{
    writeOnly(state, true);
}

void BM_MemsetSpans(benchmark::State& state)
{
    TUnionBitmap& image = *fillDesign().view.CurrentBitmap;
    bool forth = true;
    for (auto _ : state) {
        image.BeginLineAccess();
        for (int32_t y = RegionLeft; y < RegionLeft + RegionSide; ++y) {
            uint8_t* line = image.ReadLineSpan(y, RegionLeft, RegionSide);
            std::memset(line + RegionLeft, forth ? To : From, size_t(RegionSide));
            image.WriteLineSpan(y, RegionLeft, RegionSide);
        }
        image.EndLineAccess();
        benchmark::ClobberMemory();
        forth = !forth;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * RegionSide * RegionSide);
}

// The floor: the region's rows set with memset where they lie in a plain
// buffer of the design's row stride (the rows the region crosses only).
void BM_FlatMemset(benchmark::State& state)
{
    std::vector<uint8_t> flat(size_t(RegionSide) * Side, Ground);
    bool forth = true;
    for (auto _ : state) {
        for (int32_t y = 0; y < RegionSide; ++y)
            std::memset(flat.data() + size_t(y) * Side + size_t(RegionLeft), forth ? To : From, size_t(RegionSide));
        benchmark::DoNotOptimize(flat.data());
        benchmark::ClobberMemory();
        forth = !forth;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * RegionSide * RegionSide);
}

BENCHMARK(BM_FlatMemset)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_MemsetSpans)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_WriteOnly)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_WriteOnlyMasked)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_FillClick)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_FillClickMasked)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_FillClickSelected)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_FillClickSelectedRegion)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_MarkOnly)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_MarkOnlyMasked)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_MarkOnlySelected)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_MarkOnlySelectedRegion)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QApplication>(argc, argv, {{"BM_FillClick", "BM_MemsetSpans"}, {"BM_FillClickMasked", "BM_MemsetSpans"},
        {"BM_FillClickSelected", "BM_MemsetSpans"}, {"BM_FillClick", "BM_FlatMemset"},
        {"BM_FillClickMasked", "BM_FlatMemset"}, {"BM_FillClickSelected", "BM_FlatMemset"},
        {"BM_FillClickSelectedRegion", "BM_FlatMemset"}, {"BM_MarkOnly", "BM_FlatMemset"},
        {"BM_MarkOnlyMasked", "BM_FlatMemset"}, {"BM_MarkOnlySelected", "BM_FlatMemset"},
        {"BM_MarkOnlySelectedRegion", "BM_FlatMemset"}, {"BM_WriteOnly", "BM_FlatMemset"},
        {"BM_WriteOnlyMasked", "BM_FlatMemset"}});
}
