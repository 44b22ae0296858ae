/*
 * Edits the anchors of cubic paths: inserts a point on the curve, opens or splits a path at an
 * anchor, deletes an anchor and finds the point under a position. Segment s uses points 3s to 3s +
 * 3 and shares its end anchors with its neighbours, so each edit moves points in threes. Point
 * flags are bits addressed by point index; the edits that shift indices reset them. Inserting runs
 * from a hit test over the segments, through the choice of one, to the nearest curve parameter and
 * the split there.
 */
#include "vector/VecPathPoints.h"

#include "vector/VecHitTest.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecPathOps.h"

#include <algorithm>
#include <cmath>

namespace {

QPointF lerp(const QPointF& a, const QPointF& b, double t)
{
    return a + (b - a) * t;
}

QPointF cubic(const QPointF* p, double t)
{
    const double u = 1 - t;
    return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
}

// The exact size matters: the edits below index and erase by 3 * Count without further range
// checks.
bool hasSegments(const TVecData& path)
{
    return path.IsCurve() && path.Count >= 1 && path.Points.size() == size_t(3 * path.Count + 1);
}

// The segments whose stroke of width k holds the point, for k = 1 .. 4 in
// turn until one gives a hit; at most five.
std::vector<int> hitSegments(const TVecData& path, const QPointF& at)
{
    std::vector<std::vector<QPointF>> flat;
    for (int s = 0; s < path.Count; ++s) {
        TVecData one(0);
        one.Kind = VecBezier;
        one.Count = 1;
        for (int i = 0; i < 4; ++i)
            one.Points.push_back(WholePoint(path.Points[size_t(3 * s + i)]));
        flat.push_back(FlattenPath(one));
    }
    // The reach grows from 1 to 2.5 in steps of 0.5, and the first one with a hit wins, so a
    // segment farther off cannot compete with a closer one.
    for (int k = 1; k <= 4; ++k) {
        std::vector<int> hits;
        for (int s = 0; s < path.Count && hits.size() < 5; ++s)
            if (DistanceToPath(flat[size_t(s)], at) <= k * 0.5 + 0.5)
                hits.push_back(s);
        if (!hits.empty())
            return hits;
    }
    return {};
}

bool between(double v, double a, double b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// Needs at least one hit. Prefers segments whose two anchors span a box around the point, and
// among several of those the one with the nearest anchor; failing that, the first hit that spans
// the point on one axis, then simply the first hit.
int chooseSegment(const TVecData& path, const std::vector<int>& hits, const QPointF& at)
{
    if (hits.size() == 1)
        return hits.front();
    auto anchor = [&](int s, int end) { return path.Points[size_t(3 * (s + end))]; };
    std::vector<int> candidates;
    for (int s : hits)
        if (between(at.x(), anchor(s, 0).x(), anchor(s, 1).x()) && between(at.y(), anchor(s, 0).y(), anchor(s, 1).y()))
            candidates.push_back(s);
    if (candidates.size() == 1)
        return candidates.front();
    if (!candidates.empty()) {
        double best = 99999.0;
        int chosen = candidates.front();
        for (int s : candidates) {
            const double d = std::min(PointDistance(anchor(s, 0), at), PointDistance(anchor(s, 1), at));
            if (d < best) {
                best = d;
                chosen = s;
            }
        }
        return chosen;
    }
    for (int s : hits)
        if (between(at.x(), anchor(s, 0).x(), anchor(s, 1).x()) || between(at.y(), anchor(s, 0).y(), anchor(s, 1).y()))
            return s;
    return hits.front();
}

// The parameter of the first nearest point of the cubic: hundredths, then
// thousandths about the best hundredth, held to [0, 1].
double nearestParameter(const QPointF* p, const QPointF& at)
{
    auto distanceAt = [&](int thousandths) { return PointDistance(cubic(p, thousandths / 1000.0), at); };
    int m = 0;
    double best = distanceAt(0);
    for (int i = 1; i <= 100; ++i)
        if (const double d = distanceAt(10 * i); d < best) {
            best = d;
            m = i;
        }
    // The fine scan only runs upward, so it starts one hundredth lower when the left neighbour is
    // the nearer one: best 0.37 with 0.36 closer than 0.38 scans from 0.360. At 1 it starts from
    // 0.99.
    int start = m;
    if (m == 100)
        start = 99;
    else if (m > 0 && distanceAt(10 * (m - 1)) < distanceAt(10 * (m + 1)))
        start = m - 1;
    int bestT = 10 * start;
    best = distanceAt(bestT);
    for (int i = 1; i <= 100 && 10 * start + i <= 1000; ++i)
        if (const double d = distanceAt(10 * start + i); d < best) {
            best = d;
            bestT = 10 * start + i;
        }
    return bestT / 1000.0;
}

} // namespace

QPointF WholePoint(const QPointF& p)
{
    return QPointF(std::trunc(p.x()), std::trunc(p.y()));
}

bool IsPointFlagged(const TVecData& path, int index)
{
    const size_t byte = size_t(index / 8);
    // Point 10 is bit 2 of byte 1. Points beyond the stored bytes count as unflagged.
    return index >= 0 && byte < path.PointFlags.size() && (path.PointFlags[byte] >> (index % 8) & 1);
}

// Takes a point index, not an anchor number. The first and last anchor of a closed path are one
// point to the user, so a flag on either counts for both.
bool IsAnchorFlagged(const TVecData& path, int a)
{
    const int last = 3 * path.Count;
    if (path.Closed && (a == 0 || a == last))
        return IsPointFlagged(path, 0) || IsPointFlagged(path, last);
    return IsPointFlagged(path, a);
}

void SetPointFlag(TVecData& path, int index, bool on)
{
    const size_t byte = size_t(index / 8);
    if (index < 0)
        return;
    if (byte >= path.PointFlags.size())
        path.PointFlags.resize(byte + 1);
    const uint8_t bit = uint8_t(1u << (index % 8));
    path.PointFlags[byte] = on ? uint8_t(path.PointFlags[byte] | bit) : uint8_t(path.PointFlags[byte] & ~bit);
}

void ClearPointFlags(TVecData& path)
{
    std::fill(path.PointFlags.begin(), path.PointFlags.end(), 0);
}

// Shrinking cuts points off the end. Flags of the remaining points are kept, so a caller that
// renumbers points must clear them itself.
void SetSegmentCount(TVecData& path, int32_t count)
{
    path.Count = count;
    path.Points.resize(size_t(3 * count + 1));
    path.PointFlags.resize((size_t(3 * count + 1) + 7) / 8);
}

QPointF SegmentPoint(const TVecData& path, int s, double t)
{
    return cubic(&path.Points[size_t(3 * s)], t);
}

// Returns the number of the anchor, not its point index, or -1 when no segment is hit. A nearest
// point at a segment's end yields that existing anchor and leaves the path unchanged.
int InsertPathPoint(TVecData& path, double x, double y)
{
    if (!hasSegments(path))
        return -1;
    const QPointF at(x, y);
    const std::vector<int> hits = hitSegments(path, at);
    if (hits.empty())
        return -1;
    const int s = chooseSegment(path, hits, at);
    QPointF whole4[4];
    for (int i = 0; i < 4; ++i)
        whole4[i] = WholePoint(path.Points[size_t(3 * s + i)]);
    const double t = nearestParameter(whole4, at);
    if (t <= 0)
        return s;
    if (t >= 1)
        return s + 1;
    const QPointF p0 = path.Points[size_t(3 * s)], p1 = path.Points[size_t(3 * s + 1)],
                  p2 = path.Points[size_t(3 * s + 2)], p3 = path.Points[size_t(3 * s + 3)];
    const QPointF c[4] = { p0, p1, p2, p3 };
    std::vector<QPointF> middle;
    // A straight segment keeps its handles on its anchors in both halves. Plain subdivision would
    // pull them off: from (0,0) to (8,0) at t = 0.5 the first half would get a handle at (2,0).
    if (WholePoint(p1) == WholePoint(p0) && WholePoint(p2) == WholePoint(p3)) {
        const QPointF on = cubic(c, t);
        middle = { p0, on, on, on, p3 };
    } else {
        // De Casteljau subdivision: the two halves together trace the same curve as before.
        const QPointF a = lerp(p0, p1, t), b = lerp(p1, p2, t), d = lerp(p2, p3, t);
        const QPointF ab = lerp(a, b, t), bd = lerp(b, d, t);
        middle = { a, ab, lerp(ab, bd, t), bd, d };
    }
    // Points 3s+1 .. 3s+2 become the five points between the two anchors.
    path.Points.erase(path.Points.begin() + 3 * s + 1, path.Points.begin() + 3 * s + 3);
    path.Points.insert(path.Points.begin() + 3 * s + 1, middle.begin(), middle.end());
    path.Count += 1;
    // Indices behind the split have moved by three, so old flags no longer fit; only the new
    // anchor ends up flagged.
    path.PointFlags.assign((size_t(3 * path.Count + 1) + 7) / 8, 0);
    SetPointFlag(path, 3 * (s + 1), true);
    return s + 1;
}

// Takes a point index that is a multiple of three. Null is returned for bad input but also after
// opening a closed path, which stays one object; only splitting an open path yields a second one.
std::unique_ptr<TVecData> OpenPathAt(TVecData& path, int a)
{
    if (!hasSegments(path) || a < 0 || a > 3 * path.Count || a % 3 != 0)
        return nullptr;
    const int n3 = 3 * path.Count;
    if (path.Closed) {
        std::vector<QPointF> turned(size_t(n3 + 1));
        // With 3 segments and a = 3 the order becomes 3 to 8, 0 to 3: old point 9 is dropped as
        // the double of 0, and the chosen anchor stands at both ends.
        for (int i = 0; i <= n3; ++i)
            turned[size_t(i)] = path.Points[size_t(i < n3 - a ? a + i : a - n3 + i)];
        path.Points = std::move(turned);
        path.Closed = 0;
        ClearPointFlags(path);
        return nullptr;
    }
    auto tail = CopyOf(path, path.GetLayerKey());
    // The new part stays in the group but in no quick selection set.
    tail->GroupCode -= SetsOf(tail->GroupCode);
    // The tail must be copied and counted before path is cut. Both parts keep anchor a: 5 segments
    // split at a = 6 give 2 and 3.
    tail->Points.assign(path.Points.begin() + a, path.Points.end());
    SetSegmentCount(*tail, path.Count - a / 3);
    SetSegmentCount(path, a / 3);
    ClearPointFlags(path);
    ClearPointFlags(*tail);
    path.UpdateBounds();
    tail->UpdateBounds();
    return tail;
}

// Here k is an anchor number from 0 to Count. A path of one segment is refused, as nothing would
// be left to draw.
bool DeletePathPoint(TVecData& path, int k)
{
    if (!hasSegments(path) || k < 0 || k > path.Count || path.Count < 2)
        return false;
    if (path.Closed && (k == 0 || k == path.Count)) {
        // Turn the path to start at anchor 1; the old first anchor is then
        // the last but one.
        std::vector<QPointF> turned(path.Points.begin() + 3, path.Points.end());
        turned.insert(turned.end(), path.Points.begin() + 1, path.Points.begin() + 4);
        path.Points = std::move(turned);
        k = path.Count - 1;
    }
    // An end anchor goes with its whole segment. An inner one goes with its own two handles, so
    // its neighbours' outer handles shape the merged segment: k = 2 removes points 5 to 7 and
    // leaves 4 and 8.
    if (k == 0)
        path.Points.erase(path.Points.begin(), path.Points.begin() + 3);
    else if (k == path.Count)
        path.Points.erase(path.Points.end() - 3, path.Points.end());
    else
        path.Points.erase(path.Points.begin() + 3 * k - 1, path.Points.begin() + 3 * k + 2);
    path.Count -= 1;
    path.PointFlags.assign((size_t(3 * path.Count + 1) + 7) / 8, 0);
    if (path.Closed)
        path.Points.back() = path.Points.front();
    path.UpdateBounds();
    return true;
}

int PointIndexAt(const TVecData& path, const QPointF& at, double reach)
{
    if (!hasSegments(path))
        return -1;
    int found = -1;
    double best = reach;
    // Handles are tried only when no anchor is in reach, so a handle lying on its anchor cannot
    // hide it. On equal distance the later index wins, which at the seam of a closed path is the
    // last anchor.
    for (int pass = 0; pass < 2 && found < 0; ++pass)
        for (int i = pass == 0 ? 0 : 1; i < int(path.Points.size()); i += pass == 0 ? 3 : 1) {
            if (pass == 1 && i % 3 == 0)
                continue;
            if (const double d = PointDistance(path.Points[size_t(i)], at); d <= best) {
                best = d;
                found = i;
            }
        }
    return found;
}
