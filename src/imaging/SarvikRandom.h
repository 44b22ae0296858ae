// Pseudo-random numbers for the spread and crayon pens. All instances share
// one pair of tables (a byte table of steps and a value table), filled afresh
// by every construction; each instance walks them with its own two indices.
// The tables live from the first construction to the destruction of the
// last instance and keep the size the first construction gave them.
// Not thread-safe: the pens run on the user-interface thread.
#pragma once

#include <cstdint>

class TSarvikRandom {
public:
    // Tables of 2^(k mod 32) entries when none exist yet.
    explicit TSarvikRandom(int32_t k);
    virtual ~TSarvikRandom();

    TSarvikRandom(const TSarvikRandom&) = delete;
    TSarvikRandom& operator=(const TSarvikRandom&) = delete;

    // Next number in 0 .. n - 1; 0 when n is not positive or no tables exist.
    int32_t Next(int32_t n);
    // Makes the shared tables with 2^(k mod 32) entries and seeds them; on
    // failure no tables exist and the result is false.
    bool Allocate(int32_t k);
    // Refills the shared tables from the program's random source
    // (platform::Random15) and starts this instance's indices at random
    // positions: fixing that source's seed fixes the numbers.
    void Seed();
    static void FreeTables();

    // Table size - 1; 0 while no tables exist.
    static int32_t Mask();

    // The program's random source (platform::Random15): 0 .. 32767, the
    // range the pens were tuned for. SetSeed fixes its sequence, so that a
    // run can be repeated.
    static int32_t Rand();
    static void SetSeed(uint32_t seed);

private:
    int32_t sumIndex_ = 0;
    int32_t stepIndex_ = 0;
};
