/*
 * Squares a dragged end point, spans a rectangle between two corners, and turns a polygon into a
 * region in two steps: FlattenPolygon makes the line vertices, which PolygonRegion then fills. No
 * state is kept between calls.
 */
#include "selection/WorkAreaShapes.h"

#include "platform/kit/KitRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

QPoint SquareEndPoint(int kind, const QPoint& anchor, const QPoint& end)
{
    if (kind != 0 && kind != 2)
        return end;
    // A drag from (0, 0) to (10, 4) gives delta 6, so x moves back to 4 and both sides match. The
    // 64-bit differences cannot overflow for coordinates far apart.
    const int64_t delta = std::abs(int64_t(anchor.x()) - end.x()) - std::abs(int64_t(anchor.y()) - end.y());
    QPoint moved = end;
    auto toward = [](int from, int target, int64_t by) {
        return int(from < target ? from + by : from - by);
    };
    if (delta > 0)
        moved.setX(toward(end.x(), anchor.x(), delta));
    else
        moved.setY(toward(end.y(), anchor.y(), -delta));
    return moved;
}

QRect ShapeRect(const QPoint& a, const QPoint& b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

std::vector<QPointF> FlattenPolygon(const std::vector<TPolygonPoint>& points)
{
    std::vector<QPointF> out;
    if (points.empty())
        return out;
    out.reserve(points.size());
    // The first point's Curve flag is not read, since no point precedes it.
    out.emplace_back(points.front().X, points.front().Y);
    for (size_t i = 1; i < points.size(); ++i) {
        const TPolygonPoint& p = points[i];
        if (p.Curve) {
            const QPointF from = out.back();  // out grows while the curve is cut
            kit::FlattenCubic(from, QPointF(p.ControlX, p.ControlY), QPointF(p.X, p.Y), out);
        }
        else
            out.emplace_back(p.X, p.Y);
    }
    return out;
}

QRegion PolygonRegion(const std::vector<QPointF>& outline)
{
    return kit::PolygonRegion(outline);
}
