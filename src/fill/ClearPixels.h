// The pixel work of the Clear tool: pixels of the current layer set back to
// the background value and, where the layer has a mask, made transparent
// (255 on an 8-bit mask, a set bit on a 1-bit mask).
//
// A selection names the design pixel of every work-area mask pixel by one
// design column per mask column and one design row per mask row (-1: that
// column or row has no design pixel); which mask pixels are selected is the
// work area's own test. The mirrored view maps the work area
// into the working half this way; outside it the maps are the plain offsets.
//
// Invariant: every operation takes line access on every bitmap it writes
// before it writes the first pixel, so a refused line access leaves the
// design exactly as it was; rows are written back through line access and so
// are captured by the open history step.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"

#include <cstdint>
#include <vector>

class TUnionBitmap;
class VQWorkArea;

struct ClearTarget {
    TUnionBitmap* Image = nullptr;  // 8 or 24 bits
    TUnionBitmap* LayerMask = nullptr;  // 8 or 1 bit, or none
    // 8-bit image: the palette index; 24-bit: the colour 0x00BBGGRR.
    uint32_t Background = 1;
};

struct ClearSelection {
    const VQWorkArea* Area = nullptr;  // none, or one with a mask
    std::vector<int32_t> Columns;  // design x of mask column j, or -1
    std::vector<int32_t> Rows;  // design y of mask row i, or -1
};

// The plain selection of a work area (with a mask) whose mask is placed at
// (left, top), cut to an image of width x height.
ClearSelection PlainClearSelection(const VQWorkArea& area, int32_t left, int32_t top, int32_t width,
    int32_t height);

// Clears the rectangle (cut to the image).
TMessageCode ClearRectPixels(const ClearTarget& target, const TileRect& rect);
// Clears the selected pixels.
TMessageCode ClearSelectedPixels(const ClearTarget& target, const ClearSelection& selection);
// Clears every pixel of the rectangle (cut to the image) that the selection
// does not name.
TMessageCode ClearUnselectedPixels(const ClearTarget& target, const ClearSelection& selection, const TileRect& within);
// Clears a run of one row; line access of the target is already held.
void ClearSpanPixels(const ClearTarget& target, int32_t x, int32_t y, int32_t length);
