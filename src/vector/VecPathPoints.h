// The points of one path (kinds 0 and 1): anchor k at index 3k, its handles
// at 3k - 1 and 3k + 1, one flag bit per point (bit i of byte i / 8). These
// functions insert, delete and split at anchors and read and set the flags.
#pragma once

#include "vector/VecData.h"

#include <QPointF>
#include <memory>

// The point with both coordinates truncated toward zero.
QPointF WholePoint(const QPointF& p);

bool IsPointFlagged(const TVecData& path, int index);
// Anchor a's flag (a point index, a multiple of 3). A closed path's first
// and closing anchors are one point: the flag of either counts for both.
bool IsAnchorFlagged(const TVecData& path, int a);
void SetPointFlag(TVecData& path, int index, bool on);
void ClearPointFlags(TVecData& path);
// Resizes points and flags to count segments (3 * count + 1 points).
void SetSegmentCount(TVecData& path, int32_t count);

// The point of segment s at t from its four control points.
QPointF SegmentPoint(const TVecData& path, int s, double t);

// Inserts an anchor on the segment the point lies on (within a stroke of
// up to 4 px) and flags it alone; the index of the new anchor, of the
// anchor met when the point falls on one, or -1 when the point is off the
// path.
int InsertPathPoint(TVecData& path, double x, double y);

// Anchor a (a point index, a multiple of 3): a closed path is opened there
// (it starts and ends at that anchor); an open path keeps its part up to a
// and its part from a on is returned as a new object of the same layer.
std::unique_ptr<TVecData> OpenPathAt(TVecData& path, int a);

// Removes anchor k; the segments on both sides become one that keeps their
// outer handles; an end anchor takes its segment with it. False, changing
// nothing, when the path would be left without a segment.
bool DeletePathPoint(TVecData& path, int k);

// The index of the anchor or handle within `reach` of the point (anchors
// first, the nearest), or -1.
int PointIndexAt(const TVecData& path, const QPointF& at, double reach);
