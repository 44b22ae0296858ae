// Helpers shared by the kit's effect units (not part of the kit's interface).
//
// The filters proper work on 24- and 32-bit pixels; the 8-bit path runs them
// on a 24-bit copy of the palette colours and maps the results back.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kit::detail {

inline bool isEffectDepth(int bpp) { return bpp == 8 || bpp == 24 || bpp == 32; }

// Runs band(first, last) over row ranges that together cover 0 .. rows - 1,
// on up to the usable processors (this thread included). Small jobs stay on
// this thread.
void forRowBands(int32_t rows, int64_t workPerRow, const std::function<void(int32_t, int32_t)>& band);

// Runs filter (on a 24- or 32-bit bitmap) on bmp: directly at 24 and 32
// bits; at 8 bits on a 24-bit copy of the colours, whose results then take
// the nearest allowed palette entry (see KitEffects.h).
int onColours(KitBitmap& bmp, const std::function<int(KitBitmap&)>& filter);

// Byte offsets of the columns -before .. width - 1 + after, each clamped to
// the image (edge pixels repeat): entry i is for column i - before.
std::vector<int32_t> clampedColumns(int32_t width, int before, int after, int pixelBytes);

// Row pointers of rows y - before .. y + after, clamped to the image.
void clampedRows(const KitBitmap& bmp, const uint8_t* pixels, int32_t y, int before, int after,
    const uint8_t** rows);

inline uint8_t clampByte(int v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

} // namespace kit::detail
