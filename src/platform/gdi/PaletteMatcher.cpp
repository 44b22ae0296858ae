/*
 * Finds the closest palette entry by a linear scan, with a hashed cache in front that nearest
 * fills as colours turn up.
 */
#include "platform/gdi/PaletteMatcher.h"

#include <algorithm>

namespace gdi {

// The palette is not copied: it must outlive the matcher and stay unchanged, or cached indices go
// stale.
PaletteMatcher::PaletteMatcher(const kit::RgbQuad* palette, int count)
    : palette_(palette)
    , count_(std::clamp(count, 1, 256))
{
}

uint8_t PaletteMatcher::nearest(uint8_t blue, uint8_t green, uint8_t red)
{
    const uint32_t key = 0x01000000u | (uint32_t(blue) << 16) | (uint32_t(green) << 8) | red;
    // The top 12 bits of the product pick one of 4096 slots; colliding colours overwrite each
    // other.
    const uint32_t slot = ((key * 2654435761u) >> (32 - CacheBits));
    if (keys_[slot] != key) {
        keys_[slot] = key;
        values_[slot] = nearestIn(palette_, count_, blue, green, red);
    }
    return values_[slot];
}

uint8_t PaletteMatcher::nearestIn(const kit::RgbQuad* palette, int count, uint8_t blue, uint8_t green, uint8_t red)
{
    count = std::clamp(count, 1, 256);
    int best = 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so entry 0 is taken first.
    int bestDistance = 1 << 30;
    for (int i = 0; i < count; ++i) {
        const kit::RgbQuad& e = palette[i];
        const int db = int(e.blue) - blue;
        const int dg = int(e.green) - green;
        const int dr = int(e.red) - red;
        const int distance = db * db + dg * dg + dr * dr;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
            if (distance == 0)
                break;
        }
    }
    return uint8_t(best);
}

} // namespace gdi
