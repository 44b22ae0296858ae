// The propagation of an edit over a repeat canvas: after each editing step
// every group of copies in the repeat window takes one value again, chosen
// from what the step changed (found against the before-state that the tile
// undo keeps). What it writes joins that step, so one undo takes back the
// edit and its propagation together.
#pragma once

#include "foundation/MessageCode.h"
#include "repeat/RepeatGeometry.h"

#include <cstdint>

class TUnionBitmap;

struct TRepeatTarget {
    TUnionBitmap* Image = nullptr;  // the current layer's image
    TUnionBitmap* LayerMask = nullptr;  // its mask, none when it has none
    TUnionBitmap* ViewMask = nullptr;
    TRepeatGeometry Geometry;
};

// What a run worked on, for tests and benchmarks.
struct TPropagationCounts {
    int64_t RowsWorked = 0;
    int64_t RowsSkipped = 0;
};

// With mask set the view mask is worked on, else the image (with its layer
// mask). 0, or ErrNoMemory when a line access cannot begin: nothing is then
// propagated and the edit stays.
TMessageCode NormalDrawing(const TRepeatTarget& target, bool mask, TPropagationCounts* counts = nullptr);
TMessageCode HDVERDrawing(const TRepeatTarget& target, bool mask, TPropagationCounts* counts = nullptr);
TMessageCode HDHORDrawing(const TRepeatTarget& target, bool mask, TPropagationCounts* counts = nullptr);
// By the geometry's mode.
TMessageCode PropagateRepeat(const TRepeatTarget& target, bool mask, TPropagationCounts* counts = nullptr);
