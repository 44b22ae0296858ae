/*
 * Decides whether an object touches or lies inside a rectangle, and counts or selects large
 * objects by that answer. IsObjectInRect calls touches and liesInside as the flags ask. Both judge
 * a curve by its anchors, a path text by the anchors of the path it follows, and a path text
 * without a path by the corners of its bounds. CountObjectsInArea puts the layer, selection and
 * size filters around that test.
 */
#include "vector/VecArea.h"

#include "vector/VecHitTest.h"
#include "vector/WordList.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Truncation goes towards zero, so -0.5 becomes 0 and counts as inside a rectangle whose left is
// 0. The clamp has to come first, because converting a double beyond the int range is undefined.
int32_t whole(double value)
{
    return int32_t(std::trunc(std::fmax(std::fmin(value, double(INT_MAX)), double(INT_MIN))));
}

bool contains(const TileRect& rect, int32_t x, int32_t y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Calls test for the on-curve points 0, 3, 6 .. 3n of a path; the result
// of the first call that answers `stopOn`, else !stopOn.
template <typename Test> bool anchors(const TVecData& path, bool stopOn, Test test)
{
    for (size_t i = 0; i < path.Points.size(); i += 3)
        if (test(path.Points[i]) == stopOn)
            return stopOn;
    // An empty path also ends here: it fails the anchor test of touches and passes that of
    // liesInside.
    return !stopOn;
}

const TVecData* pathOf(const TVecData& text)
{
    return text.Kind == VecPathText && text.Words ? text.Words->Path : nullptr;
}

// A motif path whose anchors all lie outside still touches when the
// rectangle's centre lies on its path, nearer than the motif's larger side.
bool motifReaches(const TileRect& rect, const TVecData& path)
{
    if (!path.MotifPath || path.Children.empty())
        return false;
    const int reach = whole(std::max(path.MotifWidth, path.MotifHeight));
    // The width is taken in 64 bits because right minus left can overflow 32 bits.
    const int64_t x = rect.left + (int64_t(rect.right) - rect.left) / 2;
    const int64_t y = rect.top + (int64_t(rect.bottom) - rect.top) / 2;
    const int k = HitTestPath(path, int(x), int(y));
    return k > 0 && k < reach;
}

bool touches(const TileRect& rect, const TVecData& object)
{
    auto inside = [&](const QPointF& p) { return contains(rect, whole(p.x()), whole(p.y())); };
    if (object.IsCurve())
        return anchors(object, true, inside) || motifReaches(rect, object);
    if (object.Kind != VecPathText)
        return false;
    if (const TVecData* path = pathOf(object))
        return anchors(*path, true, inside);
    const TileRect& b = object.Bounds;
    return contains(rect, b.left, b.top) || contains(rect, b.right, b.bottom) || contains(rect, b.left, b.bottom)
        || contains(rect, b.right, b.top);
}

bool liesInside(const TileRect& rect, const TVecData& object)
{
    auto inside = [&](const QPointF& p) { return contains(rect, whole(p.x()), whole(p.y())); };
    if (object.IsCurve())
        return anchors(object, false, inside);
    // Kinds other than curves and path texts pass here, while touches turns them down.
    if (object.Kind != VecPathText)
        return true;
    if (const TVecData* path = pathOf(object))
        return anchors(*path, false, inside);
    // The corners are tested as points, so bounds from 10 to 20 do not lie inside a rectangle from
    // 10 to 20: 20 is not below its right edge.
    const TileRect& b = object.Bounds;
    return contains(rect, b.left, b.top) && contains(rect, b.right, b.bottom) && contains(rect, b.left, b.bottom)
        && contains(rect, b.right, b.top);
}

} // namespace

bool IsObjectInRect(const TileRect& rect, const TVecData& object, bool useRect, int flags)
{
    if (!useRect)
        return true;
    // With both flags set the object has to pass both tests.
    if ((flags & VecFlagTouchArea) && !touches(rect, object))
        return false;
    if ((flags & VecFlagInsideArea) && !liesInside(rect, object))
        return false;
    return true;
}

int CountObjectsInArea(TVecList& list, int32_t layerKey, const TileRect* area, int flags, bool mark, bool* selected)
{
    const bool useRect = area && !(flags & (VecFlagSelectedOnly | VecFlagAllLayers));
    const TileRect rect = area ? *area : TileRect {};
    int count = 0;
    for (auto& object : list) {
        if (!(flags & VecFlagAllLayers) && !object->IsOnLayer(layerKey))
            continue;
        if ((flags & VecFlagSelectedOnly) && !object->Selected)
            continue;
        // An object of exactly 1024 segments is passed over; 1025 is the first count that matters.
        if (!IsObjectInRect(rect, *object, useRect, flags) || object->Count <= LargeObjectSegments)
            continue;
        ++count;
        if (mark)
            object->Selected = 1;
    }
    // The caller's flag is only ever set, so it can gather the result of several calls.
    if (mark && count > 0 && selected)
        *selected = true;
    return count;
}

bool HasAntialiasedObjects(const TVecList& list, int32_t layerKey, bool selectedOnly)
{
    for (const auto& object : list)
        if (object->IsOnLayer(layerKey) && (!selectedOnly || object->Selected) && object->AntiAlias == 1)
            return true;
    return false;
}
