// Scan conversion of the draw tool's closed polygon into row spans.
//
// The covered set is the polygon's interior by the non-zero winding rule
// together with its one-pixel outline along the closed polyline:
//  - a pixel (x, y) is inside when the winding number of the point (x, y)
//    is not 0; an edge counts for row y when min(ya, yb) <= y < max(ya, yb)
//    and crosses the row strictly right of x;
//  - the outline of an edge takes, for each column of an edge at most 45
//    degrees steep (each row of a steeper one), the pixel nearest the line,
//    halves rounded up: row floor(y(x) + 1/2) (column floor(x(y) + 1/2)).
// Every pixel that lies exactly on an edge is on its outline, so the
// boundary convention of the interior never shows.
//
// Invariant: all geometry is exact integer arithmetic (64-bit, 128-bit only
// where an edge starts), so the covered set does not depend on the order of
// the edges or the direction they run in. Each row costs a few additions
// per edge that crosses it, without divisions: the edges that cross a row
// are kept in the order of their crossings from row to row, and an edge's
// outline run always reaches its crossing, so the runs and the interior
// between crossings join left to right into the row's spans without a sort.
#pragma once

#include "pens/DrawToolState.h"

#include <cstdint>
#include <functional>
#include <vector>

// Columns Left to Right, both included.
struct DrawSpan {
    int32_t Left = 0;
    int32_t Right = 0;
    friend bool operator==(const DrawSpan&, const DrawSpan&) = default;
};

// Receives each covered row, top to bottom: sorted, disjoint, non-adjacent
// spans inside the clip rectangle.
using DrawRowSink = std::function<void(int32_t y, const DrawSpan* spans, size_t count)>;

// Rows top to bottom - 1 and columns left to right - 1 are visited.
void ScanPolygon(const std::vector<DrawPoint>& points, int32_t left, int32_t top, int32_t right, int32_t bottom,
    const DrawRowSink& sink);
