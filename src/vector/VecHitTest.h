// Whether a point lies on a vector object: on its stroke (measured by the
// distance to the path flattened to a quarter pixel) or inside its fill.
#pragma once

#include "vector/VecData.h"

#include <QPointF>
#include <vector>

// The path of a kind 0 or 1 object as straight pieces, each within
// `flatness` of its curve; whole-pixel points, the last one the first
// again on a closed path.
std::vector<QPointF> FlattenPath(const TVecData& path, double flatness = 0.25);

// The distance from the point to the flattened path; a huge value for a
// path without points.
double DistanceToPath(const std::vector<QPointF>& flat, const QPointF& point);

// The stroke test of a click: 0 a miss, 1 on the stroke, k > 1 within a
// stroke widened to k pixels. The tolerance h is the pen width but at least
// 5 (tolerance -1), else tolerance + pen width; a point beyond the bounds
// grown by h is a miss without the path being looked at.
int HitTestPath(const TVecData& path, int x, int y, int tolerance = -1);

// The point lies inside the flattened outline of a closed or filled path
// (its winding rule).
bool IsPointInFill(const TVecData& path, const QPointF& point);
