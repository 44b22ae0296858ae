// Composing whole layers into one another, tile by tile on level 0: the
// before and after composites, merging and flattening.
//
// Masks: 0 covers, all bits set is transparent; in between the bits of the
// mask choose (target AND mask) OR (layer AND NOT mask). 8-bit layers take
// 8-bit masks, 24-bit layers 1-bit masks. These operations mark the tiles
// they write changed and capture nothing for undo: callers record first.
#pragma once

#include "imaging/UnionBitmap.h"

#include <cstdint>

namespace compose {

// The background of 8-bit designs: palette entry 1.
constexpr uint32_t DesignBackground = 0x01000001;

// The mask value that lets everything below show.
constexpr uint32_t TransparentValue(bool eightBit)
{
    return eightBit ? 0x010000FFu : 0xFFFFFFu;
}

// Every tile becomes blank in the colour, without reading or writing pixels.
void ResetToBackground(TUnionBitmap& bitmap, uint32_t color);

// target := image (equal size and depth); blank tiles become fills of the
// image's background colour.
bool CopyLayer(TUnionBitmap& target, TUnionBitmap& image);

// target := image where mask covers; without a mask, a plain copy. A
// progress follows the tiles merged.
bool MergeLayer(TUnionBitmap& target, TUnionBitmap& image, TUnionBitmap* mask, TStatusProgress* progress = nullptr);

// target := target AND mask: the result covers where either covers.
bool AndMask(TUnionBitmap& target, TUnionBitmap& mask);

} // namespace compose
