// Compressed block write and read against the compressor the program uses
// (libdeflate, zlib streams at the program's level 6, one thread) on the same
// bytes, with plain zlib compress2/uncompress at the same level beside it: a
// 64 MiB pixel body as one block, and the same bytes as the 480 x 480 tile
// blocks image bodies are made of. Ratios by CPU time (all threads) at the
// end.
#include "BenchData.h"
#include "BenchRatio.h"
#include "imaging/CompressedBlock.h"

#include <QBuffer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <libdeflate.h>
#include <vector>
#include <zlib.h>

namespace {

// The size is counted in MiB and shifted up to bytes, so 64 gives 64 << 20 = 67,108,864 bytes.
const size_t BodySize = size_t(bench::smokeSized(64, 16)) << 20;

// The bytes are made on the first call and kept for the rest of the process, so the benchmarks
// here all work on the same input. Each one calls this before its timed loop, which keeps the
// generation out of the measured time.
const std::vector<uint8_t>& Body()
{
    static const std::vector<uint8_t> body = bench::designLikeBytes(BodySize);
    return body;
}

void BM_WriteCompressedBlock(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    QByteArray file;
    // Reserving half the body up front keeps the array from growing step by step during the first
    // timed write; a block larger than that still fits, at the cost of a reallocation.
    file.reserve(int(BodySize / 2));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadWrite);
    for (auto _ : state) {
        // Rewinding makes every run overwrite the block of the run before. Without it the file
        // would grow with each iteration and the stored size read after the loop would cover
        // several blocks.
        buffer.seek(0);
        if (!WriteCompressedBlock(buffer, body.data(), body.size(), StorageModeZlib))
            state.SkipWithError("write failed");
    }
    // The position after the last write is the length of one stored block, because each run
    // started at 0; 33,554,432 bytes would show as 32.
    state.counters["stored_MiB"] = double(buffer.pos()) / (1 << 20);
    // Throughput is counted in uncompressed bytes, here and in the reading benchmarks, so the
    // rates compare directly however well each side compresses.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_ZlibCompress2(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    // The helper is given the state because this function has no timed loop of its own; only the
    // byte count is added here afterwards.
    bench::zlibCompressReference(state, body);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_ReadCompressedBlock(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    QByteArray file;
    {
        // The block to read is written once, untimed. The inner scope ends the writing buffer
        // before a second one is opened on the same array.
        QBuffer out(&file);
        out.open(QIODevice::WriteOnly);
        WriteCompressedBlock(out, body.data(), body.size(), StorageModeZlib);
    }
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    std::vector<uint8_t> pixels(body.size());
    for (auto _ : state) {
        // A read leaves the position behind the block, so each run has to go back to its start.
        buffer.seek(0);
        if (!ReadCompressedBlock(buffer, pixels.data(), pixels.size(), StorageModeZlib))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    // The check stands after the loop so that it is not timed; it sees the pixels left by the last
    // run.
    if (std::memcmp(pixels.data(), body.data(), body.size()) != 0)
        state.SkipWithError("read back other bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_ZlibUncompress(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    // compressBound gives the worst-case size, so compress2 cannot run out of room even on bytes
    // that do not shrink.
    std::vector<uint8_t> packed(compressBound(uLong(body.size())));
    uLongf packedLength = uLongf(packed.size());
    // The length goes in as the buffer's capacity and comes back as the stream's real length,
    // which uncompress needs below. zlib's default compression corresponds to level 6.
    compress2(packed.data(), &packedLength, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> pixels(body.size());
    for (auto _ : state) {
        // uncompress overwrites the length with what it produced, so the capacity is set again for
        // every call.
        uLongf length = uLongf(pixels.size());
        if (uncompress(pixels.data(), &length, packed.data(), packedLength) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

// The body as 480 x 480 8-bit tiles, each its own block.
constexpr size_t TileBytes = size_t(480) * 480;

// Cuts the body into consecutive 230,400-byte tiles and stores each as a block in an array of its
// own. A tail shorter than a tile is left out: 67,108,864 bytes give 291 tiles and leave 62,464
// bytes unused.
std::vector<QByteArray> TileBlocks()
{
    const std::vector<uint8_t>& body = Body();
    std::vector<QByteArray> blocks;
    for (size_t at = 0; at + TileBytes <= body.size(); at += TileBytes) {
        QByteArray file;
        QBuffer out(&file);
        out.open(QIODevice::WriteOnly);
        WriteCompressedBlock(out, body.data() + at, TileBytes, StorageModeZlib);
        blocks.push_back(file);
    }
    return blocks;
}

void BM_WriteTileBlocks(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    // Declared outside the loops so that one vector serves all tiles and its storage can be used
    // again. The encoder fills memory directly, so no QBuffer is involved in this timing.
    std::vector<uint8_t> block;
    for (auto _ : state)
        for (size_t at = 0; at + TileBytes <= body.size(); at += TileBytes)
            if (!EncodeCompressedBlock(body.data() + at, TileBytes, StorageModeZlib, block))
                state.SkipWithError("encode failed");
    // The integer division rounds down to whole tiles, so the skipped tail is not counted: 291 x
    // 230,400 = 67,046,400 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size() / TileBytes * TileBytes));
}

void BM_ZlibCompress2Tiles(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    std::vector<uint8_t> out(compressBound(uLong(TileBytes)));
    for (auto _ : state)
        for (size_t at = 0; at + TileBytes <= body.size(); at += TileBytes) {
            // The length is both capacity and result, so it starts from the full buffer size for
            // each tile.
            uLongf length = uLongf(out.size());
            compress2(out.data(), &length, body.data() + at, uLong(TileBytes), Z_DEFAULT_COMPRESSION);
            benchmark::DoNotOptimize(out.data());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size() / TileBytes * TileBytes));
}

void BM_ReadTileBlocks(benchmark::State& state)
{
    const std::vector<QByteArray> blocks = TileBlocks();
    // Tile i is read to offset i * TileBytes, the place it had in the body, which lets one
    // comparison at the end check all tiles.
    std::vector<uint8_t> pixels(blocks.size() * TileBytes);
    for (auto _ : state)
        for (size_t i = 0; i < blocks.size(); ++i) {
            // QBuffer takes a non-const pointer; the cast is needed only for that, as the buffer
            // is opened for reading. Making and opening it is part of the time of each tile.
            QBuffer buffer(const_cast<QByteArray*>(&blocks[i]));
            buffer.open(QIODevice::ReadOnly);
            if (!ReadCompressedBlock(buffer, pixels.data() + i * TileBytes, TileBytes, StorageModeZlib))
                state.SkipWithError("read failed");
        }
    // Only the length of the whole tiles is compared, since the body may go on past the last one.
    if (std::memcmp(pixels.data(), Body().data(), pixels.size()) != 0)
        state.SkipWithError("read back other bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

void BM_ZlibUncompressTiles(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    std::vector<std::vector<uint8_t>> packed;
    for (size_t at = 0; at + TileBytes <= body.size(); at += TileBytes) {
        std::vector<uint8_t> out(compressBound(uLong(TileBytes)));
        uLongf length = uLongf(out.size());
        compress2(out.data(), &length, body.data() + at, uLong(TileBytes), Z_DEFAULT_COMPRESSION);
        // Trimmed to the real stream length, because the timed loop passes each vector's size to
        // uncompress as the input length.
        out.resize(length);
        packed.push_back(std::move(out));
    }
    std::vector<uint8_t> pixels(packed.size() * TileBytes);
    for (auto _ : state)
        for (size_t i = 0; i < packed.size(); ++i) {
            uLongf length = uLongf(TileBytes);
            if (uncompress(pixels.data() + i * TileBytes, &length, packed[i].data(), uLong(packed[i].size())) != Z_OK)
                state.SkipWithError("uncompress failed");
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

// The same by libdeflate, one stream for the body and one per tile.
libdeflate_compressor* deflater()
{
    // Allocated once at level 6 and shared by all callers, so setting it up is not paid per tile.
    // A libdeflate compressor must not be used by two threads at once, which holds while these
    // benchmarks run on one thread.
    static libdeflate_compressor* made = libdeflate_alloc_compressor(6);
    return made;
}

libdeflate_decompressor* inflater()
{
    static libdeflate_decompressor* made = libdeflate_alloc_decompressor();
    return made;
}

std::vector<uint8_t> deflated(const uint8_t* data, size_t n)
{
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(deflater(), n));
    // The output starts at libdeflate's worst-case bound, so the stream fits, and is then cut to
    // the length the call returns.
    out.resize(libdeflate_zlib_compress(deflater(), data, n, out.data(), out.size()));
    return out;
}

void BM_DeflateCompress(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(deflater(), body.size()));
    for (auto _ : state) {
        // libdeflate returns 0 when the output does not fit, otherwise the compressed length.
        if (libdeflate_zlib_compress(deflater(), body.data(), body.size(), out.data(), out.size()) == 0)
            state.SkipWithError("compression failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_DeflateDecompress(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    const std::vector<uint8_t> packed = deflated(body.data(), body.size());
    std::vector<uint8_t> pixels(body.size());
    for (auto _ : state) {
        // With a null pointer for the actual length, libdeflate reports success only if the output
        // fills the buffer exactly, so a short result also counts as a failure.
        if (libdeflate_zlib_decompress(inflater(), packed.data(), packed.size(), pixels.data(), pixels.size(), nullptr)
            != LIBDEFLATE_SUCCESS)
            state.SkipWithError("decompression failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_DeflateCompressTiles(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    // The bound for a single tile is enough, as every tile is written over the one before.
    std::vector<uint8_t> out(libdeflate_zlib_compress_bound(deflater(), TileBytes));
    for (auto _ : state)
        for (size_t at = 0; at + TileBytes <= body.size(); at += TileBytes) {
            libdeflate_zlib_compress(deflater(), body.data() + at, TileBytes, out.data(), out.size());
            benchmark::DoNotOptimize(out.data());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size() / TileBytes * TileBytes));
}

void BM_DeflateDecompressTiles(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    std::vector<std::vector<uint8_t>> packed;
    // All streams are made before the timed loop, so only decompression is measured.
    for (size_t at = 0; at + TileBytes <= body.size(); at += TileBytes)
        packed.push_back(deflated(body.data() + at, TileBytes));
    std::vector<uint8_t> pixels(packed.size() * TileBytes);
    for (auto _ : state)
        for (size_t i = 0; i < packed.size(); ++i)
            if (libdeflate_zlib_decompress(inflater(), packed[i].data(), packed[i].size(), pixels.data() + i * TileBytes,
                    TileBytes, nullptr)
                != LIBDEFLATE_SUCCESS)
                state.SkipWithError("decompression failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

} // namespace

// On a shared machine the fastest repetition is the fairest comparison: run
// with --benchmark_repetitions=5 and compare the "min" rows.
static double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// MeasureProcessCPUTime counts the CPU time of all threads, so work handed to other threads is
// still charged to the block functions. The extra "min" row is computed across repetitions, not
// across the iterations within one.
BENCHMARK(BM_WriteCompressedBlock)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->ComputeStatistics("min", Fastest)->MeasureProcessCPUTime();
BENCHMARK(BM_DeflateCompress)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->ComputeStatistics("min", Fastest)->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibCompress2)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ReadCompressedBlock)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(6))->ComputeStatistics("min", Fastest)->MeasureProcessCPUTime();
BENCHMARK(BM_DeflateDecompress)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(6))->ComputeStatistics("min", Fastest)->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(6))->ComputeStatistics("min", Fastest);

BENCHMARK(BM_WriteTileBlocks)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->MeasureProcessCPUTime();
BENCHMARK(BM_DeflateCompressTiles)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2))->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibCompress2Tiles)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(2));
BENCHMARK(BM_ReadTileBlocks)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(6))->MeasureProcessCPUTime();
BENCHMARK(BM_DeflateDecompressTiles)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(6))->MeasureProcessCPUTime();
BENCHMARK(BM_ZlibUncompressTiles)->Unit(benchmark::kMillisecond)->Iterations(bench::smokeIterations(6));

int main(int argc, char** argv)
{
    // Each pair sets a block function against its reference, libdeflate first and plain zlib
    // after. The strings are the registered function names, so renaming a benchmark means changing
    // them here too.
    return bench::runWithRatios(argc, argv,
        {
            {"BM_WriteCompressedBlock", "BM_DeflateCompress"},
            {"BM_ReadCompressedBlock", "BM_DeflateDecompress"},
            {"BM_WriteTileBlocks", "BM_DeflateCompressTiles"},
            {"BM_ReadTileBlocks", "BM_DeflateDecompressTiles"},
            {"BM_WriteCompressedBlock", "BM_ZlibCompress2"},
            {"BM_ReadCompressedBlock", "BM_ZlibUncompress"},
            {"BM_WriteTileBlocks", "BM_ZlibCompress2Tiles"},
            {"BM_ReadTileBlocks", "BM_ZlibUncompressTiles"},
        });
}
