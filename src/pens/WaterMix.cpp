/*
 * Mixes a run of pixels in one row, reading neighbours from a separate copy and writing to the
 * caller's row. WaterMixRun only turns a full-row pointer into the address of the run's first
 * pixel and hands over to WaterMixPixels. There the mode picks a neighbour colour, which is
 * blended channel by channel and rounded to a byte.
 */
#include "pens/WaterMix.h"

#include "platform/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace {

// The mean of the pixels within reach of (x, y) inside the image.
void waterMean(const WaterRows& before, int32_t x, int32_t y, int32_t reach, double mean[3])
{
    // The window is cut at the image edges, so the divisor varies: at (0, 0) with reach 1 it holds
    // 4 pixels, not 9.
    const int32_t x0 = std::max(0, x - reach), x1 = std::min(before.ImageWidth - 1, x + reach);
    const int32_t y0 = std::max(0, y - reach), y1 = std::min(before.ImageHeight - 1, y + reach);
    double sum[3] = { 0, 0, 0 };
    int32_t count = 0;
    for (int32_t v = y0; v <= y1; ++v) {
        const uint8_t* p = before.At(x0, v);
        for (int32_t u = x0; u <= x1; ++u, p += 3) {
            sum[0] += p[0];
            sum[1] += p[1];
            sum[2] += p[2];
            ++count;
        }
    }
    for (int k = 0; k < 3; ++k)
        mean[k] = count ? sum[k] / count : 0;
}

uint8_t waterByte(double value)
{
    // Clamped while still a long, because the cast alone would wrap 256 to 0.
    return uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

int32_t WaterReach(const WaterSettings& settings)
{
    switch (settings.Mode) {
    case wmSimple:
        return 1;
    case wmSpatter:
        return 2;
    case wmDiffuse:
        return 3;
    case wmAverage:
        return std::clamp(settings.Density, 1, 5);
    default:
        return 0;
    }
}

void WaterMixRun(const WaterRows& before, int32_t y, int32_t first, int32_t last, const WaterSettings& settings,
    uint8_t* row)
{
    WaterMixPixels(before, y, first, last, settings, row + size_t(std::max(first, 0)) * 3);
}

void WaterMixPixels(const WaterRows& before, int32_t y, int32_t first, int32_t last, const WaterSettings& settings,
    uint8_t* row)
{
    const int32_t reach = WaterReach(settings);
    const double c = std::clamp(settings.Color, 0.0, 1.0), e = std::clamp(settings.Effect, 0.0, 1.0);
    for (int32_t x = first; x <= last; ++x) {
        const uint8_t* p = before.At(x, y);
        // Starts as the pixel itself, which Pure and unknown modes keep.
        double n[3] = { double(p[0]), double(p[1]), double(p[2]) };
        switch (settings.Mode) {
        case wmSimple:
        case wmDiffuse:
        case wmAverage:
            waterMean(before, x, y, reach, n);
            break;
        case wmSpatter: {
            // Clamping folds offsets that leave the image onto its edge: at x = 0, offsets -2, -1
            // and 0 all pick column 0.
            const int32_t u = std::clamp(x + platform::Random15() % 5 - 2, 0, before.ImageWidth - 1);
            const int32_t v = std::clamp(y + platform::Random15() % 5 - 2, 0, before.ImageHeight - 1);
            const uint8_t* q = before.At(u, v);
            n[0] = q[0], n[1] = q[1], n[2] = q[2];
            break;
        }
        default:
            break;
        }
        uint8_t* out = row + size_t(x - first) * 3;
        for (int k = 0; k < 3; ++k) {
            // With c 0.14, e 0.9, p 200, N 100 and pen 0 this gives 20 + 0.9 * 86 = 97.4, stored
            // as 97. Average ignores c and e.
            const double mixed = settings.Mode == wmAverage
                ? n[k]
                : (1 - e) * p[k] + e * ((1 - c) * n[k] + c * settings.Pen[k]);
            out[k] = waterByte(mixed);
        }
    }
}
