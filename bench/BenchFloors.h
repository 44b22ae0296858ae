// Helpers for timing against floors the program does not contain: wall and
// summed CPU time of a piece of work, a one-core pin, and the peak memory of
// one stretch of work.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sched.h>
#include <string>
#include <vector>

namespace bench {

// True in the smoke run (LUMORA_BENCH_SMOKE set and not "0"), as ctest runs
// every benchmark: once, on small designs, so that one that crashes shows.
// Its figures mean nothing.
inline bool smokeRun()
{
    const char* value = std::getenv("LUMORA_BENCH_SMOKE");
    return value && *value && std::string(value) != "0";
}

// A design's side, or the same over `divisor` in the smoke run.
inline int32_t smokeSized(int32_t side, int32_t divisor = 10)
{
    return smokeRun() ? std::max<int32_t>(1, side / divisor) : side;
}

// A fixed count of iterations, or one in the smoke run.
inline int smokeIterations(int iterations)
{
    return smokeRun() ? 1 : iterations;
}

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
    double spread = 0;  // of the wall times of repeated runs, relative to their median
};

// The median wall time of `repeats` runs of work, with the median CPU time,
// and the spread of the wall times (largest less smallest, relative to the
// median).
inline Timing timingOf(const std::function<void()>& work, int repeats)
{
    std::vector<double> walls, cpus;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = processCpuSeconds();
        work();
        cpus.push_back(processCpuSeconds() - cpuStart);
        walls.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (walls.empty())
        return Timing {};
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    const auto median = [](const std::vector<double>& v) {
        const size_t n = v.size();
        return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    };
    Timing t { median(walls), median(cpus) };
    t.spread = t.wall > 0 ? (walls.back() - walls.front()) / t.wall : 0;
    return t;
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
