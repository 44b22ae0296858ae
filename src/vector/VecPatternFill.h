// Filling a path with a pattern: the picture the pattern panel takes from
// the design (scaled and turned as the panel's values say, for the panel's
// preview), and giving the selected path that picture as its pattern tile.
#pragma once

#include "vector/VecData.h"

#include <cstdint>
#include <memory>

class TSarvikBitmap;
class VQAbstractUndo;

struct TPatternPreview {
    TPatternPreview();
    ~TPatternPreview();
    // The picture as taken, and as the panel shows it: xPercent by yPercent
    // of its size, turned by the angle (the corners white).
    std::unique_ptr<TSarvikBitmap> Source;
    std::unique_ptr<TSarvikBitmap> Preview;
    // The values of the last pattern applied (0 degrees, 100 % at first).
    int32_t LastAngle = 0;
    int32_t LastScaleX = 100;
    int32_t LastScaleY = 100;
};

// Takes a copy of the picture (24 bits, or 8 bits with its palette, turned
// to 24) and makes the preview; false, keeping nothing, for a picture without
// pixels. Percentages below 1 count as 1.
bool PreparePatternPreview(TPatternPreview& preview, const TSarvikBitmap& picture, int xPercent, int yPercent,
    int angle);

struct TPatternSettings {
    int32_t ScaleX = 100;
    int32_t ScaleY = 100;
    int32_t Angle = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
};

// The first selected path of the layer gets the tile as its pattern (one
// modify undo step in a new bundle): no gradient, no plain fill; its mask
// and pattern image are built. False without a selected path.
bool ApplyPatternFill(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, const TSarvikBitmap& tile,
    const TPatternSettings& settings);
