/*
 * Closes single paths and joins two open ones by editing their point lists directly. Anchors sit
 * at multiples of three with two handles between them, so a straight segment is added as three
 * points whose handles lie on its ends. JoinPaths turns both lists until the join ends face each
 * other, has AppendPathPoints merge them, then brings the count and bounds into line.
 */
#include "vector/VecPathOps.h"

#include <cmath>

double PointDistance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

namespace {

// Truncation goes toward zero, so 1.9 and 2.1 differ though 0.2 apart, while -0.5 and 0.5 count as
// the same pixel.
bool sameWholePixel(const QPointF& a, const QPointF& b)
{
    return std::trunc(a.x()) == std::trunc(b.x()) && std::trunc(a.y()) == std::trunc(b.y());
}

bool withinOne(const QPointF& a, const QPointF& b)
{
    return std::fabs(a.x() - b.x()) < 1 && std::fabs(a.y() - b.y()) < 1;
}

// The points ordered so that index 0 is the given end: as stored when
// atStart, else reversed.
std::vector<QPointF> fromEnd(const std::vector<QPointF>& points, bool atStart)
{
    if (atStart)
        return points;
    return std::vector<QPointF>(points.rbegin(), points.rend());
}

bool joinable(const TVecData& path)
{
    return path.IsCurve() && !path.Closed && path.Count >= 1
        && path.Points.size() == size_t(3 * path.Count + 1);
}

// The caller must make Points match. Flags take one bit per point, rounded up to bytes: count 3
// gives 10 points and 2 bytes.
void setPointCount(TVecData& path, int32_t count)
{
    path.Count = count;
    path.PointFlags.resize((size_t(3 * count + 1) + 7) / 8);
}

} // namespace

// Neither list may be empty. Both ways keep the layout: 4 and 4 points give 7 when they meet, as
// the shared anchor is stored once, and 10 with a bridge.
int AppendPathPoints(std::vector<QPointF>& joined, const std::vector<QPointF>& tail, bool meet)
{
    if (meet) {
        joined.insert(joined.end(), tail.begin() + 1, tail.end());
        return 0;
    }
    const QPointF end = joined.back();
    joined.push_back(end);
    joined.push_back(tail.front());
    joined.insert(joined.end(), tail.begin(), tail.end());
    return 1;
}

void ClosePath(TVecData& path)
{
    path.Closed = 1;
    if (path.Points.empty() || sameWholePixel(path.Points.front(), path.Points.back()))
        return;
    const QPointF first = path.Points.front(), last = path.Points.back();
    path.Points.push_back(last);
    path.Points.push_back(first);
    path.Points.push_back(first);
    setPointCount(path, path.Count + 1);
}

bool CloseWithSegment(TVecData& path)
{
    if (path.Kind != VecBezier || path.Closed || path.PathOwner || path.Count < 1
        || path.Points.size() < size_t(3 * path.Count + 1))
        return false;
    // Surplus points are cut first so that the new ones follow the last anchor. Unlike ClosePath,
    // the segment is added even when the ends coincide.
    path.Points.resize(size_t(3 * path.Count + 1));
    const QPointF first = path.Points.front(), last = path.Points.back();
    path.Points.push_back(last);
    path.Points.push_back(first);
    path.Points.push_back(first);
    setPointCount(path, path.Count + 1);
    path.Closed = 1;
    return true;
}

bool JoinPaths(TVecData& a, const TVecData& b, double x, double y)
{
    if (!joinable(a) || !joinable(b))
        return false;
    const QPointF at(x, y);
    const bool aAtStart = PointDistance(a.Points.front(), at) < 2;
    const bool bAtStart = PointDistance(b.Points.front(), at) < 2;
    std::vector<QPointF> first = a.Points;
    std::vector<QPointF> second = b.Points;
    if (aAtStart)
        first.front() = at;
    if (bAtStart)
        second.front() = at;
    // a's join end last, b's join end first.
    std::vector<QPointF> joined = fromEnd(first, !aAtStart);
    const std::vector<QPointF> tail = fromEnd(second, bAtStart);
    const int32_t count = a.Count + b.Count + AppendPathPoints(joined, tail, withinOne(joined.back(), tail.front()));
    a.Points = std::move(joined);
    setPointCount(a, count);
    // The two far ends may meet as well; the seam then gets one identical position at both ends of
    // the list.
    if (withinOne(a.Points.front(), a.Points.back())) {
        a.Closed = 1;
        a.Points.back() = a.Points.front();
    }
    a.UpdateBounds();
    return true;
}

bool IsOpenPathEnd(const TVecData& path, double x, double y)
{
    if (path.Closed || path.Points.empty())
        return false;
    const QPointF at(x, y);
    return float(PointDistance(path.Points.front(), at)) < 0.5f || float(PointDistance(path.Points.back(), at)) < 0.5f;
}

bool TouchesPathEnd(const QPointF& point, const TVecData& path)
{
    if (path.Points.empty())
        return false;
    return PointDistance(path.Points.front(), point) < 2 || PointDistance(path.Points.back(), point) < 2;
}
