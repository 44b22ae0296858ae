// For the benchmarks that need a Qt application object: it is made on the
// offscreen platform unless the environment names one, and the benchmarks
// then run with their ratios printed (BenchRatio.h).
#pragma once

#include "BenchRatio.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace bench {

template <typename App>
int runOffscreenWithRatios(int argc, char** argv, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    App app(argc, argv);
    return runWithRatios(argc, argv, pairs);
}

} // namespace bench
