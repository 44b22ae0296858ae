// Nearest palette entry of a colour, for colour data that meets an indexed
// target. Distance is the squared difference of red, green and blue; a tie
// goes to the lower index. Results are remembered in a small direct-mapped
// cache, since designs repeat few colours over many pixels.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <array>
#include <cstdint>

namespace gdi {

class PaletteMatcher {
public:
    PaletteMatcher(const kit::RgbQuad* palette, int count);

    // Index of the entry nearest to the colour given by its blue, green, red bytes.
    uint8_t nearest(uint8_t blue, uint8_t green, uint8_t red);

    // The same search without a cache, for a single colour.
    static uint8_t nearestIn(const kit::RgbQuad* palette, int count, uint8_t blue, uint8_t green, uint8_t red);

private:

    static constexpr int CacheBits = 12;
    const kit::RgbQuad* palette_;
    int count_;
    // Key is 0x01BBGGRR so that an empty slot (0) never matches.
    std::array<uint32_t, 1 << CacheBits> keys_ {};
    std::array<uint8_t, 1 << CacheBits> values_ {};
};

} // namespace gdi
