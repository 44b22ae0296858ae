// Expected colours of the 3D mapping end-to-end tests: a one-colour
// fabric mapped at even lightness, and the photograph after the round trip
// through the kit's hue-lightness-saturation space.
#pragma once

#include "platform/kit/KitColor.h"

#include <algorithm>
#include <cstdint>

namespace lumora::test {

// rgbQuad: the fabric colour as the palette stores it (blue first); the
// result as GetPixel gives it (red in the low byte).
inline uint32_t MappedFabricColour(uint32_t rgbQuad)
{
    const uint8_t bgr[3] = { uint8_t(rgbQuad), uint8_t(rgbQuad >> 8), uint8_t(rgbQuad >> 16) };
    uint8_t hls[3], expected[3];
    kit::ConvertColorSpace(bgr, hls, 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
    const double l = hls[1] / 256.0;
    hls[2] = uint8_t(std::min(255.0, hls[2] * 4 * l * (1 - l)));
    kit::ConvertColorSpace(hls, expected, 1, kit::ColorSpaceHls, kit::ColorSpaceBgr);
    return uint32_t(expected[2] | expected[1] << 8 | expected[0] << 16);
}

// bgr: blue, green, red of the photograph.
inline uint32_t PhotoThroughHls(const uint8_t (&bgr)[3])
{
    uint8_t hls[3], back[3];
    kit::ConvertColorSpace(bgr, hls, 1, kit::ColorSpaceBgr, kit::ColorSpaceHls);
    kit::ConvertColorSpace(hls, back, 1, kit::ColorSpaceHls, kit::ColorSpaceBgr);
    return uint32_t(back[2] | back[1] << 8 | back[0] << 16);
}

} // namespace lumora::test
