// Runs the benchmarks and then prints, for each pair given, how many times
// slower the first was than the second (CPU time per iteration, steadier than
// real time on a shared machine).
#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name + run.run_name.args] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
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
