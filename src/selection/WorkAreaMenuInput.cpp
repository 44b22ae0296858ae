// The mouse on the canvas while the selection tool is open (left button;
// the right one opens the tool's popup menu):
//  - Shape: the press anchors, the drag sizes, the release commits.
//  - Irregular: a click adds a point; a press on a point drags it; with
//    "Curve" a press places the next point and the drag its control point,
//    without it a drag traces free hand, a point every 7 pixels. Close or
//    X commits.
//  - Outline: a click seeds a surface or magic piece and commits; Border is
//    pressed inside the area and released on its bounding colour. With the
//    colour list's One or Delete button down a click adds or removes the
//    clicked colour instead.
// With "Set" checked each piece replaces the work area.
#include "selection/WorkAreaMenu.h"

#include "colour_controls/ColorSelector.h"
#include "selection/MirrorView.h"
#include "selection/WindowForm.h"
#include "selection/WorkAreaCommands.h"
#include "tools/MainMenu.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <cstdlib>

namespace {

constexpr int TraceStep = 7;  // pixels between the points of a free-hand trace
constexpr int GrabRadius = 3;  // view pixels within which a press takes a point

VQLayerImage* viewOf(TMainImageForm* canvas)
{
    return canvas ? canvas->iMainImage : nullptr;
}

} // namespace

// ---- binding -----------------------------------------------------------------------------

void TWorkAreaMenu::BindCanvas(TMainImageForm* canvas)
{
    if (canvas_) {
        TCanvasHookTakers::GiveBackMouse(*canvas_, this);
        QObject::disconnect(canvasGone_);
    }
    canvas_ = canvas;
    if (!canvas)
        return;
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseDown(button, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { CanvasMouseMove(x, y); };
    mouse.Up = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseUp(button, x, y); };
    TCanvasHookTakers::TakeMouse(*canvas, this, std::move(mouse));
    canvasGone_ = QObject::connect(canvas, &QObject::destroyed, [this] { canvas_ = nullptr; });
}

// ---- dispatch ----------------------------------------------------------------------------

void TWorkAreaMenu::CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton || canvas_ != MainImageForm)
        return;
    const QPoint p(x, y);
    pressed_ = true;
    switch (SelectionMode) {
    case smShape:
        StartPoint = EndPoint = p;
        StrokeState = ssShapeLabel;
        shapeDrag(p);
        break;
    case smIrregular:
        polygonDown(p);
        break;
    case smOutline:
        OutlineMouseDown(x, y);
        break;
    default:
        pressed_ = false;
        break;
    }
}

void TWorkAreaMenu::CanvasMouseMove(int32_t x, int32_t y)
{
    if (canvas_ != MainImageForm)
        return;
    const QPoint p(x, y);
    switch (SelectionMode) {
    case smShape:
        if (pressed_ && StrokeState > 0)
            shapeDrag(p);
        break;
    case smIrregular:
        polygonMove(p);
        break;
    case smOutline:
        if (pressed_ && ShapeKind == skBorder && StrokeState > 0 && canvas_) {
            TrackerRect = ShapeRect(StartPoint, p);
            canvas_->SetRectTracker(
                TileRect { TrackerRect.left(), TrackerRect.top(), TrackerRect.right() + 1, TrackerRect.bottom() + 1 },
                true);
        }
        break;
    default:
        break;
    }
}

void TWorkAreaMenu::CanvasMouseUp(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton || !pressed_ || canvas_ != MainImageForm)
        return;
    pressed_ = false;
    const QPoint p(x, y);
    switch (SelectionMode) {
    case smShape:
        if (StrokeState <= 0)
            break;
        EndPoint = p;
        if (canvas_ && canvas_->TempLabel)
            canvas_->TempLabel->hide();
        StrokeState = 0;
        if (p == StartPoint)
            shapeClick();
        else
            commitPiece();
        ShowAreaSize();
        break;
    case smIrregular:
        polygonUp(p);
        break;
    case smOutline:
        if (ShapeKind == skBorder && StrokeState > 0) {
            EndPoint = p;
            endBorderStroke();
            commitPiece();
            ShowAreaSize();
            // Move/Copy and Pattern Repeat wait only while the stroke is drawn.
            if (MainMenuForm)
                MainMenuForm->UpdateToolButtons();
        }
        break;
    default:
        break;
    }
}

void TWorkAreaMenu::commitPiece()
{
    // With Set the piece replaces the work area; a gesture that builds no
    // piece (a seed off the working half, a colour not in the list) leaves
    // it as it was.
    replaceNext_ = WindowForm && WindowForm->rbSet->isChecked();
    SetBitmapRegion();
    replaceNext_ = false;
}

// ---- shapes ------------------------------------------------------------------------------

// A press and release on one pixel: with Set it clears the work area (a
// lone pixel would be a work area too small to see); Addition and
// Subtraction take that pixel as their piece.
void TWorkAreaMenu::shapeClick()
{
    if (VQLayerImage* view = viewOf(canvas_))
        view->Invalidate();
    if (WindowForm && WindowForm->rbSet->isChecked())
        OffClick();
    else
        commitPiece();
}

void TWorkAreaMenu::shapeDrag(const QPoint& p)
{
    EndPoint = p;
    VQLayerImage* view = viewOf(canvas_);
    if (!view)
        return;
    if (QLabel* label = canvas_->TempLabel) {
        label->setText(FormatAreaSize(EndPoint.x() - StartPoint.x(), EndPoint.y() - StartPoint.y()));
        label->adjustSize();
        label->move(view->BitmapToCanvasX(p.x()) + 12, view->BitmapToCanvasY(p.y()) + 12);
        label->show();
        label->raise();
    }
    view->Invalidate();
}

// ---- surfaces ----------------------------------------------------------------------------

void TWorkAreaMenu::OutlineMouseDown(int32_t x, int32_t y)
{
    const QPoint p(x, y);
    TWindowForm* w = WindowForm;
    const bool listButton = w && (w->sbSurfaceMultiOne->isChecked() || w->sbSurfaceMultiDelete->isChecked())
        && w->sbSurfaceMultiOne->isEnabled();
    if (ShapeKind == skSurfaceMulti && listButton && canvas_ && canvas_->iMainImage && canvas_->iMainImage->CurrentBitmap
        && canvas_->iMainImage->CurrentBitmap->BitsPerPixel == 8) {
        pressed_ = false;
        colourListClick(p);
        return;
    }
    StartPoint = EndPoint = p;
    if (ShapeKind == skBorder) {
        StrokeState = 1;
        TrackerShown = 1;
        TrackerRect = QRect(p, p);
        MoveAllowed = 0;
        return;
    }
    pressed_ = false;
    commitPiece();
    ShowAreaSize();
}

void TWorkAreaMenu::colourListClick(const QPoint& p)
{
    TWindowForm* w = WindowForm;
    TUnionBitmap* image = canvas_->iMainImage->CurrentBitmap;
    const QPoint at = MirrorViewOf(canvas_).MirrorPoint(p);
    if (at.x() < 0 || at.y() < 0 || at.x() >= image->Width || at.y() >= image->Height)
        return;
    const int index = int(image->GetPixel(at.x(), at.y()) & 0xFF);
    if (w->sbSurfaceMultiOne->isChecked())
        w->csSurfaceMulti->AddColor(index);
    else
        w->csSurfaceMulti->DeleteColor(index);
}

// ---- polygons ----------------------------------------------------------------------------

int TWorkAreaMenu::pointAt(const QPoint& p) const
{
    if (!PointList || !canvas_ || !canvas_->iMainImage)
        return -1;
    VQLayerImage* view = canvas_->iMainImage;
    const int reach = std::max(1, GrabRadius * std::max(1, view->GetZoomOut()) / std::max(1, view->GetZoomIn()));
    for (size_t i = PointList->size(); i-- > 0;) {
        const TPolygonPoint& q = (*PointList)[i];
        if (std::abs(q.X - p.x()) <= reach && std::abs(q.Y - p.y()) <= reach)
            return int(i);
    }
    return -1;
}

void TWorkAreaMenu::appendPoint(const TPolygonPoint& point)
{
    PointList->push_back(point);
    EndPoint = QPoint(point.X, point.Y);
    StartPoint = EndPoint;
    StrokeState = ssPolygon;
    StraightLine = 0;
    UpdatePolygonButtons();
}

void TWorkAreaMenu::polygonDown(const QPoint& p)
{
    if (!PointList)
        return;
    movingPoint_ = pointAt(p);
    if (movingPoint_ >= 0) {
        StartPoint = p;
        RepaintPolygon(movingPoint_);
        return;
    }
    const bool curve = WindowForm && WindowForm->cbIrreCurve->isChecked() && !PointList->empty();
    if (curve) {
        // The press places the point; the drag bends the curve to it.
        curvePoint_ = p;
        StartPoint = p;
        EndPoint = p;
        StrokeState = ssPolygonCurve;
        RepaintPolygon(-4);
        return;
    }
    // A straight point, snapped after Z, and the start of a free-hand trace.
    QPoint at = p;
    if (StraightLine && !PointList->empty()) {
        StartPoint = p;
        EndPoint = QPoint(PointList->back().X, PointList->back().Y);
        const int dx = EndPoint.x() - at.x(), dy = EndPoint.y() - at.y();
        if (std::abs(dy) >= std::abs(dx))
            at.setX(EndPoint.x());
        if (std::abs(dy) <= std::abs(dx))
            at.setY(EndPoint.y());
    }
    appendPoint(TPolygonPoint { 0, at.x(), at.y(), at.x(), at.y() });
    tracing_ = true;
    traced_ = 0;
    RepaintPolygon(-1);
}

void TWorkAreaMenu::polygonMove(const QPoint& p)
{
    if (!PointList || PointList->empty())
        return;
    if (pressed_ && movingPoint_ >= 0) {
        StartPoint = p;
        RepaintPolygon(movingPoint_);
        return;
    }
    if (pressed_ && StrokeState == ssPolygonCurve) {
        // The control point follows the pointer.
        StartPoint = curvePoint_;
        EndPoint = p;
        RepaintPolygon(-4);
        return;
    }
    if (pressed_ && tracing_) {
        const TPolygonPoint& last = PointList->back();
        if (std::max(std::abs(p.x() - last.X), std::abs(p.y() - last.Y)) >= TraceStep) {
            appendPoint(TPolygonPoint { 0, p.x(), p.y(), p.x(), p.y() });
            ++traced_;
        }
        RepaintPolygon(-1);
        return;
    }
    // The pending segment follows the pointer.
    if (StrokeState > 0) {
        StartPoint = p;
        StrokeState = ssPolygonStraight;
        RepaintPolygon(-2);
    }
}

void TWorkAreaMenu::polygonUp(const QPoint& p)
{
    if (!PointList)
        return;
    if (movingPoint_ >= 0) {
        TPolygonPoint& moved = (*PointList)[size_t(movingPoint_)];
        moved.X = p.x();
        moved.Y = p.y();
        movingPoint_ = -1;
        EndPoint = QPoint(PointList->back().X, PointList->back().Y);
        StartPoint = p;
        RepaintPolygon(-1);
        return;
    }
    if (StrokeState == ssPolygonCurve) {
        appendPoint(TPolygonPoint { 1, curvePoint_.x(), curvePoint_.y(), p.x(), p.y() });
        RepaintPolygon(-1);
        return;
    }
    if (tracing_) {
        // A free-hand trace ends where it was let go; a click is one point.
        tracing_ = false;
        const TPolygonPoint& last = PointList->back();
        if (traced_ > 0 && (last.X != p.x() || last.Y != p.y()))
            appendPoint(TPolygonPoint { 0, p.x(), p.y(), p.x(), p.y() });
        RepaintPolygon(-1);
    }
}
