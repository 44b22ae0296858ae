// The pixel work of the after-processing tool: shading a full-colour layer
// by a grey pattern tiled from the area's top-left corner (the lightness of
// each pixel moves by (level - 26) x density x 0.0002), and Rearrange, which
// turns a design of at most 52 colours into a pattern of grey levels 2..52.
//
// Invariant: the shading reads every pixel from the open undo step's
// before-state, so a second run over the same step replaces the first
// result instead of adding to it.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"

#include <array>
#include <cstdint>

class TPalette;
class TSarvikBitmap;
class TStatusProgress;
class TUnionBitmap;
class VQWorkArea;

// The level around which a table leaves the lightness as it is.
constexpr int AptNeutralLevel = 26;
// Rearrange needs the design's colours in palette entries up to this one.
constexpr int RearrangeLastEntry = 52;

// The part of the image the shading covers: the work area's bounding
// rectangle (clipped to the image) when it has a mask, else the whole image.
TileRect ShadeArea(const TUnionBitmap& image, const VQWorkArea* workArea);

// Shades the 24-bit image: the work area's selected pixels (all pixels
// without a selection). density is 0..100; neutral is the level that keeps
// the lightness (26 for tables, 125 for the grey of a library item). 0 or
// ErrNoMemory. The progress, when given, counts the rows and is cleared at
// the end.
TMessageCode ShadeWithPattern(TUnionBitmap& image, const VQWorkArea* workArea, const TSarvikBitmap& pattern,
    int density, int neutral = AptNeutralLevel, TStatusProgress* progress = nullptr);
// The grey level of a library item that keeps the lightness.
constexpr int LibraryNeutralLevel = 125;

// The new level of a colour of lightness rank r (0 darkest .. 51).
uint8_t RearrangeLevel(int rank);
// For every pixel value its value after Rearrange, for the palette as the
// usage reordering left it: 0 stays 0, the background 1 becomes 52, entries
// 2..53 go by the lightness rank of their colour; other values stay.
std::array<uint8_t, 256> RearrangeMap(const TPalette& palette);
// Entry 1 black, entries 2..52 the grey ramp 0, 4, 9 ... 240, 245; use colour 52.
void RearrangeGreyPalette(TPalette& palette);
// Remaps the image by map: with a selection every pixel of its bounding
// rectangle is remapped and everything outside it becomes 1; without one the
// whole image is remapped. 0 or ErrNoMemory.
TMessageCode RearrangePixels(TUnionBitmap& image, const VQWorkArea* workArea, const std::array<uint8_t, 256>& map);
