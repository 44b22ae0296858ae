/*
 * Turns presses, drags and arrow keys on the canvas into selection changes and moves of vector
 * objects. MouseDown decides what the drag will be: on a selected object it moves the selection,
 * otherwise it spans a frame. While a move is dragged the object list stays untouched and only the
 * offset in the form's VectorState grows, which the painting code picks up as a preview. The list
 * is edited once, at release, through a TVecObjectEditor made afresh for each action.
 */
#include "vectortool/VectorObjectMode.h"

#include "files/DesignDocument.h"
#include "vector/VecArea.h"
#include "vector/VecPatternMask.h"
#include "vector/VecPreview.h"
#include "vector/VecSelectionOverlay.h"
#include "vector/VectorUndo.h"
#include "vector/WordList.h"
#include "vectortool/VecDraw.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QPainter>

namespace {

// Windows virtual-key codes of the arrows.
constexpr int VkLeft = 37;
constexpr int VkDown = 40;

// A press and release this close together are a click, not a drag.
constexpr int DragThreshold = 2;

// Takes the two corners in any order. The added 1 brings in the pixel under the farther corner: a
// drag from (10, 20) to (4, 30) gives left 4, top 20, right 11, bottom 31, and a frame is at least
// one pixel wide and high.
TileRect frameOf(const QPoint& a, const QPoint& b)
{
    return { std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()) + 1,
        std::max(a.y(), b.y()) + 1 };
}

} // namespace

TVecObjectEditor TVectorObjectMode::EditorOf(TMainImageForm& form)
{
    // While VecDraw is null the editor is built with a null undo pointer.
    VQVectorUndo* undo = VecDraw ? &VecDraw->UndoOf(form) : nullptr;
    return TVecObjectEditor(form.VectorObjects(), TVecDraw::LayerKeyOf(form), undo, form.VectorState,
        form.DesignRecord().VectorStore.GroupCounter, tool_);
}

void TVectorObjectMode::changed(bool modified)
{
    if (Changed)
        Changed(modified);
}

void TVectorObjectMode::MouseDown(TMainImageForm& form, Qt::KeyboardModifiers shift, int x, int y)
{
    TVecObjectEditor edit = EditorOf(form);
    pressed_ = true;
    from_ = to_ = QPoint(x, y);
    const int hit = edit.ObjectAt(x, y);
    // A move starts at once only on an object that is already selected. With Shift the press has
    // to reach ClickSelect below instead, so that it can change the selection.
    moving_ = hit >= 0 && edit.IsSelected(hit) && !(shift & Qt::ShiftModifier);
    if (moving_) {
        form.VectorState.MovingSelection = 1;
        form.VectorState.FastRedraw = 1;
        // The offset starts from zero, and the early return skips Changed because the selection is
        // the same as before the press.
        form.VectorState.MoveDX = form.VectorState.MoveDY = 0;
        return;
    }
    if (hit >= 0) {
        edit.ClickSelect(x, y, shift & Qt::ShiftModifier, DirectSelect);
        // A fresh pick can be dragged at once.
        moving_ = edit.IsSelected(hit) && !(shift & Qt::ShiftModifier);
        form.VectorState.MovingSelection = moving_ ? 1 : 0;
        changed(false);
    }
}

// The offset is measured from the press point and not from the previous move, so it replaces the
// last one instead of adding up: a press at (100, 50) with the pointer now at (107, 46) gives 7
// and -4.
void TVectorObjectMode::MouseMove(TMainImageForm& form, int x, int y)
{
    if (!pressed_)
        return;
    to_ = QPoint(x, y);
    if (moving_) {
        form.VectorState.MoveDX = to_.x() - from_.x();
        form.VectorState.MoveDY = to_.y() - from_.y();
    }
    if (form.iMainImage)
        form.iMainImage->OverlayChanged();
}

// Turns the previewed offset into a real edit. The offset is copied and the preview state cleared
// before MoveSelected runs; left in place, it would be painted on top of objects that have already
// moved. A zero offset skips the edit, but ResumePatterns still runs.
bool TVectorObjectMode::finishMove(TMainImageForm& form)
{
    TVecDocumentState& state = form.VectorState;
    const int dx = state.MoveDX, dy = state.MoveDY;
    state.MovingSelection = 0;
    state.FastRedraw = 0;
    state.MoveDX = state.MoveDY = 0;
    if (dx != 0 || dy != 0)
        EditorOf(form).MoveSelected(dx, dy);
    ResumePatterns(form.VectorObjects());
    return dx != 0 || dy != 0;
}

void TVectorObjectMode::MouseUp(TMainImageForm& form, Qt::KeyboardModifiers shift, int x, int y)
{
    if (!pressed_)
        return;
    pressed_ = false;
    to_ = QPoint(x, y);
    if (moving_) {
        moving_ = false;
        MouseMove(form, x, y);
        pressed_ = false;
        changed(finishMove(form));
        return;
    }
    TVecObjectEditor edit = EditorOf(form);
    // More than the threshold on either axis makes a drag: from (10, 10), a release at (12, 12) is
    // a click and one at (13, 10) is a frame. A click on an object was already handled by
    // MouseDown, so at release ClickSelect is called only over empty canvas and without Shift.
    const bool drag = std::abs(to_.x() - from_.x()) > DragThreshold || std::abs(to_.y() - from_.y()) > DragThreshold;
    if (drag) {
        const int flags = (shift & Qt::AltModifier) ? VecFlagTouchArea : VecFlagInsideArea;
        edit.SelectInRect(frameOf(from_, to_), flags, shift & Qt::ShiftModifier);
    } else if (edit.ObjectAt(x, y) < 0 && !(shift & Qt::ShiftModifier))
        edit.ClickSelect(x, y, false, DirectSelect);
    changed(false);
}

// Drops the gesture without calling MoveSelected or Changed, so the objects stay where they were
// before the drag. The form may be null, in which case only the mode's own flags are reset.
void TVectorObjectMode::Cancel(TMainImageForm* form)
{
    pressed_ = moving_ = false;
    if (form) {
        form->VectorState.MovingSelection = 0;
        form->VectorState.FastRedraw = 0;
        form->VectorState.MoveDX = form->VectorState.MoveDY = 0;
    }
}

bool TVectorObjectMode::ArrowKey(TMainImageForm& form, int key, Qt::KeyboardModifiers shift)
{
    // This check also keeps the index into the step tables below within 0 to 3.
    if (key < VkLeft || key > VkDown)
        return false;
    const int step = (shift & Qt::ShiftModifier) ? 5 : 1;
    // Both tables are indexed by key minus 37, in the order left, up, right, down. Shift with key
    // 38 reads entry 1 and gives a step of 0 across and -5 down.
    const int dx[] = { -step, 0, step, 0 };
    const int dy[] = { 0, -step, 0, step };
    TVecObjectEditor edit = EditorOf(form);
    if (edit.CountSelected() > 0) {
        edit.MoveSelected(dx[key - VkLeft], dy[key - VkLeft]);
        ResumePatterns(form.VectorObjects());
        changed(true);
    }
    // An arrow counts as handled even when nothing is selected.
    return true;
}

namespace {

// Gathers what the overlay painter needs from the caller's settings and the form. The move offset
// is put into a copy of the settings, so the handles follow a drag that has not reached the list
// yet.
TSelectionView objectModeView(const TVecPaintSettings& settings, TMainImageForm& form)
{
    TSelectionView view;
    view.Settings = settings;
    view.Settings.MovingSelection = form.VectorState.MovingSelection != 0;
    view.Settings.MoveDX = form.VectorState.MoveDX;
    view.Settings.MoveDY = form.VectorState.MoveDY;
    view.LayerKey = TVecDraw::LayerKeyOf(form);
    if (form.iMainImage) {
        view.Width = form.iMainImage->width();
        view.Height = form.iMainImage->height();
    }
    view.RotatePreviewOn = form.VectorState.RotatePreviewOn != 0;
    if (VecDraw)
        view.Color = VecDraw->PathQColor();
    // The edited text's index refers to the list of the window VecDraw is bound to. For another
    // window it must stay unset, or it would point at an unrelated object there.
    if (VecDraw && VecDraw->BoundForm() == &form && VecDraw->Text.TextEditing) {
        view.TextEditing = true;
        view.EditTextIndex = VecDraw->Text.CurrentTextIndex;
    }
    return view;
}

} // namespace

void TVectorObjectMode::PaintEditedTextPath(QPainter& painter, const TVecPaintSettings& settings, TMainImageForm& form)
{
    const TSelectionView view = objectModeView(settings, form);
    const TVecList& list = form.VectorObjects();
    // The index is checked against the list before it is used, since nothing here ties it to the
    // list's present length.
    if (!view.TextEditing || view.EditTextIndex < 0 || size_t(view.EditTextIndex) >= list.size())
        return;
    const TVecData& text = *list[size_t(view.EditTextIndex)];
    if (text.Kind == VecPathText && text.Words && text.Words->Path)
        DrawSelectionOverlay(painter, list, view);
}

void TVectorObjectMode::Paint(QPainter& painter, const TVecPaintSettings& settings, TMainImageForm& form)
{
    const TSelectionView view = objectModeView(settings, form);
    DrawSelectionOverlay(painter, form.VectorObjects(), view);
    // The frame is kept in canvas coordinates and converted by ViewPoint only for drawing. It is
    // left out while a selection is being moved.
    if (pressed_ && !moving_) {
        painter.save();
        painter.setPen(QPen(OverlayColor(view), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        const TileRect f = frameOf(from_, to_);
        painter.drawRect(QRect(ViewPoint(settings, { f.left, f.top }), ViewPoint(settings, { f.right, f.bottom })));
        painter.restore();
    }
}
