// A plain bitmap of the stripe designer: rows top-down, no padding, 8 bits
// (palette indices) or 24 bits (B, G, R). The part bitmaps, the crossed
// pattern and the turned repeat are kept in it; the hot loops work on its rows.
#pragma once

#include <cstdint>
#include <vector>

struct TStripeRaster {
    int32_t Width = 0;
    int32_t Height = 0;
    int BytesPerPixel = 1;
    std::vector<uint8_t> Pixels;

    // Largest side a stripe bitmap may have.
    static constexpr int32_t MaxSide = 32768;

    // Every pixel 0. False (raster left empty) for a side outside 1..MaxSide.
    bool Create(int32_t width, int32_t height, int bytesPerPixel);
    // As Create, but the pixels are left as they were, for a caller that
    // writes every one: a rebuild of the same size costs no clearing pass.
    bool Reshape(int32_t width, int32_t height, int bytesPerPixel);
    void Clear() { *this = TStripeRaster(); }
    bool Empty() const { return Width <= 0 || Height <= 0; }
    int32_t Stride() const { return Width * BytesPerPixel; }
    uint8_t* Row(int32_t y) { return Pixels.data() + size_t(y) * size_t(Stride()); }
    const uint8_t* Row(int32_t y) const { return Pixels.data() + size_t(y) * size_t(Stride()); }
    // 8 bits: the index; 24 bits: blue x 65536 + green x 256 + red.
    uint32_t Pixel(int32_t x, int32_t y) const;
};
