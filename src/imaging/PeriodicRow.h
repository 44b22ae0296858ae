// Pieces of the rows of a repeat: a row filled with a period of pixels from
// any phase of it, and a row of mask bytes packed into bits.
#pragma once

#include <cstdint>

// Fills count pixels (bytes each) of row with the period of w pixels, the
// first pixel being pixel `phase` of the period (0 <= phase < w).
void FillPeriodic(uint8_t* row, int32_t count, const uint8_t* period, int32_t w, int32_t phase, int bytes);

// Packs width mask bytes, each 0 or 255, into bits, the first pixel in the
// top bit of the first byte; a set bit for 255.
void PackMaskBytes(const uint8_t* bytes, uint8_t* bits, int32_t width);
