// Bitmap life, rows, palette and rectangle copies of the imaging kit.
//
// Every call reports kit::Success or a value below 1 and leaves the bitmap
// as it was when it fails.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <cstddef>
#include <cstdint>

namespace kit {

// Memory types accepted by CreateBitmap; the pixels always live in one
// block, zero-filled unless MemoryNoClear is among the flags (then the bytes
// are undefined until the caller writes them all).
constexpr int MemoryConventional = 1;
constexpr int MemoryNoClear = 128;

// View perspectives: where row 0 of the pixel block lies.
constexpr int32_t TopLeft = 1;
constexpr int32_t TopRight = 2;
constexpr int32_t BottomRight = 3;
constexpr int32_t BottomLeft = 4;

// CombineBitmap flag that copies the source rectangle unchanged.
constexpr int CombineCopy = 288;

// True for the depths the kit holds: 1, 4, 8, 16 (5-5-5), 24 and 32.
bool IsSupportedDepth(int bitsPerPixel);

// Frees `bmp` and makes a zero-filled bitmap (see MemoryNoClear). Depths of up to 8 bits get the
// palette given, or a grey ramp (black to white) without one.
int CreateBitmap(KitBitmap& bmp, int memoryType, int32_t width, int32_t height, int bitsPerPixel,
    const RgbQuad* palette = nullptr);
void FreeBitmap(KitBitmap& bmp);
// dst becomes an independent copy of src (pixels, palette, region, fields).
int CopyBitmap(KitBitmap& dst, const KitBitmap& src);
// dst takes over src's pixels and fields; src is left empty.
int MoveBitmap(KitBitmap& dst, KitBitmap& src);

int BeginRowAccess(KitBitmap& bmp);
int EndRowAccess(KitBitmap& bmp);
// Copies up to `bytes` bytes of the padded row (no more than bytesPerLine).
int GetRow(const KitBitmap& bmp, uint8_t* buffer, int32_t row, size_t bytes);
int PutRow(KitBitmap& bmp, const uint8_t* buffer, int32_t row, size_t bytes);
// Up to `bytes` bytes of row `row` starting at the byte that holds pixel `column`.
int GetPixelData(const KitBitmap& bmp, uint8_t* buffer, int32_t row, int32_t column, size_t bytes);
// Colour of one pixel as 0x00BBGGRR (palette depths give the entry's colour);
// 0 outside the bitmap.
uint32_t GetPixelColor(const KitBitmap& bmp, int32_t row, int32_t column);

// Palette entries first .. first + count - 1 (clipped to 0..255); `entries`
// is indexed from 0 for both.
int GetPalette(const KitBitmap& bmp, int first, int count, RgbQuad* out);
int SetPalette(KitBitmap& bmp, int first, int count, const RgbQuad* entries);

// Copies the w x h rectangle at (sx, sy) of src to (x, y) of dst, clipped to
// both; the depths must agree (the palette of dst is left as it is).
int CombineBitmap(KitBitmap& dst, int32_t x, int32_t y, int32_t w, int32_t h, const KitBitmap& src, int32_t sx,
    int32_t sy, int flags);

// Re-orders the pixel block so that it has the given view perspective; only
// TopLeft is accepted as a target.
int ChangeViewPerspective(KitBitmap& bmp, int32_t perspective);

} // namespace kit
