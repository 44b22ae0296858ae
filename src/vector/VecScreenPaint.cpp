/*
 * Paints one layer's objects in list order, so later ones cover earlier ones. While a scale drag
 * is on, selected objects go to drawScaled, which alters the object, draws it and puts it back.
 * The others pass the VisibilityBox and OutsideView test before they are drawn. The pass can also
 * clear Selected, so the list is not read-only here.
 */
#include "vector/VecScreenPaint.h"

#include "vector/TextScalePreview.h"
#include "vector/VecMotif.h"
#include "vector/VecPainter.h"
#include "vector/VecTransform.h"
#include "vector/WordList.h"

#include <QPainter>

QRect VisibilityBox(const TVecPainter& painter, const TVecData& object)
{
    QRect box = painter.ViewBox(object);
    if (object.Kind != VecPathText)
        return box;
    if (object.Words && object.Words->Path) {
        const TVecData& path = *object.Words->Path;
        const int widen = object.Words->LineCount() == 0 ? 0 : 3 * object.Words->GetLine(0)->LineHeight;
        return painter.ViewBox(path).adjusted(-widen, -widen, widen, widen);
    }
    for (const QPointF& p : object.Points) {
        // A 1 x 1 rectangle is used because united() ignores a null one.
        const QPointF mapped = painter.MapPoint(object, p);
        box = box.united(QRect(QPoint(int(mapped.x()), int(mapped.y())), QSize(1, 1)));
    }
    return box;
}

bool OutsideView(const QRect& box, int32_t width, int32_t height)
{
    // QRect's right and bottom are one less than the mapped edges.
    const int right = box.right() + 1, bottom = box.bottom() + 1;
    // Touching an edge still counts as visible: at width 100 a box starting at 100 is kept, one
    // starting at 101 is skipped.
    return (box.left() < 0 && right < 0) || (box.top() < 0 && bottom < 0) || (box.left() > width && right > width)
        || (box.top() > height && bottom > height);
}

namespace {

// A text laid along a selected path is drawn with its path while the
// selection is scaled.
bool followsScaledPath(const TVecData& object)
{
    return object.Kind == VecPathText && object.Words && object.Words->Path && object.Words->Path->Selected
        && object.Words->Path->PathOwner == &object;
}

void drawScaled(QPainter& painter, TVecPainter& objectPainter, TVecData& object, const TVecScreenView& view)
{
    const TScaleDrag& drag = *view.Scaling;
    TScalePreviewSave saved = ApplyScalePreview(object, drag.Frame, drag.X, drag.Y, false);
    if (saved.Text)
        DrawTextScalePreview(painter, view.Settings, object, *saved.Text,
            [&](const QPointF& p) { return objectPainter.MapPoint(object, p); });
    else
        DrawObjectOrMotif(objectPainter, object, view.LayerKey);
    // The path's text must be drawn before the restore, while the path still has its scaled shape.
    if (object.PathOwner)
        objectPainter.Draw(*object.PathOwner);
    RestoreScalePreview(object, std::move(saved));
}

} // namespace

void DrawObjectsOnScreen(QPainter& painter, TVecList& list, const TVecScreenView& view)
{
    // The view is painted as one picture: lines go to it as strokes.
    TVecPaintSettings settings = view.Settings;
    settings.NativeStrokes = true;
    settings.PlainWhileSuspended = true;
    TVecPainter objectPainter(painter, settings);
    for (const auto& object : list) {
        if (!object->IsOnLayer(view.LayerKey))
            continue;
        if (view.Scaling && (object->Selected || followsScaledPath(*object))) {
            // A text following a selected path is passed over here, as drawScaled draws it with
            // the path.
            if (object->Selected && !followsScaledPath(*object))
                drawScaled(painter, objectPainter, *object, view);
            continue;
        }
        if (!view.Settings.MovingSelection && OutsideView(VisibilityBox(objectPainter, *object), view.Width, view.Height))
            continue;
        DrawObjectOrMotif(objectPainter, *object, view.LayerKey);
        // Objects skipped above keep their selection.
        if (!view.ShowSelection)
            object->Selected = 0;
    }
}
