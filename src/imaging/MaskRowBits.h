#pragma once

#include <cstdint>

// One-bit mask rows, the leftmost pixel in the high bit of each byte.
inline bool MaskBitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80u >> (x & 7))) != 0;
}

inline void ClearMaskBit(uint8_t* row, int32_t x)
{
    row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80u >> (x & 7)));
}
