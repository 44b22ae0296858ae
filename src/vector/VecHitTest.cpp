/*
 * Tells how near a point lies to a path and whether it falls inside the path's fill. Both tests
 * work on the chords that FlattenPath makes from the cubic segments, so they see the same shape.
 * HitTestPath rejects far points by the stored Bounds before it flattens anything, so Bounds must
 * match the points.
 */
#include "vector/VecHitTest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QPointF whole(const QPointF& p)
{
    return QPointF(std::trunc(p.x()), std::trunc(p.y()));
}

// Pieces for one cubic so that the chord stays within flatness of it.
int piecesFor(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double flatness)
{
    // The second differences measure the bend, and the gap to the chord shrinks with the square of
    // the piece count. A bend of 12 at flatness 0.25 gives the root of 36, so 6 pieces; a bend of
    // 0 is raised to 1.
    const QPointF d1 = p0 - 2 * p1 + p2;
    const QPointF d2 = p1 - 2 * p2 + p3;
    const double l = std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    const double n = std::ceil(std::sqrt(0.75 * l / flatness));
    return int(std::clamp(n, 1.0, 4096.0));
}

QPointF cubicAt(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

double segmentDistance(const QPointF& a, const QPointF& b, const QPointF& p)
{
    const QPointF ab = b - a, ap = p - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    // Clamping makes points beyond an end measure to that end: from 0, 0 to 10, 0 the point 13, 4
    // is 5 away. A segment of no length counts as its start point.
    double t = len2 > 0 ? (ap.x() * ab.x() + ap.y() * ab.y()) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * ab - p;
    return std::hypot(q.x(), q.y());
}

bool validPath(const TVecData& path)
{
    // The sign of Count is checked before the conversion to an unsigned size.
    return path.IsCurve() && path.Count >= 0 && path.Points.size() >= size_t(3 * path.Count + 1);
}

} // namespace

std::vector<QPointF> FlattenPath(const TVecData& path, double flatness)
{
    std::vector<QPointF> flat;
    if (!validPath(path) || path.Points.empty())
        return flat;
    std::vector<QPointF> points(path.Points.begin(), path.Points.begin() + 3 * path.Count + 1);
    for (QPointF& p : points)
        p = whole(p);
    if (path.Closed)
        points.back() = points.front();
    flat.push_back(points.front());
    for (int32_t s = 0; s < path.Count; ++s) {
        const QPointF* p = &points[size_t(3 * s)];
        const int n = piecesFor(p[0], p[1], p[2], p[3], flatness);
        // Starts at 1 because the previous segment already added the shared point.
        for (int i = 1; i <= n; ++i)
            flat.push_back(cubicAt(p[0], p[1], p[2], p[3], double(i) / n));
    }
    return flat;
}

double DistanceToPath(const std::vector<QPointF>& flat, const QPointF& point)
{
    if (flat.empty())
        return std::numeric_limits<double>::max();
    if (flat.size() == 1)
        return std::hypot(flat[0].x() - point.x(), flat[0].y() - point.y());
    double best = std::numeric_limits<double>::max();
    for (size_t i = 1; i < flat.size(); ++i)
        best = std::min(best, segmentDistance(flat[i - 1], flat[i], point));
    return best;
}

int HitTestPath(const TVecData& path, int x, int y, int tolerance)
{
    if (!validPath(path))
        return 0;
    const double width = path.LineWidth;
    // The widest stroke that still counts as a hit.
    const int h = int(std::trunc(tolerance < 0 ? std::max(width, 5.0) : tolerance + width));
    const TileRect& b = path.Bounds;
    if (int64_t(x) < int64_t(b.left) - h || int64_t(x) > int64_t(b.right) + h || int64_t(y) < int64_t(b.top) - h
        || int64_t(y) > int64_t(b.bottom) + h)
        return 0;
    // A stroke k pixels wide (round ends and joins) covers the points
    // within k / 2 of the path.
    const double d = DistanceToPath(FlattenPath(path), QPointF(x, y));
    // With width 2 and tolerance 6 the limit is 8: a distance of 1 returns 1, 3 returns 6, and 5
    // needs 10 and misses.
    const double k = std::max(1.0, std::ceil(2 * d - 1e-9));
    if (k > h)
        return 0;
    return k <= width ? 1 : int(k);
}

bool IsPointInFill(const TVecData& path, const QPointF& point)
{
    std::vector<QPointF> flat = FlattenPath(path);
    if (flat.size() < 3)
        return false;
    if (flat.front() != flat.back())
        flat.push_back(flat.front());
    int winding = 0, crossings = 0;
    for (size_t i = 1; i < flat.size(); ++i) {
        const QPointF& a = flat[i - 1];
        const QPointF& b = flat[i];
        // Counting an end on the ray's height as above it makes a shared corner count once, and
        // skips level edges that would divide by zero.
        if ((a.y() <= point.y()) == (b.y() <= point.y()))
            continue;
        const double t = (point.y() - a.y()) / (b.y() - a.y());
        // Only crossings to the right of the point count.
        if (a.x() + t * (b.x() - a.x()) <= point.x())
            continue;
        ++crossings;
        winding += b.y() > a.y() ? 1 : -1;
    }
    // An area circled twice the same way has winding 2 and two crossings: filled by the winding
    // rule, empty by the other.
    return path.WindingFill ? winding != 0 : (crossings & 1) != 0;
}
