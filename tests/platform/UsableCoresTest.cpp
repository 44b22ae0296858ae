// The worker count follows the CPU affinity, not the machine's core count.
#include "platform/UsableCores.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <thread>

namespace {

TEST(UsableCores, FollowsTheAffinityOfTheCallingThread)
{
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(::sched_getaffinity(0, sizeof(original), &original), 0);
    EXPECT_EQ(platform::usableCores(), unsigned(CPU_COUNT(&original)));
    EXPECT_LE(platform::usableCores(), std::max(std::thread::hardware_concurrency(), 1u));

    // Pinned to one of its processors, as `taskset -c N` pins a program.
    int first = 0;
    while (!CPU_ISSET(first, &original))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof(one), &one), 0);
    const unsigned pinned = platform::usableCores();
    ASSERT_EQ(::sched_setaffinity(0, sizeof(original), &original), 0);
    EXPECT_EQ(pinned, 1u);
}

} // namespace
