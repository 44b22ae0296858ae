// The water pen's mixing on full-colour pixels. Each pixel p under the pen
// becomes (1 - e) p + e ((1 - c) N + c pen), c the colour share, e the
// effect share, N by the water function:
//   Simple   the mean of the 3 x 3 pixels around p,
//   Spatter  a pixel chosen by chance within 2 pixels of p,
//   Pure     p itself,
//   Diffuse  the mean of the 7 x 7 pixels around p;
// Average replaces p by the mean of the (2d + 1) x (2d + 1) pixels around
// it, d its density. Means take the pixels that lie inside the image. Every
// neighbour is read from the pixels as they were before the mix, never from
// a pixel the same mix already changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum TWaterMode : int32_t { wmSimple = 0, wmSpatter = 1, wmPure = 2, wmDiffuse = 3, wmAverage = 4 };

struct WaterSettings {
    int32_t Mode = wmSimple;
    double Color = 0.14;  // c, 0 .. 1
    double Effect = 0.90;  // e, 0 .. 1
    int32_t Density = 3;  // d of Average, 1 .. 5
    uint8_t Pen[3] = { 0, 0, 0 };  // the pen's colour as blue, green, red
};

// How far around a pixel the mode reads.
int32_t WaterReach(const WaterSettings& settings);

// The pixels a mix reads: columns Left .. Left + Width - 1 of rows Top ..
// Top + Height - 1, 3 bytes a pixel (blue, green, red), as copied from the
// image before the mix; ImageWidth and ImageHeight bound the means.
struct WaterRows {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    std::vector<uint8_t> Pixels;

    const uint8_t* At(int32_t x, int32_t y) const
    {
        return Pixels.data() + (size_t(y - Top) * size_t(Width) + size_t(x - Left)) * 3;
    }
};

// Mixes pixels first .. last of row y into row (a full image row, 3 bytes a
// pixel); the rows must hold every pixel within the mode's reach of them
// that lies inside the image.
void WaterMixRun(const WaterRows& before, int32_t y, int32_t first, int32_t last, const WaterSettings& settings,
    uint8_t* row);
// The same into out, which holds pixel first (a part of a row where it lies).
void WaterMixPixels(const WaterRows& before, int32_t y, int32_t first, int32_t last, const WaterSettings& settings,
    uint8_t* out);
