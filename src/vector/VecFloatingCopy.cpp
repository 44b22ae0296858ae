#include "vector/VecFloatingCopy.h"

#include "vector/VecObjectEditor.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"
#include "vector/WordList.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

void shiftOne(TVecData& object, double dx, double dy)
{
    const QPointF by(dx, dy);
    for (QPointF& p : object.Points)
        p += by;
    object.TextOrigin += QPoint(int(dx), int(dy));
    object.TextCentre += QPoint(int(dx), int(dy));
    if (object.IsCurve())
        object.UpdateBounds();
    else
        object.Bounds = { object.Bounds.left + int(dx), object.Bounds.top + int(dy), object.Bounds.right + int(dx),
            object.Bounds.bottom + int(dy) };
}

} // namespace

void RenumberGroups(const std::vector<TVecData*>& copies, int32_t& groupCounter)
{
    std::vector<int32_t> bases;
    for (TVecData* copy : copies) {
        const int32_t base = copy->GroupCode - SetsOf(copy->GroupCode);
        auto found = std::find(bases.begin(), bases.end(), base);
        const int32_t k = int32_t(found - bases.begin());
        if (found == bases.end())
            bases.push_back(base);
        copy->GroupCode = base == 0 ? 0 : k * GroupStep + groupCounter + GroupStep;
    }
    groupCounter += int32_t(bases.size()) * GroupStep;
}

bool MakeFloatingCopy(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, int32_t& groupCounter, int flip,
    TileRect& frame)
{
    double minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
    std::vector<size_t> chosen;
    for (size_t i = 0; i < list.size(); ++i) {
        const TVecData& object = *list[i];
        // A text that runs along a path, and its path, stay behind.
        const bool alongPath = object.Kind == VecPathText && object.Words && object.Words->Path;
        if (!object.IsOnLayer(layerKey) || !object.Selected || object.PathOwner || alongPath)
            continue;
        chosen.push_back(i);
        auto take = [&](double x, double y) {
            minX = std::min(minX, std::trunc(x));
            minY = std::min(minY, std::trunc(y));
            maxX = std::max(maxX, std::trunc(x));
            maxY = std::max(maxY, std::trunc(y));
        };
        if (object.Points.empty()) {
            take(object.Bounds.left, object.Bounds.top);
            take(object.Bounds.right, object.Bounds.bottom);
        }
        for (const QPointF& p : object.Points)
            take(p.x(), p.y());
    }
    if (chosen.empty())
        return false;
    const int hw = int(maxX - minX) / 2, hh = int(maxY - minY) / 2;
    const double cx = 2 * maxX - 2 * hw, cy = 2 * maxY - 2 * hh;
    std::vector<TVecData*> copies;
    TVecList made;
    for (size_t i : chosen) {
        TVecData& source = *list[i];
        auto copy = CopyOf(source, layerKey);
        source.Selected = 0;
        copy->Selected = 1;
        if (copy->IsCurve()) {
            for (QPointF& p : copy->Points)
                p = QPointF((flip & 1) ? cx - p.x() - minX : p.x() - minX,
                    (flip & 2) ? cy - p.y() - minY : p.y() - minY);
            copy->UpdateBounds();
        } else {
            // A text box is not mirrored: it moves whole, its centre going
            // where the flip puts it, so the text still reads.
            const TileRect& b = copy->Bounds;
            const double x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
            shiftOne(*copy, ((flip & 1) ? cx - x - minX : x - minX) - x,
                ((flip & 2) ? cy - y - minY : y - minY) - y);
        }
        copies.push_back(copy.get());
        made.push_back(std::move(copy));
    }
    RenumberGroups(copies, groupCounter);
    frame = { INT_MAX, INT_MAX, 0, 0 };
    bool open = false;
    for (auto& copy : made) {
        UniteArea(frame, copy->Bounds);
        list.push_back(std::move(copy));
        if (undo)
            undo->Record(UndoCreate, int32_t(list.size() - 1), &list, 0, !open);
        open = true;
    }
    return true;
}

bool MakeFloatingMove(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, TileRect& frame)
{
    double minX = INT_MAX, minY = INT_MAX;
    std::vector<size_t> chosen;
    for (size_t i = 0; i < list.size(); ++i) {
        const TVecData& object = *list[i];
        if (!object.IsOnLayer(layerKey) || !object.Selected)
            continue;
        chosen.push_back(i);
        if (object.Points.empty()) {
            minX = std::min(minX, double(object.Bounds.left));
            minY = std::min(minY, double(object.Bounds.top));
        }
        for (const QPointF& p : object.Points) {
            minX = std::min(minX, std::trunc(p.x()));
            minY = std::min(minY, std::trunc(p.y()));
        }
    }
    if (chosen.empty())
        return false;
    frame = { INT_MAX, INT_MAX, 0, 0 };
    bool open = false;
    for (size_t i : chosen) {
        TVecData& object = *list[i];
        const bool followsPath = object.Kind == VecPathText && object.Words && object.Words->Path;
        if (undo)
            undo->Record(followsPath ? UndoTextModify : UndoModify, int32_t(i), &list, 0, !open);
        open = true;
        shiftOne(object, -minX, -minY);
        UniteArea(frame, object.Bounds);
    }
    return true;
}

void ShiftSelected(TVecList& list, int32_t layerKey, int dx, int dy)
{
    for (auto& object : list)
        if (object->IsOnLayer(layerKey) && object->Selected)
            shiftOne(*object, dx, dy);
}
