#pragma once

#include <cstdint>
#include <cstring>

// One-bit mask rows, the leftmost pixel in the high bit of each byte.
inline bool MaskBitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80u >> (x & 7))) != 0;
}

inline void ClearMaskBit(uint8_t* row, int32_t x)
{
    row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80u >> (x & 7)));
}

// Sets bits [x0, x1) of a row, whole bytes at once.
inline void SetMaskBits(uint8_t* row, int32_t x0, int32_t x1)
{
    for (; x0 < x1 && (x0 & 7); ++x0)
        row[x0 >> 3] |= uint8_t(0x80u >> (x0 & 7));
    const int32_t wholeEnd = x1 & ~7;
    if (x0 < wholeEnd) {
        std::memset(row + (x0 >> 3), 0xFF, size_t((wholeEnd - x0) >> 3));
        x0 = wholeEnd;
    }
    for (; x0 < x1; ++x0)
        row[x0 >> 3] |= uint8_t(0x80u >> (x0 & 7));
}
