// Test data shared by the benchmarks.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/resource.h>
#include <vector>
#include <zlib.h>

namespace bench {

// Runs of a few palette indices with a little noise, like a design body:
// compresses about as well as real designs do. Always the same bytes.
inline std::vector<uint8_t> designLikeBytes(size_t size)
{
    std::vector<uint8_t> data(size);
    uint32_t state = 0x9E3779B9u;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const uint8_t inks[] = { 2, 3, 5, 17, 40, 41, 200, 201 };
    size_t at = 0;
    while (at < data.size()) {
        const uint8_t ink = inks[next() % 8];
        const size_t run = std::min<size_t>(1 + next() % 120, data.size() - at);
        for (size_t i = 0; i < run; ++i)
            data[at + i] = (next() % 32 == 0) ? uint8_t(next()) : ink;
        at += run;
    }
    return data;
}

// zlib alone compressing body at the default level, the level saves use;
// reports the stored size as "stored_MiB".
inline void zlibCompressReference(benchmark::State& state, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out(compressBound(uLong(body.size())));
    uLongf length = 0;
    for (auto _ : state) {
        length = uLongf(out.size());
        if (compress2(out.data(), &length, body.data(), uLong(body.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
            state.SkipWithError("compress2 failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["stored_MiB"] = double(length) / (1 << 20);
}

// The best wall time of `repeats` runs of work, in seconds.
inline double secondsOf(const std::function<void()>& work, int repeats)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// `n` colours (0xRRGGBB) scattered over the colour cube, always the same.
inline std::vector<uint32_t> scatteredColours(int n)
{
    std::vector<uint32_t> colours;
    uint32_t seed = 77;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        colours.push_back(seed >> 8 & 0xFFFFFF);
    }
    return colours;
}

// The process's peak resident memory so far, in MB.
inline double peakMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

} // namespace bench
