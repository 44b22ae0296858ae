// Turning a grid about its centre: the centre is the mean of the border
// points, each point turns by the angle and keeps its State.
#pragma once

#include "mapping3d/Data3D.h"

#include <vector>

namespace gridrotation {

// (mean x of the first and last rows, mean y of the first and last columns).
TPointI RotationCenter(const TGridData& grid);
TCoordi RotatePoint(const TCoordi& point, double angle, TPointI centre);
void RotateGrid(TGridData& grid, double angle, TPointI centre);
// The turned border (first row, last column, last row backwards, first
// column upwards) as one closed polyline for the preview.
std::vector<TPointI> RotatedOutline(const TGridData& grid, double angle, TPointI centre);
// The angle in radians of a drag about the centre from `from` to `to`,
// in whole degrees.
double DragAngle(TPointI centre, TPointI from, TPointI to);

} // namespace gridrotation
