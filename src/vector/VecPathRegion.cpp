/*
 * Turns Bezier paths into sets of pixels, and uses those sets or dense samples along the curves to
 * find where two paths touch. Points are truncated, joined into a painter path, flattened to
 * polygons and scanned row by row into a QRegion. Overlap, containment and the search for
 * crossings through a boundary band build on these regions, while the direct search for
 * intersections compares samples of both curves pair by pair. Both searches append to the caller's
 * list and leave it alone when a path's point count does not fit its segment count.
 */
#include "vector/VecPathRegion.h"

#include "platform/kit/KitRegion.h"
#include "vector/VecPathOps.h"
#include "vector/VecPathPoints.h"

#include <QPainterPath>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

namespace {

// Where an edge meets the centre line of a row; direction is 1 for an edge running towards larger
// y and -1 for the other way, summed for non-zero filling.
struct Crossing {
    double x;
    int direction;
};

// The rows of the polygons filled at pixel centres: even-odd, or non-zero.
QRegion scanRegion(const QList<QPolygonF>& polygons, bool winding)
{
    double top = 1e18, bottom = -1e18;
    for (const QPolygonF& polygon : polygons)
        for (const QPointF& p : polygon) {
            top = std::min(top, p.y());
            bottom = std::max(bottom, p.y());
        }
    // The bounds start inverted, so they are still inverted here when no polygon had a point.
    if (top > bottom)
        return {};
    kit::RegionRows rows;
    std::vector<Crossing> crossings;
    std::vector<int32_t> runs;
    for (int y = int(std::floor(top)); y <= int(std::ceil(bottom)); ++y) {
        const double centre = y + 0.5;
        crossings.clear();
        for (const QPolygonF& polygon : polygons) {
            const qsizetype n = polygon.size();
            for (qsizetype i = 0; i < n; ++i) {
                const QPointF& p = polygon[i];
                const QPointF& q = polygon[(i + 1) % n];
                // An edge counts when its ends lie on different sides of the centre; an end
                // exactly on it belongs to the side of smaller y. A vertex on the centre is thus
                // counted once where the outline passes through, and a horizontal edge is skipped,
                // which keeps a zero divisor out of the next line.
                if ((p.y() <= centre) == (q.y() <= centre))
                    continue;
                const double x = p.x() + (centre - p.y()) * (q.x() - p.x()) / (q.y() - p.y());
                crossings.push_back({ x, q.y() > p.y() ? 1 : -1 });
            }
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        runs.clear();
        int inside = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            // The value holds for the gap between crossing i and the next one: a sum of directions
            // for non-zero, a flip between 0 and 1 for even-odd.
            inside = winding ? inside + crossings[i].direction : inside ^ 1;
            if (inside == 0)
                continue;
            // A pixel belongs to the run when its centre lies at or after the left crossing and
            // before the right one. Crossings at 2.3 and 5.5 give ceil(1.8) = 2 and ceil(5.0) = 5,
            // pixels 2 to 4; right is exclusive.
            const int32_t left = int32_t(std::ceil(crossings[i].x - 0.5));
            const int32_t right = int32_t(std::ceil(crossings[i + 1].x - 0.5));
            if (right <= left)
                continue;
            // Overlapping outlines cut one filled stretch into several touching gaps; they are
            // joined here so that the runs of a row stay sorted and apart.
            if (!runs.empty() && runs.back() >= left)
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

std::vector<QPointF> wholePoints(const TVecData& path)
{
    std::vector<QPointF> points;
    for (const QPointF& p : path.Points)
        points.push_back(WholePoint(p));
    // Makes the outline of a closed path meet itself exactly, even if its stored first and last
    // anchors differ.
    if (path.Closed && !points.empty())
        points.back() = points.front();
    return points;
}

QPainterPath figureOf(const std::vector<QPointF>& points)
{
    QPainterPath figure;
    if (points.empty())
        return figure;
    figure.moveTo(points[0]);
    for (size_t i = 1; i + 2 < points.size(); i += 3)
        figure.cubicTo(points[i], points[i + 1], points[i + 2]);
    return figure;
}

// Guards indexing up to 3 * s + 3 for each s below Count. A single point with Count 0 passes, so
// callers must cope with a path that has no segment.
bool isPath(const TVecData& path)
{
    return path.IsCurve() && path.Points.size() == size_t(3 * path.Count + 1) && path.Count >= 0;
}

double polygonLength(const QPointF* p)
{
    return PointDistance(p[0], p[1]) + PointDistance(p[1], p[2]) + PointDistance(p[2], p[3]);
}

// About four samples a pixel: t = i / count, i < count.
int sampleCount(const QPointF* p)
{
    // The control polygon is never shorter than its curve, so the density errs high. A polygon of
    // 10.7 px gives 4 * 10 = 40 samples; one under 1 px gives 0, and loops over the samples pass
    // the segment by.
    return 4 * int(std::trunc(polygonLength(p)));
}

// The Bezier form rewritten as a cubic in t and evaluated by Horner's rule. count must not be 0; t
// = 1 is left to the next segment's first sample.
QPointF sampleAt(const QPointF* p, int i, int count)
{
    const double t = double(i) / count;
    const QPointF c3 = p[3] - 3 * p[2] + 3 * p[1] - p[0];
    const QPointF c2 = 3 * p[2] - 6 * p[1] + 3 * p[0];
    const QPointF c1 = 3 * p[1] - 3 * p[0];
    return ((c3 * t + c2) * t + c1) * t + p[0];
}

// A curve stays within the box of its control points, so the box can be tested in place of the
// curve. Truncation moves each box by less than 1 px and the growth of two boxes closes at least 4
// px, so curves closer than 1 px are not missed. Growth also gives a horizontal or vertical line a
// box with an area, which QRectF needs to report an intersection.
QRectF hullOf(const TVecData& path, int s)
{
    const QPointF* p = &path.Points[size_t(3 * s)];
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    for (int i = 0; i < 4; ++i) {
        const QPointF w = WholePoint(p[i]);
        l = std::min(l, w.x());
        t = std::min(t, w.y());
        r = std::max(r, w.x());
        b = std::max(b, w.y());
    }
    // A straight segment gets a band 10 px wide; a curve its hull grown.
    const bool straight = WholePoint(p[0]) == WholePoint(p[1]) && WholePoint(p[2]) == WholePoint(p[3]);
    const double grow = straight ? 5 : 2;
    return QRectF(QPointF(l - grow, t - grow), QPointF(r + grow, b + grow));
}

} // namespace

QRegion MakePathRegion(const TVecData& path)
{
    if (!isPath(path) || path.Points.empty())
        return {};
    std::vector<QPointF> points = wholePoints(path);
    if (path.Count == 1 && points[1] == points[0] && points[2] == points[3]) {
        // A lone straight line encloses nothing: open it into a sliver.
        const bool wide = std::fabs(points[0].x() - points[3].x()) >= 2;
        // Moves a point across the line's main direction. At y = 10, the anchors go to trunc(9.5)
        // = 9 and the handles to trunc(10.5) = 10, so the curve bulges to 9.75 and passes the
        // pixel centres at 9.5 in its middle part.
        auto nudge = [wide](QPointF& p, double by) {
            if (wide)
                p.setY(std::trunc(p.y() + by));
            else
                p.setX(std::trunc(p.x() + by));
        };
        nudge(points[0], -0.5);
        nudge(points[1], 0.5);
        nudge(points[2], 0.5);
        nudge(points[3], -0.5);
    }
    return scanRegion(figureOf(points).toSubpathPolygons(), false);
}

// A kind other than 1 or 2 gives the union. The band is filled non-zero because the outline of a
// stroke may overlap itself, and even-odd would punch holes there.
QRegion MakeBandRegion(const TVecData& path, int kind)
{
    if (!isPath(path) || path.Points.empty())
        return {};
    const QPainterPath figure = figureOf(wholePoints(path));
    QPainterPathStroker pen;
    pen.setWidth(1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // The pen paints the pixels its centre line runs through: the stroke is
    // taken half a pixel down and right, onto the pixel centres.
    const QRegion band = scanRegion(pen.createStroke(figure.translated(0.5, 0.5)).toSubpathPolygons(), true);
    if (kind == 1)
        return band;
    const QRegion area = scanRegion(figure.toSubpathPolygons(), false);
    return kind == 2 ? area.subtracted(band) : area.united(band);
}

bool PathsOverlap(const TVecData& a, const TVecData& b)
{
    return MakePathRegion(a).intersects(MakePathRegion(b));
}

// The last anchor is left out, as on a closed path it repeats the first. An inner path without
// segments counts as inside.
bool IsPathInside(const TVecData& outer, const TVecData& inner)
{
    const QRegion area = MakePathRegion(outer);
    for (int k = 0; k < inner.Count && size_t(3 * k) < inner.Points.size(); ++k)
        if (!area.contains(WholePoint(inner.Points[size_t(3 * k)]).toPoint()))
            return false;
    return true;
}

bool SegmentsMayMeet(const TVecData& a, int s, const TVecData& b, int t)
{
    return hullOf(a, s).intersects(hullOf(b, t));
}

void FindIntersections(const TVecData& a, const TVecData& b, TMeetingPoints& points)
{
    if (!isPath(a) || !isPath(b))
        return;
    constexpr float NoPoint = 100.0f;
    // The best sample of the current cluster. It is carried across segment pairs, so a meeting at
    // a joint between segments is not listed once for each of them; (0, 0) stands for no sample
    // yet.
    QPointF pending(0, 0);
    float best = NoPoint;
    auto flush = [&] {
        if (pending.x() != 0 && pending.y() != 0 && !IsOpenPathEnd(b, pending.x(), pending.y()))
            points.push_back(pending);
    };
    std::vector<QPointF> samplesB;
    for (int s = 0; s < a.Count; ++s) {
        const QPointF* pa = &a.Points[size_t(3 * s)];
        const int countA = sampleCount(pa);
        for (int t = 0; t < b.Count; ++t) {
            if (!SegmentsMayMeet(a, s, b, t))
                continue;
            const QPointF* pb = &b.Points[size_t(3 * t)];
            const int countB = sampleCount(pb);
            samplesB.resize(size_t(countB));
            for (int j = 0; j < countB; ++j)
                samplesB[size_t(j)] = sampleAt(pb, j, countB);
            for (int i = 0; i < countA; ++i) {
                const QPointF sa = sampleAt(pa, i, countA);
                for (const QPointF& sb : samplesB) {
                    const double dx = sa.x() - sb.x(), dy = sa.y() - sb.y();
                    if (std::fabs(dx) >= 1 || std::fabs(dy) >= 1)
                        continue;
                    const float d = float(std::sqrt(dx * dx + dy * dy));
                    if (d >= 1)
                        continue;
                    // The old cluster must be flushed before pending is overwritten. With pending
                    // at x = 10.25, a hit at x = 16 on the same row is 5.75 px away: 10.25 is
                    // listed, best is reset, and the new hit starts the next cluster.
                    if (best != NoPoint && PointDistance(sa, pending) > 5) {
                        best = NoPoint;
                        flush();
                    }
                    if (best > d) {
                        best = d;
                        pending = sa;
                    }
                }
            }
        }
    }
    // The last cluster has no successor to flush it.
    flush();
}

// Walks along b and sorts each sample by a's regions: on the band, inside it, or outside. A
// stretch of taken samples lists its first point; when the stretch ends, its last point may follow
// as the far side of the passage. Points already in the list count for the distance tests too.
void FindCrossingPoints(const TVecData& a, const TVecData& b, TMeetingPoints& points)
{
    if (!isPath(a) || !isPath(b) || !PathsOverlap(a, b))
        return;
    const QRegion band = MakeBandRegion(a, 1), inner = MakeBandRegion(a, 2), full = MakeBandRegion(a, 3);
    if (full.isEmpty())
        return;
    QPointF last(0, 0);
    bool pendingSet = false;
    // mode holds while b, having started inside, has not yet had a point listed: until then the
    // samples off the band are passed over. previous tells whether the last sample was on the band
    // or seen in that mode.
    bool mode = true, previous = true;
    int skipped = 0;
    bool first = true;
    auto nearListed = [&](const QPointF& p) {
        // Truncation makes this a test for less than 2 px: 1.9 counts as near, 2.0 does not.
        return std::any_of(points.begin(), points.end(),
            [&](const QPointF& q) { return std::trunc(PointDistance(p, q)) <= 1; });
    };
    for (int s = 0; s < b.Count; ++s) {
        const QPointF* pb = &b.Points[size_t(3 * s)];
        const int count = sampleCount(pb);
        for (int i = 0; i < count; ++i) {
            const QPointF p = sampleAt(pb, i, count);
            const QPoint at = WholePoint(p).toPoint();
            const bool onBand = band.contains(at), inInner = inner.contains(at), inFull = full.contains(at);
            if (first) {
                mode = inInner && !onBand;
                first = false;
            }
            bool current = false, take = false;
            if (mode) {
                current = true;
                take = onBand;
            } else if (onBand && !inInner) {
                // The first sample on the band after one that was not is held back and only arms
                // pendingSet; the following ones are taken.
                current = true;
                take = previous;
                if (!previous)
                    pendingSet = true;
            } else if (!onBand && inInner) {
                take = previous ? false : inFull;
            } else {
                take = inFull;
            }
            if (take) {
                if (points.empty()) {
                    points.push_back(p);
                    pendingSet = true;
                    mode = false;
                } else if (std::trunc(PointDistance(p, last)) <= 1 || nearListed(p)) {
                    // skipped counts samples taken but too near to list, while last keeps
                    // following b. It can exceed 0 only when the list has a point, which makes
                    // points.back() below valid.
                    ++skipped;
                } else {
                    points.push_back(p);
                    pendingSet = true;
                    mode = false;
                    skipped = 0;
                }
                last = p;
            } else if (skipped > 2 && pendingSet) {
                // A stretch of more than two skipped samples has ended. Its end is listed if it
                // lies at least 2 px from the last listed point: with (10, 10) listed and last at
                // (13, 10), the second point is added. If b has just stepped onto the band from
                // inside, the current sample is listed instead.
                skipped = 0;
                pendingSet = false;
                if (std::trunc(PointDistance(last, points.back())) >= 2) {
                    if (band.contains(at)) {
                        points.push_back(p);
                        if (!previous && current)
                            pendingSet = true;
                    } else
                        points.push_back(last);
                }
            } else {
                skipped = 0;
                pendingSet = false;
            }
            previous = current;
        }
    }
}

bool IsPieceInRegion(const TVecData& piece, const QRegion& region)
{
    if (!isPath(piece) || piece.Count < 1)
        return false;
    int chosen = 0;
    double longest = -1;
    for (int s = 0; s < piece.Count && piece.Count > 1; ++s) {
        const double chord = PointDistance(piece.Points[size_t(3 * s)], piece.Points[size_t(3 * s + 3)]);
        // The strict comparison keeps the first of equally long chords.
        if (chord > longest) {
            longest = chord;
            chosen = s;
        }
    }
    const QPointF* p = &piece.Points[size_t(3 * chosen)];
    // The cubic at t = 0.5, whose weights are 1/8, 3/8, 3/8 and 1/8.
    const QPointF mid = p[0] * 0.125 + p[1] * 0.375 + p[2] * 0.375 + p[3] * 0.125;
    return region.contains(WholePoint(mid).toPoint());
}

// Sums chords, so the result is at most the true length, apart from rounding. An m below 1 counts
// as 1, which gives the distances from anchor to anchor.
double ApproxPathLength(const TVecData& path, int m)
{
    if (!isPath(path))
        return 0;
    double length = 0;
    const int steps = std::max(1, m);
    for (int s = 0; s < path.Count; ++s) {
        QPointF before = path.Points[size_t(3 * s)];
        for (int i = 1; i <= steps; ++i) {
            const QPointF next = SegmentPoint(path, s, double(i) / steps);
            length += PointDistance(before, next);
            before = next;
        }
    }
    return length;
}
