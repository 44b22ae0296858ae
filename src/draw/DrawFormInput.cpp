// The draw tool's canvas input. While the tool is open the left mouse
// button on the canvas places points instead of painting:
//  - Line: each click ends a piece at the clicked point (held to the typed
//    length and to the typed angle, or to horizontal and vertical after Z);
//    a continuous line goes on from there, a separate one ends.
//  - Curve: start, end and bend point (input mode 0) or start, bend point
//    and end (mode 1) make one curve; a continuous curve goes on from its end.
//  - Rectangle and Square: press and release at two corners (or at the
//    centre and a corner with the picker's centre point); with a typed size a
//    click places the shape at the picker's point.
//  - Ellipse and Circle: press at the centre, release on the rim; with a
//    typed size, or after Last Center, a click draws at once.
//  - Outline: a click outlines the area of the clicked colour with the
//    current colour, one pixel wide along its inside edge.
// Each line, curve or shape draws into a history step of its own.
#include "draw/Draw_F.h"

#include "draw/DrawFormPen.h"

#include "draw/DrawStroke.h"
#include "foundation/ErrorLog.h"
#include "foundation/MessageCode.h"
#include "foundation/Tnumedit.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "pens/DrawPolygonFill.h"
#include "pens/DrawSpanWriter.h"
#include "viewer/CanvasHookTakers.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QMouseEvent>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Rounds halves upwards, also below zero: -2.5 becomes -2, where std::round would give -3.
int32_t roundToInt(double v)
{
    return TruncToInt32(std::floor(v + 0.5));
}

} // namespace

// ---- wiring -----------------------------------------------------------------------

void TDrawForm::installCanvasInput()
{
    // Earlier hooks go first, so a repeated call moves the input to the present canvas and does
    // not leave it attached to two.
    removeCanvasInput();
    TMainImageForm* c = canvas();
    if (!c)
        return;
    inputCanvas_ = c;
    pointer_.reset();
    TCanvasMouseHooks mouse;
    mouse.Down = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseDown(button, x, y); };
    mouse.Move = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        CanvasMouseMove(x, y, QGuiApplication::mouseButtons());
    };
    mouse.Up = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) { CanvasMouseUp(button, x, y); };
    TCanvasHookTakers::TakeMouse(*c, this, std::move(mouse));
    // A destroyed canvas clears the pointer, so that removeCanvasInput does not hand hooks back to
    // an object that is gone.
    connect(c, &QObject::destroyed, this, [this] { inputCanvas_ = nullptr; });
}

void TDrawForm::removeCanvasInput()
{
    if (inputCanvas_) {
        TCanvasHookTakers::GiveBackMouse(*inputCanvas_, this);
        // Drops the destroyed connection made at installation; otherwise a canvas installed,
        // removed and installed again would collect one connection per round.
        disconnect(inputCanvas_, nullptr, this, nullptr);
    }
    inputCanvas_ = nullptr;
}

bool TDrawForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    // A press on the picker image is consumed here. A press or double click in a number field is
    // only noted, and then goes on to the field so that it can still take focus and place its
    // cursor.
    if (watched == MouseImage && type == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        MouseImage_MouseDown(at.x(), at.y());
        return true;
    }
    if (press) {
        if (auto* edit = qobject_cast<TNumEdit*>(watched))
            EditMouseDown(edit);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- steps and pieces -------------------------------------------------------------

bool TDrawForm::beginStep()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage || !c->iMainImage->CurrentBitmap)
        return false;
    // The undo state has to be saved before a pixel changes. On failure the user is told and false
    // is returned, and the callers then leave without drawing or changing their point state.
    if (!c->SaveUndo(hkImage, TileRect {})) {
        WriteErrorLog(ErrNoMemory, QStringLiteral("Draw_F"), QStringLiteral("TDrawForm::beginStep"), __LINE__);
        ShowMessageCode(ErrNoMemory, mbOK);
        return false;
    }
    return true;
}

void TDrawForm::carryOverRepeat()
{
    TMainImageForm* c = canvas();
    // The piece is carried into the repeat only while repeat is on and the current layer is the
    // repeat's own. The pen is built with colour 0 because just its MaskPen is read.
    if (c && c->IsRepeat && c->CurrentLayerNo == c->RepeatLayerNo)
        c->DrawRepeat(fillPen(0).MaskPen, true, true);
}

void TDrawForm::endPiece()
{
    // Shared tail of line pieces, curves and shapes. The stroke is ended before the repeat is
    // drawn, and the views are refreshed last so that they show the repeated copies too. Outlines
    // skip this and do their own shorter tail.
    clearRubberBand();
    pen_->EndStroke();
    carryOverRepeat();
    if (State.Settings.Function == dfLine)
        showTypedValues();
    State.ShownAngle.reset();
    State.ShownLength.reset();
    RefreshImageViews();
}

// Lines, curves and outlines act on the press alone. Boxes and round shapes may only start here
// and be finished by CanvasMouseUp, with boxPressed_ or roundPressed_ linking the two events.
void TDrawForm::CanvasMouseDown(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton)
        return;
    const DrawPoint p { x, y };
    switch (State.Settings.Function) {
    case dfLine:
        lineDown(p);
        break;
    case dfCurve:
        curveDown(p);
        break;
    case dfRectangle:
    case dfSquare:
        boxDown(p);
        break;
    case dfEllipse:
    case dfCircle:
        roundDown(p);
        break;
    case dfOutline:
        outlineDown(p);
        break;
    default:
        break;
    }
}

// The rubber band: the piece, shape or curve guide the next point would
// give, as the canvas's XOR trackers.
void TDrawForm::CanvasMouseMove(int32_t x, int32_t y, Qt::MouseButtons)
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    const DrawPoint p { x, y };
    // Remembered for every function, including those that show no rubber band.
    pointer_ = p;
    switch (State.Settings.Function) {
    case dfLine:
        if (State.PointState == 1) {
            // The same start and the same constraint as in lineDown, so the band shows where the
            // piece will really end.
            const DrawPoint from = State.Dot(dfLine).On ? State.DotStart : State.Start;
            const DrawPoint to = constrainLine(from, p);
            c->SetLineTracker(from.x, from.y, to.x, to.y, 1);
        }
        break;
    case dfCurve:
        if (State.PointState == 1) {
            c->SetLineTracker(State.Start.x, State.Start.y, x, y, 1);
        } else if (State.PointState == 2) {
            // The second click was the bend point in mode 1 and the end point otherwise. The guide
            // runs from the start through that point to the pointer.
            const DrawPoint second = State.Settings.CurveInputMode == 1 ? State.Third : State.End;
            c->SetLineTracker(State.Start.x, State.Start.y, second.x, second.y, 2);
            c->SetLineTracker(second.x, second.y, x, y, 2);
        }
        break;
    case dfRectangle:
    case dfSquare:
        if (boxPressed_)
            c->SetRectTracker(TileRect { State.Start.x, State.Start.y, x, y }, true);
        break;
    case dfEllipse:
    case dfCircle:
        // Third holds the centre during a round drag. For a circle the radius is the distance to
        // the pointer, as in roundUp: offsets of 3 and 4 give 5.
        if (roundPressed_) {
            int32_t rx = std::abs(x - State.Third.x), ry = std::abs(y - State.Third.y);
            if (State.Settings.Function == dfCircle)
                rx = ry = roundToInt(std::hypot(double(rx), double(ry)));
            c->SetEllipseTracker(
                TileRect { State.Third.x - rx, State.Third.y - ry, State.Third.x + rx, State.Third.y + ry }, true);
        }
        break;
    default:
        // No tracker was changed, so the repaint below is skipped.
        return;
    }
    c->iMainImage->update();
}

void TDrawForm::clearRubberBand()
{
    TMainImageForm* c = canvas();
    if (!c || !c->iMainImage)
        return;
    // The rectangle tracker is switched off only if it is showing; the remaining trackers are
    // cleared in either case.
    if (c->RectTrackerShown)
        c->SetRectTracker(TileRect {}, false);
    c->ClearTrackers(true);
}

void TDrawForm::CanvasMouseUp(Qt::MouseButton button, int32_t x, int32_t y)
{
    if (button != Qt::LeftButton)
        return;
    const DrawPoint p { x, y };
    switch (State.Settings.Function) {
    case dfRectangle:
    case dfSquare:
        boxUp(p);
        break;
    case dfEllipse:
    case dfCircle:
        roundUp(p);
        break;
    // Lines, curves and outlines have nothing to do on release.
    default:
        break;
    }
}

// ---- lines and curves ---------------------------------------------------------------

DrawPoint TDrawForm::constrainLine(const DrawPoint& from, const DrawPoint& to) const
{
    // Applies the typed angle first and the typed length second, since the length scaling needs
    // the direction and length the angle step leaves behind. Without typed values the point comes
    // back unchanged.
    double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    double length = std::hypot(dx, dy);
    if (Typed.AngleTyped == 2) {
        // The nearest of the typed angle and its turns by 90 degrees.
        const double angle = length > 0 ? std::atan2(dy, dx) * 180 / Pi : double(Typed.Angle);
        // Counts quarter turns from the typed angle. With 30 typed and the pointer at 100 degrees,
        // 70 / 90 rounds to 1 and the line takes 120 degrees.
        const double turns = std::round((angle - Typed.Angle) / 90.0);
        const double direction = (Typed.Angle + turns * 90.0) * Pi / 180;
        // Projects the pointer onto the chosen direction, so the end lies at the foot of the
        // perpendicular. The two directions differ by at most 45 degrees, so the projected length
        // does not turn negative. With angle 0, an offset of (10, 3) becomes (10, 0).
        length = length * std::cos(angle * Pi / 180 - direction);
        dx = length * std::cos(direction);
        dy = length * std::sin(direction);
    }
    if (Typed.LengthTyped == 2) {
        if (length > 0) {
            dx *= Typed.LineLength / length;
            dy *= Typed.LineLength / length;
        } else {
            // A click on the start point has no direction of its own and would divide by zero
            // above, so the typed angle supplies the direction.
            const double direction = Typed.Angle * Pi / 180;
            dx = Typed.LineLength * std::cos(direction);
            dy = Typed.LineLength * std::sin(direction);
        }
    }
    return DrawPoint { TruncToInt32(from.x + std::round(dx)), TruncToInt32(from.y + std::round(dy)) };
}

// Draws from the points in State, which the caller sets beforehand. Dots take precedence over
// taper, so a line with both on is drawn dotted.
void TDrawForm::drawLinePiece(uint32_t color)
{
    DrawStroke stroke(State, *pen_);
    if (State.Dot(dfLine).On) {
        State.DotEnd = State.End;
        stroke.DrawDotLine(color, State.Dot(dfLine));
        // Copied back after the stroke has run, so the next piece starts from whatever DotEnd
        // holds by then.
        State.DotStart = State.DotEnd;
    } else if (State.Taper) {
        stroke.DrawTaperSegment(State.StartSize, State.EndSize, color, 1.0, 0.0);
    } else {
        stroke.DrawSegment(color);
    }
}

// PointState 0 means no start point is set, and 1 means the next click ends a piece. The first
// click only saves the undo state and records the start; drawing begins with the second.
void TDrawForm::lineDown(const DrawPoint& p)
{
    const uint32_t color = CurrentColor();
    const bool continuous = State.Settings.LineTypeLine == ContinuousLine;
    if (State.PointState == 0) {
        if (!beginStep())
            return;
        // beginStep has succeeded, so canvas() is known to be non-null here.
        if (continuous && Points)
            Points->SetOwnStep(*canvas()->Undo);
        // All the point fields start on the click, so no value from an earlier line can reach the
        // first piece.
        State.Start = State.End = State.First = State.DotStart = p;
        State.NewLine = 0;
        if (continuous)
            AddPoint(p.x, p.y, color);
        State.PointState = 1;
        return;
    }
    const DrawPoint from = State.Dot(dfLine).On ? State.DotStart : State.Start;
    State.End = constrainLine(from, p);
    drawLinePiece(color);
    endPiece();
    // PointState stays 1 for a continuous line, so the next click does not call beginStep again.
    // The new start is the constrained end, not the raw click, and the pieces therefore join.
    if (continuous) {
        AddPoint(State.End.x, State.End.y, color);
        State.Start = State.End;
    } else {
        State.PointState = 0;
        State.NewLine = 1;
    }
}

// The same precedence as for lines: dots before taper before the plain curve. The start, end and
// bend points must already be in State.
void TDrawForm::drawCurvePiece(uint32_t color)
{
    DrawStroke stroke(State, *pen_);
    if (State.Dot(dfCurve).On)
        stroke.DrawDotCurve(color, State.Dot(dfCurve));
    else if (State.Taper)
        stroke.DrawTaperCurve(color);
    else
        stroke.DrawCurve(color);
}

// PointState counts the points set so far: 0 takes the start, 1 the second point, and 2 the last
// point, which also draws. The input mode only decides whether the second and third clicks go to
// End or to Third. AddPoint receives the points in click order, whatever their role.
void TDrawForm::curveDown(const DrawPoint& p)
{
    const uint32_t color = CurrentColor();
    const bool continuous = State.Settings.LineTypeCurve == ContinuousLine;
    const bool bendSecond = State.Settings.CurveInputMode == 1;
    switch (State.PointState) {
    case 0:
        if (!beginStep())
            return;
        if (continuous && Points)
            Points->SetOwnStep(*canvas()->Undo);
        // End and DotEnd begin on the start point and are replaced when the end point is clicked.
        State.Start = State.End = State.First = State.DotStart = State.DotEnd = p;
        State.NewLine = 0;
        if (continuous)
            AddPoint(p.x, p.y, color);
        State.PointState = 1;
        break;
    case 1:
        if (bendSecond) {
            State.Third = p;
        } else {
            State.End = p;
            State.DotEnd = p;
        }
        if (continuous)
            AddPoint(p.x, p.y, color);
        State.PointState = 2;
        break;
    default:
        if (bendSecond) {
            State.End = p;
            State.DotEnd = p;
        } else {
            State.Third = p;
        }
        if (continuous)
            AddPoint(p.x, p.y, color);
        drawCurvePiece(color);
        endPiece();
        // The end becomes the next start. A continuous curve goes back to state 1, not 0, so two
        // more clicks give another curve without a new beginStep; a separate one waits for a fresh
        // start point.
        State.Start = State.DotStart = State.End;
        if (continuous) {
            State.PointState = 1;
        } else {
            State.PointState = 0;
            State.NewLine = 1;
        }
        break;
    }
}

// ---- shapes -------------------------------------------------------------------------

namespace {

// Dashes along a closed polyline by its length: each period of (dot + gap)
// pen sizes starts with a dash of (dot - 1) pen sizes, as on a segment.
void dashPolygon(const std::vector<DrawPoint>& polygon, const DotSetting& dot, int32_t penSize,
    const std::function<void(const DrawPoint&, const DrawPoint&)>& piece)
{
    // With Length 4, Gap 2 and pen size 3 the period is 18 and the dash 9. A Length of 1 or less
    // gives a dash of 0, which still calls piece with one point as both ends.
    const double period = double(dot.Length + dot.Gap) * penSize;
    const double dash = double(std::max(dot.Length - 1, 0)) * penSize;
    if (period <= 0 || polygon.size() < 2)
        return;
    // One entry more than there are points: the last one includes the closing edge and is the
    // whole perimeter.
    std::vector<double> at(polygon.size() + 1, 0.0);  // length up to each point
    for (size_t i = 0; i < polygon.size(); ++i) {
        const DrawPoint& a = polygon[i];
        const DrawPoint& b = polygon[(i + 1) % polygon.size()];
        at[i + 1] = at[i] + std::hypot(double(b.x) - a.x, double(b.y) - a.y);
    }
    const double total = at.back();
    auto pointAt = [&](double s) {
        // Finds the last point whose length does not exceed s. At s equal to the perimeter this is
        // one past the last edge, so the index is held to that edge and the fraction of 1 leads
        // back to the first point.
        const size_t i = size_t(std::upper_bound(at.begin(), at.end(), s) - at.begin()) - 1;
        const size_t k = std::min(i, polygon.size() - 1);
        const DrawPoint& a = polygon[k];
        const DrawPoint& b = polygon[(k + 1) % polygon.size()];
        const double span = at[k + 1] - at[k];
        // Two equal neighbouring points make an edge of length 0, which must not be divided by.
        const double f = span > 0 ? (s - at[k]) / span : 0;
        return DrawPoint { roundToInt(a.x + (b.x - a.x) * f), roundToInt(a.y + (b.y - a.y) * f) };
    };
    for (double w = 0; w < total; w += period) {
        // The last dash is cut at the starting point. On a square of side 10, with period 18 and
        // dash 9, the dashes cover 0 to 9, 18 to 27 and 36 to 40.
        const double end = std::min(w + dash, total);
        DrawPoint from = pointAt(w);
        // Through every corner the dash passes.
        for (size_t i = 1; i < at.size() - 1; ++i)
            if (at[i] > w && at[i] < end) {
                // Splits the dash at the corner so that it follows the outline. In that square the
                // dash from 18 to 27 is drawn as 18 to 20 and 20 to 27.
                piece(from, polygon[i]);
                from = polygon[i];
            }
        piece(from, pointAt(end));
    }
}

} // namespace

void TDrawForm::drawShape(const std::vector<DrawPoint>& polygon, uint32_t color)
{
    // DrawSegment takes its ends from State, so each piece overwrites Start and End; they are put
    // back afterwards. The caller must have called beginStep already.
    const DrawPoint start = State.Start, end = State.End;
    // A filled shape gets no separate outline. If filling fails, the error is shown and the common
    // tail below still runs.
    if (State.Settings.Fill == 1) {
        const TMessageCode code = FillPolygon(polygon, drawCanvas(), fillPen(color));
        if (code) {
            WriteErrorLog(code, QStringLiteral("Draw_F"), QStringLiteral("TDrawForm::FillPolygon"), __LINE__);
            ShowMessageCode(code, mbOK);
        }
    } else {
        DrawStroke stroke(State, *pen_);
        // One batch spans all the pieces of the outline. It goes out of scope at the end of this
        // block, before endPiece ends the stroke.
        DrawStroke::Batch batch(stroke);
        auto piece = [&](const DrawPoint& a, const DrawPoint& b) {
            State.Start = a;
            State.End = b;
            stroke.DrawSegment(color);
        };
        const DotSetting& dot = State.CurrentDot();
        // Both ways close the polygon: the index wraps round, so the last point is joined to the
        // first.
        if (dot.On)
            dashPolygon(polygon, dot, pen_->PenSize(), piece);
        else
            for (size_t i = 0; i < polygon.size(); ++i)
                piece(polygon[i], polygon[(i + 1) % polygon.size()]);
    }
    State.Start = start;
    State.End = end;
    endPiece();
}

void TDrawForm::drawRectangle(DrawPoint a, DrawPoint b)
{
    if (!beginStep())
        return;
    // The corners may come in either order, since a drag can go in any direction. Both are points
    // of the outline itself, not one past it.
    const int32_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int32_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    drawShape({ { left, top }, { right, top }, { right, bottom }, { left, bottom } }, CurrentColor());
}

void TDrawForm::boxDown(const DrawPoint& p)
{
    const bool square = State.Settings.Function == dfSquare;
    const int32_t w = square ? Typed.SquareSide : Typed.RectangleSizes[0];
    const int32_t h = square ? Typed.SquareSide : Typed.RectangleSizes[1];
    // With typed sizes the press draws the shape and boxPressed_ stays false, so the release that
    // follows does nothing. A size of 0 or less falls through to dragging.
    if (Typed.SizeApplied && w > 0 && h > 0) {
        // The picker's point of the shape lies on the click.
        DrawPoint a = p;
        // Works out the upper left corner from the click. The - 1 is there because both edges
        // belong to the shape: with w = 10, a click at x = 50 and point 2, it runs from 41 to 50.
        // Values not listed keep the click as the upper left corner.
        switch (MousePoint) {
        case 2:
            a.x = p.x - (w - 1);
            break;
        case 3:
            a.y = p.y - (h - 1);
            break;
        case 4:
            a = DrawPoint { p.x - (w - 1), p.y - (h - 1) };
            break;
        case 5:
            // An even size has no middle pixel: w = 10 at x = 50 gives 46 to 55, one pixel more to
            // the right.
            a = DrawPoint { p.x - (w - 1) / 2, p.y - (h - 1) / 2 };
            break;
        default:
            break;
        }
        drawRectangle(a, DrawPoint { a.x + w - 1, a.y + h - 1 });
        return;
    }
    boxPressed_ = true;
    State.Start = p;
    State.PointState = 1;
}

void TDrawForm::boxUp(const DrawPoint& p)
{
    // Ignores a release without a matching press, such as the one after a shape of typed size.
    if (!boxPressed_)
        return;
    boxPressed_ = false;
    clearRubberBand();
    State.PointState = 0;
    int32_t dx = p.x - State.Start.x, dy = p.y - State.Start.y;
    if (State.Settings.Function == dfSquare) {
        // The longer side wins and each direction keeps its sign: a drag of (-3, 8) becomes (-8,
        // 8). An offset of 0 counts as positive.
        const int32_t side = std::max(std::abs(dx), std::abs(dy));
        dx = dx < 0 ? -side : side;
        dy = dy < 0 ? -side : side;
    }
    // Here the press marked the centre, so the drag is mirrored through it: an offset of 8 reaches
    // from 8 before the press to 8 after it.
    if (MousePoint == 5)
        drawRectangle(DrawPoint { State.Start.x - dx, State.Start.y - dy }, DrawPoint { State.Start.x + dx, State.Start.y + dy });
    else
        drawRectangle(State.Start, DrawPoint { State.Start.x + dx, State.Start.y + dy });
}

void TDrawForm::drawEllipse(const DrawPoint& centre, int32_t rx, int32_t ry)
{
    // The radii are tested before beginStep, so a click without a drag adds no history step. One
    // radius may be 0, which gives a flat shape.
    if ((rx <= 0 && ry <= 0) || !beginStep())
        return;
    rx = std::max(rx, 0);
    ry = std::max(ry, 0);
    // Takes the larger radius for both axes, an upper estimate that gives roughly one point for
    // every two pixels. Radius 100 gives 628 / 2 = 314 points; the limits keep tiny shapes round
    // and huge ones bounded.
    const double perimeter = 2 * Pi * std::max(rx, ry);
    const int n = std::clamp(int(perimeter / 2), 16, 4096);
    std::vector<DrawPoint> polygon;
    polygon.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * Pi * i / n;
        const DrawPoint q { centre.x + roundToInt(rx * std::cos(t)), centre.y + roundToInt(ry * std::sin(t)) };
        // Rounding puts neighbouring points of a small shape on the same pixel, and the repeats
        // are dropped.
        if (polygon.empty() || !(polygon.back() == q))
            polygon.push_back(q);
    }
    drawShape(polygon, CurrentColor());
    // Circles and ellipses remember their centres separately. They are recorded only after
    // drawing, so a refused shape leaves the earlier centre in place.
    if (State.Settings.Function == dfCircle) {
        LastCircleCentre = centre;
        CircleCentreBlocked = false;
    } else {
        LastEllipseCentre = centre;
        EllipseCentreBlocked = false;
    }
    rzbtnLastCenter->setEnabled(true);
}

void TDrawForm::roundDown(const DrawPoint& p)
{
    const bool circle = State.Settings.Function == dfCircle;
    // A typed circle size is its radius; typed ellipse sizes are its axes.
    if (Typed.SizeApplied && (circle ? Typed.CircleSize > 0 : Typed.EllipseSizes[0] > 0 || Typed.EllipseSizes[1] > 0)) {
        if (circle)
            drawEllipse(p, Typed.CircleSize, Typed.CircleSize);
        else
            drawEllipse(p, Typed.EllipseSizes[0] / 2, Typed.EllipseSizes[1] / 2);
        return;
    }
    // PointState 1 without a press in progress tells this case from an ordinary drag, which sets
    // both together.
    if (State.PointState == 1 && !roundPressed_) {
        // The centre came from Last Center: the click gives the rim.
        State.PointState = 0;
        // roundUp refuses to work unless this is set. It clears the flag again, so the real
        // release of this click is ignored.
        roundPressed_ = true;
        roundUp(p);
        return;
    }
    roundPressed_ = true;
    State.Third = p;
    State.PointState = 1;
}

void TDrawForm::roundUp(const DrawPoint& p)
{
    if (!roundPressed_)
        return;
    roundPressed_ = false;
    clearRubberBand();
    State.PointState = 0;
    // Only the distances from the centre matter, not the side the pointer is on. If it has not
    // moved both are 0, and drawEllipse then draws nothing.
    const int32_t dx = std::abs(p.x - State.Third.x), dy = std::abs(p.y - State.Third.y);
    if (State.Settings.Function == dfCircle) {
        const int32_t r = roundToInt(std::hypot(double(dx), double(dy)));
        drawEllipse(State.Third, r, r);
    } else {
        drawEllipse(State.Third, dx, dy);
    }
}

// ---- outline ------------------------------------------------------------------------

void TDrawForm::outlineDown(const DrawPoint& p)
{
    TMainImageForm* c = canvas();
    TUnionBitmap* image = c && c->iMainImage ? c->iMainImage->CurrentBitmap : nullptr;
    // A click outside the picture is ignored, which also keeps the first row lookup within bounds.
    if (!image || p.x < 0 || p.y < 0 || p.x >= image->Width || p.y >= image->Height)
        return;
    const int32_t width = image->Width, height = image->Height;
    // Bytes per pixel: 1 for an 8-bit picture, otherwise 3.
    const size_t step = image->BitsPerPixel == 8 ? 1 : 3;
    // Rows are read once, as the area reaches them.
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height));
    if (!image->BeginLineAccess())
        return;
    auto row = [&](int32_t y) -> const uint8_t* {
        std::vector<uint8_t>& r = rows[size_t(y)];
        // An empty vector marks a row not read yet. The row is copied, so the comparisons do not
        // depend on the line pointer after a further ReadLine.
        if (r.empty()) {
            const uint8_t* line = image->ReadLine(y);
            r.assign(line, line + size_t(width) * step);
        }
        return r.data();
    };
    uint8_t target[3] {};
    std::copy_n(row(p.y) + size_t(p.x) * step, step, target);
    auto same = [&](int32_t x, int32_t y) {
        return std::equal(target, target + step, row(y) + size_t(x) * step);
    };
    // The area: 4-connected pixels of the clicked colour, by runs.
    std::vector<std::vector<DrawSpan>> area(static_cast<size_t>(height));
    // One bit for each pixel, with a spare byte to cover a count that is not a multiple of 8.
    std::vector<uint8_t> seen(size_t(width) * size_t(height) / 8 + 1, 0);
    auto mark = [&](int32_t x, int32_t y) {
        const size_t i = size_t(y) * size_t(width) + size_t(x);
        // Pixel 10 is bit 0x20 of byte 1. The result is true only on the first visit, which is
        // what ends the search.
        const bool was = seen[i >> 3] & (0x80u >> (i & 7));
        seen[i >> 3] = uint8_t(seen[i >> 3] | (0x80u >> (i & 7)));
        return !was;
    };
    std::vector<DrawPoint> stack { p };
    while (!stack.empty()) {
        const DrawPoint q = stack.back();
        stack.pop_back();
        // The colour is tested before marking, so pixels of other colours stay unmarked. A pixel
        // can be pushed several times, and mark throws out the later copies.
        if (!same(q.x, q.y) || !mark(q.x, q.y))
            continue;
        int32_t left = q.x, right = q.x;
        // Grows the run both ways and marks it on the way. It stops only at another colour or the
        // picture's edge, so two runs in a row never touch and the ends of each are true borders.
        while (left > 0 && same(left - 1, q.y) && mark(left - 1, q.y))
            --left;
        while (right + 1 < width && same(right + 1, q.y) && mark(right + 1, q.y))
            ++right;
        area[size_t(q.y)].push_back(DrawSpan { left, right });
        // Offers every pixel directly above and below the run; the test at the top of the loop
        // sorts out the unsuitable ones. Diagonal neighbours are not offered, so areas meeting at
        // a corner stay separate.
        for (int32_t ny : { q.y - 1, q.y + 1 })
            if (ny >= 0 && ny < height)
                for (int32_t x = left; x <= right; ++x)
                    stack.push_back(DrawPoint { x, ny });
    }
    // Reading ends before the step is saved and the writer starts on the picture. From here on
    // only the collected runs are used.
    image->EndLineAccess();
    // Positions above or below the picture count as outside the area, so an area reaching the top
    // or bottom row gets its outline there as well.
    auto inArea = [&](int32_t x, int32_t y) {
        if (y < 0 || y >= height)
            return false;
        for (const DrawSpan& s : area[size_t(y)])
            if (x >= s.Left && x <= s.Right)
                return true;
        return false;
    };
    // Saved only after the search, so a failed line access leaves no history step behind.
    if (!beginStep())
        return;
    const uint32_t color = CurrentColor();
    DrawSpanWriter writer(drawCanvas(), fillPen(color));
    if (const TMessageCode code = writer.Begin()) {
        WriteErrorLog(code, QStringLiteral("Draw_F"), QStringLiteral("TDrawForm::outline"), __LINE__);
        ShowMessageCode(code, mbOK);
        return;
    }
    std::vector<DrawSpan> edge;
    for (int32_t y = 0; y < height; ++y) {
        std::vector<DrawSpan>& spans = area[size_t(y)];
        if (spans.empty())
            continue;
        // The runs were found in stack order; sorting hands them to the writer from left to right.
        // inArea scans a whole row, so its answers do not depend on the order.
        std::sort(spans.begin(), spans.end(), [](const DrawSpan& a, const DrawSpan& b) { return a.Left < b.Left; });
        edge.clear();
        for (const DrawSpan& s : spans)
            for (int32_t x = s.Left; x <= s.Right; ++x) {
                // A pixel belongs to the outline if one of its four neighbours is outside. In a 5
                // x 5 area the outer 16 pixels qualify and the inner 3 x 3 keep their colour.
                const bool border = x == s.Left || x == s.Right || !inArea(x, y - 1) || !inArea(x, y + 1);
                if (!border)
                    continue;
                // Joins neighbouring border pixels into one span: the top row of that area gives 0
                // to 4, a middle row gives 0 to 0 and 4 to 4.
                if (!edge.empty() && edge.back().Right + 1 == x)
                    edge.back().Right = x;
                else
                    edge.push_back(DrawSpan { x, x });
            }
        writer.WriteRow(y, edge.data(), edge.size());
    }
    // The writer is ended before the repeat is drawn and the views refreshed. The stroke pen and
    // the trackers took no part, so endPiece is not needed.
    writer.End();
    carryOverRepeat();
    RefreshImageViews();
}
