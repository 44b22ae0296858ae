/*
 * Finds the first selected non-text object of a layer, builds enlarged copies of it in a local
 * list, each scaled from the one before, and moves them into the drawing only once the last is
 * known to fit. OutlineSelected drives this: extentOf gives the size behind the scale factors,
 * centreOf the point that stays fixed. The drawing's list, its selection, the undo record and
 * dirty stay untouched until the copying loop is over, so an early return leaves the drawing as it
 * was.
 */
#include "vector/VecOutline.h"

#include "vector/VecObjectEditor.h"
#include "vector/VecReach.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"

#include <cmath>
#include <cstdlib>

namespace {

struct Extent {
    int minX = 99999, minY = 99999, maxX = 0, maxY = 0;
};

// A curve is measured over all its points, control points included, so its extent can be larger
// than the visible line. Fractions are cut toward zero.
Extent extentOf(const TVecData& object)
{
    Extent e;
    auto take = [&e](double x, double y) {
        e.minX = std::min(e.minX, int(std::trunc(x)));
        e.minY = std::min(e.minY, int(std::trunc(y)));
        e.maxX = std::max(e.maxX, int(std::trunc(x)));
        e.maxY = std::max(e.maxY, int(std::trunc(y)));
    };
    if (object.IsCurve())
        for (const QPointF& p : object.Points)
            take(p.x(), p.y());
    else {
        take(object.Bounds.left, object.Bounds.top);
        take(object.Bounds.right, object.Bounds.bottom);
    }
    return e;
}

// The average of the on-curve points but the last, in integers; the middle
// of the box for the older rectangles and ellipses.
QPointF centreOf(const TVecData& object, const Extent& e)
{
    if (!object.IsCurve() || object.Count < 1)
        return QPointF((e.minX + e.maxX) / 2, (e.minY + e.maxY) / 2);
    int sumX = 0, sumY = 0;
    // Point 3 * k is where segment k starts. Stopping before Count keeps the end point out, which
    // would weigh the start twice when a path ends where it began.
    for (int k = 0; k < object.Count; ++k) {
        sumX = int(std::trunc(sumX + object.Points[size_t(3 * k)].x()));
        sumY = int(std::trunc(sumY + object.Points[size_t(3 * k)].y()));
    }
    return QPointF(sumX / object.Count, sumY / object.Count);
}

bool takesOutline(const TVecData& object, int32_t layerKey)
{
    return object.IsOnLayer(layerKey) && object.Selected && object.Kind != VecPlainText && object.Kind != VecPathText;
}

} // namespace

TOutlineResult OutlineSelected(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, int32_t& groupCounter,
    int count, int margin, bool keepRatio, TileRect& dirty)
{
    int start = -1;
    for (size_t i = 0; i < list.size() && start < 0; ++i)
        if (takesOutline(*list[i], layerKey))
            start = int(i);
    if (start < 0 || margin < 1)
        return OutlineNothing;
    const Extent first = extentOf(*list[size_t(start)]);
    // w and ht are divisors in the factors below, so a flat shape has to be turned away here.
    if (first.maxX == first.minX || first.maxY == first.minY)
        return OutlineNothing;
    // Each outline is at least two margins wider than the one before.
    if (int64_t(count) * margin > 2 * int64_t(MaxVecCoordinate))
        return OutlineBeyondReach;
    bool open = false;
    auto record = [&](int32_t kind, int32_t index) {
        if (undo)
            undo->Record(kind, index, &list, 0, !open);
        open = true;
    };
    TVecData* source = list[size_t(start)].get();
    TVecList made;
    for (int h = 0; h < count; ++h) {
        const Extent e = extentOf(*source);
        const QPointF c = centreOf(*source, e);
        const double w = std::abs(e.maxX - e.minX), ht = std::abs(e.maxY - e.minY);
        // A shape of 100 by 50 with margin 10 gets the factors 1.2 and 1.4; with keepRatio both
        // become 1.2 and it grows to 120 by 60.
        double sx = (w + 2 * margin) / w, sy = (ht + 2 * margin) / ht;
        if (keepRatio)
            sx = sy = std::min(std::fabs(sx), std::fabs(sy));
        auto copy = CopyOf(*source, layerKey);
        copy->Selected = 1;
        copy->GroupCode = 0;
        auto scaled = [&](double x, double y) { return QPointF((x - c.x()) * sx + c.x(), (y - c.y()) * sy + c.y()); };
        if (copy->IsCurve()) {
            for (QPointF& p : copy->Points)
                p = scaled(p.x(), p.y());
            copy->UpdateBounds();
        } else {
            const QPointF a = scaled(copy->Bounds.left, copy->Bounds.top);
            const QPointF b = scaled(copy->Bounds.right, copy->Bounds.bottom);
            copy->Bounds = { int(std::trunc(std::min(a.x(), b.x()))), int(std::trunc(std::min(a.y(), b.y()))),
                int(std::trunc(std::max(a.x(), b.x()))), int(std::trunc(std::max(a.y(), b.y()))) };
        }
        if (!ObjectInVecReach(*copy))
            return OutlineBeyondReach;
        // The next round scales this copy; the object stays where it is when its owner moves into
        // made.
        source = copy.get();
        made.push_back(std::move(copy));
    }
    if (!made.empty())
        list[size_t(start)]->Selected = 0;
    for (auto& copy : made) {
        UniteArea(dirty, GrownRect(copy->Bounds, StrokeMargin(*copy) + 5));
        copy->Selected = 1;
        // Each insertion at start pushes the earlier copies up: with start 4 and three copies the
        // largest ends at 4, the smallest at 6 and the shape itself at 7. Undo is given start
        // because that is the copy's index at this moment.
        list.insert(list.begin() + start, std::move(copy));
        record(UndoCreate, start);
    }
    // The copies and whatever else stays selected become one group.
    int selected = 0;
    for (const auto& object : list)
        selected += object->IsOnLayer(layerKey) && object->Selected ? 1 : 0;
    if (selected >= 2) {
        groupCounter += GroupStep;
        for (size_t i = 0; i < list.size(); ++i) {
            TVecData& object = *list[i];
            if (!object.IsOnLayer(layerKey) || !object.Selected)
                continue;
            // Recorded while the object still has its old group code.
            record(UndoModify, int32_t(i));
            object.GroupCode = groupCounter + SetsOf(object.GroupCode);
        }
    }
    return OutlineMade;
}
