/*
 * Copies the objects of a motif into a document's object list, either as new floating paths or as
 * children that an existing object repeats along its outline. Insertion works in two passes: it
 * builds and checks shifted copies first, then changes the list, the selection and the undo.
 * Filling records its undo steps, swaps the children of each selected object and then measures the
 * new children for their common frame.
 */
#include "vector/VecMotiveOps.h"

#include "vector/VecMotif.h"
#include "vector/VecMotive.h"
#include "vector/VecReach.h"
#include "vector/VectorUndo.h"

#include <algorithm>
#include <cmath>

int InsertMotive(TVecList& list, const TVecMotive& motive, int32_t layerKey, VQAbstractUndo* undo, TileRect& frame)
{
    double left = 50000, top = 50000, right = 0, bottom = 0;
    for (const auto& object : motive.Objects) {
        const double pen = 2 * object->LineWidth;
        const TileRect& b = object->Bounds;
        left = std::min(left, std::min(b.left, b.right) - pen);
        top = std::min(top, std::min(b.top, b.bottom) - pen);
        right = std::max(right, std::max(b.left, b.right) + pen);
        bottom = std::max(bottom, std::max(b.top, b.bottom) + pen);
    }
    // Whole-pixel shift: a left edge of 12.7 moves by -12, so the frame starts within one pixel of
    // 0. Skipped texts still counted in the edges above.
    const QPointF by(-std::trunc(left), -std::trunc(top));
    TVecList copies;
    for (const auto& object : motive.Objects) {
        if (!object->IsCurve() || object->PathOwner)
            continue;
        auto copy = CopyOf(*object, layerKey);
        for (QPointF& p : copy->Points)
            p += by;
        // This test runs while the copies are still apart from the list, so giving up here leaves
        // list, selection, undo and frame untouched.
        if (!ObjectInVecReach(*copy))
            return -1;
        copies.push_back(std::move(copy));
    }
    // Within reach the frame's sides fit an int; they are held there for a
    // motif of texts alone, whose pens may be anything.
    const auto side = [](double v) { return int32_t(std::clamp(std::trunc(v), -4 * MaxVecCoordinate, 4 * MaxVecCoordinate)); };
    frame = { 0, 0, side(right + by.x()), side(bottom + by.y()) };
    for (auto& object : list)
        if (object->IsOnLayer(layerKey))
            object->Selected = 0;
    int added = 0;
    for (auto& copy : copies) {
        copy->UpdateBounds();
        copy->GroupCode = 0;
        copy->Selected = 1;
        list.push_back(std::move(copy));
        // The copy is already in the list, so its index is the last one; the first copy opens the
        // bundle.
        if (undo)
            undo->Record(UndoCreate, int32_t(list.size()) - 1, &list, 0, added == 0);
        ++added;
    }
    return added;
}

void UpdateMotifFrame(TVecData& object)
{
    double minX = 60000, minY = 60000, maxX = 0, maxY = 0;
    for (auto& child : object.Children) {
        child->UpdateBounds();
        const TileRect& b = child->Bounds;
        minX = std::min({ minX, double(b.left), double(b.right) });
        maxX = std::max({ maxX, double(b.left), double(b.right) });
        minY = std::min({ minY, double(b.top), double(b.bottom) });
        maxY = std::max({ maxY, double(b.top), double(b.bottom) });
    }
    // Children spanning x 10 to 30 and 20 to 60 give centre 35 and width 50.
    object.MotifCentreX = (minX + maxX) / 2;
    object.MotifCentreY = (minY + maxY) / 2;
    object.MotifWidth = maxX - minX;
    object.MotifHeight = maxY - minY;
}

int FillSelectionWithMotive(TVecList& list, const TVecMotive& motive, int32_t layerKey, VQAbstractUndo* undo)
{
    int refused = 0;
    VQOneBundle bundle(undo);
    for (size_t i = 0; i < list.size(); ++i) {
        TVecData& object = *list[i];
        if (!object.Selected || !object.IsOnLayer(layerKey))
            continue;
        if (object.Kind == VecPathText) {
            ++refused;
            continue;
        }
        // Both steps are recorded while the object still has its old children, before FreeChildren
        // drops them.
        bundle.Record(UndoDelete, int32_t(i), &list, 0, true);
        bundle.Record(UndoMotiveCreate, int32_t(i), &list, 0, false);
        object.FreeChildren();
        for (const auto& source : motive.Objects)
            object.Children.push_back(CopyOf(*source, layerKey));
        object.MotifPath = 1;
        object.ChildCount = int32_t(object.Children.size());
        object.MotifPlacement.reset();
        UpdateMotifFrame(object);
    }
    return refused;
}
