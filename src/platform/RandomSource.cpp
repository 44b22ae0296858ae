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

} // namespace platform
