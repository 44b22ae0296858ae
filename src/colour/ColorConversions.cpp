/*
 * Converts colours between RGB bytes, the two packed 32-bit forms and HLS. The arithmetic sits in
 * HLSToRGB and RGBToHLS; the packed variants unpack or pack around them, and the quad variants go
 * through the COLORREF form. The functions share no state.
 */
#include "colour/ColorConversions.h"

#include <algorithm>
#include <cmath>

namespace {

// floor(v x 255) truncated to a byte; out-of-range input wraps like the
// integer truncation it stands for, never overflows.
uint8_t toByte(double v)
{
    double scaled = std::floor(v * 255.0);
    if (!std::isfinite(scaled))
        return 0;
    // Converting a double beyond the range of the integer type is undefined, so the value is
    // bounded before the cast. 0.5 gives 127, and -0.01 gives floor(-2.55) = -3, which wraps to
    // 253.
    scaled = std::clamp(scaled, -1.0e9, 1.0e9);
    return uint8_t(static_cast<int64_t>(scaled) & 0xFF);
}

double hueValue(double m1, double m2, double h)
{
    // One turn is added or taken off at most, which suffices for hues from 0 to 360 shifted by 120
    // either way. The result climbs from m1 to m2 over 60 degrees, holds to 180, falls back by 240
    // and stays at m1.
    if (h > 360.0)
        h -= 360.0;
    else if (h < 0.0)
        h += 360.0;
    if (h < 60.0)
        return m1 + (m2 - m1) * h / 60.0;
    if (h < 180.0)
        return m2;
    if (h < 240.0)
        return m1 + (m2 - m1) * (240.0 - h) / 60.0;
    return m1;
}

} // namespace

void HLSToRGB(double hue, double lightness, double saturation, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    const double m2 = lightness <= 0.5 ? lightness * (1.0 + saturation)
                                       : lightness + saturation - lightness * saturation;
    const double m1 = 2.0 * lightness - m2;
    // Grey has to leave before the hue is used, as it may be NoHue.
    if (saturation == 0.0) {
        red = green = blue = toByte(lightness);
        return;
    }
    // Hue 120 with lightness 0.5 and saturation 1 has m1 = 0 and m2 = 1; the shifted hues 240, 120
    // and 0 then give 0, 255, 0.
    red = toByte(hueValue(m1, m2, hue + 120.0));
    green = toByte(hueValue(m1, m2, hue));
    blue = toByte(hueValue(m1, m2, hue - 120.0));
}

void RGBToHLS(uint8_t red, uint8_t green, uint8_t blue, double& hue, double& lightness, double& saturation)
{
    const double r = red / 255.0;
    const double g = green / 255.0;
    const double b = blue / 255.0;
    const double max = std::max({ r, g, b });
    const double min = std::min({ r, g, b });
    lightness = (max + min) / 2.0;
    // Also keeps black and white away from the divisions below, where max + min or 2 - max - min
    // would be 0.
    if (max == min) {
        saturation = 0.0;
        hue = NoHue;
        return;
    }
    const double d = max - min;
    saturation = lightness <= 0.5 ? d / (max + min) : d / (2.0 - max - min);
    if (r == max)
        hue = (g - b) / d;
    else if (g == max)
        hue = 2.0 + (b - r) / d;
    else
        hue = 4.0 + (r - g) / d;
    hue *= 60.0;
    // Reds leaning to blue come out negative: 255, 0, 128 gives about -30.1, stored as 329.9.
    if (hue < 0.0)
        hue += 360.0;
}

uint32_t HLSToColorRef(double hue, double lightness, double saturation)
{
    uint8_t r, g, b;
    HLSToRGB(hue, lightness, saturation, r, g, b);
    return PackRGB(r, g, b);
}

void ColorRefToHLS(uint32_t colorRef, double& hue, double& lightness, double& saturation)
{
    uint8_t r, g, b;
    UnpackRGB(colorRef, r, g, b);
    RGBToHLS(r, g, b, hue, lightness, saturation);
}

uint32_t HLSToRGBQuad(double hue, double lightness, double saturation)
{
    return ColorRefToRGBQuad(HLSToColorRef(hue, lightness, saturation));
}

void RGBQuadToHLS(uint32_t rgbQuad, double& hue, double& lightness, double& saturation)
{
    ColorRefToHLS(RGBQuadToColorRef(rgbQuad), hue, lightness, saturation);
}

uint32_t PackRGB(int red, int green, int blue)
{
    // Masking keeps a value from spilling into its neighbour: 300 is packed as 44.
    return uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16;
}

void UnpackRGB(uint32_t colorRef, uint8_t& red, uint8_t& green, uint8_t& blue)
{
    red = uint8_t(colorRef);
    green = uint8_t(colorRef >> 8);
    blue = uint8_t(colorRef >> 16);
}

uint32_t RGBQuadToColorRef(uint32_t rgbQuad)
{
    // 0x00112233 becomes 0x00332211. Swapping twice restores the low three bytes, so one function
    // serves both directions.
    return (rgbQuad & 0xFF) << 16 | (rgbQuad & 0xFF00) | (rgbQuad >> 16 & 0xFF);
}

uint32_t ColorRefToRGBQuad(uint32_t colorRef) { return RGBQuadToColorRef(colorRef); }

uint32_t GetContrastColor(uint32_t color)
{
    // The plain sum ignores byte order, so either packed form may be passed. Grey 128 reaches 384
    // and gets black, grey 127 makes 381 and gets white.
    const unsigned sum = (color & 0xFF) + (color >> 8 & 0xFF) + (color >> 16 & 0xFF);
    return sum >= 384 ? 0u : 0xFFFFFFu;
}
