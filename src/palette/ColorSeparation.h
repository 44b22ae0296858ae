// Colour separation of an 8-bit layer image: every selected pixel whose
// palette index is not kept becomes index 1; with an overlap o each kept
// colour spreads o pixels each way, and a selected result pixel takes the
// colour of the last kept, selected source pixel in raster order within o
// pixels horizontally and vertically (1 when there is none). Unselected
// pixels keep their colour and nothing leaves the area rectangle.
//
// The sources are the image's pixels as they are when the separation starts:
// one pass down the area reads each source row before any result row at or
// below it is written. A tile is captured into the caller's open undo step
// (and marked changed) only when one of its bytes changes.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"

#include <array>
#include <cstdint>

class TSarvikBitmap;
class TUnionBitmap;
class VQWorkArea;

// 1 for each palette index of the separation set.
using SeparationSet = std::array<uint8_t, 256>;

constexpr int SeparationMaxOverlap = 5;

// The work area's bounding rectangle (clipped to the image) when it has a
// mask, else the whole image.
TileRect SeparationArea(const TUnionBitmap& image, const VQWorkArea* workArea);

// Separates the area in place; overlap is clamped to 0..5. 0, or ErrNoMemory
// when a tile cannot be brought into memory or read back from the page file
// (pixels may then be partly written; the caller takes its undo step back).
// changed, when given, tells whether any pixel changed.
TMessageCode SeparateColors(TUnionBitmap& image, const VQWorkArea* workArea, const SeparationSet& keep, int overlap,
    bool* changed = nullptr);

// The separation sheet of the area: an 8-bit bitmap of the area's size whose
// pixel is 255 (white) where the image holds index 1 or the pixel is not
// selected, else 0 (black); its palette is the image's. 0 or ErrNoMemory.
TMessageCode MakeSeparationSheet(TUnionBitmap& image, const VQWorkArea* workArea, TSarvikBitmap& sheet);
