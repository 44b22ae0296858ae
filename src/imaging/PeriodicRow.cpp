#include "imaging/PeriodicRow.h"

#include <algorithm>
#include <cstring>

void FillPeriodic(uint8_t* row, int32_t count, const uint8_t* period, int32_t w, int32_t phase, int bytes)
{
    if (count <= 0)
        return;
    int32_t filled = std::min(count, w - phase);
    std::memcpy(row, period + size_t(phase) * bytes, size_t(filled) * bytes);
    if (filled < count) {
        const int32_t more = std::min(count - filled, phase);
        std::memcpy(row + size_t(filled) * bytes, period, size_t(more) * bytes);
        filled += more;
    }
    // filled is a whole number of periods from here on: double it.
    while (filled < count) {
        const int32_t more = std::min(filled, count - filled);
        std::memcpy(row + size_t(filled) * bytes, row, size_t(more) * bytes);
        filled += more;
    }
}

void PackMaskBytes(const uint8_t* bytes, uint8_t* bits, int32_t width)
{
    int32_t x = 0;
    // Eight at a time: the top bit of byte i moves to bit 7 - i of one byte.
    for (; x + 8 <= width; x += 8) {
        uint64_t v;
        std::memcpy(&v, bytes + x, 8);
        v = (v & 0x8080808080808080ull) >> 7;
        bits[x >> 3] = uint8_t((v * 0x8040201008040201ull) >> 56);
    }
    if (x < width) {
        uint8_t last = 0;
        for (int32_t i = x; i < width; ++i)
            if (bytes[i])
                last = uint8_t(last | (0x80 >> (i & 7)));
        bits[x >> 3] = last;
    }
}
