// The manual repeat tool's hot paths beside their floors: the preview of an
// 8000 x 6000 8-bit design tiled by copies (NORMAL and HALF DROP HOR, into
// the sub bitmaps of the last build and as the first build) and by the
// per-pixel opaque builder, beside memcpy of the sub image and sub mask
// bytes; a match step on a 4000 x 4000 unit with a layer mask, undo capture
// included, beside memcpy of the unit's image and mask bytes. Ratios by CPU
// time (wall time beside) at the end.
#include "BenchRatio.h"
#include "imaging/UndoManager.h"
#include "imaging/UnionBitmap.h"
#include "repeat/ManualPreview.h"
#include "repeat/MatchStep.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t Width = bench::smokeSized(8000), Height = bench::smokeSized(6000);
const int32_t UnitLeft = bench::smokeSized(3000), UnitTop = bench::smokeSized(2000);
const int32_t UnitW = bench::smokeSized(600), UnitH = bench::smokeSized(450);
const int32_t MatchSide = bench::smokeSized(4000);

std::unique_ptr<TUnionBitmap> design, matchImage, matchMask;
std::vector<uint8_t> inside;

std::unique_ptr<TUnionBitmap> made(int32_t w, int32_t h)
{
    auto b = std::make_unique<TUnionBitmap>();
    RGBQUAD palette[256] {};
    if (!b->Create(w, h, palette, 8)) {
        std::fprintf(stderr, "the bitmap could not be made\n");
        std::exit(1);
    }
    b->BeginLineAccess();
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = b->ReadLine(y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = uint8_t(2 + (x * 7 + y * 13) % 250);
        b->WriteLine(y);
    }
    b->EndLineAccess();
    return b;
}

TPreviewSource source(uint8_t mode)
{
    TPreviewSource s;
    s.Image = design.get();
    s.AreaInside = inside.data();
    s.Unit = TileRect { UnitLeft, UnitTop, UnitLeft + UnitW, UnitTop + UnitH };
    s.Mode = mode;
    s.DropX = UnitW / 3;
    return s;
}

// Into the sub bitmaps of the last build, as the canvas view keeps them
// between changes of the preview.
void BM_PreviewByCopies(benchmark::State& state)
{
    const TPreviewSource s = source(uint8_t(state.range(0)));
    TUnionBitmap sub, subMask;
    SetRepeatImage(s, sub, subMask);
    for (auto _ : state)
        benchmark::DoNotOptimize(SetRepeatImage(s, sub, subMask));
}

// The first build: new sub bitmaps, their memory touched for the first time.
void BM_PreviewByCopiesFirst(benchmark::State& state)
{
    const TPreviewSource s = source(uint8_t(state.range(0)));
    for (auto _ : state) {
        TUnionBitmap sub, subMask;
        benchmark::DoNotOptimize(SetRepeatImage(s, sub, subMask));
    }
}

void BM_PreviewPerPixelOpaque(benchmark::State& state)
{
    const TPreviewSource s = source(mrNormal);
    for (auto _ : state) {
        TUnionBitmap sub, subMask;
        CreateSubBitmaps(*design, sub, subMask);
        TPreviewPiece piece;
        CutPiece(s, piece);
        benchmark::DoNotOptimize(BuildPreviewPerPixel(s, piece, TPreviewBuilder::ByCopies, sub, subMask));
    }
}

void BM_MemcpySubBytes(benchmark::State& state)
{
    const size_t bytes = size_t(Width) * size_t(Height) * 2;
    std::vector<uint8_t> from(bytes, 3), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_MatchStep(benchmark::State& state)
{
    // Off the tile grid, so the spans of every row split where tiles meet.
    const TileRect unit { 1, 1, 1 + MatchSide, 1 + MatchSide };
    TMatchStep step;
    for (auto _ : state) {
        matchImage->UndoManager->BeginStep(0);
        matchMask->UndoManager->BeginStep(0);
        benchmark::DoNotOptimize(step.Run(*matchImage, matchMask.get(), unit, mrMatchVer, 700, 900, true));
        state.PauseTiming();
        matchImage->UndoManager->Undo();
        matchMask->UndoManager->Undo();
        state.ResumeTiming();
    }
}

// The same step on bitmaps that never had an undo step: the share of the
// step itself.
void BM_MatchStepUncaptured(benchmark::State& state)
{
    const auto image = made(MatchSide + 2, MatchSide + 2), mask = made(MatchSide + 2, MatchSide + 2);
    const TileRect unit { 1, 1, 1 + MatchSide, 1 + MatchSide };
    TMatchStep step;
    bool forward = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize(step.Run(*image, mask.get(), unit, mrMatchVer, 700, 900, forward));
        forward = !forward;
    }
}

void BM_MemcpyUnitBytes(benchmark::State& state)
{
    const size_t bytes = size_t(MatchSide) * size_t(MatchSide) * 2;
    std::vector<uint8_t> from(bytes, 3), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_MemcpySubBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewByCopies)->Arg(mrNormal)->Arg(mrHalfDropHor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewByCopiesFirst)->Arg(mrNormal)->Arg(mrHalfDropHor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewPerPixelOpaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyUnitBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchStepUncaptured)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    design = made(Width, Height);
    inside.assign(size_t(UnitW) * size_t(UnitH), 1);
    matchImage = made(MatchSide + 2, MatchSide + 2);
    matchMask = made(MatchSide + 2, MatchSide + 2);
    const int result = bench::runWithRatios(argc, argv,
        {
            { "BM_PreviewByCopies/0", "BM_MemcpySubBytes" },
            { "BM_PreviewByCopies/2", "BM_MemcpySubBytes" },
            { "BM_PreviewByCopiesFirst/0", "BM_MemcpySubBytes" },
            { "BM_PreviewByCopiesFirst/2", "BM_MemcpySubBytes" },
            { "BM_PreviewPerPixelOpaque", "BM_MemcpySubBytes" },
            { "BM_MatchStep", "BM_MemcpyUnitBytes" },
            { "BM_MatchStepUncaptured", "BM_MemcpyUnitBytes" },
        });
    design.reset();
    matchImage.reset();
    matchMask.reset();
    return result;
}
