// Turning a layer's objects into pixels of one image tile (and their
// coverage into the layer mask's tile), the tile's (0, 0) being the document
// point (OriginX, OriginY). Every tile gets the same drawing one whole render
// would give it.
#pragma once

#include "platform/kit/KitBitmap.h"
#include "vector/VecData.h"

namespace gdi {
class DeviceContext;
}
class VQVectorUndo;

struct TVecRasterJob {
    int32_t LayerKey = 0;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    // A smaller picture (a thumbnail): document lengths times ZoomIn /
    // ZoomOut, counted from the origin.
    int32_t ZoomIn = 1;
    int32_t ZoomOut = 1;
    // The document's no-smoothing switch; 8-bit targets are never smoothed.
    bool NoSmoothing = false;
    // Takes the drawn objects of the layer out of the list (one undo step
    // in Undo), only when this is the last tile of a run whose tiles all
    // succeeded.
    bool Remove = false;
    VQVectorUndo* Undo = nullptr;
    // The design palette of an 8-bit target; none takes the target's own.
    const kit::RgbQuad* Palette = nullptr;
};

// Draws the objects of the layer in list order; false when the target
// gives no pixels to draw on (nothing is removed then).
bool RasterizeObjects(gdi::DeviceContext& dc, TVecList& list, const TVecRasterJob& job);
// The coverage of the objects of the layer in opaque black.
bool RasterizeObjectMask(gdi::DeviceContext& dc, const TVecList& list, const TVecRasterJob& job);
// Takes the objects of the layer out of the list as one undo step: a text
// leaves with the path it follows (a text step), anything else alone.
void RemoveLayerObjects(TVecList& list, int32_t layerKey, VQVectorUndo* undo);
