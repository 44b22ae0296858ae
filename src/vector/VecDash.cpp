#include "vector/VecDash.h"

#include <cmath>

namespace {

std::vector<double> sixEntries(const std::array<double, 6>& d)
{
    const auto whole = [&](size_t pair) { return d[2 * pair] != 0 && d[2 * pair + 1] != 0; };
    const bool p1 = whole(0), p2 = whole(1), p3 = whole(2);
    if (p1 && p2 && p3)
        return { d[0], d[1], d[2], d[3], d[4], d[5] };
    if (p1 && p2)
        return { d[0], d[1], d[2] + d[4], d[3] + d[5] };
    if (p1 && p3) {
        // A zero gap joins the dashes beside it, a zero dash the gaps.
        if (d[2] != 0)
            return { d[0], d[1], d[2] + d[4], d[5] };
        return { d[0], d[1] + d[3], d[4], d[5] };
    }
    if (p2 && p3)
        return { d[0] + d[2], d[1] + d[3], d[4], d[5] };
    return { d[0] + d[2] + d[4], d[1] + d[3] + d[5] };
}

} // namespace

std::vector<double> BuildDashArray(const TVecData& object)
{
    if (object.DashStyle != 5)
        return {};
    const std::array<double, 6>& d = object.DashLengths;
    switch (int(std::trunc(object.DashCount))) {
    case 2:
        return { d[0], d[1] };
    case 4:
        if (d[0] != 0 && d[1] != 0 && d[2] != 0 && d[3] != 0)
            return { d[0], d[1], d[2], d[3] };
        return { d[0] + d[2], d[1] + d[3] };
    case 6:
        return sixEntries(d);
    default:
        return {};
    }
}
