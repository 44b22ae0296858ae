// The propagation of a 200-pixel stroke painted inside the repeat window of
// a 20000 x 20000 8-bit design with a 500 x 500 unit, normal and half drop
// vertical, beside the floor the program does not contain: memcpy of the
// bytes of every tile the propagation captured (the changed copies), one
// flat buffer into another. Ratios by CPU time (wall time beside) at the end.
#include "BenchRatio.h"
#include "imaging/UnionBitmap.h"
#include "repeat/RepeatPropagation.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const int32_t Side = bench::smokeSized(20000);
constexpr int32_t UnitSide = 500;
constexpr int32_t StrokeLength = 200;

std::unique_ptr<TUnionBitmap> image;
size_t capturedTiles = 0;

TRepeatTarget target(int8_t mode)
{
    TRepeatTarget t;
    t.Image = image.get();
    t.Geometry.Mode = mode;
    t.Geometry.Unit = TileRect { 10000, 10000, 10000 + UnitSide, 10000 + UnitSide };
    t.Geometry.VertDrop = UnitSide / 2;
    return t;
}

// A diagonal stroke three pixels wide in the unit, in its own step.
void paintStroke(uint8_t value)
{
    image->UndoManager->BeginStep(0);
    image->BeginLineAccess();
    for (int32_t i = 0; i < StrokeLength; ++i) {
        const int32_t x = 10100 + i, y = 10150 + i;
        uint8_t* line = image->ReadLine(y);
        std::memset(line + x, value, 3);
        image->WriteLineSpan(y, x, 3);
    }
    image->EndLineAccess();
}

void build()
{
    image = std::make_unique<TUnionBitmap>();
    RGBQUAD palette[256] {};
    if (!image->Create(Side, Side, palette, 8)) {
        std::fprintf(stderr, "the design could not be made\n");
        std::exit(1);
    }
    paintStroke(7);
    PropagateRepeat(target(0), false);
    capturedTiles = image->UndoManager->Steps.back()->BeforeList.size();
    image->UndoManager->Undo();
}

void BM_Propagate(benchmark::State& state)
{
    const int8_t mode = int8_t(state.range(0));
    uint8_t value = 2;
    for (auto _ : state) {
        state.PauseTiming();
        paintStroke(value++ % 200 + 2);
        state.ResumeTiming();
        PropagateRepeat(target(mode), false);
        state.PauseTiming();
        state.counters["tiles"] = double(image->UndoManager->Steps.back()->BeforeList.size());
        image->UndoManager->Undo();
        state.ResumeTiming();
    }
}

void BM_MemcpyChangedCopies(benchmark::State& state)
{
    const size_t bytes = capturedTiles * 480 * 480;
    std::vector<uint8_t> from(bytes, 3), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["tiles"] = double(capturedTiles);
}

} // namespace

BENCHMARK(BM_MemcpyChangedCopies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Propagate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    build();
    const int result = bench::runWithRatios(argc, argv,
        {
            { "BM_Propagate/0", "BM_MemcpyChangedCopies" },
            { "BM_Propagate/1", "BM_MemcpyChangedCopies" },
        });
    image.reset();
    return result;
}
