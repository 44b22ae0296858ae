// Vector objects drawn away from the screen: fitted into a small picture
// (the thumbnails of design and style files), and unscaled into a picture
// whose (0, 0) is a document rectangle's corner (page images, exported
// pictures).
#pragma once

#include "imaging/TileRect.h"
#include "platform/kit/KitBitmap.h"
#include "vector/VecData.h"

namespace gdi {
class DeviceContext;
}

// How a source rectangle fits into a destination: the drawn part
// trunc(w x fit) by trunc(h x fit) at the top-left, fit being the smaller
// of the two ratios (the horizontal one on a tie), and the drawing scale
// Zoom = ZoomIn / ZoomOut, which maps the source exactly onto the drawn
// part along the fitted side.
struct TBitmapFit {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ZoomIn = 1;
    int32_t ZoomOut = 1;
};
TBitmapFit FitToBitmap(int32_t destWidth, int32_t destHeight, const TileRect& source);

struct TVecBitmapJob {
    int32_t LayerKey = 0;
    // Render flags: VecFlagTouchArea / VecFlagInsideArea against Selection,
    // VecFlagSelectedOnly, VecFlagStripFills (black outlines; every field
    // is put back).
    int Flags = 1;
    // The record version of the file the picture goes with: objects that
    // carry motifs are left out below 170.
    int32_t RecordVersion = 181;
    // The document's selection bounds; none without a selection.
    const TileRect* Selection = nullptr;
    bool Smooth = true;
    // The design palette of an 8-bit target; none takes the target's own.
    const kit::RgbQuad* Palette = nullptr;
};

// Draws the objects of source fitted into the destWidth x destHeight top-left
// of the target; the rest of the destination is painted white. False when
// the target gives no pixels.
bool DrawObjectsToBitmap(gdi::DeviceContext& dc, int32_t destWidth, int32_t destHeight, const TileRect& source,
    TVecList& list, const TVecBitmapJob& job);
