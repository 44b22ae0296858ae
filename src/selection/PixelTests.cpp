/*
 * Turns a seed colour and a percentage tolerance into windows per channel, and tests pixels
 * against the hue, lightness and saturation ones. The hue window is left unwrapped when built and
 * is wrapped only in the test, so the two must change together.
 */
#include "selection/PixelTests.h"

#include "colour/ColorConversions.h"

#include <algorithm>

TRGBBounds RGBBoundsFor(uint32_t seedColor, int tolerance)
{
    const int p = std::clamp(tolerance, 1, 100);
    // Blue in the low byte, then green and red.
    const uint32_t c = RGBQuadToColorRef(seedColor);
    // Half the window, rounded down: tolerance 10 gives 12, so a channel of 100 accepts 88 to 112,
    // while one of 5 accepts 0 to 25. At most 127, so a window can't overrun both ends.
    const int t = 255 * p / 200;
    TRGBBounds b {};
    for (int i = 0; i < 3; ++i) {
        const int v = int((c >> (8 * i)) & 0xFF);
        int low = v - t, high = v + t;
        // A window that would leave 0..255 keeps its width at the edge.
        if (v - t < 0) {
            low = 0;
            high = 255 * p / 100;
        } else if (v + t > 255) {
            low = 255 * (100 - p) / 100;
            high = 255;
        }
        b[size_t(i)] = uint8_t(low);
        b[size_t(i) + 3] = uint8_t(high);
    }
    return b;
}

THLSBounds HLSBoundsFor(uint32_t seedColor, int tolerance)
{
    const int p = std::clamp(tolerance, 1, 100);
    double h = 0, l = 0, s = 0;
    ColorRefToHLS(seedColor, h, l, s);
    const double t = 0.005 * p;
    auto window = [p, t](double v, double& low, double& high) {
        low = v - t;
        high = v + t;
        if (low < 0) {
            low = 0;
            high = 0.01 * p;
        } else if (high > 1) {
            low = 0.01 * (100 - p);
            high = 1;
        }
    };
    THLSBounds b;
    // Hue 10 with tolerance 10 gives -8 to 28, which HLSInside reads as 352 and up or 28 and
    // below.
    b.HueMin = h - 360.0 * 0.005 * p;
    b.HueMax = h + 360.0 * 0.005 * p;
    window(l, b.LightMin, b.LightMax);
    window(s, b.SatMin, b.SatMax);
    return b;
}

bool HLSInside(const THLSBounds& b, double hue, double lightness, double saturation)
{
    // A grey has no meaningful hue, so it is judged by lightness and saturation alone.
    if (saturation > 0) {
        bool hueInside;
        if (b.HueMin < 0)
            hueInside = hue >= b.HueMin + 360 || hue <= b.HueMax;
        else if (b.HueMax >= 360)
            hueInside = hue >= b.HueMin || hue <= b.HueMax - 360;
        else
            hueInside = hue >= b.HueMin && hue <= b.HueMax;
        if (!hueInside)
            return false;
    }
    return lightness >= b.LightMin && lightness <= b.LightMax && saturation >= b.SatMin && saturation <= b.SatMax;
}

bool InHLSRange::operator()(const uint8_t* row, const uint8_t*, int32_t x) const
{
    const uint8_t* p = row + 3 * size_t(x);
    double h = 0, l = 0, s = 0;
    // The row stores blue first, hence the reversed indices.
    RGBToHLS(p[2], p[1], p[0], h, l, s);
    return HLSInside(Bounds, h, l, s);
}
