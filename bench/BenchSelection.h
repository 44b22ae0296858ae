// Shared by the selection tools' benchmarks: noise pixels, a selection of
// them, and a timing loop with the peak memory of its work beside it.
#pragma once

#include "BenchFloors.h"

#include "selection/MoveCopyImage.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>

namespace bench {

// The next byte of a xorshift sequence.
inline uint8_t noise(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return uint8_t(state);
}

// The whole rectangle selected, its pixels noise (8 bits: indices 2..255).
inline TMoveCopySource noiseSelection(int32_t width, int32_t height, int bpp)
{
    TMoveCopySource source;
    source.Create(0, 0, width, height, bpp);
    uint32_t state = 0x2545F491u;
    for (uint8_t& p : source.Pixels)
        p = bpp == 8 ? uint8_t(2 + noise(state) % 254) : noise(state);
    std::fill(source.Inside.begin(), source.Inside.end(), 1);
    source.Background = 0xFFFFFF;
    return source;
}

// Runs the work each iteration; "peak_MB" is the peak resident memory above
// what was resident before.
template <typename Work>
void measureWithPeak(benchmark::State& state, Work&& work)
{
    const double before = residentMB();
    resetPeak();
    for (auto _ : state)
        work();
    state.counters["peak_MB"] = peakSinceResetMB() - before;
}

} // namespace bench
