/*
 * Replaces selected paths by waves, zigzags or chains of loops and lets the values be tried out
 * before they are kept. BeginZigZag saves copies and records the undo steps, ApplyZigZagPreview
 * may then run any number of times, and EndZigZag keeps or undoes the result. Each preview puts
 * the copies back and rebuilds every object through ZigZagObject, which divides the path and sets
 * the division points off to alternate sides. Copies are matched to objects by list order alone,
 * so the list, the layer and the selection must stay the same from begin to end.
 */
#include "vector/VecZigZag.h"

#include "imaging/SarvikBitmap.h"
#include "vector/BezierPointList.h"
#include "vector/VecPatternMask.h"
#include "vector/VecReach.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"

#include <algorithm>
#include <cmath>

namespace {

bool isText(const TVecData& object)
{
    return object.Kind == VecPlainText || object.Kind == VecPathText;
}

QPointF unitTangent(const TPathSample& sample)
{
    return QPointF(sample.DirX, sample.DirY);
}

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// Fills the cubic points from the path samples in at and their offset points in q, both at least n
// long; p holds 3n + 1 points with p[0] already set. Handles run along the path's direction at the
// sample, with factor times the distance between neighbouring samples as their length.
void smoothPoints(std::vector<QPointF>& p, const std::vector<TPathSample>& at, const std::vector<QPointF>& q,
    double factor, int n, bool closed)
{
    QPointF previous = p[0];
    double h = 0;
    for (int i = 1; i <= n; ++i) {
        const TPathSample& sample = at[size_t(i - 1)];
        const QPointF c(sample.X, sample.Y), t = unitTangent(sample);
        const double hi = factor * length(c - previous);
        // Two samples on the same spot would give handles of no length, so the last usable length
        // is kept.
        if (hi != 0)
            h = hi;
        p[size_t(3 * i - 2)] = p[size_t(3 * i - 3)] + t * h;
        p[size_t(3 * i - 1)] = q[size_t(i - 1)] - t * h;
        p[size_t(3 * i)] = q[size_t(i - 1)];
        // The first length was measured from p[0], which is set off from the path, and not between
        // two samples on it; the second piece has the first proper one.
        if (i == 2) {
            // The first piece takes the second piece's handle length.
            const QPointF t1 = unitTangent(at[0]);
            p[1] = p[0] + t1 * h;
            p[2] = p[3] - t1 * h;
        }
        previous = c;
    }
    const size_t last = size_t(3 * n);
    if (closed) {
        p[last] = p[0];
        // Steepness without sign; an upright handle, with dx of 0, counts as 0.
        auto slope = [&](const QPointF& handle) {
            const double dx = std::abs(handle.x() - p[0].x());
            return dx == 0 ? 0 : std::abs(handle.y() - p[0].y()) / dx;
        };
        const double s1 = slope(p[1]), s2 = slope(p[last - 1]);
        // The handles on both sides of the join must lie in one line, so one is mirrored through
        // p[0] from the other. With p[0] = (10, 10) and the last handle at (6, 9), p[1] becomes
        // (14, 11).
        if (s2 == 0 || s2 <= s1)
            p[1] = 2 * p[0] - p[last - 1];
        else
            p[last - 1] = 2 * p[0] - p[1];
    }
    // At each inner anchor the outgoing handle becomes the mirror of the incoming one, replacing
    // the one set in the loop above, so that the curve passes without a kink. The end anchors are
    // left out.
    for (size_t k = 3; k + 3 <= last; k += 3)
        p[k + 1] = 2 * p[k] - p[k - 1];
}

} // namespace

int ZigZagSegmentRule(int count, int selectionState)
{
    // All open, -2 gives 0. Otherwise 2 gives 4, and 5 gives 6 when all are closed but stays 5 for
    // a mixed selection, where ZigZagObject evens the count for each closed path.
    if (selectionState == ZigZagAllOpen)
        return std::max(count, 0);
    count = std::max(count, 4);
    if (selectionState == ZigZagAllClosed && count % 2)
        ++count;
    return count;
}

TVecZigZag::TVecZigZag(TVecList& list, int32_t layerKey, VQVectorUndo* undo, int imageWidth, int imageHeight)
    : list_(list)
    , layerKey_(layerKey)
    , undo_(undo)
    , width_(imageWidth)
    , height_(imageHeight)
{
    // Turned inside out, left at the width and right at 0, so that any preview's area encloses it.
    ZigZagLastRect = { width_, height_, 0, 0 };
}

bool TVecZigZag::takes(const TVecData& object) const
{
    return object.IsOnLayer(layerKey_) && object.Selected;
}

bool TVecZigZag::CanZigZag() const
{
    int selected = 0;
    for (const auto& object : list_) {
        if (!takes(*object))
            continue;
        if (isText(*object))
            return false;
        const TileRect& b = object->Bounds;
        // Only closed paths have a least size; an open one may be a flat line.
        if (object->Closed && (b.right - b.left < 3 || b.bottom - b.top < 3))
            return false;
        ++selected;
    }
    return selected > 0;
}

int TVecZigZag::BeginZigZag(int32_t& selectionState)
{
    selectionState = ZigZagNothing;
    ZigZagFirstPreview = 1;
    ZigZagLastRect = { width_, height_, 0, 0 };
    // Leaving before the copies are touched means that a call without a selection records nothing.
    if (std::none_of(list_.begin(), list_.end(), [this](const auto& o) { return takes(*o); }))
        return 0;
    ZigZagCopies.clear();
    hasCopies_ = true;
    bool open = false;
    for (size_t i = 0; i < list_.size(); ++i) {
        const TVecData& object = *list_[i];
        if (!takes(object))
            continue;
        if (isText(object))
            return 0;
        ZigZagCopies.push_back(CopyOf(object, layerKey_));
        if (undo_)
            undo_->Record(UndoModify, int32_t(i), &list_, 0, !open);
        open = true;
        const bool closed = object.Closed != 0;
        // The first object sets the state and one of the other sort makes it mixed. Mixed equals
        // neither value, so it stays mixed.
        if (selectionState == ZigZagNothing)
            selectionState = closed ? ZigZagAllClosed : ZigZagAllOpen;
        else if (selectionState != (closed ? ZigZagAllClosed : ZigZagAllOpen))
            selectionState = ZigZagMixed;
    }
    return 1;
}

bool TVecZigZag::RestoreZigZagCopies()
{
    if (!hasCopies_)
        return false;
    // Counts only the objects that are restored, in the order in which BeginZigZag copied them.
    size_t k = 0;
    for (const auto& object : list_) {
        if (!takes(*object) || isText(*object))
            continue;
        if (k >= ZigZagCopies.size())
            break;
        // The copy is kept after this, since the next preview starts from it again.
        object->Assign(*ZigZagCopies[k++]);
        // A preview shows the shape alone; the pattern follows once kept.
        object->PatternImage.reset();
        object->PatternMask.reset();
    }
    return true;
}

TileRect TVecZigZag::ApplyZigZagPreview(int count, int type, double size)
{
    RestoreZigZagCopies();
    // Starts inside out, so that the first object's box replaces it.
    TileRect dirty { width_, height_, 0, 0 };
    for (const auto& object : list_) {
        if (!takes(*object) || isText(*object))
            continue;
        ZigZagObject(*object, count, 0.5, type, size);
        // Room for the pen around the bounds: a line width of 3 gives 11.
        const int grow = int(std::trunc(2 * object->LineWidth + 5));
        const TileRect& b = object->Bounds;
        dirty = { std::min(dirty.left, b.left - grow), std::min(dirty.top, b.top - grow),
            std::max(dirty.right, b.right + grow), std::max(dirty.bottom, b.bottom + grow) };
    }
    // On the first preview this is still the inside-out rectangle, so the new area is returned.
    const TileRect& last = ZigZagLastRect;
    const bool encloses = dirty.left <= last.left && dirty.top <= last.top && dirty.right >= last.right
        && dirty.bottom >= last.bottom;
    const TileRect area = encloses ? dirty : last;
    ZigZagLastRect = dirty;
    ZigZagFirstPreview = 0;
    return area;
}

bool TVecZigZag::EndZigZag(bool keep)
{
    if (!hasCopies_)
        return true;
    // Reach is tested only when the result is to be kept; a cancelled preview goes away in any
    // case.
    const bool inReach = !keep || std::all_of(list_.begin(), list_.end(), [this](const auto& o) {
        return !takes(*o) || isText(*o) || ObjectInVecReach(*o);
    });
    if (!inReach) {
        // Without an undo step to go back by, the saved copies are put back.
        if (!undo_)
            RestoreZigZagCopies();
        keep = false;
    }
    if (!keep && undo_) {
        // Undo has to come first: it puts the objects back, and only then can the bundle be
        // dropped so that no redo remains.
        undo_->Undo();
        undo_->DropLastBundle();
    }
    // Restoring the copies cleared the pattern images and masks, and previews do not build them,
    // so they are made here from the final shape.
    if (keep)
        for (const auto& object : list_)
            if (takes(*object) && !isText(*object) && object->HasPattern)
                BuildObjectMask(*object);
    ZigZagCopies.clear();
    hasCopies_ = false;
    // Tells whether the result was in reach, not whether it was kept: cancelling gives true.
    return inReach;
}

void TVecZigZag::ZigZagObject(TVecData& object, int count, double factor, int type, double size)
{
    if (!object.IsCurve() || object.Count < 1)
        return;
    const bool closed = object.Closed != 0;
    // A count of 5 gives 6 pieces either way, but 4 gives 5 when open and 4 when closed. A closed
    // path needs an even number so that its last division point falls on the same side as its
    // start.
    const int n = closed ? count + (count % 2) : count + 1;
    if (n < 1)
        return;
    // Loops take a division point for every handle as well as every anchor, so 6 pieces need 18.
    const int divisions = type == ZigZagFlower ? 3 * n : n;
    TBezierPointList path;
    // The object has not been altered yet, so a failed division leaves it as it was.
    if (!path.DividePath(object, divisions) || int(path.Results().size()) != divisions)
        return;
    const std::vector<TPathSample> at = path.Results();
    // Division point i (from 1) lies on the left of the path when odd.
    std::vector<QPointF> q;
    q.reserve(at.size());
    for (size_t i = 0; i < at.size(); ++i)
        q.push_back(BezierNormalPoint(SegmentOf(object, at[i].Segment), i % 2 == 0, size, at[i].Param));
    // The start lies on the other side from the first division point, which begins the
    // alternation.
    const QPointF p0 = BezierNormalPoint(SegmentOf(object, 0), false, size, 0);
    std::vector<QPointF> p(size_t(3 * n + 1));
    const size_t last = size_t(3 * n);
    p[0] = p0;
    switch (type) {
    case ZigZagCorner:
        p[1] = p0;
        for (int i = 1; i <= n; ++i) {
            p[size_t(3 * i - 2)] = p[size_t(3 * i - 3)];
            // Handles that coincide with their anchors make each cubic piece a straight line.
            p[size_t(3 * i - 1)] = p[size_t(3 * i)] = q[size_t(i - 1)];
        }
        if (closed)
            p[last] = p[last - 1] = p[0];
        break;
    case ZigZagFlower:
        // Handles and anchors alike come from points on alternate sides, so each piece swings
        // across the path.
        for (size_t k = 1; k <= last; ++k)
            p[k] = q[k - 1];
        if (closed)
            p[last] = p[0];
        break;
    default:
        p[1] = p0;
        smoothPoints(p, at, q, factor, n, closed);
        break;
    }
    // The old points are replaced only now, because SegmentOf read them for the offsets above. A
    // polyline becomes a Bezier path here.
    object.Kind = VecBezier;
    object.Count = n;
    object.Points = std::move(p);
    // One bit for each point, rounded up to whole bytes: 6 pieces have 19 points and take 3 bytes.
    object.PointFlags.assign(size_t((3 * n + 1 + 7) / 8), 0);
    object.UpdateBounds();
}
