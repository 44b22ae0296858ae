// Runs the benchmarks and then prints, for each pair given, how many times
// slower the first was than the second: by CPU time (steadier on a shared
// machine; summed over all threads for a benchmark that measures process CPU
// time, as every threaded one here does) and by wall time.
#pragma once

#include "BenchFloors.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Keeps each run's time per iteration by function name plus arguments
// ("BM_X/8", "BM_X/levels:4", "BM_X/capture"): CPU and real time; of repeated runs, their mean. Runs that
// failed are left out.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Cpu, Real };
    explicit RatioReporter(Clock clock = Clock::Cpu) : clock_(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (!run.error_occurred && (single || mean)) {
                const std::string& args = run.run_name.args;
                const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
                cpu[name] = run.GetAdjustedCPUTime();
                real[name] = run.GetAdjustedRealTime();
                times[name] = clock_ == Clock::Cpu ? cpu[name] : real[name];
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // NaN for a run that was not reported.
    double time(const std::string& name) const
    {
        const auto found = times.find(name);
        return found == times.end() ? std::nan("") : found->second;
    }

    std::map<std::string, double> times;  // by the clock chosen
    std::map<std::string, double> cpu;
    std::map<std::string, double> real;

private:
    Clock clock_;
};

// Prints "measured / reference" by CPU and wall time for each pair both of
// whose runs were reported.
inline void printRatios(const RatioReporter& reporter, const std::vector<std::pair<std::string, std::string>>& pairs,
    const char* heading)
{
    std::printf("\n%s (CPU time, all threads; wall time beside):\n", heading);
    for (const auto& [measured, reference] : pairs) {
        const auto mc = reporter.cpu.find(measured), rc = reporter.cpu.find(reference);
        if (mc == reporter.cpu.end() || rc == reporter.cpu.end() || rc->second <= 0)
            continue;
        const double wall = reporter.real.at(reference) > 0 ? reporter.real.at(measured) / reporter.real.at(reference)
                                                           : std::nan("");
        std::printf("  %-44s / %-40s = %6.2fx cpu %6.2fx wall\n", measured.c_str(), reference.c_str(),
            mc->second / rc->second, wall);
    }
}

// pairs: (measured, reference) by function name plus arguments ("BM_X/8").
// With oneCoreFilter, the benchmarks it matches run once more pinned to one
// of the process's processors (the worker pools then use one thread), and
// their ratios are printed again as the one-core figures.
inline int runWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs,
    const std::string& oneCoreFilter = std::string())
{
    benchmark::Initialize(&argc, argv);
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
