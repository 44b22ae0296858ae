// Small path operations the editing commands share: closing an open path,
// joining two open paths end to end, and the end-point tests of the join
// and point tools. Paths are kind 0 and 1 objects of 3 * Count + 1 points.
#pragma once

#include "vector/VecData.h"

// The straight distance between two points.
double PointDistance(const QPointF& a, const QPointF& b);

// Appends the points of tail (its join end first) to joined (its join end
// last): where the ends meet tail goes on from joined's end, otherwise a
// straight segment bridges them. 1 when a bridge was added, else 0.
int AppendPathPoints(std::vector<QPointF>& joined, const std::vector<QPointF>& tail, bool meet);

// Sets Closed; adds a straight closing segment unless the first and the
// last point are the same whole pixel.
void ClosePath(TVecData& path);

// Closes the newest path back to its first point with one more segment
// whose handles lie on its ends. False, changing nothing, for a closed or
// empty path, a text or a path a text follows.
bool CloseWithSegment(TVecData& path);

// Appends b to a where they meet at (x, y): an end within 2 px of the
// point joins there (and is put on it), otherwise the far end does. Ends
// less than 1 px apart merge, else a straight bridge joins them. A result
// whose ends meet within 1 px is closed. False (nothing changed) for a
// closed or empty path; b stays as it was.
bool JoinPaths(TVecData& a, const TVecData& b, double x, double y);

// The point is closer than 0.5 to an end of the open path.
bool IsOpenPathEnd(const TVecData& path, double x, double y);
// The point is closer than 2 to the first or the last point.
bool TouchesPathEnd(const QPointF& point, const TVecData& path);
