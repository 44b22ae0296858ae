/*
 * Turns four corners into a filled 1-bit mask and answers point tests from it. MakeMask stores the
 * corners and their bounding box, then runs three passes whose order matters: edge pixels, the
 * stretches between them, and last the insides of horizontal edges, which fillRows would otherwise
 * count as crossings. PtInPolygon reads that mask, or works from the stored corners once the mask
 * has been dropped.
 */
#include "imaging/PlaneVertex.h"

#include "imaging/VQBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

TPlaneVertex::TPlaneVertex()
    : Mask(std::make_unique<VQBitmap>())
{
}

// Defined here, where VQBitmap is a complete type, because unique_ptr needs that to delete the
// mask.
TPlaneVertex::~TPlaneVertex() = default;

void TPlaneVertex::MakeMask(QPoint p0, QPoint p1, QPoint p2, QPoint p3)
{
    Vertices[0] = p0;
    Vertices[1] = p1;
    Vertices[2] = p2;
    Vertices[3] = p3;
    Left = std::min({p0.x(), p1.x(), p2.x(), p3.x()});
    Right = std::max({p0.x(), p1.x(), p2.x(), p3.x()});
    Top = std::min({p0.y(), p1.y(), p2.y(), p3.y()});
    Bottom = std::max({p0.y(), p1.y(), p2.y(), p3.y()});
    if (!Mask)
        return;
    // Both ends count, so 3 to 7 is 5 wide; 64 bits because the difference of two int32_t values
    // can overflow.
    const int64_t width = int64_t(Right) - Left + 1, height = int64_t(Bottom) - Top + 1;
    if (width > INT32_MAX || height > INT32_MAX || !Mask->Create(int32_t(width), int32_t(height), 1) || !Mask->Lock()) {
        // Later calls find no mask and only store corners and box, so point tests stay geometric
        // from here on.
        Mask.reset();
        return;
    }
    drawEdges();
    fillRows();
    fillHorizontalEdges();
}

void TPlaneVertex::setBit(int32_t column, int32_t row)
{
    if (column < 0 || row < 0 || column >= Mask->Width || row >= Mask->Height)
        return;
    Mask->Bits[size_t(row) * size_t(Mask->BytesPerLine) + size_t(column >> 3)] |= uint8_t(0x80 >> (column & 7));
}

bool TPlaneVertex::bit(int32_t column, int32_t row) const
{
    return (Mask->Bits[size_t(row) * size_t(Mask->BytesPerLine) + size_t(column >> 3)] >> (7 - (column & 7))) & 1;
}

bool TPlaneVertex::isVertex(int32_t column, int32_t row) const
{
    return std::any_of(std::begin(Vertices), std::end(Vertices),
        [&](const QPoint& p) { return p.x() - Left == column && p.y() - Top == row; });
}

void TPlaneVertex::drawEdges()
{
    for (int k = 0; k < 4; ++k)
        TraceEdge(Vertices[k].x() - Left, Vertices[k].y() - Top, Vertices[(k + 1) % 4].x() - Left,
            Vertices[(k + 1) % 4].y() - Top, [this](int32_t column, int32_t row) { setBit(column, row); });
}

void TPlaneVertex::fillRows()
{
    for (int32_t row = 1; row < Mask->Height - 1; ++row) {
        int32_t columns[4];
        int count = 0, vertex = -1;
        // A fifth edge pixel ends the scan, and FillBetweenEdges fills nothing for a count of 5.
        // Filling waits until the scan is over, so filled pixels are not taken for edges. With
        // pixels at 2, 5 and 9 and a corner at 2, columns 5 to 9 are filled.
        for (int32_t column = 0; column < Mask->Width && count <= 4; ++column) {
            if (!bit(column, row))
                continue;
            if (count < 4) {
                if (vertex < 0 && isVertex(column, row))
                    vertex = count;
                columns[count] = column;
            }
            ++count;
        }
        const auto fill = [&](int a, int b) {
            for (int32_t column = columns[a]; column <= columns[b]; ++column)
                setBit(column, row);
        };
        FillBetweenEdges(count, vertex, fill);
    }
}

void TPlaneVertex::fillHorizontalEdges()
{
    for (int k = 0; k < 4; ++k) {
        const QPoint a = Vertices[k], b = Vertices[(k + 1) % 4];
        if (a.y() != b.y() || a.x() == b.x())
            continue;
        // Only the pixels between the ends, which drawEdges has already set: 4 to 6 for an edge
        // from 3 to 7.
        for (int32_t x = std::min(a.x(), b.x()) + 1; x < std::max(a.x(), b.x()); ++x)
            setBit(x - Left, a.y() - Top);
    }
}

bool TPlaneVertex::PtInPolygon(int32_t x, int32_t y) const
{
    if (Mask) {
        if (x < Left || x > Right || y < Top || y > Bottom || !Mask->Bits)
            return false;
        return bit(x - Left, y - Top);
    }
    if (onEdge(x, y))
        return true;
    double sum = 0;
    // The edges are walked once round as a closed loop: a point inside a square collects four
    // angles of one sign that add up to a full turn, a point outside sums to 0. Taking the
    // absolute sum accepts either winding.
    AddEdgeAngle(sum, Vertices[0], Vertices[3], x, y);
    AddEdgeAngle(sum, Vertices[3], Vertices[2], x, y);
    AddEdgeAngle(sum, Vertices[2], Vertices[1], x, y);
    AddEdgeAngle(sum, Vertices[1], Vertices[0], x, y);
    return std::abs(std::abs(sum) - 2 * std::numbers::pi) < 1e-10;
}

bool TPlaneVertex::onEdge(int32_t x, int32_t y) const
{
    static constexpr int order[4][2] = {{0, 3}, {0, 1}, {1, 2}, {2, 3}};
    for (const auto& edge : order) {
        const int64_t xa = Vertices[edge[0]].x(), ya = Vertices[edge[0]].y();
        const int64_t xb = Vertices[edge[1]].x(), yb = Vertices[edge[1]].y();
        const int64_t dx = std::llabs(xb - xa), dy = std::llabs(yb - ya);
        // A point is between the ends when neither distance exceeds the edge's extent: on 0 to 10,
        // x = 12 is 12 away from 0. The cross product compares slopes without dividing, so
        // vertical edges need no special case.
        if (dx >= std::llabs(x - xa) && dx >= std::llabs(x - xb) && dy >= std::llabs(y - ya)
            && dy >= std::llabs(y - yb) && (xb - xa) * (y - ya) == (x - xa) * (yb - ya))
            return true;
    }
    return false;
}

void TPlaneVertex::AddEdgeAngle(double& sum, QPoint first, QPoint second, int32_t x, int32_t y) const
{
    const double ux = double(first.x()) - x, uy = double(first.y()) - y;
    const double wx = double(second.x()) - x, wy = double(second.y()) - y;
    const double lengths = std::hypot(ux, uy) * std::hypot(wx, wy);
    if (lengths == 0)
        return;
    // Rounding can push the cosine just past 1, where acos would give NaN.
    const double angle = std::acos(std::clamp((ux * wx + uy * wy) / lengths, -1.0, 1.0));
    sum += ux * wy - wx * uy > 0 ? angle : -angle;
}
