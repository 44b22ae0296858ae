#include "platform/RandomSource.h"

#include <chrono>
#include <mutex>
#include <random>

namespace platform {

namespace {

struct Source {
    std::mutex mutex;
    std::minstd_rand engine { uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()) };
};

Source& source()
{
    static Source s;
    return s;
}

} // namespace

void SeedRandom(uint32_t seed)
{
    Source& s = source();
    std::lock_guard lock(s.mutex);
    s.engine.seed(seed == 0 ? 1 : seed);
}

int32_t Random15()
{
    Source& s = source();
    std::lock_guard lock(s.mutex);
    return int32_t((s.engine() >> 8) & 0x7FFF);
}

int32_t Random31()
{
    Source& s = source();
    std::lock_guard lock(s.mutex);
    return int32_t(s.engine() & 0x7FFFFFFF);
}

RandomRun::RandomRun() : lock_(source().mutex), engine_(source().engine) { }

RandomRun::~RandomRun() = default;

namespace {

// x * a mod 2^31 - 1 for x and a below it: the high bits of the product
// folded onto the low ones.
constexpr uint64_t PrimeModulus = 0x7FFFFFFF;
constexpr uint64_t mulMod(uint64_t a, uint64_t x)
{
    const uint64_t p = a * x;
    const uint64_t r = (p & PrimeModulus) + (p >> 31);
    return r >= PrimeModulus ? r - PrimeModulus : r;
}

static_assert(std::minstd_rand::modulus == PrimeModulus && std::minstd_rand::increment == 0);
constexpr uint64_t Step1 = std::minstd_rand::multiplier;
constexpr uint64_t Step2 = mulMod(Step1, Step1);
constexpr uint64_t Step3 = mulMod(Step2, Step1);
constexpr uint64_t Step4 = mulMod(Step3, Step1);

int32_t value15(uint64_t state)
{
    return int32_t((state >> 8) & 0x7FFF);
}

} // namespace

void RandomRun::Fill15(int32_t* out, int32_t n)
{
    if (n <= 0)
        return;
    // Four states of the sequence in turn, each moved on four steps a round
    // (kept apart, not in an array, so they stay in registers).
    uint64_t s0 = engine_();
    uint64_t s1 = mulMod(Step1, s0);
    uint64_t s2 = mulMod(Step2, s0);
    uint64_t s3 = mulMod(Step3, s0);
    uint64_t last = s0;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        out[i] = value15(s0);
        out[i + 1] = value15(s1);
        out[i + 2] = value15(s2);
        out[i + 3] = value15(s3);
        last = s3;
        s0 = mulMod(Step4, s0);
        s1 = mulMod(Step4, s1);
        s2 = mulMod(Step4, s2);
        s3 = mulMod(Step4, s3);
    }
    const uint64_t rest[3] = { s0, s1, s2 };
    for (int k = 0; i < n; ++i, ++k) {
        out[i] = value15(rest[k]);
        last = rest[k];
    }
    // The generator goes on from the last value handed out (a state of
    // 1 .. modulus - 1, which seeding keeps as it is).
    engine_.seed(uint32_t(last));
}

} // namespace platform
