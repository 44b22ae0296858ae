// Pixel regions of paths and the points where two paths meet, the ground of
// merging and cutting closed paths. A region is the set of whole pixels
// whose centres lie inside the path flattened within a quarter pixel (the
// path's points truncated first), even-odd for an area, non-zero for the
// one-pixel band along it.
#pragma once

#include "vector/VecData.h"

#include <QPointF>
#include <QRegion>
#include <vector>

using TMeetingPoints = std::vector<QPointF>;

// The area the path encloses; a lone straight segment becomes a sliver a
// pixel wide.
QRegion MakePathRegion(const TVecData& path);
// 1: the band a one-pixel pen paints along the path; 2: the area without
// the band; 3: the area with it.
QRegion MakeBandRegion(const TVecData& path, int kind);
// The areas of the two paths share a pixel.
bool PathsOverlap(const TVecData& a, const TVecData& b);
// Every on-curve point of inner but its last lies in outer's area.
bool IsPathInside(const TVecData& outer, const TVecData& inner);
// Segment s of a may meet segment t of b: their hulls, grown, overlap.
bool SegmentsMayMeet(const TVecData& a, int s, const TVecData& b, int t);
// The crossings of a and b: one point (on a) for each cluster of sample
// pairs closer than 1 px, a new cluster beginning more than 5 px from the
// pending point; none on x = 0 or y = 0 nor within 0.5 of an open b's end.
void FindIntersections(const TVecData& a, const TVecData& b, TMeetingPoints& points);
// The points where b passes through a's boundary band.
void FindCrossingPoints(const TVecData& a, const TVecData& b, TMeetingPoints& points);
// The representative point of the piece (the middle of its longest chord's
// segment, truncated) lies in the region.
bool IsPieceInRegion(const TVecData& piece, const QRegion& region);
// The length of the path sampled m times along each segment.
double ApproxPathLength(const TVecData& path, int m);
