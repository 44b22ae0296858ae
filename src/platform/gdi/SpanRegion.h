// A region as pixel runs, row by row: what a filled path covers on a raster,
// and the clip that gradient fills honour. Filling samples pixel centres, so
// a pixel belongs to the region when (x + 0.5, y + 0.5) lies inside the
// outline by the even-odd or the winding rule. One pass per row over the
// edges that cross it; no per-pixel tests.
#pragma once

#include <QList>
#include <QPolygonF>
#include <cstdint>
#include <vector>

namespace gdi {

struct SpanRegion {
    int Width = 0;
    int Height = 0;
    // Per row, sorted and disjoint runs as pairs: start, end (excluded).
    std::vector<std::vector<int32_t>> Rows;

    const std::vector<int32_t>& row(int y) const { return Rows[size_t(y)]; }
    bool contains(int x, int y) const;
    bool empty() const;
};

// The pixels of [0, width) x [0, height) inside the polygons; each polygon
// is closed by a straight line from its last point to its first.
SpanRegion FillPolygons(const QList<QPolygonF>& polygons, bool winding, int width, int height);

} // namespace gdi
