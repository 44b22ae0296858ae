// Row kernels of the blits: one loop per (raster operation, target depth,
// source kind, sampling), all resolved at compile time. A kernel combines n
// target pixels from the start of a target run with the source pixels that
// the sampler names, and never reads or writes outside those pixels.
#pragma once

#include "platform/gdi/PaletteMatcher.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace gdi::kernels {

// Raster operations on stored bytes (indices, colour bytes or single bits).
struct OpCopy {
    static uint8_t apply(uint8_t, uint8_t s) { return s; }
};
struct OpNotCopy {
    static uint8_t apply(uint8_t, uint8_t s) { return uint8_t(~s); }
};
struct OpPaint {
    static uint8_t apply(uint8_t d, uint8_t s) { return d | s; }
};
struct OpAnd {
    static uint8_t apply(uint8_t d, uint8_t s) { return d & s; }
};
struct OpInvert {
    static uint8_t apply(uint8_t d, uint8_t s) { return d ^ s; }
};

// Samplers: the source column of target pixel k of the run.
struct Straight {
    int first;
    int operator()(int k) const { return first + k; }
};
struct Mapped {
    const int* columns;
    int operator()(int k) const { return columns[k]; }
};

inline int bitAt(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Sources read as palette indices (8-bit targets).
struct IndexFromIndex {
    const uint8_t* row;
    uint8_t operator()(int x) const { return row[x]; }
};
struct IndexFromBit {
    const uint8_t* row;
    uint8_t index[2];
    uint8_t operator()(int x) const { return index[bitAt(row, x)]; }
};
template <int SourceBytes>
struct IndexFromColour {
    const uint8_t* row;
    PaletteMatcher* matcher;
    uint8_t operator()(int x) const
    {
        const uint8_t* p = row + SourceBytes * x;
        return matcher->nearest(p[0], p[1], p[2]);
    }
};

// Sources read as B,G,R bytes (24- and 32-bit targets).
template <int SourceBytes>
struct ColourFromColour {
    const uint8_t* row;
    const uint8_t* operator()(int x) const { return row + SourceBytes * x; }
};
struct ColourFromIndex {
    const uint8_t* row;
    const uint8_t* table;  // 256 entries of 4 bytes B,G,R,0
    const uint8_t* operator()(int x) const { return table + 4 * row[x]; }
};
struct ColourFromBit {
    const uint8_t* row;
    const uint8_t* table;  // 2 entries of 4 bytes: clear bit, set bit
    const uint8_t* operator()(int x) const { return table + 4 * bitAt(row, x); }
};

// Sources read as single bits (1-bit targets).
struct BitFromBit {
    const uint8_t* row;
    uint8_t operator()(int x) const { return uint8_t(bitAt(row, x)); }
};
struct BitFromIndex {
    const uint8_t* row;
    const uint8_t* bitOfIndex;  // 256 entries of 0 or 1
    uint8_t operator()(int x) const { return bitOfIndex[row[x]]; }
};
template <int SourceBytes>
struct BitFromColour {
    const uint8_t* row;
    uint32_t background;  // B | G << 8 | R << 16
    uint8_t operator()(int x) const
    {
        const uint8_t* p = row + SourceBytes * x;
        return uint8_t((uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16) == background);
    }
};

template <class Op, class Source, class Sampler>
void indexRow(uint8_t* d, int n, const Source& source, Sampler sample)
{
    for (int k = 0; k < n; ++k)
        d[k] = Op::apply(d[k], source(sample(k)));
}

// Targets of 4 bytes a pixel are opaque: their fourth byte becomes 0xFF.
template <int TargetBytes, class Op, class Source, class Sampler>
void colourRow(uint8_t* d, int n, const Source& source, Sampler sample)
{
    for (int k = 0; k < n; ++k) {
        const uint8_t* s = source(sample(k));
        uint8_t* p = d + TargetBytes * k;
        if constexpr (TargetBytes == 4 && std::is_same_v<Op, OpCopy>) {
            const uint32_t v = uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | 0xFF000000u;
            std::memcpy(p, &v, 4);
        } else {
            p[0] = Op::apply(p[0], s[0]);
            p[1] = Op::apply(p[1], s[1]);
            p[2] = Op::apply(p[2], s[2]);
            if constexpr (TargetBytes == 4)
                p[3] = 0xFF;
        }
    }
}

// x0 is the target column of the first pixel: bits are addressed in the row.
template <class Op, class Source, class Sampler>
void bitRow(uint8_t* row, int x0, int n, const Source& source, Sampler sample)
{
    for (int k = 0; k < n; ++k) {
        const int x = x0 + k;
        uint8_t& byte = row[x >> 3];
        const uint8_t mask = uint8_t(0x80u >> (x & 7));
        const uint8_t d = (byte & mask) ? 1 : 0;
        if (Op::apply(d, source(sample(k))) & 1)
            byte |= mask;
        else
            byte &= uint8_t(~mask);
    }
}

} // namespace gdi::kernels
