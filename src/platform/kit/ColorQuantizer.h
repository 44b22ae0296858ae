// Palette computation for colour-resolution changes (not part of the kit's
// interface). An image with no more distinct colours than asked gets exactly
// those colours; otherwise a median cut over a 5-5-5 histogram chooses them.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <cstdint>
#include <vector>

namespace kit::detail {

class ColorQuantizer {
public:
    // Gathers the distinct colours of `bmp` in order of first appearance; false
    // (and `colours` incomplete) as soon as there are more than `limit`.
    static bool distinctColors(const KitBitmap& bmp, int limit, std::vector<RgbQuad>& colours);

    // Builds a palette of at most `count` colours for `bmp`.
    explicit ColorQuantizer(const KitBitmap& bmp, int count);
    const std::vector<RgbQuad>& palette() const { return palette_; }
    // Palette index of a colour.
    uint8_t map(uint8_t b, uint8_t g, uint8_t r) const { return lookup_[key(b, g, r)]; }

private:
    static uint32_t key(uint8_t b, uint8_t g, uint8_t r) { return uint32_t(b >> 3) | uint32_t(g >> 3) << 5 | uint32_t(r >> 3) << 10; }
    void histogram(const KitBitmap& bmp);
    void split(int count);
    void buildLookup();

    struct Box {
        int lo[3];
        int hi[3];  // inclusive, per channel b, g, r in 0..31
        uint64_t pixels = 0;
    };
    void shrink(Box& box) const;

    std::vector<uint32_t> count_;
    std::vector<uint64_t> sum_;  // 3 per bin: b, g, r
    std::vector<Box> boxes_;
    std::vector<RgbQuad> palette_;
    std::vector<uint8_t> lookup_;
};

} // namespace kit::detail
