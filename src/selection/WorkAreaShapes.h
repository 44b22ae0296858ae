// The pieces of the selection tool as regions: the shape rectangle of two
// corner points and the closed polygon. Plain geometry, no window.
//
// A polygon is filled even-odd by pixel centres: pixel (x, y) is inside when
// the point (x + 0.5, y + 0.5) is. A curve segment is a cubic Bezier whose
// two control points are both the point's control point, flattened into
// lines that stay within a quarter pixel of it.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <vector>

// One point of the selection polygon.
struct TPolygonPoint {
    uint8_t Curve = 0;  // non-zero: a curve from the previous point
    int32_t X = 0;
    int32_t Y = 0;
    int32_t ControlX = 0;
    int32_t ControlY = 0;
};

// Square (0) and Circle (2) keep the anchor and move the end point so that
// both sides take the shorter extent; the other kinds leave it.
QPoint SquareEndPoint(int kind, const QPoint& anchor, const QPoint& end);
// The rectangle both corner pixels lie in (right and bottom excluded).
QRect ShapeRect(const QPoint& a, const QPoint& b);

// The outline of the closed polygon as line vertices, curves flattened.
std::vector<QPointF> FlattenPolygon(const std::vector<TPolygonPoint>& points);
// The even-odd region of a closed outline (see above).
QRegion PolygonRegion(const std::vector<QPointF>& outline);
