// Small bitmaps for the kit tests: a pixel "value" is the palette index at
// palette depths and the colour (v, 2v, 3v) as B,G,R at 24/32 bits, so one
// table of expected values serves every depth.
#pragma once

#include "platform/kit/Kit.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace kittest {

inline int valueMask(int bpp) { return bpp >= 8 ? 0xFF : (1 << bpp) - 1; }

inline void setValue(kit::KitBitmap& b, int x, int y, int v)
{
    uint8_t* row = b.row(y);
    switch (b.bitsPerPixel) {
    case 1:
        if (v & 1)
            row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        else
            row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
        break;
    case 4:
        row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | (v & 15)) : uint8_t((row[x >> 1] & 0x0F) | (v << 4));
        break;
    case 8:
        row[x] = uint8_t(v);
        break;
    default: {
        const int n = b.bitsPerPixel / 8;
        row[x * n] = uint8_t(v);
        row[x * n + 1] = uint8_t(v * 2);
        row[x * n + 2] = uint8_t(v * 3);
    }
    }
}

inline int value(const kit::KitBitmap& b, int x, int y)
{
    const uint8_t* row = b.row(y);
    switch (b.bitsPerPixel) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
    case 8: return row[x];
    default: {
        const int n = b.bitsPerPixel / 8;
        const uint8_t* p = row + x * n;
        return (p[1] == uint8_t(p[0] * 2) && p[2] == uint8_t(p[0] * 3)) ? p[0] : -1;
    }
    }
}

// A bitmap whose rows hold the values given, row by row.
inline kit::KitBitmap make(int bpp, int w, int h, std::initializer_list<int> values)
{
    kit::KitBitmap b;
    EXPECT_EQ(kit::CreateBitmap(b, kit::MemoryConventional, w, h, bpp), kit::Success);
    int i = 0;
    for (int v : values) {
        setValue(b, i % w, i / w, v & valueMask(bpp));
        ++i;
    }
    return b;
}

inline std::vector<int> values(const kit::KitBitmap& b)
{
    std::vector<int> out;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            out.push_back(value(b, x, y));
    return out;
}

inline std::vector<int> masked(std::vector<int> v, int bpp)
{
    for (int& x : v)
        x &= valueMask(bpp);
    return v;
}

inline void setBgr(kit::KitBitmap& b, int x, int y, uint8_t bl, uint8_t g, uint8_t r)
{
    uint8_t* p = b.row(y) + x * (b.bitsPerPixel / 8);
    p[0] = bl;
    p[1] = g;
    p[2] = r;
}

inline uint32_t bgrAt(const kit::KitBitmap& b, int x, int y)
{
    const uint8_t* p = b.row(y) + x * (b.bitsPerPixel / 8);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

} // namespace kittest
