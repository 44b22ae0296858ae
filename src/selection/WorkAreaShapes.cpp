#include "selection/WorkAreaShapes.h"

#include "platform/kit/KitRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

QPoint SquareEndPoint(int kind, const QPoint& anchor, const QPoint& end)
{
    if (kind != 0 && kind != 2)
        return end;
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

namespace {

// A cubic from p0 to p3 with both control points at c, cut into as many
// lines as keep it within a quarter pixel: a uniform cut into n pieces
// strays at most max|B''| / (8 n^2), and here |B''| <= 6 max(|p0 - c|, |p3 - c|).
void flattenCurve(const QPointF& p0, const QPointF& c, const QPointF& p3, std::vector<QPointF>& out)
{
    constexpr double Tolerance = 0.25;
    const QPointF d1 = p0 - c;
    const QPointF d2 = p3 - c;
    const double bend = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const int n = std::clamp(int(std::ceil(std::sqrt(6.0 * bend / (8.0 * Tolerance)))), 1, 4096);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        const double s = 1.0 - t;
        const double a = s * s * s, b = 3 * s * s * t + 3 * s * t * t, d = t * t * t;
        out.emplace_back(a * p0.x() + b * c.x() + d * p3.x(), a * p0.y() + b * c.y() + d * p3.y());
    }
}

struct Edge {
    double yTop;  // first scan line y + 0.5 at or below it is inside the edge's span
    double yBottom;
    double x0, y0;  // the end with the smaller y
    double slope;  // dx / dy
};

} // namespace

std::vector<QPointF> FlattenPolygon(const std::vector<TPolygonPoint>& points)
{
    std::vector<QPointF> out;
    if (points.empty())
        return out;
    out.reserve(points.size());
    out.emplace_back(points.front().X, points.front().Y);
    for (size_t i = 1; i < points.size(); ++i) {
        const TPolygonPoint& p = points[i];
        if (p.Curve) {
            const QPointF from = out.back();  // out grows while the curve is cut
            flattenCurve(from, QPointF(p.ControlX, p.ControlY), QPointF(p.X, p.Y), out);
        }
        else
            out.emplace_back(p.X, p.Y);
    }
    return out;
}

QRegion PolygonRegion(const std::vector<QPointF>& outline)
{
    if (outline.size() < 3)
        return QRegion();
    std::vector<Edge> edges;
    edges.reserve(outline.size());
    double top = outline.front().y(), bottom = top;
    for (size_t i = 0; i < outline.size(); ++i) {
        const QPointF& a = outline[i];
        const QPointF& b = outline[(i + 1) % outline.size()];
        top = std::min(top, a.y());
        bottom = std::max(bottom, a.y());
        if (a.y() == b.y())
            continue;  // a horizontal edge crosses no scan line
        const QPointF& lo = a.y() < b.y() ? a : b;
        const QPointF& hi = a.y() < b.y() ? b : a;
        edges.push_back(Edge { lo.y(), hi.y(), lo.x(), lo.y(), (hi.x() - lo.x()) / (hi.y() - lo.y()) });
    }
    if (edges.empty())
        return QRegion();
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.yTop < b.yTop; });

    // Scan line y + 0.5 meets an edge when yTop <= y + 0.5 < yBottom.
    const int32_t firstRow = int32_t(std::ceil(top - 0.5));
    const int32_t lastRow = int32_t(std::ceil(bottom - 0.5)) - 1;
    kit::RegionRows rows;
    std::vector<const Edge*> active;
    std::vector<double> crossings;
    std::vector<int32_t> runs;
    size_t next = 0;
    for (int32_t y = firstRow; y <= lastRow; ++y) {
        const double line = y + 0.5;
        while (next < edges.size() && edges[next].yTop <= line)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [line](const Edge* e) { return e->yBottom <= line; }),
            active.end());
        crossings.clear();
        for (const Edge* e : active)
            crossings.push_back(e->x0 + (line - e->y0) * e->slope);
        std::sort(crossings.begin(), crossings.end());
        // Pixel x is inside a pair [a, b) when a <= x + 0.5 < b.
        runs.clear();
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const int32_t left = int32_t(std::ceil(crossings[i] - 0.5));
            const int32_t right = int32_t(std::ceil(crossings[i + 1] - 0.5));
            if (right <= left)
                continue;
            if (!runs.empty() && left <= runs.back())
                runs.back() = std::max(runs.back(), right);
            else {
                runs.push_back(left);
                runs.push_back(right);
            }
        }
        if (!runs.empty())
            rows.addRow(y, runs.data(), runs.size() / 2);
    }
    return rows.take();
}
