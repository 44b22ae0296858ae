// One scratch run over the image of a layer: the region (the work area's
// bounds, or the whole image) is copied into two memory planes, the stroke
// pass draws into one of them from the other, and the result goes back into
// the image in one write.
//
// Invariant: the caller has opened the history step over the region before
// the run, so the write back (tile-wise for the whole image) finds every tile
// already captured; a run that fails has written nothing into the image.
#pragma once

#include "effects/ScratchPass.h"
#include "imaging/TileRect.h"

#include <functional>

class TSarvikBitmap;
class TUnionBitmap;
class VQBitmap;
class VQWorkArea;

// The pixels a run may change: the rectangle, and the work-area mask over it
// (none: every pixel of the rectangle).
struct TScratchRegion {
    TileRect Rect;
    const TSarvikBitmap* Mask = nullptr;
};

// The work area's bounds and mask when a selection exists, else the whole
// image.
TScratchRegion ScratchRegionOf(const TUnionBitmap& image, const VQWorkArea* area);

// Unchanged: the scratches left every pixel (and the layer mask) as it was;
// nothing was written.
enum class TScratchResult { Done, Unchanged, LineAccess, Memory, Write };

// Writes the work plane back: PutRect at the rectangle with a work area,
// PutRows of the whole image without one. False when the image refuses it.
using TScratchWriteBack = std::function<bool(TUnionBitmap& image, const VQBitmap& work, const TScratchRegion& region)>;
bool WriteScratchBack(TUnionBitmap& image, const VQBitmap& work, const TScratchRegion& region);

// With a layer mask (a layer that has one), a run that wrote its result
// marks the whole rectangle as the layer's own content (mask 0).
TScratchResult RunScratch(TUnionBitmap& image, const TScratchRegion& region, const TScratchSettings& settings,
    const TScratchRandom& random, const TScratchWriteBack& writeBack = WriteScratchBack,
    TUnionBitmap* layerMask = nullptr, const TScratchProgress& progress = {});
