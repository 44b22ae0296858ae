// The overlays of a stroke in progress, drawn by the view after its image
// (dotted black on white), and the editing of the selection polygon.
#include "selection/WorkAreaMenu.h"

#include "platform/gdi/DeviceContext.h"
#include "selection/MirrorView.h"
#include "selection/WindowForm.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

namespace {

// The area the last partial repaint left to be redrawn, for all selection
// tools of the run.
QRect repaintRect;
// False until the first RepaintPolygon(), which then uses its own box as the previous one. Without
// that, the mirror test there would be handed an empty rectangle.
bool repaintRectSet = false;

// Dotted black on white, no fill; the painter is put back on leaving.
class DottedPainter {
public:
    // Dereferences dc, so the caller tests it for null before building one of these. The painter
    // belongs to the device context and is only borrowed, which is why its state is saved here and
    // restored in the destructor.
    explicit DottedPainter(HDC dc) : painter_(dc->painter())
    {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setBrush(Qt::NoBrush);
        painter_.setBackground(Qt::white);
        // In opaque mode Qt fills the gaps of a dotted line with the background colour. With the
        // transparent default the white would be missing and the dots would vanish on dark image
        // parts.
        painter_.setBackgroundMode(Qt::OpaqueMode);
        // Width 0 makes a cosmetic pen, one device pixel wide whatever the painter's scale.
        painter_.setPen(QPen(Qt::black, 0, Qt::DotLine));
    }
    ~DottedPainter() { painter_.restore(); }
    QPainter* operator->() { return &painter_; }

private:
    QPainter& painter_;
};

// Turns bitmap pixels into positions for the painter. The vertical one also has the view's OffsetY
// taken off, so every overlay point has to go through here to line up with the others.
struct ViewPoints {
    VQLayerImage& view;
    QPointF operator()(const QPoint& p) const { return (*this)(p.x(), p.y()); }
    QPointF operator()(int x, int y) const
    {
        return QPointF(view.BitmapToCanvasX(x), view.BitmapToCanvasY(y) - view.OffsetY);
    }
};

} // namespace

// ---- overlays ----------------------------------------------------------------------------

void TWorkAreaMenu::PaintModeOverlay(VQImage* sender, HDC dc)
{
    if (SelectionMode == smShape)
        PaintShapeOverlay(sender, dc);
    else if (SelectionMode == smIrregular)
        PaintPolygonOverlay(sender, dc);
}

void TWorkAreaMenu::PaintShapeOverlay(VQImage* sender, HDC dc)
{
    auto* view = dynamic_cast<VQLayerImage*>(sender);
    if (!view || !dc || StrokeState <= 0)
        return;
    // Painting writes the squared end point back, so the rectangle drawn is the one
    // SetBitmapRegion() later derives from the same two points.
    EndPoint = SquareEndPoint(ShapeKind, StartPoint, EndPoint);
    const QRect r = ShapeRect(StartPoint, EndPoint);
    const ViewPoints at { *view };
    const QPointF a = at(r.left(), r.top());
    // QRect::right() is the last column inside, so a rectangle over columns 10 to 12 maps 10 and
    // 13 here. The step back by one below then lands on the last screen pixel of column 12, and
    // std::max keeps the size from going negative when both edges meet on one screen pixel.
    const QPointF b = at(r.right() + 1, r.bottom() + 1);
    // The outline runs along the first and the last pixel inside.
    const QRectF shape(a, QPointF(std::max(a.x(), b.x() - 1), std::max(a.y(), b.y() - 1)));
    DottedPainter p(dc);
    if (ShapeKind == skCircle || ShapeKind == skEllipse)
        p->drawEllipse(shape);
    else
        p->drawRect(shape);
}

void TWorkAreaMenu::PaintPolygonOverlay(VQImage* sender, HDC dc)
{
    auto* view = dynamic_cast<VQLayerImage*>(sender);
    if (!view || !dc || StrokeState <= 0 || !PointList || PointList->empty())
        return;
    const std::vector<TPolygonPoint>& points = *PointList;
    const ViewPoints at { *view };
    QPainterPath path;
    // A curved point stores one control point, which serves as both controls of the cubic. The
    // curve flag belongs to the segment that ends at the point, so that of the first point is not
    // used.
    auto stepTo = [&](const TPolygonPoint& p, const QPoint& to) {
        if (p.Curve)
            path.cubicTo(at(p.ControlX, p.ControlY), at(p.ControlX, p.ControlY), at(to));
        else
            path.lineTo(at(to));
    };
    // Negative steps draw an open polygon: -4 adds a curve to the pointer, -3 a line back to the
    // first point, -2 a line to the pointer, and -1 nothing more. Zero and up is the index of a
    // point being moved.
    if (PolygonEditStep < 0) {
        path.moveTo(at(points.front().X, points.front().Y));
        for (size_t i = 1; i < points.size(); ++i)
            stepTo(points[i], QPoint(points[i].X, points[i].Y));
        const QPoint last(points.back().X, points.back().Y);
        switch (PolygonEditStep) {
        case -4:
            path.cubicTo(at(EndPoint), at(EndPoint), at(StartPoint));
            break;
        case -3:
            path.lineTo(at(points.front().X, points.front().Y));
            break;
        case -2:
            if (SelectionMode == smIrregular && StraightLine) {
                EndPoint = last;
                // The line is held to the axis on which the pointer is farther away. With the last
                // point at (10, 10) and the pointer at (40, 18), dx is -30 and dy is -8, so
                // StartPoint becomes (40, 10). The change stays in StartPoint after painting.
                const int dx = EndPoint.x() - StartPoint.x(), dy = EndPoint.y() - StartPoint.y();
                if (std::abs(dy) >= std::abs(dx)) {
                    StartPoint.setX(EndPoint.x());
                    path.lineTo(at(StartPoint));
                }
                if (std::abs(dy) <= std::abs(dx)) {
                    StartPoint.setY(EndPoint.y());
                    path.lineTo(at(StartPoint));
                }
                PointRemoved = 0;
            } else {
                path.lineTo(at(StartPoint));
            }
            break;
        default:
            break;
        }
    } else {
        // Closed, with the moved point at the pointer.
        const size_t moved = size_t(PolygonEditStep);
        // Only the moved point's position is replaced; the control points stay as stored. An index
        // past the end matches no point, so the polygon is drawn unchanged.
        auto pointOf = [&](size_t i) { return i == moved ? StartPoint : QPoint(points[i].X, points[i].Y); };
        path.moveTo(at(pointOf(0)));
        for (size_t i = 1; i < points.size(); ++i)
            stepTo(points[i], pointOf(i));
        path.closeSubpath();
    }
    DottedPainter p(dc);
    p->drawPath(path);
}

// ---- partial repaint ---------------------------------------------------------------------

QRect TWorkAreaMenu::polygonBounds() const
{
    // Starts as the single pixel at EndPoint, so the box is never empty, even without a point
    // list. Control points are added too, because a cubic stays within the hull of its ends and
    // controls.
    QRect box(EndPoint, EndPoint);
    auto add = [&box](int x, int y) { box |= QRect(x, y, 1, 1); };
    if (PointList)
        for (const TPolygonPoint& p : *PointList) {
            add(p.X, p.Y);
            add(p.ControlX, p.ControlY);
        }
    add(StartPoint.x(), StartPoint.y());
    return box;
}

void TWorkAreaMenu::RepaintPolygon(int32_t editStep)
{
    if (SelectionMode == smIrregular)
        PolygonEditStep = editStep;
    VQLayerImage* view = MainImageForm ? MainImageForm->iMainImage : nullptr;
    if (!view)
        return;
    const int zoomIn = std::max(1, view->GetZoomIn());
    // The margin grows when one screen pixel covers several image pixels: zoom out 4 and in 1 give
    // f = 4 and a margin of 5, zoom out 1 and in 4 give 0 and 1. The divisor is kept at 1 or more.
    const int f = view->GetZoomOut() / zoomIn;
    const QRect box = polygonBounds().adjusted(-(f + 1), -(f + 1), f + 1, f + 1);
    if (!repaintRectSet) {
        repaintRect = box;
        repaintRectSet = true;
    }
    // The overlay is drawn by the view's full paint, which covers the area
    // the previous polygon left.
    const TMirrorView mirror = MirrorViewOf(MainImageForm);
    QRect clipped;
    // With the mirror on, the test takes the previous box, not the new one, so repaintRect may
    // only be replaced after it.
    if (!mirror.On() || mirror.ClipToWorkingHalf(repaintRect, clipped))
        view->Invalidate();
    repaintRect = box;
}

QRect TWorkAreaMenu::LastRepaintRect()
{
    return repaintRect;
}

// ---- editing -----------------------------------------------------------------------------

void TWorkAreaMenu::RemoveLastPoint()
{
    if (PointList && !PointList->empty())
        PointList->pop_back();
}

void TWorkAreaMenu::ClearPoints()
{
    if (PointList)
        PointList->clear();
    HasPoints = 0;
    if (WindowForm) {
        WindowForm->sbIrreClose->setEnabled(false);
        WindowForm->sbIrreDelete->setEnabled(false);
    }
}

void TWorkAreaMenu::UpdatePolygonButtons()
{
    if (SelectionMode != smIrregular)
        return;
    const size_t count = PointList ? PointList->size() : 0;
    if (WindowForm) {
        WindowForm->sbIrreDelete->setEnabled(count >= 1);
        // Three points are the least that ClosePolygon() accepts, so the button follows the same
        // limit.
        WindowForm->sbIrreClose->setEnabled(count > 2);
    }
    HasPoints = count > 0 ? 1 : 0;
}

void TWorkAreaMenu::DeletePoint()
{
    PointRemoved = 1;
    if (StrokeState == ssPolygonCurve) {
        // The repaint comes before RemoveLastPoint(), while polygonBounds() still includes the
        // point about to go. The step matches the segment in progress, curved or straight, and the
        // stroke then falls back to the plain polygon state.
        RepaintPolygon(-4);
        StrokeState = ssPolygon;
    } else if (StrokeState == ssPolygonStraight) {
        RepaintPolygon(-2);
        StrokeState = ssPolygon;
    } else {
        RepaintPolygon(-1);
    }
    RemoveLastPoint();
    if (PointList && !PointList->empty()) {
        EndPoint = QPoint(PointList->back().X, PointList->back().Y);
        RepaintPolygon(-1);
    } else {
        // With no points left the stroke is over, and PaintPolygonOverlay() draws nothing at state
        // 0.
        StrokeState = 0;
    }
    UpdatePolygonButtons();
    if (MainImageForm && MainImageForm->iMainImage)
        MainImageForm->iMainImage->Invalidate();
}

void TWorkAreaMenu::ClosePolygon()
{
    if (!PointList || PointList->size() < 3)
        return;
    RepaintPolygon(-2);
    // The polygon is no longer drawn once its piece is in.
    StrokeState = 0;
    PolygonEditStep = -1;
    StraightLine = 0;
    // Must come before ClearPoints(), since a polygon piece is built from PointList and
    // buildPolygon() fails on an empty one.
    commitPiece();
    ClearPoints();
    ShowAreaSize();
    if (WindowForm) {
        WindowForm->cbIrreCurve->setChecked(false);
        WindowForm->cbIrreCurve->setEnabled(false);
    }
    UpdateSelectionButtons();
    refreshMenus();
}
