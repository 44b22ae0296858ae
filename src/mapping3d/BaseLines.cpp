/*
 * Measures polylines and does the plane geometry for building a grid from them: crossings of
 * straight lines and points at a given length. PointAtTarget and PointAtLength rely on the Lengths
 * table, so MeasureLengths has to run again after points are moved or reversed.
 */
#include "mapping3d/BaseLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void TBaseLine::MeasureLengths()
{
    double running = 0;
    for (int32_t k = 1; k < Count; ++k) {
        const double dx = Points[size_t(k)].X - Points[size_t(k - 1)].X;
        const double dy = Points[size_t(k)].Y - Points[size_t(k - 1)].Y;
        // The running sum is cut to a whole number at every point, so lengths can fall short of
        // the true ones: three steps of (1, 1) give 1, 2 and 3, where the exact sum is 4.24.
        running = std::trunc(running + std::sqrt(dx * dx + dy * dy));
        Lengths[size_t(k)] = int32_t(running);
    }
    Lengths[0] = Count > 1 ? Lengths[size_t(Count - 1)] : 0;
}

void TBaseLine::Reverse() { std::reverse(Points.begin(), Points.begin() + Count); }

void TBaseLineSet::Reset()
{
    Count = 1;
    for (TBaseLine& line : Lines)
        line.Count = 0;
}

namespace basegeo {

TPointI Midpoint(TPointI a, TPointI b) { return { (a.X + b.X) / 2, (a.Y + b.Y) / 2 }; }

int32_t Distance(TPointI a, TPointI b)
{
    const double dx = a.X - b.X, dy = a.Y - b.Y;
    return int32_t(std::sqrt(dx * dx + dy * dy));
}

TPointI IntersectLines(TPointI p, TPointI q, TPointI r, TPointI s, int32_t width, int32_t height)
{
    const double d1x = q.X - p.X, d1y = q.Y - p.Y, d2x = s.X - r.X, d2y = s.Y - r.Y;
    const double cross = d1x * d2y - d1y * d2x;
    TPointI at;
    if ((d1x == 0 && d1y == 0) || (d2x == 0 && d2y == 0) || cross == 0) {
        at = Midpoint(q, s);
    } else {
        // t is the crossing's place on the first line, 0 at p and 1 at q. For p (0, 0), q (10, 0),
        // r (4, -5), s (4, 5) it is 40 / 100 = 0.4, so the crossing is (4, 0).
        const double t = ((r.X - p.X) * d2y - (r.Y - p.Y) * d2x) / cross;
        double x = p.X + t * d1x, y = p.Y + t * d1y;
        // An upright or level line gives its coordinate exactly.
        if (d1x == 0)
            x = p.X;
        else if (d2x == 0)
            x = r.X;
        if (d1y == 0)
            y = p.Y;
        else if (d2y == 0)
            y = r.Y;
        // Nearly parallel lines can meet very far away; converting a double outside the int32_t
        // range would be undefined.
        const double limit = 1e9;
        at = { int32_t(std::clamp(x, -limit, limit)), int32_t(std::clamp(y, -limit, limit)) };
    }
    at.X = std::clamp(at.X, 0, std::max(width - 1, 0));
    at.Y = std::clamp(at.Y, 0, std::max(height - 1, 0));
    return at;
}

TPointI PointAtTarget(const TBaseLine& line, int32_t t)
{
    if (line.Count <= 0)
        return {};
    int32_t nearest = 0;
    int64_t nearestGap = INT64_MAX;
    for (int32_t k = 1; k < line.Count; ++k) {
        const int32_t length = line.LengthTo(k);
        if (length == t)
            return line.Points[size_t(k)];
        if (length > t) {
            const int64_t before = line.LengthTo(k - 1);
            const int64_t span = length - before, into = t - before;
            // Covers a segment without length, which would divide by zero, and a negative t.
            if (span <= 0 || into < 0)
                return line.Points[size_t(k)];
            const TPointI a = line.Points[size_t(k - 1)], b = line.Points[size_t(k)];
            // Weights both ends by the distance to the other: from (0, 0) to (100, 50) with span
            // 100 and into 25 the result is (25, 12).
            return { int32_t(((span - into) * a.X + into * b.X) / span),
                int32_t(((span - into) * a.Y + into * b.Y) / span) };
        }
        const int64_t gap = std::llabs(int64_t(length) - t);
        if (gap < nearestGap) {
            nearestGap = gap;
            nearest = k;
        }
    }
    // Reached when t lies beyond the measured length, or with a single point, where nearest is
    // still 0.
    return line.Points[size_t(nearest)];
}

TPointI PointAtLength(const TBaseLine& line, int32_t a, int32_t b)
{
    if (line.Count <= 0)
        return {};
    // The ends are returned directly, so border points match the line's ends exactly; b = 0 never
    // reaches the division.
    if (a <= 0 || b <= 0)
        return line.First();
    if (a >= b)
        return line.Last();
    return PointAtTarget(line, int32_t(int64_t(a) * line.Lengths[0] / b));
}

} // namespace basegeo
