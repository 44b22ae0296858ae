// The pixel work of the grouping workspace on its 24-bit images, with no
// widget: grouping a full-colour image into chosen colours, the two-colour
// halftone, the softened halftone source, and the colour reads the pickers
// and the grouped-image test need. Colours are 0x00BBGGRR; a 24-bit pixel
// holds blue, green, red.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class TStatusProgress;
class TUnionBitmap;
class VQWorkArea;

// The shade table's room: grouping takes at most this many colours.
constexpr int MaxGroupingColors = 100;
// Shade levels of a grouping colour: 0 itself, even levels toward white,
// odd ones toward black.
constexpr int GroupingShadeLevels = 10;
// More distinct colours than this on the middle row: not a grouped image.
constexpr int GroupedRowColorLimit = 50;

using TPixel3 = std::array<uint8_t, 3>;  // blue, green, red

inline TPixel3 PixelOfColor(uint32_t c)
{
    return { uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c) };
}
inline uint32_t ColorOfPixel(const uint8_t* p)
{
    return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
}

// Channel value v of a colour at shade level k.
int ShadeChannel(int v, int level);

// Repaints every pixel with the chosen colour nearest to its softened value
// (each colour also at its lighter and darker shades), then evens out the
// groups from the least sure pixels to the surest. The image is worked
// row by row in place; the pixels' classes wait in a bitmap of their own
// that keeps two rows of tiles in memory and pages the rest. False, with
// nothing changed, for an empty list, more than MaxGroupingColors colours,
// an image that is not 24-bit, or lines that cannot be read.
bool GroupImageColors(TUnionBitmap& image, const std::vector<uint32_t>& colours, TStatusProgress* progress);

// Where the pixel's projection falls on the segment first..last (0 at first,
// 1 at last); 0 when the two are equal.
double ProjectOnColorSegment(const TPixel3& pixel, const TPixel3& first, const TPixel3& last);

// Replaces the target's pixels of the listed colours (inside the work area
// when it has a selection) by a dither between the first and the last
// colour, following the tone of `source` (same size). `spread` 0 spreads
// the full error, 1 none. Nothing for an empty list or sizes that differ.
bool HalftoneImage(TUnionBitmap& target, TUnionBitmap& source, const VQWorkArea* area,
    const std::vector<uint32_t>& colours, float spread);

// `target` (same size, 24-bit) becomes `source` softened by a 3x3 box, the
// mean of the neighbours inside the image.
bool SoftenImage(TUnionBitmap& source, TUnionBitmap& target);

// Distinct colours of row y, counted up to limit + 1; -1 when the row
// cannot be read.
int CountRowColors(TUnionBitmap& image, int32_t y, int limit);

// Mean colour of the rectangle between two corners (any order), inclusive,
// clamped to the image; white comes back as 0xFEFEFE; 0 when no pixel is
// covered; none when the lines cannot be read.
std::optional<uint32_t> AverageRectColor(TUnionBitmap& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Makes the line reads of AverageRectColor fail; tests set it.
extern std::function<bool()> GroupingLineReadFails;

// Distinct colours of the half-open rectangle between two corners (any
// order), clamped to the image, in order of first occurrence row by row;
// white left out when `skipWhite`.
std::vector<uint32_t> RectColors(TUnionBitmap& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool skipWhite);
