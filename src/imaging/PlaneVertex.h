// Whether a pixel lies inside a quadrilateral. MakeMask rasterises the
// quadrilateral once into a 1-bit mask of its bounding box, so the per-pixel
// test is a bit lookup; without a mask (none could be made) the test is
// geometric: on an edge, or an angle sum of a full turn.
#pragma once

#include <QPoint>
#include <algorithm>
#include <cstdint>
#include <memory>

class VQBitmap;

class TPlaneVertex {
public:
    TPlaneVertex();
    ~TPlaneVertex();
    TPlaneVertex(const TPlaneVertex&) = delete;
    TPlaneVertex& operator=(const TPlaneVertex&) = delete;

    // Edges p0-p1, p1-p2, p2-p3, p3-p0.
    void MakeMask(QPoint p0, QPoint p1, QPoint p2, QPoint p3);
    bool PtInPolygon(int32_t x, int32_t y) const;

    // The pixels drawn for the edge from (x1, y1) to (x2, y2): a horizontal
    // edge its two ends, a vertical one its column on every row, any other
    // the rounded column of its line on every row it spans. set(column, row)
    // for each.
    template <typename F> static void TraceEdge(int32_t x1, int32_t y1, int32_t x2, int32_t y2, F&& set)
    {
        const int32_t low = std::min(y1, y2), high = std::max(y1, y2);
        if (y1 == y2 && x1 != x2) {
            set(x1, y1);
            set(x2, y2);
        } else if (x1 == x2) {
            for (int32_t y = low; y <= high; ++y)
                set(x1, y);
        } else {
            const double slope = double(y2 - y1) / double(x2 - x1);
            for (int32_t y = low; y <= high; ++y)
                set(int32_t((y - y1) / slope + x1 + 0.5), y);
        }
    }

    // Which stretches between a row's edge pixels (count of them, in column
    // order) lie inside: with two or four, each pair; with three, the pixel
    // of a corner (vertex: its index, or -1) stands alone at either end and
    // otherwise the stretch runs from first to last. fill(a, b) for each.
    template <typename F> static void FillBetweenEdges(int count, int vertex, F&& fill)
    {
        if (count == 2 || count == 4) {
            fill(0, 1);
            if (count == 4)
                fill(2, 3);
        } else if (count == 3) {
            if (vertex == 0)
                fill(1, 2);
            else if (vertex == 2)
                fill(0, 1);
            else
                fill(0, 2);
        }
    }

    QPoint Vertices[4];
    // 1 bit per pixel over the bounding box; none once a mask could not be made.
    std::unique_ptr<VQBitmap> Mask;
    // The bounding box, both ends included.
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

private:
    void drawEdges();
    void fillRows();
    void fillHorizontalEdges();
    bool onEdge(int32_t x, int32_t y) const;
    // Adds the signed angle between first and second as seen from (x, y).
    void AddEdgeAngle(double& sum, QPoint first, QPoint second, int32_t x, int32_t y) const;
    void setBit(int32_t column, int32_t row);
    bool bit(int32_t column, int32_t row) const;
    bool isVertex(int32_t column, int32_t row) const;
};
