// A raster the vectorizer works on: packed rows, top row first, 8 bits per
// pixel (palette indices, or the work masks) or 24 bits (blue, green, red).
#pragma once

#include <cstdint>
#include <vector>

struct TVectorizerImage {
    TVectorizerImage() = default;
    TVectorizerImage(int width, int height, int bitsPerPixel)
        : Width(width), Height(height), BitsPerPixel(bitsPerPixel), Stride(width * (bitsPerPixel / 8)),
          Bits(size_t(Stride) * size_t(height), 0)
    {
    }

    uint8_t* Row(int y) { return Bits.data() + size_t(y) * size_t(Stride); }
    const uint8_t* Row(int y) const { return Bits.data() + size_t(y) * size_t(Stride); }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
    void Fill(uint8_t value) { Bits.assign(Bits.size(), value); }

    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 8;
    int Stride = 0;
    std::vector<uint8_t> Bits;
};
