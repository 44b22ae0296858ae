/*
 * Reads a block of vector objects into a document's list and leaves them as its floating
 * selection, optionally moved to the origin and mirrored. InsertObjectsFromFile clears the way
 * first, by dropping a set that still floats and deselecting the layer, so that Selected
 * afterwards picks out the new objects. The helpers then work on these one at a time, and what the
 * caller needs for placing them is gathered in the frame.
 */
#include "vector/VecInsertFile.h"

#include "platform/BinaryStream.h"
#include "vector/RichTextLayout.h"
#include "vector/VecDocumentState.h"
#include "vector/VecMirrorCopy.h"
#include "vector/VecObjectEditor.h"

#include <algorithm>
#include <cmath>

namespace {

TileRect shifted(const TileRect& b, int dx, int dy)
{
    return { b.left + dx, b.top + dy, b.right + dx, b.bottom + dy };
}

// Text on a path is laid out afresh before it is measured; other kinds answer with their stored
// bounds.
TileRect extentForFrame(TVecData& object)
{
    if (object.Kind != VecPathText)
        return object.Bounds;
    LayoutTextOnPath(object);
    return GetObjectExtent(object);
}

// The whole object by (dx, dy): its box, the points of a path or of a
// text's box, a text's origin and centre, the text laid out again.
void moveBy(TVecData& object, int dx, int dy)
{
    object.Bounds = shifted(object.Bounds, dx, dy);
    if (object.IsCurve() || object.Kind == VecPathText)
        for (QPointF& p : object.Points)
            p += QPointF(dx, dy);
    if (object.Kind == VecPathText) {
        object.TextOrigin += QPoint(dx, dy);
        const TileRect& b = object.Bounds;
        object.TextCentre = { (b.left + b.right) / 2, (b.top + b.bottom) / 2 };
        LayoutTextOnPath(object);
    }
}

void moveToOrigin(TVecData& object, int dx, int dy, TVecInsertedFrame& frame)
{
    moveBy(object, dx, dy);
    if (object.Kind == VecPathText)
        frame.TextCentre = object.TextCentre;
    for (auto& child : object.Children)
        child->Selected = 1;
}

// Paths turn over point by point; any other object keeps its face (a text
// stays readable) and moves to the mirrored place of its box. Gradients
// turn with them.
void mirrorWithin(TVecData& object, int width)
{
    // A copy, because left is overwritten before right is worked out from the old left. In a width
    // of 100 a box from 10 to 30 comes to lie from 70 to 90; in the other branch the shift is 100
    // - 30 - 10 = 60, which gives the same place.
    const TileRect b = object.Bounds;
    if (object.IsCurve()) {
        object.Bounds.left = width - b.right;
        object.Bounds.right = width - b.left;
        for (QPointF& p : object.Points)
            p.setX(width - p.x());
    } else {
        moveBy(object, width - b.right - b.left, 0);
    }
    MirrorGradientDirection(object, MirrorVertical);
}

} // namespace

TMessageCode InsertObjectsFromFile(platform::BinaryReader& in, TVecObjectEditor& edit, TVecBlockReadTarget target,
    TVecDocumentState& state, int mirrorWidth, bool toOrigin, bool mirror, TVecInsertedFrame& frame)
{
    frame = {};
    if (state.FloatingActive) {
        edit.CountSelected();
        edit.DeleteSelected(false);
    }
    edit.DeselectAll();
    if (!target.List)
        return ErrReadFile;
    TVecList& list = *target.List;
    // Counted after the floating set was deleted, so that growth of the list means objects from
    // this block.
    const size_t before = list.size();
    target.FloatingActive = true;
    const TMessageCode code = ReadObjects(in, target);
    // A block that reads well but holds no objects ends here too: the code is then NoError, yet
    // nothing floats.
    if (code != NoError || list.size() == before) {
        state.FloatingActive = 0;
        state.HasSelection = 0;
        return code;
    }
    state.FloatingActive = 1;
    state.HasSelection = 1;
    frame.MirrorWidth = mirrorWidth;
    auto selected = [&](auto each) {
        for (auto& object : list)
            if (object->IsOnLayer(target.LayerKey) && object->Selected)
                each(*object);
    };
    if (toOrigin) {
        TileRect& f = frame.Frame;
        // The union must be complete before the first object moves, hence two passes over the
        // selection.
        selected([&](TVecData& object) {
            const TileRect e = extentForFrame(object);
            f = { std::min(f.left, e.left), std::min(f.top, e.top), std::max(f.right, e.right),
                std::max(f.bottom, e.bottom) };
            frame.Margin = std::max(frame.Margin, int32_t(std::trunc(object.LineWidth)));
        });
        selected([&](TVecData& object) { moveToOrigin(object, -f.left, -f.top, frame); });
        // Replaces the caller's width, so that the mirroring below stays within the moved objects'
        // own extent.
        frame.MirrorWidth = f.right - f.left;
    }
    if (mirror)
        selected([&](TVecData& object) { mirrorWithin(object, frame.MirrorWidth); });
    return NoError;
}
