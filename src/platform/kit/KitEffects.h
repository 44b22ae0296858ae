// The imaging kit's effect filters: point operations, neighbourhood filters
// and the predefined 3x3 spatial filters.
//
// Every call works in place on 8-, 24- and 32-bit bitmaps (other depths give
// ErrorBadArgument), returns kit::Success (1) or a value below 1 and leaves
// the bitmap as it was when it fails. At 24 and 32 bits each of blue, green
// and red is filtered on its own (alpha is kept).
//
// Common rules:
// - Neighbourhoods reach past the image by repeating the edge pixels.
// - Results are clamped to 0..255.
// - An n x n window runs from -n/2 to n - 1 - n/2 about the pixel (so an even
//   window reaches one further up and left).
// - 8-bit bitmaps are filtered in the colours of their palette entries; each
//   result colour takes the nearest palette entry among 1 .. colors - 1 (all
//   256 when colors is below 2), ties to the lower entry. A pixel whose colour
//   the filter leaves unchanged keeps its index. The palette never changes.
//
// Formulas (p the pixel, m the 3x3 mean rounded to nearest):
// - Sharpen: p + (p - m) * pct / 100 for pct >= 0; p + (m - p) * |pct| / 1000
//   below 0, so -1000 is the 3x3 mean (quotients truncate toward zero).
// - Average: the rounded n x n mean. Median: the lower middle of the n x n
//   values.
// - Emboss: 128 + depth / 100 * (p(-d) - p(+d)) with d the unit step of the
//   direction (0 North, 1 North-East ... 7 North-West; North is up).
// - Add noise: an offset uniform in -L..L, L = level * 255 / 1000, drawn from
//   the program's random source (platform::Random15); channel 0 adds the same
//   offset to blue, green and red, 1 red only, 2 green only, 3 blue only.
// - Intensity detect: with channel flags 0 the grey (299 R + 587 G + 114 B
//   over 1000) inside low..high makes the pixel the in colour, else the out
//   colour; otherwise each flagged channel (0x1 red, 0x10 green, 0x100 blue)
//   takes its part of the in colour when inside low..high, else of the out
//   colour, and the other channels stay. Colours are 0x00BBGGRR.
// - Solarize: values above the threshold become 255 - value.
// - Posterize: n levels per channel, level k = value * n / 256 shown as
//   k * 255 / (n - 1).
// - Mosaic: aligned tiles from the top left, each the rounded mean of its
//   pixels.
// - Grey scale: (R * red + G * green + B * blue + 500) / 1000 in every channel.
// - Spatial filters, by number (3x3 kernels, rows top to bottom):
//   8..15 gradient by compass kernels N, NE, E, SE, S, SW, W, NW (N is
//   1 1 1 / 1 -2 1 / -1 -1 -1, the others its turns by 45 degrees);
//   16 Laplacian 0 -1 0 / -1 4 -1 / 0 -1 0; 17 -1 -1 -1 / -1 8 -1 / -1 -1 -1;
//   18 1 -2 1 / -2 4 -2 / 1 -2 1; 19 diagonal -1 0 -1 / 0 4 0 / -1 0 -1;
//   20 horizontal 0 -1 0 / 0 2 0 / 0 -1 0; 21 vertical 0 0 0 / -1 2 -1 / 0 0 0;
//   22, 23 Sobel horizontal -1 -2 -1 / 0 0 0 / 1 2 1 and vertical (turned);
//   24, 25 Prewitt likewise with 1 in place of 2;
//   26..28 shift and difference: pixel minus its upper left, left or upper
//   neighbour plus 128;
//   29..32 line segment horizontal -1 -1 -1 / 2 2 2 / -1 -1 -1, vertical,
//   left-to-right diagonal 2 -1 -1 / -1 2 -1 / -1 -1 2 and right-to-left.
//
// Neighbourhood filters split their rows over the usable processors.
#pragma once

#include "platform/kit/KitBitmap.h"

#include <cstdint>

namespace kit {

constexpr int FirstSpatialFilter = 8;
constexpr int LastSpatialFilter = 32;

int IntensityDetect(KitBitmap& bmp, int low, int high, uint32_t inColor, uint32_t outColor, uint32_t channels);
int Solarize(KitBitmap& bmp, int threshold);
int Posterize(KitBitmap& bmp, int levels);                 // 2..256
int Mosaic(KitBitmap& bmp, int tileSize);                  // >= 1
int AverageFilter(KitBitmap& bmp, int size);               // 1..255
int MedianFilter(KitBitmap& bmp, int size);                // 1..255
int Sharpen(KitBitmap& bmp, int percent);                  // -1000..1000
int AddNoise(KitBitmap& bmp, int level, int channel);      // 0..1000, 0..3
int Emboss(KitBitmap& bmp, int direction, int depth);      // 0..7, 0..1000
int SpatialFilter(KitBitmap& bmp, int filterNumber);       // 8..32
int GrayScale(KitBitmap& bmp, int red, int green, int blue);  // thousandths
// dst = clamp(dst + add) channel by channel; both of one size and depth.
int AddBitmaps(KitBitmap& dst, const KitBitmap& add);

} // namespace kit
