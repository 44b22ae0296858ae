// Whole pixels from scaled coordinates, for the paints and the stretches.
#pragma once

#include <cstdint>

// Truncation toward zero, kept inside int range for absurd scales and sizes.
inline int32_t truncated(double v)
{
    if (!(v > double(INT32_MIN / 2)))
        return INT32_MIN / 2;
    return v < double(INT32_MAX / 2) ? int32_t(v) : INT32_MAX / 2;
}

inline int32_t rounded(double v)
{
    return truncated(v + 0.5);
}
