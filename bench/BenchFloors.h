// Helpers for timing against floors the program does not contain: wall and
// summed CPU time of a piece of work, a one-core pin, and the peak memory of
// one stretch of work.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sched.h>
#include <string>

namespace bench {

// CPU time of the whole process (every thread), in seconds.
inline double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Timing {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds, summed over all threads
};

// The best wall time of `repeats` runs of work, with the CPU time of that run.
inline Timing timingOf(const std::function<void()>& work, int repeats)
{
    Timing best {1e30, 1e30};
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        work();
        const double cpu = processCpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (wall < best.wall)
            best = Timing {wall, cpu};
    }
    return best;
}

// Pins the process's threads created from now on (and this one) to one of
// the processors it may use, the first; restores the old set when it goes.
class OneCore {
public:
    OneCore()
    {
        CPU_ZERO(&old_);
        sched_getaffinity(0, sizeof(old_), &old_);
        while (cpu_ < CPU_SETSIZE - 1 && !CPU_ISSET(cpu_, &old_))
            ++cpu_;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu_, &one);
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof(old_), &old_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;
    int cpu() const { return cpu_; }

private:
    cpu_set_t old_;
    int cpu_ = 0;
};

// The processors this process may run on.
inline int cpusAllowed()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Peak resident memory from a mark on: resetPeak() sets the kernel's
// high-water mark to what is resident now, peakSinceResetMB() reads it.
inline void resetPeak()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

inline double statusMegabytes(const char* field)
{
    double kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t n = std::char_traits<char>::length(field);
        while (std::fgets(line, sizeof(line), f))
            if (std::char_traits<char>::compare(line, field, n) == 0) {
                std::sscanf(line + n, " %lf", &kb);
                break;
            }
        std::fclose(f);
    }
    return kb / 1024.0;
}

inline double peakSinceResetMB()
{
    return statusMegabytes("VmHWM:");
}

inline double residentMB()
{
    return statusMegabytes("VmRSS:");
}

// "a / b" as a ratio, or "-" when b is missing.
inline double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

} // namespace bench
