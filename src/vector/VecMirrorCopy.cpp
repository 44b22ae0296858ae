/*
 * Reflects vector objects about an axis, either by extending a path with its own image or by
 * adding a reflected copy. MirrorCopyObjects first collects the groups of the sources, then joins
 * the flagged paths of dst in place, and last copies the remaining sources into dst. The axis
 * flags decide between the two ways, so they are read before they are cleared.
 */
#include "vector/VecMirrorCopy.h"

#include "vector/VecFloatingCopy.h"
#include "vector/VecObjectEditor.h"

#include <algorithm>
#include <cmath>

namespace {

QPointF mirrorOf(const QPointF& p, int a, int axis)
{
    return axis == MirrorVertical ? QPointF(2.0 * a - p.x(), p.y()) : QPointF(p.x(), 2.0 * a - p.y());
}

// The coordinate is rounded to a whole pixel before the comparison: for a = 10, values from 9.5 up
// to but not including 10.5 lie on the axis.
bool onAxis(const QPointF& p, int a, int axis)
{
    return int(std::trunc((axis == MirrorVertical ? p.x() : p.y()) + 0.5)) == a;
}

bool startJoins(const TVecData& o, int a, int axis)
{
    return o.StartOnAxis && !o.Points.empty() && onAxis(o.Points.front(), a, axis);
}

bool endJoins(const TVecData& o, int a, int axis)
{
    return o.EndOnAxis && !o.Points.empty() && onAxis(o.Points.back(), a, axis);
}

void joinWithMirror(TVecData& path, int a, int axis)
{
    const bool start = startJoins(path, a, axis), end = endJoins(path, a, axis);
    // Cleared ahead of the return below, so a path that cannot be joined loses its flags as well.
    path.StartOnAxis = path.EndOnAxis = 0;
    if (!path.IsCurve() || path.Closed || path.Count < 1 || (!start && !end))
        return;
    const std::vector<QPointF> c = path.Points;
    const int n3 = 3 * path.Count;
    // Count Bezier pieces have 3 * Count + 1 points, and the two halves share the point on the
    // axis. With Count 2, n3 is 6 and the joined path has 13 points, the shared one at index 6.
    path.Points.assign(size_t(2 * n3 + 1), QPointF());
    if (start && !end) {
        // The mirror image comes first and runs into the start.
        for (int i = 0; i <= n3; ++i)
            path.Points[size_t(n3 + i)] = c[size_t(i)];
        // Starts at 1 because c[0] is the shared point already stored at n3; the path's old end
        // becomes the new start.
        for (int k = 1; k <= n3; ++k)
            path.Points[size_t(n3 - k)] = mirrorOf(c[size_t(k)], a, axis);
    } else {
        for (int i = 0; i <= n3; ++i)
            path.Points[size_t(i)] = c[size_t(i)];
        for (int k = 0; k < n3; ++k)
            path.Points[size_t(2 * n3 - k)] = mirrorOf(c[size_t(k)], a, axis);
        // With both ends on the axis, the last point is the image of the first and falls on it to
        // within the rounding, so the outline is closed.
        if (start)
            path.Closed = 1;
    }
    path.Count *= 2;
    // One bit per point, rounded up to whole bytes: 13 points take 2 bytes. The flags of the old
    // points are not carried over.
    path.PointFlags.assign((size_t(3 * path.Count + 1) + 7) / 8, 0);
    path.UpdateBounds();
}

} // namespace

void MirrorGradientDirection(TVecData& object, int axis)
{
    int32_t& d = object.GradientDirection;
    auto reverse = [&object] { std::reverse(object.GradientColors.begin(), object.GradientColors.end()); };
    auto swap13 = [&d] { d = d == 1 ? 3 : d == 3 ? 1 : d; };
    switch (object.GradientType) {
    case 0:
        // About a vertical axis only direction 0 reverses the colours; about a horizontal one
        // every direction except 0 does. Direction 1 thus becomes 3 either way, but with its
        // colours reversed only in the horizontal case.
        if (axis == MirrorVertical) {
            if (d == 0)
                reverse();
            swap13();
        } else if (d != 0) {
            swap13();
            reverse();
        }
        break;
    case 1:
        swap13();
        break;
    case 2: {
        static constexpr int32_t leftRight[] = { 1, 0, 3, 2 }, topBottom[] = { 3, 2, 1, 0 };
        // The check keeps the table index in range; other values stay as they are.
        if (d >= 0 && d < 4)
            d = axis == MirrorVertical ? leftRight[d] : topBottom[d];
        break;
    }
    default:
        break;
    }
}

bool MirrorCopyObjects(TVecList& dst, TVecList& src, int a, int axis, bool includeText, bool includePatterned,
    int32_t& groupCounter, int count, int insertAt)
{
    if ((axis != MirrorVertical && axis != MirrorHorizontal) || a < 0)
        return false;
    const size_t end = count < 0 ? src.size() : std::min(src.size(), size_t(count));
    // Every source of the range counts for the new groups, copied or not.
    std::vector<int32_t> bases;
    for (size_t i = 0; i < end; ++i) {
        TVecData& object = *src[i];
        // Without the selection-set bits, members of one group compare equal and share one entry
        // in bases.
        object.GroupCode -= SetsOf(object.GroupCode);
        if (std::find(bases.begin(), bases.end(), object.GroupCode) == bases.end())
            bases.push_back(object.GroupCode);
    }
    for (auto& object : dst)
        joinWithMirror(*object, a, axis);
    size_t at = insertAt < 0 ? dst.size() : std::min(dst.size(), size_t(insertAt));
    for (size_t i = 0; i < end; ++i) {
        TVecData& object = *src[i];
        const bool joined = object.IsCurve() && !object.Closed && (startJoins(object, a, axis) || endJoins(object, a, axis));
        object.StartOnAxis = object.EndOnAxis = 0;
        const bool text = object.Kind == VecPlainText || object.Kind == VecPathText;
        if (joined || (text && !includeText) || (object.HasPattern && !includePatterned))
            continue;
        auto copy = CopyOf(object, object.GetLayerKey());
        const int32_t base = copy->GroupCode;
        const int32_t k = int32_t(std::find(bases.begin(), bases.end(), base) - bases.begin());
        // Ungrouped objects stay ungrouped. The others are numbered by their place in bases: the
        // first gets groupCounter + GroupStep, the second one GroupStep more, and the counter is
        // raised only after the loop.
        copy->GroupCode = base == 0 ? 0 : k * GroupStep + groupCounter + GroupStep;
        if (copy->HasGradient)
            MirrorGradientDirection(*copy, axis);
        for (QPointF& p : copy->Points)
            p = mirrorOf(p, a, axis);
        FlipMotifChildren(*copy);
        if (copy->IsCurve())
            copy->UpdateBounds();
        else {
            // The edges change roles so that left stays below right: about x = 100, a box from 10
            // to 30 becomes 170 to 190.
            TileRect& b = copy->Bounds;
            if (axis == MirrorVertical)
                b = { 2 * a - b.right, b.top, 2 * a - b.left, b.bottom };
            else
                b = { b.left, 2 * a - b.bottom, b.right, 2 * a - b.top };
        }
        dst.insert(dst.begin() + std::ptrdiff_t(at++), std::move(copy));
    }
    groupCounter += int32_t(bases.size()) * GroupStep;
    return true;
}
