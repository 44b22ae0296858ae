// Small helpers for the image-operation tests: fill and read union bitmaps
// pixel by pixel through line access.
#pragma once

#include "imaging/UnionBitmap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace opstest {

// Grey ramp palette: entry i is (i, i, i).
inline std::vector<RGBQUAD> greyPalette()
{
    std::vector<RGBQUAD> p(256);
    for (int i = 0; i < 256; ++i)
        p[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    return p;
}

// Writes value(x, y) into every pixel: the index on 8 bits, 0x00BBGGRR on
// 24 bits, bit 0 on 1 bit.
inline void fill(TUnionBitmap& image, const std::function<uint32_t(int32_t, int32_t)>& value)
{
    image.BeginLineAccess();
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* line = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width; ++x) {
            const uint32_t v = value(x, y);
            if (image.BitsPerPixel == 8) {
                line[x] = uint8_t(v);
            } else if (image.BitsPerPixel == 24) {
                line[3 * x] = uint8_t(v >> 16);
                line[3 * x + 1] = uint8_t(v >> 8);
                line[3 * x + 2] = uint8_t(v);
            } else {
                const uint8_t bit = uint8_t(0x80 >> (x & 7));
                line[x >> 3] = (v & 1) ? uint8_t(line[x >> 3] | bit) : uint8_t(line[x >> 3] & ~bit);
            }
        }
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

// The pixel as fill() takes it.
inline uint32_t pixel(TUnionBitmap& image, int32_t x, int32_t y)
{
    image.BeginLineAccess();
    const uint8_t* line = image.ReadLine(y);
    uint32_t v;
    if (image.BitsPerPixel == 8)
        v = line[x];
    else if (image.BitsPerPixel == 24)
        v = uint32_t(line[3 * x]) << 16 | uint32_t(line[3 * x + 1]) << 8 | line[3 * x + 2];
    else
        v = (line[x >> 3] >> (7 - (x & 7))) & 1;
    image.EndLineAccess();
    return v;
}

// Every pixel, row by row.
inline std::vector<uint32_t> pixels(TUnionBitmap& image)
{
    std::vector<uint32_t> all;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            all.push_back(pixel(image, x, y));
    return all;
}

inline int capturedTiles(const TUnionBitmap& image)
{
    const auto& steps = image.UndoManager->Steps;
    return steps.empty() ? 0 : int(steps.back()->BeforeList.size());
}

} // namespace opstest
