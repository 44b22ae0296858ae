// The grid of the image assembly tool's grid kind: quadrilateral cells over
// the current image, each vertex with an initial and a current position. A
// run pulls the picture of each cell's initial rectangle into the cell's
// current quadrilateral.
//
// Invariant: every corner of every cell has an entry in Vertices (Init and
// ResetVertices enter them), and cells that share an initial corner share
// its current position.
#pragma once

#include "foundation/MessageCode.h"

#include <QPoint>
#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class QPainter;
class TUnionBitmap;

struct TPointLess {
    bool operator()(const QPoint& a, const QPoint& b) const
    {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    }
};

struct TPointPairLess {
    bool operator()(const std::pair<QPoint, QPoint>& a, const std::pair<QPoint, QPoint>& b) const
    {
        const TPointLess less;
        if (less(a.first, b.first))
            return true;
        if (less(b.first, a.first))
            return false;
        return less(a.second, b.second);
    }
};

// Left-top, right-top, right-bottom, left-bottom.
struct Tetragon {
    QPoint Corners[4];
};

using TEdgeSet = std::set<std::pair<QPoint, QPoint>, TPointPairLess>;

// What a run writes and what restricts it.
struct TLatticeTarget {
    TUnionBitmap* Image = nullptr;
    TUnionBitmap* MaskArea = nullptr;  // while the mask-area mode is on
    const bool* Protected = nullptr;  // 256 flags while protection is on (8 bits)
    // Records the run's undo step over the rectangle; false stops the run.
    std::function<bool(const QRect&)> SaveUndo;
    // Told of a failure as it happens, with the name of the step that failed.
    std::function<void(TMessageCode, const char* step)> Failed;
};

class TLattice {
public:
    void Init(QPoint lt, QPoint rt, QPoint rb, QPoint lb);
    void Clear();
    void ResetVertices();
    // The current position of an initial point, entered as (0, 0) when absent.
    QPoint& Current(const QPoint& initial) { return Vertices[initial]; }
    // The initial vertex whose current position lies within `reach` (in
    // both directions) of p, nearest first; false when none does.
    bool VertexNear(const QPoint& p, int reach, QPoint& initial) const;

    // The edges the overlay draws at scale s from the origin (ox, oy).
    TEdgeSet PaintEdges(float s, int ox, int oy) const;
    void Paint(QPainter& painter, float s, int ox, int oy) const;

    // One picture per cell, of its initial rectangle; stops at the first
    // that cannot be made (code set).
    std::vector<std::unique_ptr<TUnionBitmap>> CaptureRectArea(TUnionBitmap& image, TMessageCode& code) const;
    static void EdgeLine(QPoint p, QPoint q, int index, double a[], double b[], double l[], double c[]);
    TMessageCode pull_image_repro(const TLatticeTarget& target, TUnionBitmap& capture, const Tetragon& cell);
    TMessageCode Run(const TLatticeTarget& target);

    QRect Bounds;  // corner to corner, both included as points
    std::map<QPoint, QPoint, TPointLess> Vertices;
    std::vector<Tetragon> Cells;
};
