/*
 * Works out what to stroke and where the heads sit for a line with an arrow cap. ArrowLineOf
 * derives the sizes from the line width and hands over to filledLine, which cuts the path back to
 * the head bases, or to openLine, which keeps the whole path. Both find their place on the line
 * with FindPointAtChord. Polyline edges are treated as straight cubics, so one set of Bezier
 * routines serves both kinds.
 */
#include "vector/VecArrowLine.h"

#include "vector/VecPathOps.h"
#include <algorithm>
#include <cmath>

namespace {

QPointF cubic(const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d, double t)
{
    const double u = 1 - t;
    return a * (u * u * u) + b * (3 * u * u * t) + c * (3 * u * t * t) + d * (t * t * t);
}

// The control points of segment s, a polyline's edge as a straight cubic.
std::array<QPointF, 4> segmentOf(const TVecData& object, int s)
{
    const auto& p = object.Points;
    if (object.Kind == VecBezier)
        return { p[size_t(3 * s)], p[size_t(3 * s + 1)], p[size_t(3 * s + 2)], p[size_t(3 * s + 3)] };
    // Control points at one and two thirds of the edge make the cubic run evenly, so t = 0.5 is
    // the middle of the edge.
    const QPointF a = p[size_t(s)], b = p[size_t(s + 1)];
    return { a, a + (b - a) / 3, a + (b - a) * 2 / 3, b };
}

int segmentCount(const TVecData& object)
{
    // A Bezier of 2 segments needs 7 points and a polyline of 2 needs 3. With fewer the count is
    // taken as 0, which keeps segmentOf and lastPoint from indexing past the end.
    const size_t needed = object.Kind == VecBezier ? size_t(3 * object.Count + 1) : size_t(object.Count + 1);
    return object.Count > 0 && object.Points.size() >= needed ? object.Count : 0;
}

QPointF lastPoint(const TVecData& object)
{
    return object.Kind == VecBezier ? object.Points[size_t(3 * object.Count)] : object.Points[size_t(object.Count)];
}

// De Casteljau: the part of a cubic from t0 to t1.
std::array<QPointF, 4> cubicPart(std::array<QPointF, 4> c, double t0, double t1)
{
    // Splits at t by repeated interpolation; m is the curve point at t, and either half is a full
    // cubic of its own.
    const auto split = [](const std::array<QPointF, 4>& q, double t, bool right) {
        const QPointF ab = q[0] + (q[1] - q[0]) * t, bc = q[1] + (q[2] - q[1]) * t, cd = q[2] + (q[3] - q[2]) * t;
        const QPointF abc = ab + (bc - ab) * t, bcd = bc + (cd - bc) * t;
        const QPointF m = abc + (bcd - abc) * t;
        return right ? std::array<QPointF, 4> { m, bcd, cd, q[3] } : std::array<QPointF, 4> { q[0], ab, abc, m };
    };
    if (t0 > 0)
        c = split(c, t0, true);
    // After the first split the parameter runs over the right part alone, so t1 is rescaled: from
    // 0.25 to 0.75 the second cut falls at 0.5 / 0.75 = 2/3.
    if (t1 < 1)
        c = split(c, (t1 - t0) / (1 - t0), false);
    return c;
}

// The path between two places (segment, t), in Bezier points; empty when
// the second does not come after the first.
std::vector<QPointF> pathBetween(const TVecData& object, int s0, double t0, int s1, double t1)
{
    if (s1 < s0 || (s1 == s0 && t1 <= t0))
        return {};
    std::vector<QPointF> points;
    for (int s = s0; s <= s1; ++s) {
        const auto part = cubicPart(segmentOf(object, s), s == s0 ? t0 : 0, s == s1 ? t1 : 1);
        if (points.empty())
            points.push_back(part[0]);
        // The first point of a part is the last one of the part before, so it is skipped; n parts
        // give 3n + 1 points.
        points.insert(points.end(), part.begin() + 1, part.end());
    }
    return points;
}

std::vector<QPointF> wholePath(const TVecData& object)
{
    return pathBetween(object, 0, 0, segmentCount(object) - 1, 1);
}

void filledLine(const TVecData& object, TArrowLine& line, bool both)
{
    const QPointF first = object.Points.front(), last = lastPoint(object);
    const double length = line.HeadLength;
    const TChordPoint b1 = FindPointAtChord(object, false, length);
    if (b1.Found) {
        const TChordPoint bn = both ? FindPointAtChord(object, true, length) : TChordPoint {};
        const int n = segmentCount(object);
        // With two heads the path is the stretch between both bases. If the bases have passed each
        // other on a short line, pathBetween returns nothing and the heads stand without a stroke.
        if (!both)
            line.Path = pathBetween(object, b1.Segment, b1.T, n - 1, 1);
        else if (bn.Found)
            line.Path = pathBetween(object, b1.Segment, b1.T, bn.Segment, bn.T);
        line.Heads.push_back({ b1.At, first });
        if (both && bn.Found)
            line.Heads.push_back({ bn.At, last });
        line.Drawn = true;
        return;
    }
    // Shorter than a head: the heads alone, along the chord.
    const double chord = PointDistance(first, last);
    // A line that ends where it starts gives no direction, and the division below would fail;
    // Drawn stays false.
    if (chord == 0)
        return;
    // This vector is one head length long whatever the chord. For a line from (0,0) to (5,0) and a
    // length of 10, the first head has its base at (10,0), beyond the line's end.
    const QPointF along = (last - first) * (length / chord);
    line.Heads.push_back({ first + along, first });
    if (both)
        line.Heads.push_back({ last - along, last });
    line.Drawn = true;
}

void openLine(const TVecData& object, TArrowLine& line, bool both, double s, int32_t imageWidth, int32_t imageHeight)
{
    line.Path = wholePath(object);
    // Set before the heads are tried, so the path is still stroked when a head is left out.
    line.Drawn = true;
    const QPointF first = object.Points.front(), last = lastPoint(object);
    const auto head = [&](const QPointF& tip, bool fromEnd, const QPointF& otherwise) {
        // The direction is taken at distance s, the stroke width, and not at the head length; a
        // line too short for that aims at its other end.
        const TChordPoint p = FindPointAtChord(object, fromEnd, s);
        const QPointF toward = p.Found ? p.At : otherwise;
        const double d = PointDistance(toward, tip);
        if (d == 0)
            return;
        // The base lies one head length from the tip in that direction: tip (0,0), point (3,4) and
        // length 10 give d = 5 and base (6,8).
        const QPointF base = tip + (toward - tip) * (line.HeadLength / d);
        // A head with both ends left of the image, or both above it, is dropped.
        if ((tip.x() < 0 && base.x() < 0) || (tip.y() < 0 && base.y() < 0))
            return;
        if (fromEnd && imageWidth > 0 && imageHeight > 0
            && (std::abs(std::trunc(tip.x() - base.x())) > imageWidth
                || std::abs(std::trunc(tip.y() - base.y())) > imageHeight))
            return;
        line.Heads.push_back({ base, tip });
    };
    head(first, false, last);
    if (both)
        head(last, true, first);
}

} // namespace

QPointF BezierPoint(const TVecData& object, int segment, double t)
{
    const auto c = segmentOf(object, segment);
    // The clamp keeps t off the exact ends: t = 0 is evaluated at 0.001.
    return cubic(c[0], c[1], c[2], c[3], std::clamp(t, 0.001, 0.999));
}

// Searches in two passes: hundredths of t, segment by segment, until a point lies farther than d,
// then thousandths around that place. Distances are straight from the chosen end, not along the
// path. If no point is far enough, Found stays false and callers fall back to the chord.
TChordPoint FindPointAtChord(const TVecData& object, bool fromEnd, double d)
{
    TChordPoint result;
    const int n = segmentCount(object);
    if (n == 0)
        return result;
    const QPointF from = fromEnd ? lastPoint(object) : object.Points.front();
    const auto farther = [&](int s, double t) { return PointDistance(BezierPoint(object, s, t), from) > d; };
    int segment = -1;
    double found = 0;
    // Hundredths as whole steps, so that the walk meets every one exactly.
    for (int s = fromEnd ? n - 1 : 0; segment < 0 && s >= 0 && s < n; s += fromEnd ? -1 : 1)
        for (int k = fromEnd ? 99 : 1; fromEnd ? k >= 0 : k < 100; k += fromEnd ? -1 : 1)
            if (farther(s, k / 100.0)) {
                segment = s;
                found = k / 100.0;
                break;
            }
    if (segment < 0)
        return result;
    result.Found = true;
    result.Segment = segment;
    const auto atLeast = [&](double t) { return PointDistance(BezierPoint(object, segment, t), from) >= d; };
    // Walks up through the thousandths just before the hundredth found: for 0.37 it tries 0.360
    // onwards and stops at 0.369 at the latest.
    if (!fromEnd) {
        // Without a point at least d away the last one tried stands.
        const int end = int(std::lround(found * 1000));
        int k = end - 10;
        while (k < end - 1 && !atLeast(k / 1000.0))
            ++k;
        result.T = std::clamp(k / 1000.0, 0.001, 0.999);
    } else {
        const int end = int(std::lround(found * 1000));
        // From the end the walk runs downwards, for 0.42 from 0.520 to 0.420. Near the segment's
        // end k can exceed 1000, which BezierPoint and the clamp below bring back to 0.999.
        int k = end + 100;
        while (k > end && !atLeast(k / 1000.0))
            --k;
        result.T = std::clamp(k / 1000.0, 0.001, 0.999);
    }
    result.At = BezierPoint(object, segment, result.T);
    return result;
}

std::pair<QPointF, QPointF> ArrowHeadCorners(double v, const QPointF& base, const QPointF& tip)
{
    // The head's direction turned by a right angle and scaled by v: base (0,0), tip (10,0) and v =
    // 0.5 give the corners (0,-5) and (0,5).
    const QPointF across((tip.y() - base.y()) * v, -(tip.x() - base.x()) * v);
    return { base + across, base - across };
}

TArrowLine ArrowLineOf(const TVecData& object, int32_t imageWidth, int32_t imageHeight)
{
    TArrowLine line;
    if (!object.ArrowCap || object.GetArrowFlag(0) != 1 || segmentCount(object) == 0)
        return line;
    const TArrowCap& cap = *object.ArrowCap;
    // Head sizes are multiples of the scaled line width: width 4 at scale 2 gives s = 8, and a cap
    // height of 3 gives a head 24 long.
    const double s = object.LineWidth * cap.WidthScale;
    line.Filled = cap.Fill != 0;
    line.HeadWidth = s * cap.Width;
    line.HeadLength = s * cap.Height;
    line.OpenStroke = s;
    if (line.Filled)
        filledLine(object, line, cap.Both != 0);
    else
        openLine(object, line, cap.Both != 0, s, imageWidth, imageHeight);
    return line;
}
