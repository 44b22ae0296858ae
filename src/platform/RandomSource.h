// The program's one source of pseudo-random numbers for drawing (the pens'
// shared random tables and whatever else wants chance): values in 0 .. 32767,
// the range the tools were tuned for. Seeded from the clock at first use;
// SeedRandom fixes the sequence, so a test can repeat it.
#pragma once

#include <cstdint>
#include <mutex>
#include <random>

namespace platform {

void SeedRandom(uint32_t seed);
// Next value in 0 .. 32767.
int32_t Random15();
// Next value of the same sequence in its full non-negative 31-bit range,
// for the tools that take a number modulo their own ranges.
int32_t Random31();

// The same sequence for one loop that takes many values: the source is held
// while a run lives, so a draw costs a step of the generator, not a lock.
// Nothing else on the thread may draw while it lives.
class RandomRun {
public:
    RandomRun();
    ~RandomRun();
    RandomRun(const RandomRun&) = delete;
    RandomRun& operator=(const RandomRun&) = delete;

    // The value Random15 would give next.
    int32_t Next15() { return int32_t((engine_() >> 8) & 0x7FFF); }
    // The next n values at once (as many Next15 calls), worked out four
    // steps of the generator apart, so that no step waits for the last.
    void Fill15(int32_t* out, int32_t n);

private:
    std::unique_lock<std::mutex> lock_;
    std::minstd_rand& engine_;
};

} // namespace platform
