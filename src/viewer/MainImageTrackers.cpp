// Trackers and overlays of the document window: rubber bands drawn in
// inverted pixels over the view (so a second drawing removes them), the pen
// cursor, the cross line, the ruler guides and the vector mirror axis.
#include "viewer/MainImage.h"

#include "imaging/UnionBitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "viewer/MainForm.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"
#include "views/VQRuler2D.h"

#include <QAction>
#include <QColorDialog>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// Draws the temporary shapes over a document view and handles the ruler, guide and mirror axis
// controls that feed them. The tracker setters store a shape and put a closure into the view's
// OnPaintLocate slot, so a newly set tracker replaces the one before it, whatever its kind.
// Nothing is painted at that moment: PaintOverlays later runs the filled slots in a fixed order
// and adds the cross lines and the measuring line. Guides and the mirror axis use slots of their
// own, filled by the ruler press and the axis buttons. The variables below are shared by all
// windows, while the shapes themselves live in the form.
enum TrackerKind { LineKind, PolylineKind, RectKind, EllipseKind, ArcKind, KindCount };

// What each tracker kind last covered, in view pixels, for all windows.
QRect lastRects[KindCount];
// Segments received so far of the current SetLineTracker batch. Zero means that the next segment
// starts a new list.
int32_t lineBatchCount = 0;
// End of the last polyline segment, in image pixels, from which the next appended segment starts.
QPoint polylineAnchor;
bool polylineAnchorSet = false;

// Pen size and shape as read at Point. The far-off starting point differs from a real pointer
// position, so the first paint reads the pen.
struct PenCursorMemory {
    QPoint Point { -100000, -100000 };
    int Size = 0;
    int Shape = 0;
} penCursor;

// Inverts what it draws; restores the painter on leaving.
class InvertPainter {
public:
    // The composition mode inverts what is already there, so the pen's colour has no influence on
    // the result. Width 0 is a cosmetic pen, one pixel wide at every scale.
    explicit InvertPainter(HDC dc, const QColor& color = Qt::black) : painter_(dc->painter())
    {
        painter_.save();
        painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setPen(QPen(color, 0));
        painter_.setBrush(Qt::NoBrush);
    }
    ~InvertPainter() { painter_.restore(); }
    QPainter* operator->() { return &painter_; }

private:
    // Borrowed from the device context, which must outlive this object. Two of these on one
    // context have to end in reverse order, since save and restore work as a stack.
    QPainter& painter_;
};

// A solid line painter in a colour (0x00BBGGRR), plain copy mode.
class CopyPainter {
public:
    CopyPainter(HDC dc, uint32_t colorRef, Qt::PenStyle style) : painter_(dc->painter())
    {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
        // Red sits in the low byte: 0x0000FF gives pure red and 0xFF0000 pure blue.
        QPen pen(QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF)), 0);
        pen.setStyle(style);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
    }
    ~CopyPainter() { painter_.restore(); }
    QPainter* operator->() { return &painter_; }

private:
    QPainter& painter_;
};

// Keeps a button's state number in a dynamic property, apart from its checked state, which a click
// can toggle before the handler runs.
void setTag(QToolButton* button, int tag)
{
    button->setProperty("Tag", tag);
}

} // namespace

// A missing button and one whose tag was never set both read as 0, the "off" state of the axis and
// lock buttons.
int TMainImageForm::ButtonTag(const QToolButton* button)
{
    return button ? button->property("Tag").toInt() : 0;
}

// ---- trackers --------------------------------------------------------------------------------

namespace {

// Box in view pixels around all segments, grown by one pixel on each side. The growth makes even
// an empty list yield a small non-empty box, so callers pass at least one segment.
QRect segmentsBox(const VQLayerImage& view, const std::vector<LineListData>& points)
{
    QRect box;
    for (const LineListData& p : points) {
        const int x1 = view.BitmapToCanvasX(p.x1), y1 = view.BitmapToCanvasY(p.y1);
        const int x2 = view.BitmapToCanvasX(p.x2), y2 = view.BitmapToCanvasY(p.y2);
        // The corners are sorted because a segment may run leftwards or upwards, and a rectangle
        // with swapped corners would spoil the union.
        box |= QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    }
    return box.adjusted(-1, -1, 1, 1);
}

// Only queues a repaint of the old place, so by the time it runs the setter has already emptied
// the paint slot. A kind that was not drawn yet has an empty rectangle and asks for nothing.
void invalidateLast(QWidget* parent, TrackerKind kind)
{
    if (parent && !lastRects[kind].isEmpty())
        parent->update(lastRects[kind]);
}

} // namespace

// Called once per segment, with n as the size of the whole batch. With n = 3 the first call
// empties the list, the third completes it and resets the counter, and a fourth call begins a new
// batch. Zero or less removes the tracker.
void TMainImageForm::SetLineTracker(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t n)
{
    TrackerLineCount = n;
    if (n <= 0) {
        TrackerPoints.clear();
        iMainImage->OnPaintLocate = nullptr;
        invalidateLast(Panel, LineKind);
        lineBatchCount = 0;
        return;
    }
    // The closure reads the members at paint time and maps image pixels there, so the lines follow
    // zooming and scrolling without being set again.
    iMainImage->OnPaintLocate = [this](VQImage*, HDC dc) {
        InvertPainter p(dc);
        // While a batch is still arriving the list is shorter than the announced count, so the
        // smaller of the two bounds the loop.
        const int count = std::min<int>(TrackerLineCount, int(TrackerPoints.size()));
        for (int i = 0; i < count; ++i) {
            const LineListData& s = TrackerPoints[size_t(i)];
            p->drawLine(iMainImage->BitmapToCanvasX(s.x1), iMainImage->BitmapToCanvasY(s.y1),
                iMainImage->BitmapToCanvasX(s.x2), iMainImage->BitmapToCanvasY(s.y2));
        }
    };
    // The finished batch is kept until the next one starts, because the closure still draws from
    // it.
    if (lineBatchCount == 0)
        TrackerPoints.clear();
    TrackerPoints.push_back({ x1, y1, x2, y2 });
    if (++lineBatchCount >= n) {
        lineBatchCount = 0;
        lastRects[LineKind] = segmentsBox(*iMainImage, TrackerPoints);
    }
}

// A mode of 0 drops the polyline and restarts at point, a negative mode appends a segment from the
// anchor to point, and a positive mode cuts the list back to that many entries. With five entries,
// mode 3 keeps entries 0 to 2 and moves the anchor to the end of entry 2.
void TMainImageForm::SetPolylineTracker(const QPoint& point, int mode)
{
    // Applies to the very first call only, since the flag is not cleared again. Later the anchor
    // moves solely through the modes below.
    if (!polylineAnchorSet) {
        polylineAnchor = point;
        polylineAnchorSet = true;
    }
    if (mode == 0) {
        polylineAnchor = point;
        TrackerPoints.clear();
        iMainImage->OnPaintLocate = nullptr;
        invalidateLast(Panel, PolylineKind);
        return;
    }
    iMainImage->OnPaintLocate = [this](VQImage*, HDC dc) {
        InvertPainter p(dc);
        // Entry 0 only places the pen.
        for (size_t i = 1; i < TrackerPoints.size(); ++i) {
            const LineListData& s = TrackerPoints[i];
            p->drawLine(iMainImage->BitmapToCanvasX(s.x1), iMainImage->BitmapToCanvasY(s.y1),
                iMainImage->BitmapToCanvasX(s.x2), iMainImage->BitmapToCanvasY(s.y2));
        }
    };
    if (mode < 0) {
        TrackerPoints.push_back({ polylineAnchor.x(), polylineAnchor.y(), point.x(), point.y() });
        polylineAnchor = point;
    } else {
        // Guarded so that resize can only shorten the list. Growing it would add segments from (0,
        // 0) to (0, 0).
        if (TrackerPoints.size() > size_t(mode))
            TrackerPoints.resize(size_t(mode));
        polylineAnchor = TrackerPoints.empty() ? QPoint(0, 0)
                                               : QPoint(TrackerPoints.back().x2, TrackerPoints.back().y2);
    }
    if (!TrackerPoints.empty())
        lastRects[PolylineKind] = segmentsBox(*iMainImage, TrackerPoints);
}

namespace {

// Sorts the corners before mapping them, so a rectangle dragged in any direction comes out with
// its left and top first.
QRect viewRect(const VQLayerImage& view, const TileRect& rect)
{
    const int left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const int top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    return QRect(QPoint(view.BitmapToCanvasX(left), view.BitmapToCanvasY(top)),
        QPoint(view.BitmapToCanvasX(right), view.BitmapToCanvasY(bottom)));
}

} // namespace

// Keeps the rectangle twice: in image pixels in RectTrackerRect and in view pixels in TrackerRect.
// The closure draws the latter, so after a change of zoom or scroll position the tracker must be
// set again.
void TMainImageForm::SetRectTracker(const TileRect& rect, bool show)
{
    RectTrackerShown = show;
    if (!show) {
        iMainImage->OnPaintLocate = nullptr;
        invalidateLast(Panel, RectKind);
        return;
    }
    RectTrackerRect = rect;
    const QRect r = viewRect(*iMainImage, rect);
    TrackerRect = { r.left(), r.top(), r.right(), r.bottom() };
    lastRects[RectKind] = r;
    iMainImage->OnPaintLocate = [this](VQImage*, HDC dc) {
        InvertPainter p(dc);
        // From (left + 1, top + 1) to (right, bottom), the right and bottom
        // edges excluded as by the device context's Rectangle.
        const int w = TrackerRect.right - TrackerRect.left - 2, h = TrackerRect.bottom - TrackerRect.top - 2;
        // Qt's outline reaches one pixel beyond the given width: left 10 and right 20 give w = 8
        // and cover pixels 11 to 19. A rectangle less than two pixels wide or high makes a size
        // negative and draws nothing.
        if (w >= 0 && h >= 0)
            p->drawRect(TrackerRect.left + 1, TrackerRect.top + 1, w, h);
    };
}

// Shares TrackerRect with the rectangle tracker, and like it holds view pixels that are computed
// only when it is set.
void TMainImageForm::SetEllipseTracker(const TileRect& rect, bool show)
{
    if (!show) {
        iMainImage->OnPaintLocate = nullptr;
        invalidateLast(Panel, EllipseKind);
        return;
    }
    const QRect r = viewRect(*iMainImage, rect);
    TrackerRect = { r.left(), r.top(), r.right(), r.bottom() };
    lastRects[EllipseKind] = r;
    iMainImage->OnPaintLocate = [this](VQImage*, HDC dc) {
        InvertPainter p(dc);
        // The ellipse inside the same extent as the rectangle's.
        const int w = TrackerRect.right - TrackerRect.left - 2, h = TrackerRect.bottom - TrackerRect.top - 2;
        if (w >= 0 && h >= 0)
            p->drawEllipse(TrackerRect.left + 1, TrackerRect.top + 1, w, h);
    };
}

// Takes the centre and radii in image pixels and the angles in radians. As a fan it draws two arcs
// around one centre, with radius and radius2. Otherwise radius2 is the distance by which a second
// copy of the first arc is shifted. The values are stored even when the tracker is being hidden.
void TMainImageForm::SetArcTracker(int32_t centreX, int32_t centreY, double radius, double radius2, double start,
    double end, bool fan, bool radials, bool show)
{
    ArcCentre = QPoint(centreX, centreY);
    ArcRadius = radius;
    ArcRadius2 = radius2;
    ArcStart = start;
    ArcEnd = end;
    ArcFan = fan;
    ArcRadials = radials;
    if (!show) {
        iMainImage->OnPaintLocate = nullptr;
        invalidateLast(Panel, ArcKind);
        return;
    }
    // The sum of the radii covers both forms: with 40 and 10 the shifted copy can reach 50 pixels
    // from the centre, while the fan's arcs stay within 40.
    const int half = int(radius + radius2);
    const QRect box(QPoint(iMainImage->BitmapToCanvasX(centreX - half), iMainImage->BitmapToCanvasY(centreY - half)),
        QPoint(iMainImage->BitmapToCanvasX(centreX + half), iMainImage->BitmapToCanvasY(centreY + half)));
    TrackerRect = { box.left(), box.top(), box.right() + 1, box.bottom() + 1 };
    lastRects[ArcKind] = box;
    iMainImage->OnPaintLocate = [this](VQImage*, HDC dc) {
        InvertPainter p(dc);
        // The sine is subtracted because y grows downwards in the image while the angles run
        // counter-clockwise.
        auto point = [this](double r, double a) {
            return QPoint(iMainImage->BitmapToCanvasX(int(ArcCentre.x() + r * std::cos(a))),
                iMainImage->BitmapToCanvasY(int(ArcCentre.y() - r * std::sin(a))));
        };
        // Counter-clockwise from the start angle to the end angle.
        auto arc = [&](double r, QPoint shift) {
            const int ir = int(r);
            const QRect square(
                QPoint(iMainImage->BitmapToCanvasX(ArcCentre.x() - ir), iMainImage->BitmapToCanvasY(ArcCentre.y() - ir)),
                QPoint(iMainImage->BitmapToCanvasX(ArcCentre.x() + ir), iMainImage->BitmapToCanvasY(ArcCentre.y() + ir)));
            double span = ArcEnd - ArcStart;
            // Brings the sweep above zero by whole turns. From 270 to 90 degrees the difference is
            // -180 and becomes 180, and equal angles become a full circle.
            while (span <= 0)
                span += 2 * M_PI;
            // Qt counts arc angles in sixteenths of a degree, positive being counter-clockwise, so
            // 90 degrees is passed as 1440.
            p->drawArc(square.translated(shift), int(std::lround(ArcStart * 180 / M_PI * 16)),
                int(std::lround(span * 180 / M_PI * 16)));
        };
        if (ArcFan) {
            arc(ArcRadius, QPoint());
            arc(ArcRadius2, QPoint());
            if (ArcRadials) {
                p->drawLine(point(ArcRadius, ArcStart), point(ArcRadius2, ArcStart));
                p->drawLine(point(ArcRadius, ArcEnd), point(ArcRadius2, ArcEnd));
            }
            return;
        }
        // The shift below is added to points already in view pixels, so the image distance has to
        // be scaled by the zoom first.
        const float zoom = float(std::max(1, iMainImage->ZoomIn)) / float(std::max(1, iMainImage->ZoomOut));
        const double middle = (ArcStart + ArcEnd) * 0.5;
        // Points away from the middle of the arc. With a middle angle of 90 degrees, ArcRadius2 10
        // and zoom 2 the shift is (0, 20), which puts the copy straight below.
        const QPoint shift(int(-std::cos(middle) * ArcRadius2 * zoom), int(std::sin(middle) * ArcRadius2 * zoom));
        arc(ArcRadius, QPoint());
        arc(ArcRadius, shift);
        if (ArcRadials) {
            p->drawLine(point(ArcRadius, ArcStart), point(ArcRadius, ArcStart) + shift);
            p->drawLine(point(ArcRadius, ArcEnd), point(ArcRadius, ArcEnd) + shift);
        }
    };
}

// Empties the tracker data along with the paint slot. Without repaint, shapes already on screen
// stay there until something else redraws the view.
void TMainImageForm::ClearTrackers(bool repaint)
{
    iMainImage->OnPaintLocate = nullptr;
    TrackerPoints.clear();
    TrackerRect = {};
    TrackerLineCount = 0;
    lineBatchCount = 0;
    ArcCentre = QPoint(0, 0);
    ArcRadius2 = ArcRadius = ArcStart = ArcEnd = 0;
    ArcRadials = false;
    ArcFan = true;
    if (repaint)
        iMainImage->Invalidate();
}

// The empty rectangle is not stored, because hiding returns before that point. The full repaint
// also covers places outside the last remembered rectangle.
void TMainImageForm::ClearRectTracker()
{
    SetRectTracker(TileRect {}, false);
    iMainImage->Invalidate();
}

// ---- overlays ---------------------------------------------------------------------------------

void TMainImageForm::DrawCrossLine(HDC dc, int x, int y)
{
    InvertPainter p(dc);
    p->drawLine(x, 0, x, iMainImage->height());
    // The pixel where both lines meet is inverted twice and so keeps its original colour.
    p->drawLine(0, y, iMainImage->width(), y);
}

// The points are view pixels and fit only the zoom and position they were set at. This getter
// therefore drops them when either has changed or the cross line is off, and callers go through it
// instead of reading CrossLinePoints directly.
const std::vector<QPoint>& TMainImageForm::CrossLines()
{
    const std::array<int, 4> now { iMainImage->ZoomIn, iMainImage->ZoomOut, iMainImage->PositionX,
        iMainImage->PositionY };
    if (!iMainImage->CrossLine || now != CrossLineView)
        CrossLinePoints.clear();
    CrossLineView = now;
    return CrossLinePoints;
}

// Toggles a cross: a second call with the same point takes it away again.
void TMainImageForm::XorCrossLine(int x, int y)
{
    // Called for its pruning, so that a point left from another zoom or position cannot be
    // mistaken for the same place.
    CrossLines();
    const QPoint at(x, y);
    const auto drawn = std::find(CrossLinePoints.begin(), CrossLinePoints.end(), at);
    if (drawn != CrossLinePoints.end())
        CrossLinePoints.erase(drawn);
    else
        CrossLinePoints.push_back(at);
    iMainImage->Invalidate();
}

void TMainImageForm::ClearCrossLines()
{
    if (CrossLinePoints.empty())
        return;
    CrossLinePoints.clear();
    iMainImage->Invalidate();
}

void TMainImageForm::PaintOverlays(HDC dc)
{
    // The order shows where overlays meet: guides from the first slot lie beneath the inverted
    // tracker, while the mirror axis from the last slot is painted over it.
    for (const TPaintDCEvent* event : { &iMainImage->OnPaintIndexPoint, &iMainImage->OnPaintZoom,
             &iMainImage->OnPaintLocate, &iMainImage->OnPaintVectorReflectIndexPoint })
        if (*event)
            (*event)(iMainImage, dc);
    for (const QPoint& at : CrossLines())
        DrawCrossLine(dc, at.x(), at.y());
    QPoint from, to;
    if (Hooks::Overview().MeasureLine(this, from, to)) {
        InvertPainter p(dc);
        p->drawLine(iMainImage->BitmapToCanvasX(from.x()), iMainImage->BitmapToCanvasY(from.y()),
            iMainImage->BitmapToCanvasX(to.x()), iMainImage->BitmapToCanvasY(to.y()));
    }
}

// Negative px and py together select the overlay route and carry the offsets as their bitwise
// complement: -1 stands for 0 and -11 for 10. This way an offset of 0 can be marked too.
void TMainImageForm::PaintVectorLayer(HDC dc, int px, int py, int vw, int vh)
{
    if (!MainImageForm)
        return;
    TVectorHook& engine = Hooks::VectorEngine();
    if (px < 0 && py < 0) {
        if (engine.ToolWindowExists())
            engine.DrawObjectsToOverlay(dc, ~px, ~py, vw, vh);
        else
            engine.PaintOverlay(dc, ~px, ~py, vw, vh);
        return;
    }
    constexpr int SpeedMode = 1;
    if (QuickDraw || (MainForm && MainForm->VectorMode == SpeedMode))
        engine.DrawObjectsGdi(dc, px, py, vw, vh, this);
    else
        engine.DrawObjectsGdiPlus(dc, px, py, vw, vh, this);
    constexpr int FreeTransformTool = 32;
    // Painted after the objects so that it lies on top of them. The overlay route has returned
    // earlier and does not get here.
    if (Hooks::ToolPalette().ActiveToolId() == FreeTransformTool)
        Hooks::ToolPalette().PaintFreeTransform(this, dc, px, py, vw, vh);
}

// x and y are the view position of the context's origin, subtracted so that the frame lands
// correctly in a context covering only part of the view.
void TMainImageForm::PaintRepeatUnit(HDC dc, int x, int y)
{
    const int left = iMainImage->BitmapToCanvasX(RepeatRect.left) - x;
    const int top = iMainImage->BitmapToCanvasY(RepeatRect.top) - y;
    const int right = iMainImage->BitmapToCanvasX(RepeatRect.right) - x;
    const int bottom = iMainImage->BitmapToCanvasY(RepeatRect.bottom) - y;
    if (right - left < 1 || bottom - top < 1)
        return;
    // The outline of (left, top) .. (right - 1, bottom - 1); the pen's gaps
    // show the white background.
    const QRect frame(left, top, right - left - 1, bottom - top - 1);
    QPainter& painter = dc->painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0));
    // The outline extends one pixel past the rectangle's width: left 10 and right 20 give a frame
    // width of 9 and cover pixels 10 to 19.
    painter.drawRect(frame);
    QPen dashDot(Qt::black, 0);
    dashDot.setStyle(Qt::DashDotLine);
    painter.setPen(dashDot);
    painter.drawRect(frame);
    painter.restore();
}

// Connects the view's paint events to this form. The closures hold a plain pointer to the form, so
// it must exist for as long as the view can paint.
void TMainImageForm::InstallViewPainters()
{
    iMainImage->OnPaintDirectly = [this](HDC dc, int, int, int, int) { PaintOverlays(dc); };
    iMainImage->OnPaintVector = [this](HDC dc, int px, int py, int vw, int vh) {
        PaintVectorLayer(dc, px, py, vw, vh);
    };
}

void TMainImageForm::PaintPenCursor(HDC dc, int x, int y)
{
    // The pen is read again only at a new position. Painting twice at one point thus inverts the
    // same pixels and removes the cursor, even if the pen was changed in between.
    if (penCursor.Point != QPoint(x, y)) {
        penCursor.Size = Hooks::PenWindow().PenSize();
        penCursor.Shape = Hooks::PenWindow().PenShape();
        penCursor.Point = QPoint(x, y);
    }
    const int s = penCursor.Size;
    const double zoom = double(std::max(1, iMainImage->ZoomIn)) / double(std::max(1, iMainImage->ZoomOut));
    InvertPainter p(dc, Qt::white);
    // A pen of five view pixels or less gets no outline, only the cross.
    if (s * zoom > 5) {
        // An odd size puts its extra pixel right and below. Size 5 at zoom 2 around x = 100 starts
        // at 100 - 2 * 2 = 96 and ends at 100 + 2 * 3 = 106.
        const QPoint from(int(x - zoom * (s / 2)), int(y - zoom * (s / 2)));
        const QPoint to(int(x + zoom * (s - s / 2) + 1), int(y + zoom * (s - s / 2) + 1));
        const QRect r(from, QPoint(to.x() - 1, to.y() - 1));
        if (penCursor.Shape == 0)
            p->drawEllipse(r.adjusted(0, 0, -1, -1));
        else
            p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    p->drawLine(x, y - 15, x, y + 15);
    p->drawLine(x - 15, y, x + 15, y);
}

// Guides are stored in image pixels and mapped at each paint. The one being dragged is drawn only
// after the pointer has moved, which a non-null GuideDragStart tells.
void TMainImageForm::PaintGuides(HDC dc)
{
    CopyPainter p(dc, IndexColor, Qt::SolidLine);
    const int zoomIn = std::max(1, iMainImage->ZoomIn), zoomOut = std::max(1, iMainImage->ZoomOut);
    for (int i = 0; i < std::min(GuideXCount, int32_t(GuideX.size())); ++i) {
        // Guide 100 with the scroll bar at 10 and zoom 2 to 1 lands at 2 * (100 - 10) = 180.
        // Multiplying before dividing avoids losing whole pixels at mixed zooms.
        const int x = zoomIn * (GuideX[size_t(i)] - sbHorz->value()) / zoomOut;
        p->drawLine(x, -25, x, Panel->height());
    }
    for (int i = 0; i < std::min(GuideYCount, int32_t(GuideY.size())); ++i) {
        const int y = zoomIn * (GuideY[size_t(i)] - sbVert->value()) / zoomOut;
        p->drawLine(-25, y, Panel->width(), y);
    }
    // The guide being placed, dotted, where the pointer is over the view.
    if ((GuideDragX || GuideDragY) && !GuideDragStart.isNull()) {
        const QPoint at = rulerToView(GuideDragPosition);
        if (!iMainImage->rect().contains(at))
            return;
        QPen dotted = p->pen();
        dotted.setStyle(Qt::DotLine);
        p->setPen(dotted);
        if (GuideDragX)
            p->drawLine(at.x(), 0, at.x(), Panel->height());
        else
            p->drawLine(0, at.y(), Panel->width(), at.y());
    }
}

// Goes through the form's coordinates, since the ruler and the view are both inside the form but
// neither has to contain the other.
QPoint TMainImageForm::rulerToView(const QPoint& rulerPoint) const
{
    return iMainImage->mapFrom(this, Ruler->mapTo(this, rulerPoint));
}

// Only modes 1 (vertical line) and 2 (horizontal line) with a position above 0 are drawn. The
// modes 3 and 4 that the axis buttons set show nothing here.
void TMainImageForm::PaintMirrorAxis(HDC dc)
{
    CopyPainter p(dc, IndexColor, Qt::DashDotDotLine);
    const int zoomIn = std::max(1, iMainImage->ZoomIn), zoomOut = std::max(1, iMainImage->ZoomOut);
    if (MirrorAxisMode == 1 && MirrorAxisX > 0) {
        const int x = zoomIn * (MirrorAxisX - sbHorz->value()) / zoomOut;
        p->drawLine(x, -25, x, Panel->height());
    } else if (MirrorAxisMode == 2 && MirrorAxisY > 0) {
        const int y = zoomIn * (MirrorAxisY - sbVert->value()) / zoomOut;
        p->drawLine(-25, y, Panel->width(), y);
    }
}

// ---- ruler guides -------------------------------------------------------------------------------

void TMainImageForm::RulerMouseDown(Qt::MouseButton button, int x, int y)
{
    if (TempLabelShown) {
        TempLabel->hide();
        TempLabelShown = false;
    }
    // Pending vector objects have to be applied to the image first; if that does not succeed, the
    // press is dropped. This and the closing of the active tool happen for every mouse button.
    if (Hooks::VectorEngine().ToolWindowExists() && !Hooks::VectorEngine().ApplyVectorsToImage())
        return;
    if (Hooks::ToolPalette().ActiveToolId() != 30)
        Hooks::ToolPalette().CloseActiveTool(false);
    if (button != Qt::LeftButton)
        return;
    // The corner where both ruler strips meet belongs to neither direction and acts as the switch
    // for showing guides.
    if (x <= 23 && y <= 23) {
        Visible1Click();
        return;
    }
    // A press while a guide is still being dragged gives that guide up without storing it.
    if (GuideDragX || GuideDragY) {
        Ruler->unsetCursor();
        GuideDragX = GuideDragY = false;
        RulerDrag = false;
        iMainImage->Invalidate();
        return;
    }
    // Locked guides take no new ones.
    if (!Visible1->isChecked() || IndexLock1->isChecked())
        return;
    RulerDrag = true;
    // The left strip supplies vertical guides and the top strip horizontal ones, with at most 20
    // of each. The corner was handled above, so the two strips cannot both apply.
    if ((x < 24 && GuideXCount >= 20) || (y < 24 && GuideYCount >= 20))
        return;
    if (x < 24) {
        GuideDragX = true;
        Ruler->setCursor(Qt::SplitHCursor);
    } else if (y < 24) {
        GuideDragY = true;
        Ruler->setCursor(Qt::SplitVCursor);
    }
    GuideDragPosition = QPoint(x, y);
    // A null start marks a press without movement, which keeps PaintGuides from drawing the dotted
    // line yet.
    GuideDragStart = QPoint();
    // The cross line is switched off for the drag, and its button stays disabled until
    // RulerMouseUp.
    sbCrossLine->setEnabled(false);
    if (sbCrossLine->isChecked()) {
        sbCrossLine->setChecked(false);
        CrossLineMode = false;
        iMainImage->SetCrossLine(false);
    }
    iMainImage->OnPaintIndexPoint = [this](VQImage*, HDC dc) { PaintGuides(dc); };
    Visible1->setChecked(true);
}

// The first move copies the press position into GuideDragStart. That position cannot be (0, 0), as
// the corner was excluded at the press, so the start becomes non-null and the dotted guide
// appears.
void TMainImageForm::RulerMouseMove(int x, int y)
{
    if (!GuideDragX && !GuideDragY)
        return;
    // The drag has left its start: from now on the dotted guide follows.
    if (GuideDragStart.isNull())
        GuideDragStart = GuideDragPosition;
    GuideDragPosition = QPoint(x, y);
    iMainImage->update();
}

void TMainImageForm::RulerMouseUp(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton || (!GuideDragX && !GuideDragY))
        return;
    const QPoint at = rulerToView(QPoint(x, y));
    const TUnionBitmap* image = iMainImage->CurrentBitmap;
    // A guide is stored only when released over the view and within the image. Released elsewhere,
    // the drag ends without a new guide.
    if (image && iMainImage->rect().contains(at)) {
        const QPoint point = CanvasToBitmap(at);
        if (GuideDragX && point.x() >= 0 && point.x() < image->Width && GuideXCount < int32_t(GuideX.size()))
            GuideX[size_t(GuideXCount++)] = point.x();
        else if (GuideDragY && point.y() >= 0 && point.y() < image->Height && GuideYCount < int32_t(GuideY.size()))
            GuideY[size_t(GuideYCount++)] = point.y();
    }
    // Reached with or without a new guide, so the cross line button disabled by the press comes
    // back in both cases.
    CancelMouseAction();
    sbCrossLine->setEnabled(true);
}

void TMainImageForm::N1Click()
{
    // The dialog is built on first use and kept as a child of the form, so the colour handler is
    // connected just once.
    if (!ColorIndex) {
        ColorIndex = new QColorDialog(this);
        ColorIndex->setObjectName(QStringLiteral("ColorIndex"));
        ColorIndex->setOption(QColorDialog::DontUseNativeDialog);
        connect(ColorIndex, &QColorDialog::colorSelected, this, [this](const QColor& colour) {
            // Packs red into the low byte, the layout CopyPainter takes apart again: red 255,
            // green 128 and blue 0 become 0x0080FF.
            IndexColor = uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
            iMainImage->update();
        });
    }
    ColorIndex->setCurrentColor(QColor(int(IndexColor & 0xFF), int((IndexColor >> 8) & 0xFF), int((IndexColor >> 16) & 0xFF)));
    // Returns at once; the chosen colour arrives later through the handler above, and cancelling
    // leaves IndexColor as it was.
    ColorIndex->open();
}

// Resetting the counts is enough, since painting and adding go by them. The old positions stay in
// the arrays until overwritten.
void TMainImageForm::N2Click()
{
    GuideXCount = 0;
    GuideYCount = 0;
    iMainImage->Invalidate();
}

void TMainImageForm::IndexLock1Click()
{
    IndexLock1->setChecked(!IndexLock1->isChecked());
}

// ---- mirror axis --------------------------------------------------------------------------------

namespace {

// Also makes this form the current one, which has to happen before the button handlers go on to
// the vector engine.
void hideLabel(TMainImageForm& form)
{
    MainImageForm = &form;
    if (form.TempLabelShown) {
        form.TempLabel->hide();
        form.TempLabelShown = false;
    }
}

// Puts one axis button on (mode 3 vertical, 4 horizontal) and the other
// to "the other axis is on".
void axisOn(TMainImageForm& form, QToolButton* on, QToolButton* other, int mode, bool lockDown)
{
    form.MirrorAxisMode = mode;
    // Holds a reference to the form, which must therefore outlive the slot's contents.
    form.iMainImage->OnPaintVectorReflectIndexPoint = [&form](VQImage*, HDC dc) { form.PaintMirrorAxis(dc); };
    form.MirrorAxisOn = true;
    setTag(on, 1);
    on->setChecked(true);
    setTag(other, 2);
    other->setChecked(false);
    form.sbLock->setEnabled(true);
    if (lockDown) {
        setTag(form.sbLock, 1);
        form.sbLock->setChecked(true);
        form.MirrorAxisLock = true;
    }
}

// The tag decides, not the checked state: 0 is off, 1 means this axis is on, 2 means the other one
// is. From 0 the axis starts locked with a fresh vector state, from 1 the edit is applied and
// ended, and from 2 the axis changes while the lock and the vector state stay.
void axisClick(TMainImageForm& form, QToolButton* button, QToolButton* other, int mode)
{
    hideLabel(form);
    if (!Hooks::VectorEngine().ToolWindowExists()) {
        // Without the vector tool window nothing may change, so the button is put back to what its
        // tag says.
        button->setChecked(TMainImageForm::ButtonTag(button) == 1);
        return;
    }
    switch (TMainImageForm::ButtonTag(button)) {
    case 0:
        axisOn(form, button, other, mode, true);
        Hooks::VectorEngine().ResetVectorState();
        break;
    case 1:
        // Only a successful apply switches both axes and the lock off. Otherwise the axis stays on
        // and the button is checked again, since the click may have released it.
        if (Hooks::VectorEngine().ApplyVectorsToImage()) {
            for (QToolButton* b : { form.sbVertical, form.sbHorizontal, form.sbLock }) {
                setTag(b, 0);
                b->setChecked(false);
            }
            form.sbLock->setEnabled(false);
        } else {
            button->setChecked(true);
            setTag(other, 2);
            form.sbLock->setEnabled(true);
        }
        break;
    default:
        axisOn(form, button, other, mode, false);
        break;
    }
}

} // namespace

void TMainImageForm::sbVerticalClick()
{
    axisClick(*this, sbVertical, sbHorizontal, 3);
}

void TMainImageForm::sbHorizontalClick()
{
    axisClick(*this, sbHorizontal, sbVertical, 4);
}

void TMainImageForm::sbLockClick()
{
    hideLabel(*this);
    // Sets the button's state itself, whatever the click toggled.
    if (ButtonTag(sbLock) == 0) {
        MirrorAxisLock = true;
        setTag(sbLock, 1);
        sbLock->setChecked(true);
    } else {
        MirrorAxisLock = false;
        setTag(sbLock, 0);
        sbLock->setChecked(false);
    }
}
