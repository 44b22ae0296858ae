// Whole-bitmap geometry of the imaging kit: flip, mirror, rotate, resize.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <cstdint>

namespace kit {

// Resize flags.
constexpr int ResizeNearest = 0;
constexpr int ResizeResample = 2;

// Rotate flag: the bitmap grows to hold the whole rotated image.
constexpr int RotateResize = 1;

// Top row becomes the bottom row.
int Flip(KitBitmap& bmp);
// Left column becomes the right column.
int Reverse(KitBitmap& bmp);

// Rotates about the centre by `angle` hundredths of a degree, clockwise as
// seen on screen (rows top-down). Without RotateResize the size stays and
// what leaves the bitmap is cut off. Uncovered pixels get `fillColor`
// (0x00BBGGRR, or a palette-index colour). Quarter turns are exact.
int Rotate(KitBitmap& bmp, int32_t angle, int flags, uint32_t fillColor);

// Scales to width x height. ResizeNearest takes pixel floor(x * old / new);
// ResizeResample averages (a tent filter widened when shrinking); palette
// depths are averaged in colour and mapped back to the nearest entry.
int Resize(KitBitmap& bmp, int32_t width, int32_t height, int flags);

} // namespace kit
