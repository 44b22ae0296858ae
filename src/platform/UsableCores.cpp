/*
 * Counts the processors in the calling thread's affinity mask, falling back to the hardware count,
 * and to 1 when that is unknown.
 */
#include "platform/UsableCores.h"

#include <sched.h>
#include <thread>

namespace platform {

unsigned usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return unsigned(count);
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

} // namespace platform
