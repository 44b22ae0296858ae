// The tiled image body of a 20000 x 20000 8-bit design (all four levels)
// written and read, beside plain zlib compress2/uncompress over the same
// level-0 bytes at the same level (uncompress both into memory already in
// place and into fresh memory). The save is timed twice: with the preview
// levels already up to date, and with every tile changed so the save rebuilds
// them. Peak resident memory is reported as "peak_MB".
#include "BenchData.h"
#include "BenchRatio.h"
#include "imaging/CompressedBlock.h"
#include "imaging/UnionBitmap.h"

#include <QBuffer>
#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

namespace {

constexpr int32_t Side = 20000;

// One band of 480 rows of design-like bytes. Bands are reused shifted, so
// tiles differ.
std::vector<uint8_t> makeBand()
{
    return bench::designLikeBytes(size_t(Side) * 480 + 512);  // room for the shift of the last row
}

TUnionBitmap& design()
{
    static std::unique_ptr<TUnionBitmap> image = [] {
        auto made = std::make_unique<TUnionBitmap>();
        made->Create(Side, Side, nullptr, 8);
        const std::vector<uint8_t> band = makeBand();
        for (int32_t tile = 0; tile < made->TileColumns * made->TileRows; ++tile) {
            made->LoadTile(tile, 0);
            kit::KitBitmap& bmp = made->Tiles[0][size_t(tile)]->KitHandle;
            const TileRect& rect = made->TileRects[0][size_t(tile)];
            const size_t shift = size_t(tile % 97) * 131;
            for (int32_t y = 0; y < rect.height(); ++y)
                std::memcpy(bmp.row(y), band.data() + size_t(y) * Side + size_t(rect.left) + shift % 400,
                    size_t(rect.width()));
            made->MarkTileChanged(tile);
        }
        return made;
    }();
    return *image;
}

// Level 0 in the order the body stores it, tile by tile.
const std::vector<uint8_t>& levelZeroBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        TUnionBitmap& image = design();
        std::vector<uint8_t> all;
        all.reserve(size_t(Side) * Side);
        for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile) {
            image.LoadTile(tile, 0);
            const std::vector<uint8_t>& pixels = image.Tiles[0][size_t(tile)]->KitHandle.pixels;
            all.insert(all.end(), pixels.begin(), pixels.end());
        }
        return all;
    }();
    return bytes;
}

QByteArray& storedBody()
{
    static QByteArray body = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        design().SaveToStream(buffer, StorageModeZlib, false);
        return bytes;
    }();
    return body;
}

void BM_SaveTiledBody(benchmark::State& state)
{
    TUnionBitmap& image = design();
    const bool rebuildLevels = state.range(0) != 0;
    QByteArray bytes;
    bytes.reserve(storedBody().size() + (1 << 20));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    for (auto _ : state) {
        if (rebuildLevels) {
            state.PauseTiming();
            image.MarkAllChanged();
            state.ResumeTiming();
        }
        buffer.seek(0);
        if (!image.SaveToStream(buffer, StorageModeZlib, false))
            state.SkipWithError("save failed");
    }
    state.counters["stored_MiB"] = double(buffer.pos()) / (1 << 20);
    state.counters["peak_MB"] = bench::peakMegabytes();
}

void BM_ZlibCompressLevelZero(benchmark::State& state)
{
    bench::zlibCompressReference(state, levelZeroBytes());
}

void BM_LoadTiledBody(benchmark::State& state)
{
    const QByteArray& body = storedBody();
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<TUnionBitmap> image;
    for (auto _ : state) {
        state.PauseTiming();
        image.reset();
        image = std::make_unique<TUnionBitmap>();
        image->Create(Side, Side, nullptr, 8);
        buffer.seek(0);
        state.ResumeTiming();
        if (!image->LoadFromStream(buffer, StorageModeZlib))
            state.SkipWithError("load failed");
    }
    state.counters["peak_MB"] = bench::peakMegabytes();
}

void BM_ZlibUncompressLevelZero(benchmark::State& state)
{
    const std::vector<uint8_t>& body = levelZeroBytes();
    std::vector<uint8_t> packed(compressBound(uLong(body.size())));
    uLongf packedLength = uLongf(packed.size());
    compress2(packed.data(), &packedLength, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> out(body.size());
    for (auto _ : state) {
        uLongf length = uLongf(out.size());
        if (uncompress(out.data(), &length, packed.data(), packedLength) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
}

// As a plain loader would do it: into fresh memory, which the kernel has to
// fault in as it is written (the tiled load pays the same for its tiles).
void BM_ZlibUncompressLevelZeroFresh(benchmark::State& state)
{
    const std::vector<uint8_t>& body = levelZeroBytes();
    std::vector<uint8_t> packed(compressBound(uLong(body.size())));
    uLongf packedLength = uLongf(packed.size());
    compress2(packed.data(), &packedLength, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[body.size()]);
        uLongf length = uLongf(body.size());
        if (uncompress(out.get(), &length, packed.data(), packedLength) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.get());
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SaveTiledBody)->ArgName("rebuild")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibCompressLevelZero)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadTiledBody)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibUncompressLevelZero)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibUncompressLevelZeroFresh)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints, after the usual table, the real path's times as ratios of the
// plain zlib references of the same run (means when repeated).
class ZlibRatioReporter : public bench::RatioReporter {
public:
    ZlibRatioReporter() : bench::RatioReporter(Clock::Real) {}

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double save = time("BM_SaveTiledBodyrebuild:0"), rebuild = time("BM_SaveTiledBodyrebuild:1");
        const double load = time("BM_LoadTiledBody"), compress = time("BM_ZlibCompressLevelZero");
        const double inflate = time("BM_ZlibUncompressLevelZero");
        const double fresh = time("BM_ZlibUncompressLevelZeroFresh");
        std::printf("save / compress:                   %.2f (levels rebuilt: %.2f)\n", save / compress,
            rebuild / compress);
        std::printf("load / uncompress:                 %.2f (into fresh memory: %.2f)\n", load / inflate,
            load / fresh);
        std::printf("save + load / compress + uncompress: %.2f (levels rebuilt, fresh memory: %.2f)\n",
            (save + load) / (compress + inflate), (rebuild + load) / (compress + fresh));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ZlibRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
