// The brush dabs: one stamp of the pen's footprint at an image point, written
// row by row into the tiles where the pixels lie (TBrushDabWriter), with
// protected colours, the view mask and the layer mask honoured as the
// painting iterator's variant says. Pixels outside the image are clipped row
// by row. A size or shape without a stamp draws nothing.
#pragma once

#include <cstdint>

class LineItr;
class TBrushStamps;
class TUnionBitmap;

struct TDabSettings {
    const TBrushStamps* Stamps = nullptr;
    int32_t Shape = 0;
    bool Protect = false;
    // 8-bit images with the colour selection on: 256 flags, non-zero for the
    // chosen palette indices; a pixel is painted only over a chosen colour.
    // None paints everywhere (and full-colour images never select).
    const uint8_t* ChosenColours = nullptr;
};

// The plain brush: writes value (a palette index, or a COLORREF on 24-bit
// images) at every stamp pixel. False, with nothing drawn, when the
// iterator's line access cannot begin.
bool PaintBrushDab(LineItr& itr, int32_t x, int32_t y, int32_t value, int32_t size, const TDabSettings& settings);

// The crayon's threshold: base / max(size, 1), the base 5000, 12000, 18000,
// 24000 for densities 1..4 and 30000 for any other.
int32_t CrayonThreshold(int32_t density, int32_t size);
// The crayon: as the plain brush, but each covered pixel inside the image
// draws one number of the program's 0..32767 generator and is written only
// when the number is below the threshold.
bool PaintCrayonDab(
    LineItr& itr, int32_t x, int32_t y, int32_t value, int32_t size, int32_t threshold, const TDabSettings& settings);

// The mask brush: writes the view mask directly (no protect, no selection):
// 8-bit masks take 15, or 0 when erasing; 1-bit masks set, or clear, the bit
// of each pixel (most significant bit first). False when line access on the
// mask cannot begin.
bool PaintMaskDab(TUnionBitmap& mask, int32_t x, int32_t y, int32_t size, const TBrushStamps& stamps, int32_t shape,
    bool erase);

// The colour of a position 0..maxPressure on the run from the first to the
// second colour (COLORREFs), channel by channel in unsigned arithmetic.
uint32_t SpreadColour(uint32_t first, uint32_t second, uint32_t position, uint32_t maxPressure);
