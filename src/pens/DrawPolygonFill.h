// The draw tool's polygon fill: the closed line of the point list filled
// with the first colour (or marked in the canvas mask while the mask pen is
// selected), row by row with the canvas span writers' pixel rules.
//
// The fill starts no undo step: its rows fall into the step the line around
// it was drawn in.
#pragma once

#include "foundation/MessageCode.h"
#include "pens/DrawCanvas.h"
#include "pens/DrawToolState.h"

#include <vector>

// Over the whole current layer image. 0, or ErrNoMemory when a bitmap cannot
// be had or refuses line access (nothing is written then).
TMessageCode FillPolygon(const std::vector<DrawPoint>& points, const DrawCanvas& canvas, const DrawPen& pen);

// Within the reflection's working rectangle: the points are shifted left by
// the horizontal extent when the right half is worked on (up by the vertical
// extent for the bottom half) and placed from the rectangle's top left.
// Nothing happens unless the canvas has a reflection and the view shows the
// mirrored drawing.
TMessageCode FillPolygonMirror(const std::vector<DrawPoint>& points, const DrawCanvas& canvas, const DrawPen& pen);
