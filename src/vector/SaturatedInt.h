// Doubles to int where a damaged record or an extreme zoom can put them out
// of range: converting such a value directly is undefined. NaN becomes 0;
// the rest is held within +-2^29, far past any target, so that two such
// values or a target's offsets still add up inside int.
#pragma once

#include <algorithm>

inline int SaturatedInt(double v)
{
    constexpr double Limit = double(1 << 29);
    return v == v ? int(std::clamp(v, -Limit, Limit)) : 0;
}
