// What a Fill click takes and how it writes it, without any window.
//
// The region is marked first in a 1-bit bitmap of the image's size, so a
// fill to the colour it starts from still ends: the 4-connected pixels of
// the clicked colour (or, from several colours, of any chosen one), or with
// "All area" every such pixel. Only pixels inside the work area's selection
// (when there is one) count, and only where the layer covers as it covers
// at the click: a click on a transparent pixel takes the connected
// transparent pixels, whatever colour lies under them.
//
// The marked pixels are then written by the pen writers' rules (the mask
// area and protected entries hold pixels back; written pixels become the
// layer's own), one row of spans at a time.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"
#include "pens/DrawCanvas.h"

#include <QRect>
#include <QRegion>
#include <array>
#include <cstdint>

struct FillPattern;
struct FillPlacement;
class TSarvikBitmap;
class TUnionBitmap;
class VQBitmap;

// The work area's selection: its mask over Bounds, a pixel selected as the
// work area's own test says (VQWorkArea::MaskSelects).
// Region, when the work area made the mask from a region of its own, is that
// region (image pixels): its runs are walked instead of the mask's bytes.
struct FillSelection {
    TSarvikBitmap* Mask = nullptr;
    QRect Bounds;
    QRegion Region;
};

struct FillSource {
    bool AllArea = false;  // every matching pixel, connected or not
    bool Chosen = false;  // from the chosen colours (8-bit) instead of the clicked one
    std::array<bool, 256> ChosenIndex {};
};

// Marks the pixels a click at (x, y) takes; result covers them. False when
// nothing is taken (the click lies outside the image or the selection, or
// its colour is not one of the chosen) or a bitmap refuses line access.
// marked, when given, is the region an earlier click left marked in
// marking: a marking of the image's size is then cleared there only
// instead of made anew.
bool MarkFillRegion(TUnionBitmap& image, TUnionBitmap* layerMask, const FillSelection& selection, int32_t x,
    int32_t y, const FillSource& source, VQBitmap& marking, TileRect& result, const TileRect* marked = nullptr);

// The airbrush option: the region is cut into Nozzle x Nozzle cells (from
// the image's origin) and each cell is filled with the chance Density / 5,
// drawn from the program's seedable random source.
struct FillAirbrush {
    int32_t Nozzle = 1;  // 1 .. 5
    int32_t Density = 3;  // 1 .. 5
};

// Each writer sets changed, when given, to whether a pixel of the image or
// of the layer's mask took another value.

// Writes the marked pixels of rect with the pen (through the airbrush's
// cells when given); 0 or the writer's code. Rows in which the pen would
// change nothing are not written.
TMessageCode WriteFillRegion(const DrawCanvas& canvas, const DrawPen& pen, VQBitmap& marking, const TileRect& rect,
    const FillAirbrush* airbrush = nullptr, bool* changed = nullptr);

// Writes the marked pixels of rect from their present index through map
// (8-bit images): several colours to several.
TMessageCode WriteFillMapped(const DrawCanvas& canvas, VQBitmap& marking, const TileRect& rect,
    const std::array<uint8_t, 256>& map, const FillAirbrush* airbrush = nullptr, bool* changed = nullptr);

// Writes the marked pixels of rect with the placed pattern, where the pattern
// is opaque (the pattern at the image's depth).
TMessageCode WriteFillPattern(const DrawCanvas& canvas, VQBitmap& marking, const TileRect& rect,
    const FillPattern& pattern, const FillPlacement& placement, const FillAirbrush* airbrush = nullptr,
    bool* changed = nullptr);
