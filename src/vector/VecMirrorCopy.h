// Mirror images of objects about a vertical or horizontal axis: paths drawn
// from or to the axis are joined with their own mirror image into one path;
// other objects get a mirrored copy.
#pragma once

#include "vector/VecData.h"

#include <cstdint>

constexpr int MirrorVertical = 1;    // about x = a
constexpr int MirrorHorizontal = 2;  // about y = a

// Joins dst's open paths whose flagged ends (StartOnAxis, EndOnAxis) lie on
// the axis with their mirror image, then appends mirrored copies of src's
// objects, leaving out texts and pattern-filled objects unless asked and
// the paths that were joined. Copies of one group form a new group. The
// flags are cleared on both lists. False for another axis or a < 0.
bool MirrorCopyObjects(TVecList& dst, TVecList& src, int a, int axis, bool includeText, bool includePatterned,
    int32_t& groupCounter);

// A mirrored copy's gradient direction (and colour order) for the axis.
void MirrorGradientDirection(TVecData& object, int axis);
