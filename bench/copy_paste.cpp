// Copy then paste of a 4000 x 4000 work area of a 20000 x 20000 palette
// design: the private block built from the design (colours, rows through
// line access, the work-area mask) and read back into a floating piece,
// against memcpy of the same rows through the design's line access. The copy
// and paste together should stay within 3x of the plain row copy.
//
// Both run a warm-up first: the first round of a process page-faults the
// block and the piece's tiles fresh (a one-time cost of tens of thousands
// of faults); the figure is the steady state of repeated copies and pastes.
#include "BenchRatio.h"
#include "colour/Palette.h"
#include "files/SarvikClipboard.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kDesign = 20000;
constexpr int32_t kArea = 4000;
constexpr int32_t kLeft = 7000, kTop = 9000;

struct CopyPasteDesign {
    std::unique_ptr<TUnionBitmap> image;
    TUnionBitmap* owner = nullptr;
    std::unique_ptr<VQWorkArea> workArea;
    TPalette palette;
};

std::unique_ptr<CopyPasteDesign> design;

CopyPasteDesign& theDesign()
{
    if (design)
        return *design;
    design = std::make_unique<CopyPasteDesign>();
    RGBQUAD quads[256] {};
    for (int i = 0; i < 256; ++i) {
        design->palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(3 * i));
        quads[i] = RGBQUAD { uint8_t(3 * i), uint8_t(255 - i), uint8_t(i), 0 };
    }
    design->palette.SetUseColor(40);
    design->image = std::make_unique<TUnionBitmap>();
    design->image->Create(kDesign, kDesign, quads, 8);
    TUnionBitmap& image = *design->image;
    image.BeginLineAccess();
    for (int32_t y = kTop; y < kTop + kArea; ++y) {
        uint8_t* row = image.ReadLineSpan(y, kLeft, kArea);
        for (int32_t x = kLeft; x < kLeft + kArea; ++x)
            row[x] = uint8_t(2 + (x * 7 + y * 13) % 38);
        image.WriteLineSpan(y, kLeft, kArea);
    }
    image.EndLineAccess();
    design->owner = design->image.get();
    design->workArea = std::make_unique<VQWorkArea>(&design->owner);
    const QRegion area(kLeft, kTop, kArea, kArea);
    design->workArea->SetRegion(&area);
    return *design;
}

void BM_CopyThenPaste(benchmark::State& state)
{
    CopyPasteDesign& d = theDesign();
    const TClipboardSource source { d.image.get(), &d.palette, d.workArea.get() };
    TPalette target;
    target.Assign(d.palette);
    int32_t stamp = 0;
    for (auto _ : state) {
        QByteArray block;
        if (BuildClipboardBlock(source, ++stamp, block) != 0) {
            state.SkipWithError("copy failed");
            break;
        }
        TClipboardBlockLayout layout;
        TPasteTarget paste;
        paste.Palette = &target;
        paste.ShowMode = 1;
        if (CheckClipboardBlock(block, kDesign, kDesign, layout) != 0
            || ReadSarvikFormat8To8(paste, block, layout) != 0) {
            state.SkipWithError("paste failed");
            break;
        }
        target.Assign(d.palette);  // the next round merges the colours again
        benchmark::DoNotOptimize(paste.Image.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea * kArea);
}

void BM_RowMemcpy(benchmark::State& state)
{
    CopyPasteDesign& d = theDesign();
    std::vector<uint8_t> out(size_t(kArea) * kArea);
    for (auto _ : state) {
        TUnionBitmap& image = *d.image;
        image.BeginLineAccess();
        for (int32_t y = 0; y < kArea; ++y) {
            const uint8_t* row = image.ReadLineSpan(kTop + y, kLeft, kArea);
            std::memcpy(out.data() + size_t(y) * kArea, row + kLeft, size_t(kArea));
        }
        image.EndLineAccess();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kArea * kArea);
}

} // namespace

BENCHMARK(BM_CopyThenPaste)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RowMemcpy)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.3)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int result = bench::runWithRatios(argc, argv, { { "BM_CopyThenPaste", "BM_RowMemcpy" } });
    design.reset();
    return result;
}
