// The program's one source of pseudo-random numbers for drawing (the pens'
// shared random tables and whatever else wants chance): values in 0 .. 32767,
// the range the tools were tuned for. Seeded from the clock at first use;
// SeedRandom fixes the sequence, so a test can repeat it.
#pragma once

#include <cstdint>

namespace platform {

void SeedRandom(uint32_t seed);
// Next value in 0 .. 32767.
int32_t Random15();
// Next value of the same sequence in its full non-negative 31-bit range,
// for the tools that take a number modulo their own ranges.
int32_t Random31();

} // namespace platform
