/*
 * Edits the anchors and handles of vector paths with the point tools. MouseDown stores the tool
 * and either does the whole edit at once (add, delete, cut) or notes a picked point or a lasso
 * start for the drag. Unlike a preview, MouseMove changes the list on every step, so the undo
 * record has to be made before the first of them; moved_ tells whether that has happened. MouseUp
 * applies the last position, finishes the lasso or treats an unmoved press as a click.
 */
#include "vectortool/VectorPointMode.h"

#include "vector/VecObjectEditor.h"
#include "vector/VecPaintSettings.h"
#include "vector/VecPathPoints.h"
#include "vector/VecPatternMask.h"
#include "vector/VecPreview.h"
#include "vector/VectorUndo.h"
#include "vectortool/VecDraw.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QPainter>

namespace {

// How far from an anchor or handle a press still picks it, in pixels.
constexpr double PickReach = 4;

// Objects on other layers keep their selection and point flags.
void clearPicks(TVecList& list, int32_t layerKey)
{
    for (auto& object : list)
        if (object->IsOnLayer(layerKey)) {
            object->Selected = 0;
            ClearPointFlags(*object);
        }
}

} // namespace

TVecPointEditor TVectorPointMode::EditorOf(TMainImageForm& form)
{
    VQVectorUndo* undo = VecDraw ? &VecDraw->UndoOf(form) : nullptr;
    return TVecPointEditor(form.VectorObjects(), TVecDraw::LayerKeyOf(form), undo);
}

// The form's selection state is refreshed before the callback, so that listeners read values that
// fit the new flags.
void TVectorPointMode::changed(TMainImageForm& form, bool modified)
{
    RefreshSelectionState(form.VectorObjects(), TVecDraw::LayerKeyOf(form), form.VectorState);
    if (Changed)
        Changed(modified);
}

// Tries the targets in a fixed order: path points first, then text box corners, then a path's
// stroke. Only the first two set object_ and point_, which MouseMove needs for a drag.
void TVectorPointMode::directSelectDown(TMainImageForm& form, bool add, const QPointF& at)
{
    TVecList& list = form.VectorObjects();
    const int32_t key = TVecDraw::LayerKeyOf(form);
    TVecPointEditor edit = EditorOf(form);
    int point = -1;
    int hit = edit.PathPointAt(at, PickReach, point);
    // A straight text's box corner is picked as a point: with both top
    // corners flagged a drag carries the box.
    if (hit < 0)
        hit = edit.TextCornerAt(at, PickReach, point);
    // Without a point under the pointer, a hit stroke just selects its path. object_ stays -1, so
    // the following drag moves nothing. With add, the earlier picks are kept even on a miss.
    if (hit < 0) {
        const int stroke = edit.PathStrokeAt(int(at.x()), int(at.y()));
        if (!add)
            clearPicks(list, key);
        if (stroke >= 0)
            list[size_t(stroke)]->Selected = 1;
        return;
    }
    TVecData& path = *list[size_t(hit)];
    // With Shift the point's flag is toggled. Without it, a press on a point that is already
    // flagged leaves all flags alone, so several picked points can be dragged together; only an
    // unflagged point replaces the picks.
    if (add) {
        SetPointFlag(path, point, !IsPointFlagged(path, point));
    } else if (!IsPointFlagged(path, point)) {
        clearPicks(list, key);
        SetPointFlag(path, point, true);
    }
    path.Selected = 1;
    object_ = hit;
    point_ = point;
}

void TVectorPointMode::MouseDown(TMainImageForm& form, int tool, Qt::KeyboardModifiers shift, int x, int y)
{
    tool_ = tool;
    pressed_ = true;
    moved_ = false;
    add_ = shift & Qt::ShiftModifier;
    last_ = QPoint(x, y);
    // Leftovers of the last gesture are cleared first, because MouseMove and MouseUp act on
    // whatever these hold.
    object_ = point_ = -1;
    lasso_.clear();
    const QPointF at(x, y);
    TVecPointEditor edit = EditorOf(form);
    switch (tool) {
    case DirectSelectTool:
        directSelectDown(form, add_, at);
        changed(form, false);
        return;
    case ConvertDirectionTool: {
        int point = -1;
        const int hit = edit.PathPointAt(at, PickReach, point);
        // Anchors sit at every third index with handles between them: index 3 is accepted, index 4
        // is a handle and is ignored.
        if (hit >= 0 && point % 3 == 0) {
            object_ = hit;
            point_ = point;
        }
        return;
    }
    // This tool and the next two finish their work on the press. pressed_ stays true until
    // release, but with object_ at -1 the moves in between do nothing.
    case PointAddTool:
        edit.AddPointAt(x, y);
        break;
    case PointDeleteTool:
        edit.DeletePointAt(at);
        break;
    case KnifeTool:
        edit.CutPathAt(x, y);
        break;
    case PointLassoTool:
        lasso_.push_back(at);
        return;
    default:
        return;
    }
    changed(form, true);
}

void TVectorPointMode::MouseMove(TMainImageForm& form, int x, int y)
{
    if (!pressed_)
        return;
    const QPoint to(x, y);
    if (tool_ == PointLassoTool) {
        lasso_.push_back(to);
        if (form.iMainImage)
            form.iMainImage->OverlayChanged();
        return;
    }
    // A pointer still on the same pixel must not count as movement, since MouseUp tells a click
    // from a drag by moved_.
    if (object_ < 0 || to == last_)
        return;
    TVecPointEditor edit = EditorOf(form);
    if (tool_ == DirectSelectTool) {
        // Held at the reader's reach, the points stay and no step is kept.
        const QPoint by = edit.HeldInReach(to.x() - last_.x(), to.y() - last_.y(), true);
        if (by.isNull()) {
            last_ = to;
            return;
        }
        // Recorded once, before the first change, which makes the whole drag a single undo step.
        if (!moved_)
            edit.RecordSelectedPaths();
        edit.MoveSelectedPoints(by.x(), by.y(), true);
    } else if (tool_ == ConvertDirectionTool) {
        // The target is the absolute pointer position here, not a step. The last argument is true
        // on the first step only, matching the single record made for Direct Select above.
        edit.ConvertAnchor(object_, point_, to, !moved_);
    }
    moved_ = true;
    // Direct Select moves by the distance since last_, so it has to advance each time: from (10,
    // 10) to (13, 10) asks for 3 across, and the next step counts from 13.
    last_ = to;
    changed(form, true);
}

void TVectorPointMode::MouseUp(TMainImageForm& form, int x, int y)
{
    if (!pressed_)
        return;
    // Must run while pressed_ is still true, or MouseMove would return at once and the release
    // position would be lost.
    MouseMove(form, x, y);
    pressed_ = false;
    if (moved_) {
        // The drag is over: patterns show at the new outlines again.
        ResumePatterns(form.VectorObjects());
        changed(form, true);
    }
    // Three points are the least that enclose an area. A plain click leaves two, one from the
    // press and one from the release, and so changes no picks.
    if (tool_ == PointLassoTool && lasso_.size() >= 3) {
        EditorOf(form).FlagAnchorsInside(lasso_, add_);
        lasso_.clear();
        changed(form, false);
    } else if (tool_ == ConvertDirectionTool && object_ >= 0 && !moved_) {
        // A click: both handles onto the anchor, a corner.
        const QPointF anchor = form.VectorObjects()[size_t(object_)]->Points[size_t(point_)];
        // Nothing was recorded for this press yet, so true is passed here.
        EditorOf(form).ConvertAnchor(object_, point_, anchor, true);
        changed(form, true);
    }
    lasso_.clear();
    object_ = point_ = -1;
}

void TVectorPointMode::Paint(QPainter& painter, const TVecPaintSettings& settings) const
{
    // A single point makes no line. The polyline is drawn open, without an edge back to the start.
    if (lasso_.size() < 2)
        return;
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
    QPolygon shown;
    for (const QPointF& p : lasso_)
        shown << ViewPoint(settings, p.toPoint());
    painter.drawPolyline(shown);
    painter.restore();
}

// Ends the gesture only; point moves that MouseMove has already made stay in the list.
void TVectorPointMode::Cancel()
{
    pressed_ = moved_ = false;
    object_ = point_ = -1;
    lasso_.clear();
}
