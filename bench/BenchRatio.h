// Runs the benchmarks and then prints, for each pair given, how many times
// slower the first was than the second (CPU time per iteration, steadier than
// real time on a shared machine).
#pragma once

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Keeps each run's time per iteration by function name plus arguments
// ("BM_X/8"): CPU time (steadier on a shared machine) or real time; of
// repeated runs, their mean. Runs that failed are left out.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Cpu, Real };
    explicit RatioReporter(Clock clock = Clock::Cpu) : clock_(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (!run.error_occurred && (single || mean))
                times[run.run_name.function_name + run.run_name.args] =
                    clock_ == Clock::Cpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // NaN for a run that was not reported.
    double time(const std::string& name) const
    {
        const auto found = times.find(name);
        return found == times.end() ? std::nan("") : found->second;
    }

    std::map<std::string, double> times;

private:
    Clock clock_;
};

// pairs: (measured, reference) by function name plus arguments ("BM_X/8").
inline int runWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (CPU time: the machine may be shared):\n");
    for (const auto& [measured, reference] : pairs) {
        const auto m = reporter.times.find(measured);
        const auto r = reporter.times.find(reference);
        if (m == reporter.times.end() || r == reporter.times.end() || r->second <= 0)
            continue;
        std::printf("  %-44s / %-40s = %6.2fx\n", measured.c_str(), reference.c_str(), m->second / r->second);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
