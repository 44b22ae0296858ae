// The tiled image body of a 20000 x 20000 8-bit design written and read,
// beside the compressor the program uses (libdeflate at the level saves use,
// one thread) on the same bytes, with zlib beside it, each tile its own
// stream as the body stores it: compression of every tile of the four levels
// the body stores (and of level 0 alone beside it), and decompression of
// the level-0 tiles a read inflates (the preview levels wait until a zoom
// needs them) into fresh memory and into memory already in place. The save
// is timed twice: with the preview levels already up to date, and with every
// tile changed so the save rebuilds them. Saves and reads use worker
// threads, so every run measures the whole process's CPU time; ratios by CPU
// time (all threads) and by wall time, then again pinned to one core. Peak
// resident memory is reported as "peak_MB".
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
#include <libdeflate.h>
#include <vector>
#include <zlib.h>

namespace {

const int32_t Side = bench::smokeSized(20000);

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

// The image with its preview levels up to date and resident.
TUnionBitmap& designWithLevels()
{
    TUnionBitmap& image = design();
    for (int32_t level = 1; level < image.LevelCount; ++level)
        for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile) {
            image.CascadeLevel(tile, level);
            image.LoadTile(tile, level);
        }
    return image;
}

enum class Compressor { Deflate, Zlib };

// Compression of every tile of the first `levels` levels, by libdeflate at
// the program's level or by zlib compress2 at its default (the same level).
void compressTiles(int32_t levels, std::vector<std::vector<uint8_t>>* keep, Compressor compressor)
{
    static libdeflate_compressor* deflater = libdeflate_alloc_compressor(6);
    TUnionBitmap& image = designWithLevels();
    std::vector<uint8_t> out;
    for (int32_t level = 0; level < levels; ++level)
        for (int32_t tile = 0; tile < image.TileColumns * image.TileRows; ++tile) {
            const kit::PixelBuffer& pixels = image.Tiles[level][size_t(tile)]->KitHandle.pixels;
            out.resize(compressBound(uLong(pixels.size())));
            uLongf length = uLongf(out.size());
            if (compressor == Compressor::Deflate)
                length = uLongf(libdeflate_zlib_compress(deflater, pixels.data(), pixels.size(), out.data(), out.size()));
            else
                compress2(out.data(), &length, pixels.data(), uLong(pixels.size()), Z_DEFAULT_COMPRESSION);
            if (keep)
                keep->emplace_back(out.begin(), out.begin() + std::ptrdiff_t(length));
        }
}

// The level-0 tiles' zlib streams and byte sizes.
struct LevelZeroStreams {
    std::vector<std::vector<uint8_t>> streams;
    std::vector<uint32_t> sizes;
    size_t bytes = 0;
};

const LevelZeroStreams& levelZeroStreams()
{
    static const LevelZeroStreams made = [] {
        LevelZeroStreams s;
        compressTiles(1, &s.streams, Compressor::Zlib);
        TUnionBitmap& image = design();
        for (const TileState& state : image.TileStates[0]) {
            s.sizes.push_back(state.ByteSize);
            s.bytes += state.ByteSize;
        }
        return s;
    }();
    return made;
}

void uncompressTiles(const LevelZeroStreams& s, uint8_t* out, benchmark::State& state, Compressor compressor)
{
    static libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    for (size_t i = 0; i < s.streams.size(); ++i) {
        uLongf length = s.sizes[i];
        const bool ok = compressor == Compressor::Deflate
            ? libdeflate_zlib_decompress(inflater, s.streams[i].data(), s.streams[i].size(), out, length, nullptr)
                == LIBDEFLATE_SUCCESS
            : uncompress(out, &length, s.streams[i].data(), uLong(s.streams[i].size())) == Z_OK;
        if (!ok)
            state.SkipWithError("decompression failed");
        out += length;
    }
}

QByteArray& storedBody()
{
    static QByteArray body = [] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        designWithLevels().SaveToStream(buffer, StorageModeZlib, false);
        return bytes;
    }();
    return body;
}

void BM_SaveTiledBody(benchmark::State& state)
{
    TUnionBitmap& image = designWithLevels();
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

void compressTilesBenchmark(benchmark::State& state, Compressor compressor)
{
    const int32_t levels = int32_t(state.range(0));
    designWithLevels();
    for (auto _ : state)
        compressTiles(levels, nullptr, compressor);
}

void BM_DeflateCompressTiles(benchmark::State& state) { compressTilesBenchmark(state, Compressor::Deflate); }
void BM_ZlibCompressTiles(benchmark::State& state) { compressTilesBenchmark(state, Compressor::Zlib); }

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

void decompressInPlace(benchmark::State& state, Compressor compressor)
{
    const LevelZeroStreams& s = levelZeroStreams();
    std::vector<uint8_t> out(s.bytes);
    for (auto _ : state) {
        uncompressTiles(s, out.data(), state, compressor);
        benchmark::DoNotOptimize(out.data());
    }
}

// As a plain loader would do it: into fresh memory, which the kernel has to
// fault in as it is written (the tiled load pays the same for its tiles).
void decompressFresh(benchmark::State& state, Compressor compressor)
{
    const LevelZeroStreams& s = levelZeroStreams();
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[s.bytes]);
        uncompressTiles(s, out.get(), state, compressor);
        benchmark::DoNotOptimize(out.get());
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
}

void BM_DeflateDecompressLevelZero(benchmark::State& state) { decompressInPlace(state, Compressor::Deflate); }
void BM_DeflateDecompressLevelZeroFresh(benchmark::State& state) { decompressFresh(state, Compressor::Deflate); }
void BM_ZlibUncompressLevelZero(benchmark::State& state) { decompressInPlace(state, Compressor::Zlib); }
void BM_ZlibUncompressLevelZeroFresh(benchmark::State& state) { decompressFresh(state, Compressor::Zlib); }

BENCHMARK(BM_SaveTiledBody)
    ->ArgName("rebuild")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::smokeIterations(3))
    ->MeasureProcessCPUTime();
BENCHMARK(BM_DeflateCompressTiles)->ArgName("levels")->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))
    ->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibCompressTiles)->ArgName("levels")->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))
    ->MeasureProcessCPUTime();
BENCHMARK(BM_LoadTiledBody)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_DeflateDecompressLevelZero)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_DeflateDecompressLevelZeroFresh)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibUncompressLevelZero)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibUncompressLevelZeroFresh)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(3))->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runWithRatios(argc, argv,
        {
            {"BM_SaveTiledBody/rebuild:0", "BM_DeflateCompressTiles/levels:4"},
            {"BM_SaveTiledBody/rebuild:1", "BM_DeflateCompressTiles/levels:4"},
            {"BM_SaveTiledBody/rebuild:0", "BM_DeflateCompressTiles/levels:1"},
            {"BM_LoadTiledBody", "BM_DeflateDecompressLevelZeroFresh"},
            {"BM_LoadTiledBody", "BM_DeflateDecompressLevelZero"},
            {"BM_SaveTiledBody/rebuild:0", "BM_ZlibCompressTiles/levels:4"},
            {"BM_SaveTiledBody/rebuild:1", "BM_ZlibCompressTiles/levels:4"},
            {"BM_SaveTiledBody/rebuild:0", "BM_ZlibCompressTiles/levels:1"},
            {"BM_LoadTiledBody", "BM_ZlibUncompressLevelZeroFresh"},
            {"BM_LoadTiledBody", "BM_ZlibUncompressLevelZero"},
        },
        "BM_SaveTiledBody/rebuild:0|BM_(Deflate|Zlib)CompressTiles/levels:4|BM_LoadTiledBody|"
        "BM_(DeflateDecompress|ZlibUncompress)LevelZeroFresh");
}
