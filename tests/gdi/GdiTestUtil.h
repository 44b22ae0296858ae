// Small bitmaps for the device-context tests.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmap.h"

#include <cstdint>
#include <vector>

namespace gdi::test {

// The fill value is a raw byte that goes into every byte, row padding included, so at 24 bits a
// fill of 7 gives the colour (7, 7, 7). Depths above 8 bits have no colour table and get 0 colors.
inline kit::KitBitmap makeBitmap(int width, int height, int bpp, uint8_t fill = 0)
{
    kit::KitBitmap b;
    b.allocated = true;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = uint16_t(bpp);
    b.bytesPerLine = kit::bytesPerLineFor(width, bpp);
    b.colors = bpp <= 8 ? (1 << bpp) : 0;
    b.pixels.assign(size_t(b.bytesPerLine) * size_t(height), fill);
    return b;
}

// The leftmost pixel is the highest bit of its byte: x = 10 is byte 1 with mask 0x20. The other
// seven pixels in the byte keep their values.
inline void setBit(kit::KitBitmap& b, int x, int y, int v)
{
    uint8_t& byte = b.row(y)[x >> 3];
    const uint8_t mask = uint8_t(0x80 >> (x & 7));
    byte = v ? (byte | mask) : (byte & uint8_t(~mask));
}

inline int bit(const kit::KitBitmap& b, int x, int y) { return (b.row(y)[x >> 3] >> (7 - (x & 7))) & 1; }

// Row y of an 8-bit bitmap as a vector of indices (padding left out).
inline std::vector<int> indices(const kit::KitBitmap& b, int y)
{
    return std::vector<int>(b.row(y), b.row(y) + b.width);
}

inline std::vector<int> bits(const kit::KitBitmap& b, int y)
{
    std::vector<int> v;
    for (int x = 0; x < b.width; ++x)
        v.push_back(bit(b, x, y));
    return v;
}

} // namespace gdi::test
