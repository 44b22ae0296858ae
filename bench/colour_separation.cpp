// Colour separation of a 10000 x 10000 8-bit design keeping half its
// colours, with overlap 0, 1 and 5, against one pass over the design through
// the line access that reads and writes every row: each run with its history
// step as the tool opens it (whose undo between runs is not timed; the step's
// first write of each tile copies it into the tile undo's copies in memory;
// every tile of this design changes), and the pass alone inside a step that
// holds every tile already. Then writing a 4000 x 4000
// after-processing table against zlib's compress2 of the same bytes at the
// container's level.
#include "BenchData.h"
#include "BenchOffscreen.h"

#include "colour/Palette.h"
#include "files/AptFile.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "palette/ColorSeparation.h"
#include "platform/kit/KitBitmap.h"
#include "views/VQLayerImage.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

namespace {

const int32_t Side = bench::smokeSized(10000);
constexpr int32_t TableSide = 4000;

struct SepDesign {
    explicit SepDesign(int32_t side) : side(side)
    {
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i] = RGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
            palette.SetRGB(i, uint8_t(i), uint8_t(i), uint8_t(i));
        }
        view.Create(side, side, 8, kit::paletteIndexColor(1), colors);
        body = bench::designLikeBytes(size_t(side) * size_t(side));
        TUnionBitmap& image = *view.CurrentBitmap;
        image.BeginLineAccess();
        for (int32_t y = 0; y < side; ++y) {
            std::memcpy(image.ReadLine(y), body.data() + size_t(y) * size_t(side), size_t(side));
            image.WriteLine(y);
        }
        image.EndLineAccess();
        workArea = std::make_unique<VQWorkArea>(&view.CurrentBitmap);
        workArea->MaskDepth = 8;
        history.Bind(&view, &palette, workArea.get());
        history.SetDepth(4);
        // Half the colours in use: every other one.
        for (int c = 0; c < 256; c += 2)
            keep[size_t(c)] = 1;
    }
    ~SepDesign() { workArea.reset(); }
    int32_t side;
    TPalette palette;
    VQLayerImage view;
    std::unique_ptr<VQWorkArea> workArea;
    TUndo history;
    SeparationSet keep {};
    std::vector<uint8_t> body;
};

SepDesign& design()
{
    static SepDesign d(Side);
    return d;
}

void BM_LinePass(benchmark::State& state)
{
    TUnionBitmap& image = *design().view.CurrentBitmap;
    std::vector<uint8_t> row(static_cast<size_t>(Side));
    for (auto _ : state) {
        image.BeginLineAccess();
        for (int32_t y = 0; y < Side; ++y) {
            uint8_t* line = image.ReadLine(y);
            std::memcpy(row.data(), line, row.size());
            std::memcpy(line, row.data(), row.size());
            image.WriteLine(y);
        }
        image.EndLineAccess();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side);
}

void BM_Separate(benchmark::State& state)
{
    SepDesign& d = design();
    TUnionBitmap& image = *d.view.CurrentBitmap;
    const int overlap = int(state.range(0));
    // One untimed run and its undo first: the tile undo's copy buffers are
    // then made, as after the first whole-design step of a session, and the
    // timed runs pay for the copies, not for fresh memory.
    if (!d.history.Push(hkAll, TileRect {}) || SeparateColors(image, nullptr, d.keep, overlap) != NoError)
        state.SkipWithError("the separation failed");
    d.history.Undo(true);
    for (auto _ : state) {
        if (!d.history.Push(hkAll, TileRect {})
            || SeparateColors(image, nullptr, d.keep, overlap) != NoError)
            state.SkipWithError("the separation failed");
        state.PauseTiming();
        d.history.Undo(true);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side);
}

// The design's own bytes back into the image, through the line access.
void putDesign(SepDesign& d)
{
    TUnionBitmap& image = *d.view.CurrentBitmap;
    image.BeginLineAccess();
    for (int32_t y = 0; y < d.side; ++y) {
        std::memcpy(image.ReadLine(y), d.body.data() + size_t(y) * size_t(d.side), size_t(d.side));
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

// The pass alone: inside one step whose tiles are all captured by a first,
// untimed run, so no run pays for the undo copies. The design's bytes are
// put back between runs (not timed), so every run separates the design
// itself.
void BM_SeparatePass(benchmark::State& state)
{
    SepDesign& d = design();
    TUnionBitmap& image = *d.view.CurrentBitmap;
    const int overlap = int(state.range(0));
    if (!d.history.Push(hkAll, TileRect {}) || SeparateColors(image, nullptr, d.keep, overlap) != NoError)
        state.SkipWithError("the separation failed");
    if (!std::all_of(image.TileStates[0].begin(), image.TileStates[0].end(),
            [](const TileState& tile) { return tile.Captured != 0; }))
        state.SkipWithError("a tile of the design did not change");
    for (auto _ : state) {
        state.PauseTiming();
        putDesign(d);
        state.ResumeTiming();
        if (SeparateColors(image, nullptr, d.keep, overlap) != NoError)
            state.SkipWithError("the separation failed");
    }
    d.history.Undo(true);
    state.SetBytesProcessed(int64_t(state.iterations()) * Side * Side);
}

SepDesign& table()
{
    static SepDesign d(TableSide);
    return d;
}

QString tableFolder()
{
    static QTemporaryDir dir;
    return dir.path();
}

void BM_AptWrite(benchmark::State& state)
{
    SepDesign& d = table();
    AptSource source;
    source.Image = d.view.CurrentBitmap;
    source.Palette = &d.palette;
    source.Area = TileRect { 0, 0, TableSide, TableSide };
    const QString path = QDir(tableFolder()).filePath(QStringLiteral("bench.apt"));
    for (auto _ : state)
        if (SaveAptFile(path, source) != NoError)
            state.SkipWithError("the table could not be written");
    state.SetBytesProcessed(int64_t(state.iterations()) * TableSide * TableSide);
}

void BM_Compress2(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = table().body;
    std::vector<uint8_t> out(compressBound(uLong(bytes.size())));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        if (compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 6) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * TableSide * TableSide);
}

BENCHMARK(BM_LinePass)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(4));
BENCHMARK(BM_Separate)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));
BENCHMARK(BM_SeparatePass)->Arg(0)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3));
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(4));
BENCHMARK(BM_AptWrite)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(4));

} // namespace

int main(int argc, char** argv)
{
    return bench::runOffscreenWithRatios<QApplication>(argc, argv,
        {
            { "BM_Separate/0", "BM_LinePass" },
            { "BM_Separate/1", "BM_LinePass" },
            { "BM_Separate/5", "BM_LinePass" },
            { "BM_SeparatePass/0", "BM_LinePass" },
            { "BM_SeparatePass/1", "BM_LinePass" },
            { "BM_SeparatePass/5", "BM_LinePass" },
            { "BM_AptWrite", "BM_Compress2" },
        });
}
