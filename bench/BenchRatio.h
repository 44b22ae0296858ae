// Runs the benchmarks and then prints, for each pair given, how many times
// slower the first was than the second: by CPU time (steadier on a shared
// machine; summed over all threads for a benchmark that measures process CPU
// time, as every threaded one here does) and by wall time.
//
// Every benchmark runs DefaultRepetitions times unless the command line says
// otherwise (--benchmark_repetitions=N); the ratios are of the medians of the
// repetitions, and each side's spread is printed beside them.
#pragma once

#include "BenchFloors.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

constexpr int DefaultRepetitions = 5;

// The median and the spread (largest less smallest, relative to the median)
// of one benchmark's repetitions.
struct Spread {
    double median = std::nan("");
    double spread = 0;
};

inline Spread spreadOf(std::vector<double> values)
{
    Spread result;
    if (values.empty())
        return result;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    result.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    result.spread = result.median > 0 ? (values.back() - values.front()) / result.median : 0;
    return result;
}

// Keeps each repetition's time per iteration by function name plus arguments
// ("BM_X/8", "BM_X/levels:4", "BM_X/capture"), in CPU and real time; of
// repeated runs, their median and spread. Runs that failed are left out.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Cpu, Real };
    explicit RatioReporter(Clock clock = Clock::Cpu) : clock_(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string& args = run.run_name.args;
            const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
            if (run.run_type == Run::RT_Iteration) {
                cpuRuns_[name].push_back(run.GetAdjustedCPUTime());
                realRuns_[name].push_back(run.GetAdjustedRealTime());
                cpu[name] = spreadOf(cpuRuns_[name]);
                real[name] = spreadOf(realRuns_[name]);
            } else if (run.aggregate_name == "median" && cpuRuns_.count(name) == 0) {
                // Only the aggregates were reported: their median, no spread.
                cpu[name] = Spread { run.GetAdjustedCPUTime(), 0 };
                real[name] = Spread { run.GetAdjustedRealTime(), 0 };
            } else {
                continue;
            }
            times[name] = (clock_ == Clock::Cpu ? cpu[name] : real[name]).median;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median by the clock chosen; NaN for a run that was not reported.
    double time(const std::string& name) const
    {
        const auto found = times.find(name);
        return found == times.end() ? std::nan("") : found->second;
    }

    std::map<std::string, double> times;  // medians by the clock chosen
    std::map<std::string, Spread> cpu;
    std::map<std::string, Spread> real;

private:
    Clock clock_;
    std::map<std::string, std::vector<double>> cpuRuns_;
    std::map<std::string, std::vector<double>> realRuns_;
};

// Prints "measured / reference" of the medians by CPU and wall time for each
// pair both of whose runs were reported, with the spread of each side's CPU
// times (measured / reference) after it.
inline void printRatios(const RatioReporter& reporter, const std::vector<std::pair<std::string, std::string>>& pairs,
    const char* heading)
{
    std::printf("\n%s (medians; CPU time, all threads; wall time beside; spread of the CPU times, measured / "
                "reference):\n",
        heading);
    for (const auto& [measured, reference] : pairs) {
        const auto mc = reporter.cpu.find(measured), rc = reporter.cpu.find(reference);
        if (mc == reporter.cpu.end() || rc == reporter.cpu.end() || !(rc->second.median > 0))
            continue;
        const double referenceWall = reporter.real.at(reference).median;
        const double wall = referenceWall > 0 ? reporter.real.at(measured).median / referenceWall : std::nan("");
        std::printf("  %-44s / %-40s = %6.2fx cpu %6.2fx wall  spread %3.0f%% / %3.0f%%\n", measured.c_str(),
            reference.c_str(), mc->second.median / rc->second.median, wall, mc->second.spread * 100,
            rc->second.spread * 100);
    }
}

// benchmark::Initialize with DefaultRepetitions added where the command line
// names no repetitions. The arguments added must outlive the run: they are
// kept in static storage.
inline void initialize(int* argc, char** argv)
{
    static std::vector<char*> arguments;
    static char repetitions[] = "--benchmark_repetitions=5";
    static_assert(DefaultRepetitions == 5, "the flag above spells the default");
    bool named = false;
    for (int i = 1; i < *argc; ++i)
        named = named || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
    if (named) {
        benchmark::Initialize(argc, argv);
        return;
    }
    arguments.assign(argv, argv + *argc);
    arguments.push_back(repetitions);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    *argc = count;
}

// pairs: (measured, reference) by function name plus arguments ("BM_X/8").
// With oneCoreFilter, the benchmarks it matches run once more pinned to one
// of the process's processors (the worker pools then use one thread), and
// their ratios are printed again as the one-core figures.
inline int runWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs,
    const std::string& oneCoreFilter = std::string())
{
    initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter, pairs, "Ratios");
    if (!oneCoreFilter.empty()) {
        const OneCore pinned;
        std::printf("\nOn one core (cpu %d):\n", pinned.cpu());
        RatioReporter single;
        benchmark::RunSpecifiedBenchmarks(&single, oneCoreFilter);
        printRatios(single, pairs, "Ratios on one core");
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
