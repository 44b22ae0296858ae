// Fills of one palette index or one colour into a rectangle of rows of a
// memory bitmap or of the document image. Rows go through line access, so
// the document image's tile undo captures the change. The rectangle is
// left, top, right (excluded), bottom (excluded), cut to the bitmap. With a
// mask only pixels whose mask value is 0 are filled, over the whole mask
// from (left, top); right and bottom are then not used.
#pragma once

#include <cstdint>

class QImage;
class TSarvikBitmap;
class TUnionBitmap;

// n pixels of B, G, R from a colour reference (red in the low byte).
void FillRGB24(uint8_t* line, uint32_t colour, int32_t n);

void FillBitmapRect8(TSarvikBitmap& bitmap, uint8_t index, int32_t left, int32_t top, int32_t right, int32_t bottom,
    const QImage* mask = nullptr);
void FillUnionRect8(TUnionBitmap& bitmap, uint8_t index, int32_t left, int32_t top, int32_t right, int32_t bottom,
    const QImage* mask = nullptr);
void FillBitmapRect24(TSarvikBitmap& bitmap, uint8_t red, uint8_t green, uint8_t blue, int32_t left, int32_t top,
    int32_t right, int32_t bottom, const QImage* mask = nullptr);
void FillUnionRect24(TUnionBitmap& bitmap, uint8_t red, uint8_t green, uint8_t blue, int32_t left, int32_t top,
    int32_t right, int32_t bottom, const QImage* mask = nullptr);
