// Compressed block write and read of a 64 MiB pixel body against plain zlib
// compress2/uncompress on the same bytes at the same level.
#include "BenchData.h"
#include "imaging/CompressedBlock.h"

#include <QBuffer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t BodySize = size_t(64) << 20;

const std::vector<uint8_t>& Body()
{
    static const std::vector<uint8_t> body = bench::designLikeBytes(BodySize);
    return body;
}

void BM_WriteCompressedBlock(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    QByteArray file;
    file.reserve(int(BodySize / 2));
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadWrite);
    for (auto _ : state) {
        buffer.seek(0);
        if (!WriteCompressedBlock(buffer, body.data(), body.size(), StorageModeZlib))
            state.SkipWithError("write failed");
    }
    state.counters["stored_MiB"] = double(buffer.pos()) / (1 << 20);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_ZlibCompress2(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    bench::zlibCompressReference(state, body);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_ReadCompressedBlock(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    QByteArray file;
    {
        QBuffer out(&file);
        out.open(QIODevice::WriteOnly);
        WriteCompressedBlock(out, body.data(), body.size(), StorageModeZlib);
    }
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    std::vector<uint8_t> pixels(body.size());
    for (auto _ : state) {
        buffer.seek(0);
        if (!ReadCompressedBlock(buffer, pixels.data(), pixels.size(), StorageModeZlib))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    if (std::memcmp(pixels.data(), body.data(), body.size()) != 0)
        state.SkipWithError("read back other bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

void BM_ZlibUncompress(benchmark::State& state)
{
    const std::vector<uint8_t>& body = Body();
    std::vector<uint8_t> packed(compressBound(uLong(body.size())));
    uLongf packedLength = uLongf(packed.size());
    compress2(packed.data(), &packedLength, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION);
    std::vector<uint8_t> pixels(body.size());
    for (auto _ : state) {
        uLongf length = uLongf(pixels.size());
        if (uncompress(pixels.data(), &length, packed.data(), packedLength) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}

} // namespace

// On a shared machine the fastest repetition is the fairest comparison: run
// with --benchmark_repetitions=5 and compare the "min" rows.
static double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_WriteCompressedBlock)->Unit(benchmark::kMillisecond)->Iterations(2)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ZlibCompress2)->Unit(benchmark::kMillisecond)->Iterations(2)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ReadCompressedBlock)->Unit(benchmark::kMillisecond)->Iterations(6)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond)->Iterations(6)->ComputeStatistics("min", Fastest);

BENCHMARK_MAIN();
