// Mirror images of objects about a vertical or horizontal axis: paths drawn
// from or to the axis are joined with their own mirror image into one path;
// other objects get a mirrored copy.
#pragma once

#include "vector/VecData.h"

#include <cstdint>

constexpr int MirrorVertical = 1;    // about x = a
constexpr int MirrorHorizontal = 2;  // about y = a

// Joins dst's open paths whose flagged ends (StartOnAxis, EndOnAxis) lie on
// the axis with their mirror image, then adds mirrored copies of the first
// count of src's objects (-1: all), leaving out texts and pattern-filled
// objects unless asked and the paths that were joined; the copies are
// appended, or inserted in order from insertAt (-1: appended). Motif
// children of a copy turn top to bottom. Copies of one group form a new
// group; the counter grows past every group of the range, whose sources
// lose their selection-set bits. The axis flags are cleared on both lists.
// False for another axis or a < 0.
bool MirrorCopyObjects(TVecList& dst, TVecList& src, int a, int axis, bool includeText, bool includePatterned,
    int32_t& groupCounter, int count = -1, int insertAt = -1);

// A mirrored copy's gradient direction (and colour order) for the axis.
void MirrorGradientDirection(TVecData& object, int axis);
