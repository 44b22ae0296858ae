// Laying the stripe pattern into a design: the whole run over the current
// image, turned by an angle, and the turned single repeat with its mask for
// the floating paste.
#pragma once

#include "foundation/MessageCode.h"
#include "weave/StripeRaster.h"

#include <array>
#include <cstdint>

class TUnionBitmap;

// The pattern pixel shown at image (x, y) when the pattern is turned by
// angle degrees counter-clockwise; the pattern repeats without end.
uint32_t GetRotatedPixel(const TStripeRaster& pattern, int32_t x, int32_t y, int angle);

// Writes the pattern turned by angle into every pixel of image (8 bits:
// indices; 24 bits: B, G, R). On 8 bits the entries flagged in protect (when
// given) keep their pixels. Every written pixel is made opaque in mask (8-bit
// byte 0, or its 1-bit bit cleared). 0 or 0x40000010.
TMessageCode RunStripesWhole(TUnionBitmap& image, TUnionBitmap* mask, const TStripeRaster& pattern, int angle,
    const std::array<bool, 256>* protect);

// The pattern turned by angle and the floating mask of it: 8 bits: 255 where
// the turned pixel is 0 (outside), else 0; 24 bits: the corners take a colour
// no pattern pixel has and the mask (one byte a pixel here) is 255 there.
bool MakeOneRepeat(const TStripeRaster& pattern, int angle, TStripeRaster& turned, TStripeRaster& mask);
