// A bit per pixel, packed in 64-bit words row by row: the tracer's masks
// that only say yes or no, an eighth the size of a byte map.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class TVectorizerBitRows {
public:
    TVectorizerBitRows(int width, int height)
        : words_(size_t((width + 63) / 64)), bits_(words_ * size_t(height > 0 ? height : 0), 0)
    {
    }

    bool Test(int x, int y) const { return (row(y)[x >> 6] >> (x & 63)) & 1u; }

    // Sets the bits from .. to - 1 of row y.
    void SetRange(int y, int from, int to)
    {
        uint64_t* words = row(y);
        while (from < to) {
            const int bit = from & 63;
            const int count = std::min(64 - bit, to - from);
            const uint64_t mask = count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1) << bit;
            words[from >> 6] |= mask;
            from += count;
        }
    }

    // The first x from from up to to - 1 whose bit is clear, or to.
    int FirstClear(int y, int from, int to) const
    {
        const uint64_t* words = row(y);
        while (from < to) {
            const uint64_t clear = ~words[from >> 6] >> (from & 63);
            if (clear != 0)
                return std::min(to, from + __builtin_ctzll(clear));
            from = (from | 63) + 1;
        }
        return to;
    }

private:
    const uint64_t* row(int y) const { return bits_.data() + size_t(y) * words_; }
    uint64_t* row(int y) { return bits_.data() + size_t(y) * words_; }

    size_t words_;
    std::vector<uint64_t> bits_;
};
