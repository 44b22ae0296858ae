/*
 * Draws numbers by walking two shared tables: one index moves on by one, the step found there
 * advances a second index, and the value at that place is reduced to the wanted range.
 * Construction counts the instance and then refills or allocates the tables; the last destruction
 * frees them. A refill also changes what other living instances draw next.
 */
#include "imaging/SarvikRandom.h"

#include "platform/RandomSource.h"

#include <new>
#include <vector>

namespace {

struct SharedTables {
    int instances = 0;
    std::vector<uint8_t> steps;
    std::vector<int32_t> values;
    int32_t mask = 0;
};

SharedTables& Shared()
{
    static SharedTables tables;
    return tables;
}

} // namespace

TSarvikRandom::TSarvikRandom(int32_t k)
{
    SharedTables& shared = Shared();
    ++shared.instances;
    if (!shared.values.empty())
        Seed();
    else
        Allocate(k);
}

TSarvikRandom::~TSarvikRandom()
{
    SharedTables& shared = Shared();
    if (--shared.instances == 0)
        FreeTables();
}

int32_t TSarvikRandom::Next(int32_t n)
{
    const SharedTables& shared = Shared();
    if (n <= 0 || shared.values.empty())
        return 0;
    // The mask wraps an index because the table size is a power of two: with 8 entries, 6 + 5 = 11
    // becomes 3.
    stepIndex_ = (stepIndex_ + 1) & shared.mask;
    sumIndex_ = (sumIndex_ + shared.steps[size_t(stepIndex_)]) & shared.mask;
    return shared.values[size_t(sumIndex_)] % n;
}

bool TSarvikRandom::Allocate(int32_t k)
{
    // Leaves the instance count alone, so tables can be replaced while instances live.
    FreeTables();
    SharedTables& shared = Shared();
    // k = 10 gives 1024 entries and a mask of 1023.
    const size_t size = size_t(1) << (uint32_t(k) % 32);
    try {
        shared.steps.resize(size);
        shared.values.resize(size);
    } catch (const std::bad_alloc&) {
        FreeTables();
        return false;
    }
    shared.mask = int32_t(size - 1);
    Seed();
    return true;
}

void TSarvikRandom::Seed()
{
    SharedTables& shared = Shared();
    for (int32_t& v : shared.values)
        v = Rand();
    for (uint8_t& b : shared.steps)
        b = uint8_t(Rand());
    sumIndex_ = Rand() & shared.mask;
    stepIndex_ = Rand() & shared.mask;
}

void TSarvikRandom::FreeTables()
{
    SharedTables& shared = Shared();
    shared.steps = {};
    shared.values = {};
    shared.mask = 0;
}

int32_t TSarvikRandom::Mask() { return Shared().mask; }

// The linear congruence of the C runtime the pens were tuned with.
int32_t TSarvikRandom::Rand()
{
    return platform::Random15();
}

void TSarvikRandom::SetSeed(uint32_t seed) { platform::SeedRandom(seed); }
