// Pixel helpers shared by the kit's units (not part of the kit's interface).
//
// Operations on 1- and 4-bit bitmaps unpack them to one index byte a pixel,
// work on that and pack the result again, so that every hot loop deals with
// whole bytes: 1 (indices), 2 (5-5-5), 3 (B,G,R) or 4 (B,G,R,A) a pixel.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kit::detail {

bool validSize(int64_t width, int64_t height);
// Bytes a pixel takes once sub-byte depths are unpacked.
inline int pixelBytes(int bpp) { return bpp <= 8 ? 1 : bpp / 8; }

// Allocates a zero-filled block for width x height at bpp and sets the size
// fields; keeps palette, region and resolutions. ErrorNoMemory on failure.
// Without clear the block's bytes are left undefined, for a caller that
// writes every one of them next.
int allocate(KitBitmap& bmp, int32_t width, int32_t height, int bpp, bool clear = true);
// A new empty bitmap with the fields (palette, resolutions, colours) of `like`.
int makeLike(KitBitmap& out, const KitBitmap& like, int32_t width, int32_t height, int bpp);
void greyPalette(RgbQuad* palette, int bpp);

// 1/4/8-bit packed row <-> one index byte a pixel.
void unpackRow(const uint8_t* row, int bpp, int32_t width, uint8_t* indices);
void packRow(const uint8_t* indices, int bpp, int32_t width, uint8_t* row);
// A 1- or 4-bit bitmap as an 8-bit bitmap of indices, and back.
int expandToIndices(const KitBitmap& src, KitBitmap& out);
int packFromIndices(const KitBitmap& indices, KitBitmap& out, int bpp);

// Any depth -> width x (B,G,R); 16/24/32 from B,G,R (alpha 0 at 32).
void rowToBgr(const KitBitmap& bmp, const uint8_t* row, uint8_t* bgr);
void bgrToRow(const uint8_t* bgr, int bpp, int32_t width, uint8_t* row);

// Nearest palette entry (squared RGB distance, the lowest index on ties),
// cached per colour.
class PaletteMatcher {
public:
    PaletteMatcher(const RgbQuad* palette, int count);
    uint8_t match(uint8_t b, uint8_t g, uint8_t r);

private:
    uint8_t search(uint32_t bgr) const;
    std::vector<RgbQuad> palette_;
    std::vector<uint32_t> keys_;  // colour + 1, 0 = empty slot
    std::vector<uint8_t> values_;
};

// The bytes a fill colour stores at the bitmap's depth (an index for
// palette depths).
std::array<uint8_t, 4> colorBytes(const KitBitmap& bmp, uint32_t color);

} // namespace kit::detail
