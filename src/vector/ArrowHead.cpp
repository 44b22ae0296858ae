/*
 * Computes the triangle of an arrow head from a stroke's end and direction.
 */
#include "vector/ArrowHead.h"

#include <cmath>

QPolygonF ArrowHeadPolygon(const QPointF& tip, const QPointF& toward, double penWidth, const TArrowCap& cap)
{
    const QPointF d = tip - toward;
    const double length = std::hypot(d.x(), d.y());
    if (length <= 0)
        return {};
    // Pens thinner than 1 count as 1: pen 0.5, width scale 2 and height 3 give a head 6 long.
    const double unit = std::max(1.0, penWidth) * cap.WidthScale;
    const QPointF along = d / length;
    const QPointF across(-along.y(), along.x());
    const QPointF base = tip - along * (cap.Height * unit);
    const QPointF half = across * (cap.Width * unit / 2.0);
    return QPolygonF({ tip, base + half, base - half });
}
