// The colour change tool's HLS/CMY shifts.
//  - Preview24: the full-colour preview of a 4000 x 4000 design (before-state
//    row, current row, write-back) against the same rows copied through the
//    same line access (RowCopy24). The step is opened and its tiles captured
//    once, as after the first preview. The flat floor (FlatCopy24): one
//    memcpy of the design's bytes from one plain buffer into another.
//  - Average24: the average colour of the same design against one memcpy
//    read pass of its rows through the line access (ReadPass24), and the
//    flat floor (FlatRead24): a summing read pass over a plain buffer of the
//    design's bytes.
//  - Shift256: ten working entries shifted and the palette applied to the
//    layered view, on a painted 1 MP and 64 MP design: the time should not
//    grow with the design.
#include "BenchData.h"
#include "BenchOffscreen.h"

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "palette/ColorChangeShift.h"
#include "platform/kit/KitBitmap.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t Side24 = bench::smokeSized(4000);

struct FullColourDesign {
    FullColourDesign()
    {
        view.Create(Side24, Side24, 24, 0xFFFFFF, nullptr);
        TUnionBitmap& image = *view.CurrentBitmap;
        const std::vector<uint8_t> body = bench::designLikeBytes(size_t(Side24) * 3);
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side24; ++y) {
            uint8_t* row = image.ReadLine(y);
            std::memcpy(row, body.data(), body.size());
            row[0] = uint8_t(y);
            image.WriteLine(y);
        }
        image.EndLineAccess();
        history.Bind(&view, &palette, nullptr);
        history.SetDepth(4);
        history.Push(hkAll, TileRect { 0, 0, Side24, Side24 });
        ColorChangeShift(target()).Preview(offsets());
    }
    ColorChangeTarget target()
    {
        ColorChangeTarget t;
        t.Image = view.CurrentBitmap;
        t.History = &history;
        return t;
    }
    static ShiftOffsets offsets()
    {
        ShiftOffsets o;
        o.Red = 30;
        o.Green = -40;
        o.Blue = 5;
        return o;
    }
    TPalette palette;
    VQLayerImage view;
    TUndo history;
};

FullColourDesign& fullColour()
{
    static FullColourDesign d;
    return d;
}

void BM_ShiftPreview24(benchmark::State& state)
{
    ColorChangeShift shift(fullColour().target());
    for (auto _ : state)
        if (shift.Preview(FullColourDesign::offsets()) != 0)
            state.SkipWithError("the preview failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * Side24 * Side24 * 3);
}

void BM_ShiftRowCopy24(benchmark::State& state)
{
    TUnionBitmap& image = *fullColour().view.CurrentBitmap;
    const size_t bytes = size_t(Side24) * 3;
    for (auto _ : state) {
        image.BeginLineAccess();
        image.BeginUndoRead(nullptr);
        for (int32_t y = 0; y < Side24; ++y) {
            const uint8_t* before = image.ReadUndoLine(y);
            uint8_t* row = image.ReadLine(y);
            std::memcpy(row, before, bytes);
            image.WriteLine(y);
        }
        image.EndUndoLineAccess();
        image.EndLineAccess();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side24 * Side24 * 3);
}

void BM_ShiftAverage24(benchmark::State& state)
{
    ColorChangeShift shift(fullColour().target());
    std::array<uint8_t, 3> average {};
    for (auto _ : state) {
        shift.AverageColour(average);
        benchmark::DoNotOptimize(average);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side24 * Side24 * 3);
}

void BM_ShiftReadPass24(benchmark::State& state)
{
    TUnionBitmap& image = *fullColour().view.CurrentBitmap;
    std::vector<uint8_t> copy(size_t(Side24) * 3);
    for (auto _ : state) {
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side24; ++y)
            std::memcpy(copy.data(), image.ReadLine(y), copy.size());
        benchmark::ClobberMemory();
        image.EndLineAccess();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side24 * Side24 * 3);
}

void BM_ShiftFlatCopy24(benchmark::State& state)
{
    const size_t bytes = size_t(Side24) * Side24 * 3;
    const std::vector<uint8_t> before(bytes, 0x40);
    std::vector<uint8_t> live(bytes, 0x50);
    for (auto _ : state) {
        std::memcpy(live.data(), before.data(), bytes);
        benchmark::DoNotOptimize(live.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The plain read pass: the bytes summed, eight at a time.
void BM_ShiftFlatRead24(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = bench::designLikeBytes(size_t(Side24) * Side24 * 3);
    for (auto _ : state) {
        uint64_t sum = 0;
        for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            sum += (word & 0x00FF00FF00FF00FFull) + ((word >> 8) & 0x00FF00FF00FF00FFull);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// An 8-bit design of side x side with ten working entries above entry 30.
struct PaletteDesign {
    explicit PaletteDesign(int32_t side)
    {
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i] = RGBQUAD { uint8_t(i * 7), uint8_t(255 - i), uint8_t(i), 0 };
            palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
        }
        palette.SetUseColor(30);
        view.Create(side, side, 8, kit::paletteIndexColor(1), colors);
        // Every tile painted, so every tile holds pixels the palette reaches.
        TUnionBitmap& image = *view.CurrentBitmap;
        const std::vector<uint8_t> body = bench::designLikeBytes(size_t(side));
        image.BeginLineAccess();
        for (int32_t y = 0; y < side; ++y) {
            std::memcpy(image.ReadLine(y), body.data(), body.size());
            image.WriteLine(y);
        }
        image.EndLineAccess();
        originals.Assign(palette);
        ref = ColorChangeShift::Reference(palette, 31, 10);
    }
    TPalette palette;
    TPalette originals;
    ShiftReference ref;
    VQLayerImage view;
};

void BM_Shift256(benchmark::State& state)
{
    PaletteDesign design(int32_t(state.range(0)));
    int step = 0;
    for (auto _ : state) {
        ColorChangeShift::ShiftHLS(design.originals, design.palette, 31, 10, design.ref, (step * 7) % 360,
            0.5, 0.6);
        RGBQUAD quads[256];
        for (int i = 0; i < 256; ++i) {
            const TColorData& c = design.palette.GetColorData(i);
            quads[i] = RGBQUAD { c.Blue, c.Green, c.Red, 0 };
        }
        design.view.ChangeRGBColors(quads);
        ++step;
    }
}

BENCHMARK(BM_ShiftFlatCopy24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_ShiftFlatRead24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_ShiftRowCopy24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_ShiftPreview24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_ShiftReadPass24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_ShiftAverage24)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(8))->MeasureProcessCPUTime();
BENCHMARK(BM_Shift256)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QApplication>(argc, argv,
        {
            { "BM_ShiftPreview24", "BM_ShiftRowCopy24" },
            { "BM_ShiftAverage24", "BM_ShiftReadPass24" },
            { "BM_ShiftPreview24", "BM_ShiftFlatCopy24" },
            { "BM_ShiftAverage24", "BM_ShiftFlatRead24" },
            { "BM_ShiftRowCopy24", "BM_ShiftFlatCopy24" },
            { "BM_Shift256/8000", "BM_Shift256/1000" },
        });
}
