// The colour tests of the selection tool's surface, magic and border
// pieces, and the tolerance windows the magic piece computes from its seed.
// Rows are those of the image model's line access: one palette index per
// pixel on 8-bit images, blue, green, red on 24-bit ones; a colour value is
// 0x00BBGGRR (the seed read by GetPixel has the same form). In a layer-mask
// row a set bit keeps the pixel out.
#pragma once

#include <array>
#include <cstdint>

// Hue (degrees, not wrapped), lightness and saturation windows.
struct THLSBounds {
    double HueMin = 0;
    double HueMax = 0;
    double LightMin = 0;
    double LightMax = 0;
    double SatMin = 0;
    double SatMax = 0;
};

// Blue, green, red minimum, then blue, green, red maximum.
using TRGBBounds = std::array<uint8_t, 6>;

// What the tests compare with: the seed colour, the two windows and the
// multi-colour list (palette indices chosen).
struct TPixelTestSettings {
    uint32_t SeedColor = 0;
    THLSBounds HLS;
    TRGBBounds RGB {};
    std::array<bool, 256> Listed {};
};

// The windows for tolerance p (1..100) around a seed colour 0x00BBGGRR.
TRGBBounds RGBBoundsFor(uint32_t seedColor, int tolerance);
THLSBounds HLSBoundsFor(uint32_t seedColor, int tolerance);

// The hue, lightness and saturation test of one colour; the hue counts
// only for a colour with saturation.
bool HLSInside(const THLSBounds& b, double hue, double lightness, double saturation);

inline uint32_t ColorValueAt(const uint8_t* row, int32_t x)
{
    const uint8_t* p = row + 3 * size_t(x);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

inline bool LayerMaskClear(const uint8_t* maskRow, int32_t x)
{
    return !maskRow || !((maskRow[x >> 3] >> (7 - (x & 7))) & 1);
}

// The pixel tests, as the fills and mask builders call them with a row and
// the layer-mask row (none without a layer mask).
struct IsSeedIndex {
    uint8_t Index;
    bool operator()(const uint8_t* row, const uint8_t*, int32_t x) const { return row[x] == Index; }
};
struct IsNotSeedIndex {
    uint8_t Index;
    bool operator()(const uint8_t* row, const uint8_t*, int32_t x) const { return row[x] != Index; }
};
struct IsListedIndex {
    const std::array<bool, 256>* Listed;
    bool operator()(const uint8_t* row, const uint8_t*, int32_t x) const { return (*Listed)[row[x]]; }
};
struct IsSeedColor {
    uint32_t Color;
    bool operator()(const uint8_t* row, const uint8_t*, int32_t x) const { return ColorValueAt(row, x) == Color; }
};
struct IsNotSeedColor {
    uint32_t Color;
    bool operator()(const uint8_t* row, const uint8_t*, int32_t x) const { return ColorValueAt(row, x) != Color; }
};
struct InRGBRange {
    TRGBBounds Bounds;
    bool operator()(const uint8_t* row, const uint8_t*, int32_t x) const
    {
        const uint8_t* p = row + 3 * size_t(x);
        return p[0] >= Bounds[0] && p[0] <= Bounds[3] && p[1] >= Bounds[1] && p[1] <= Bounds[4] && p[2] >= Bounds[2]
            && p[2] <= Bounds[5];
    }
};
struct InHLSRange {
    THLSBounds Bounds;
    bool operator()(const uint8_t* row, const uint8_t*, int32_t x) const;
};
// The layer forms: the layer-mask bit clear and the plain test passing.
template <class Test>
struct OnLayer {
    Test Plain;
    bool operator()(const uint8_t* row, const uint8_t* maskRow, int32_t x) const
    {
        return LayerMaskClear(maskRow, x) && Plain(row, maskRow, x);
    }
};
