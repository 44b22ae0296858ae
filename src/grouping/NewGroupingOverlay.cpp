// The workspace's drag overlays, drawn over the view after each paint: the
// inverted rubber rectangle of a two-click pick, the dotted frame of a shape
// drag, the dotted polygon with its rubber segment, and the pen's cursor.
#include "grouping/NewGrouping_F.h"

#include "grouping/WorkspaceOverlay.h"
#include "platform/gdi/DeviceContext.h"
#include "views/VQLayerImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A one-pixel dotted black pen on white, no brush; restores the painter.
class DottedPainter {
public:
    explicit DottedPainter(gdi::DeviceContext* dc) : painter_(dc->painter())
    {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setPen(QPen(Qt::black, 0, Qt::DotLine));
        painter_.setBackgroundMode(Qt::OpaqueMode);
        painter_.setBackground(Qt::white);
        painter_.setBrush(Qt::NoBrush);
    }
    ~DottedPainter() { painter_.restore(); }
    QPainter* operator->() { return &painter_; }

private:
    QPainter& painter_;
};

// A one-pixel pen that inverts what it draws over, no brush; restores the
// painter.
class InvertingPainter {
public:
    InvertingPainter(gdi::DeviceContext* dc, Qt::GlobalColor pen) : painter_(dc->painter())
    {
        painter_.save();
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setPen(QPen(pen, 0));
        painter_.setBrush(Qt::NoBrush);
    }
    ~InvertingPainter() { painter_.restore(); }
    QPainter* operator->() { return &painter_; }

private:
    QPainter& painter_;
};

constexpr int CrossArm = 15;

} // namespace

void TNewGroupingForm::PaintOverlay(gdi::DeviceContext* dc)
{
    if (Image->OnPaintZoom)
        Image->OnPaintZoom(Image, dc);
    if (Image->OnPaintLocate)
        Image->OnPaintLocate(Image, dc);
    if (overlaySuppressed || pointerOutside)
        return;
    if (penCursorShown())
        ImagePaintCursor(dc, cursorViewPos.x(), cursorViewPos.y());
}

bool TNewGroupingForm::penCursorShown() const
{
    const uint8_t mode = functionMode.GetMode();
    return mode == fmColorChange || (mode == fmFilter && UsingPenRemoveBtn->isChecked());
}

void TNewGroupingForm::ShowPickRect(int x0, int y0, int x1, int y1, bool on)
{
    if (!on) {
        Image->OnPaintLocate = nullptr;
        Image->update(lastPickRect_.adjusted(0, 0, 1, 1));
        Image->Invalidate();
        return;
    }
    Image->OnPaintLocate = [this](VQImage* view, HDC dc) { PaintPickRect(view, dc); };
    const QRect frame = DragFrame(QPoint(x0, y0), QPoint(x1, y1));
    rubberViewRect = QRect(QPoint(Image->BitmapToCanvasX(frame.left()), Image->BitmapToCanvasY(frame.top())),
        QPoint(Image->BitmapToCanvasX(frame.right()), Image->BitmapToCanvasY(frame.bottom())));
    lastPickRect_ = rubberViewRect;
    Image->Invalidate();
}

// Drawn from one pixel inside the first corner to the second, inverting.
void TNewGroupingForm::PaintPickRect(VQImage*, gdi::DeviceContext* dc)
{
    InvertingPainter painter(dc, Qt::black);
    const QRect r = rubberViewRect;
    // A QPainter outline covers one pixel more than its rectangle's size:
    // the right and bottom edges end one pixel before the second corner.
    if (r.right() - 1 > r.left() && r.bottom() - 1 > r.top())
        painter->drawRect(QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 2, r.bottom() - 2)));
}

void TNewGroupingForm::PaintShapeFrame(VQImage*, gdi::DeviceContext* dc)
{
    if (selectionDrawState <= 0)
        return;
    if (shapeKind == skSquare || shapeKind == skCircle)
        dragRect.setBottomRight(SquareDragCorner(dragRect.topLeft(), dragRect.bottomRight()));
    const QRect frame = DragFrame(dragRect.topLeft(), dragRect.bottomRight());
    // Right and bottom one bitmap pixel further, the edge itself excluded.
    const QRect view(QPoint(Image->BitmapToCanvasX(frame.left()), Image->BitmapToCanvasY(frame.top())),
        QPoint(Image->BitmapToCanvasX(frame.right() + 1) - 1, Image->BitmapToCanvasY(frame.bottom() + 1) - 1));
    DottedPainter painter(dc);
    if (shapeKind == skCircle || shapeKind == skEllipse)
        painter->drawEllipse(view);
    else
        painter->drawRect(view.adjusted(0, 0, -1, -1));
}

void TNewGroupingForm::PaintPolygon(VQImage*, gdi::DeviceContext* dc)
{
    if (selectionDrawState <= 0 || polygonPoints.empty())
        return;
    const auto at = [this](QPoint p) { return QPointF(Image->BitmapToCanvasX(p.x()), Image->BitmapToCanvasY(p.y())); };
    QPainterPath path(at(polygonPoints.front().Point));
    for (size_t i = 1; i < polygonPoints.size(); ++i) {
        const TPolygonPoint& p = polygonPoints[i];
        if (p.Curve)
            path.cubicTo(at(p.Control), at(p.Control), at(p.Point));
        else
            path.lineTo(at(p.Point));
    }
    const QPoint last = polygonPoints.back().Point;
    const QPoint pointer = dragRect.topLeft();
    if (polygonRubberState == -2) {
        const bool snaps = orthoNextSegment == 1
            && (functionMode.GetMode() == fmWorkArea || (nooseBtn && nooseBtn->isChecked())
                || (nooseBtn1 && nooseBtn1->isChecked()));
        if (snaps) {
            dragRect.setBottomRight(last);
            const TRubberSnap snap = SnapRubberSegment(last, pointer);
            for (QPoint end : snap.Lines)
                path.lineTo(at(end));
            dragRect.setTopLeft(snap.Pointer);
            pointDeleted = 0;
        } else {
            path.lineTo(at(pointer));
        }
    } else if (polygonRubberState == -4) {
        const QPointF control = at(dragRect.bottomRight());
        path.cubicTo(control, control, at(pointer));
    }
    DottedPainter painter(dc);
    painter->drawPath(path);
}

// The pen's outline, inverting, at view point (x, y): a circle of the pen's
// size at the view's zoom, when it is large enough to see, and a cross.
void TNewGroupingForm::ImagePaintCursor(gdi::DeviceContext* dc, int x, int y)
{
    const bool cleanUp = UsingPenRemoveBtn->isChecked();
    const bool penPage = !ColorChangeControl->isHidden() && ColorChangeControl->currentWidget() == PenTabSheet;
    if (!cleanUp && !penPage)
        return;
    const int s = cleanUp ? RxSpinEdit2->value() : PenSize->value();
    const int f = Image->ZoomIn / std::max(1, Image->ZoomOut);
    InvertingPainter painter(dc, Qt::white);
    if (s * f > 5) {
        // From (x - f * (s / 2), ..) to (x + f * (s - s / 2), ..) inclusive.
        const int before = f * (s / 2), after = f * (s - s / 2);
        painter->drawEllipse(QRect(QPoint(x - before, y - before), QPoint(x + after - 1, y + after - 1)));
    }
    painter->drawLine(x, y - CrossArm, x, y + CrossArm - 1);
    painter->drawLine(x - CrossArm, y, x + CrossArm - 1, y);
}
