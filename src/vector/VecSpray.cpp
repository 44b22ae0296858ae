/*
 * Places copies of a layer's selected objects along a drawn shape. Press, drag and release, or the
 * clicks of a curve, come first: they set the start and end and fill SprayPath, and for a curve
 * SprayPlacements too. RunSpray then plays the run through on a copy of the spray, and only when
 * that stays in reach does place repeat it with undo. A copy is made from the selection left by
 * the copy before it, so the turns are differences between headings. SprayDistance carries the
 * length left over on one piece of a path into the next.
 */
#include "vector/VecSpray.h"

#include "vector/VecFloatingCopy.h"
#include "vector/VecObjectEditor.h"
#include "vector/VecReach.h"
#include "vector/VecTransform.h"
#include "vector/VectorUndo.h"
#include "vector/VectorUndoData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// The spray gap is measured at a fixed resolution, whatever the document's.
constexpr double SprayPixelsPerInch = 160;
constexpr double InchPerCm = 0.39370078740157477;
constexpr int32_t OversizeGap = 80;
// Corners of the polyline that stands for a circle or an ellipse.
constexpr int RoundSteps = 72;

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2; v must fit an int.
int trunc32(double v)
{
    return int(std::trunc(v));
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

bool takes(const TVecData& object, int32_t key)
{
    return object.IsOnLayer(key) && object.Selected;
}

// The union of the selected objects' bounds from (10000, 10000, 0, 0).
TileRect selectedBox(const TVecList& list, int32_t key)
{
    // With nothing selected these start values come back as an inverted box, so place checks for a
    // selection before it measures.
    TileRect u { 10000, 10000, 0, 0 };
    for (const auto& object : list)
        if (takes(*object, key)) {
            u.left = std::min(u.left, object->Bounds.left);
            u.top = std::min(u.top, object->Bounds.top);
            u.right = std::max(u.right, object->Bounds.right);
            u.bottom = std::max(u.bottom, object->Bounds.bottom);
        }
    return u;
}

// Half the diagonal of the selection's box.
int halfDiagonal(const TileRect& u)
{
    // A box of 60 by 80 has the halves 30 and 40 and gives 50. sideShift moves a copy by half of
    // this value.
    const int hw = (u.right - u.left) / 2, hh = (u.bottom - u.top) / 2;
    return trunc32(std::sqrt(double(hw) * hw + double(hh) * hh));
}

// Moves the selection so that the centre of its frame stands on (x, y).
void centreSelectionAt(TVecList& list, int32_t key, int x, int y)
{
    TileRect frame { INT_MAX, INT_MAX, INT_MIN, INT_MIN };
    for (const auto& object : list)
        if (takes(*object, key))
            UniteArea(frame, object->Bounds);
    // An inverted frame means that no object was taken, and the subtractions below would overflow
    // on it.
    if (frame.left > frame.right)
        return;
    // A frame from 10 to 31 has w = 21; for x = 100 the shift is 100 - 10 - 10 = 80, and the frame
    // then runs from 90 to 111.
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    ShiftSelected(list, key, x - w / 2 - frame.left, y - h / 2 - frame.top);
}

// False, turning nothing, when a turned point would lie beyond the reach.
bool turnSelectionAbout(TVecList& list, int32_t key, const QPointF& at, double degrees)
{
    if (degrees == 0)
        return true;
    TTransformFrame frame;
    frame.Left = frame.Right = at.x();
    frame.Top = frame.Bottom = at.y();
    return TVecTransform(list, key, nullptr).RotateSelected(frame, degrees);
}

} // namespace

// One full turn is added or taken off at most, so the input must lie between -2 Pi and 4 Pi. For
// example -Pi / 2 becomes -9000 and then 27000.
double SprayAngleOf(double radians)
{
    double a = radians * 180 / Pi * 100;
    if (a < 0)
        a += 36000;
    if (a > 35999)
        a -= 36000;
    return a;
}

// A step that cuts a corner runs diagonally, while a copy has to follow an edge. On a drag down to
// the right the path goes right and then down; a step across that corner has d between 0 and Pi /
// 2 and gets 0, the edge it leaves. Directions already along an edge come back unchanged.
double SnapRectangleDirection(double d, bool startRightOfEnd)
{
    for (double edge : { -Pi, -Pi / 2, 0.0, Pi / 2, Pi })
        if (d == edge)
            return d;
    if (d < -Pi / 2)
        return startRightOfEnd ? -Pi / 2 : Pi;
    if (d < 0)
        return startRightOfEnd ? 0 : -Pi / 2;
    if (d < Pi / 2)
        return startRightOfEnd ? Pi / 2 : 0;
    return startRightOfEnd ? Pi : Pi / 2;
}

// ---- gap ----

void TVecSpray::ClearSprayPoints()
{
    SprayPath.clear();
    SprayPlacements.clear();
    // These index into the two vectors just emptied, so they have to return to 0 with them.
    // SprayDistance is not reset here; the callers that need it set it themselves.
    committedPlacements_ = committedSegments_ = 0;
    committedPath_ = 0;
    committedDistance_ = 0;
}

bool TVecSpray::ReadSprayGap()
{
    SprayShape = uint8_t(Controls.Shape);
    const float v = float(Controls.CmValue);
    // SprayGap keeps its former value here, which is why ComputeSprayGap sets it to 1 beforehand.
    // The negated test also catches a NaN.
    if (!(v > 0) || SprayShape == SprayCircle)
        return true;
    double pixels = std::trunc(double(v));
    // One inch gives 160 pixels, one centimetre 62 (62.99 truncated). A value that truncates to 0
    // is raised to 1 below.
    if (Controls.Unit == 1)
        pixels = std::trunc(SprayPixelsPerInch * v);
    else if (Controls.Unit == 2)
        pixels = std::trunc(SprayPixelsPerInch * v * InchPerCm);
    if (pixels > INT_MAX) {
        SprayGap = OversizeGap;
        return false;
    }
    SprayGap = std::max(1, int32_t(pixels));
    return true;
}

// A length of 100 with a count of 3 gives 33. The result is also 0 when the length is smaller than
// the count, so callers must cope with a gap of 0.
int TVecSpray::GapForCount(int length) const
{
    const double count = std::trunc(Controls.Count);
    return count < 1 ? 0 : trunc32(length / count);
}

int TVecSpray::ComputeSprayGap(const std::vector<QPoint>& path)
{
    SprayGap = 1;
    SprayShape = uint8_t(Controls.Shape);
    if (!Controls.UseCount) {
        ReadSprayGap();
        return SprayGap;
    }
    // For a count, these shapes get their spacing in place: a circle divides the full turn, a
    // curve picks from its placements.
    if (SprayShape == SprayCircle || SprayShape == SprayCurve || path.empty())
        return SprayGap;
    int length = 0;
    for (size_t i = 1; i < path.size(); ++i)
        length += trunc32(distance(path[i - 1], path[i]));
    if (SprayShape == SprayEllipse) {
        // An ellipse uses Ramanujan's approximation of the circumference from the half axes
        // instead of the sum over its polyline. With a = b = 100 it gives Pi * (600 - 400),
        // truncated to 628.
        const double a = std::abs(SprayStartX - SprayEndX) / 2, b = std::abs(SprayStartY - SprayEndY) / 2;
        length = trunc32(Pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b))));
    }
    SprayGap = GapForCount(length);
    return SprayGap;
}

// The arctangent folds opposite directions together, so a line drawn leftward gets the same angle
// as the one drawn rightward. Going from (0, 0) to (10, -10) rises on the screen and gives 45; two
// equal points give -90.
double TVecSpray::LineAngleDegrees(const QPoint& p1, const QPoint& p2)
{
    const double dx = p2.x() - p1.x(), dy = p1.y() - p2.y();
    if (dx == 0)
        return dy > 0 ? 90 : -90;
    return std::atan(dy / dx) * 180 / Pi;
}

TSprayBand TVecSpray::ShapeFeedback(int x1, int y1, int x2, int y2) const
{
    TSprayBand band;
    switch (Controls.Shape) {
    case SprayOblique:
        band = { TSprayBand::Line, { x1, y1 }, { x2, y2 } };
        break;
    case SprayHVLine:
        // The longer extent decides the direction, and a tie goes to the vertical line.
        // ReleaseShape takes the final end point from this band.
        band = { TSprayBand::Line, { x1, y1 },
            std::abs(x1 - x2) > std::abs(y1 - y2) ? QPoint(x2, y1) : QPoint(x1, y2) };
        break;
    case SprayRectangle:
        band = { TSprayBand::Rect, { x1, y1 }, { x2, y2 } };
        break;
    case SprayCircle: {
        // The press point is the centre and the drag point lies on the rim, so the box reaches r
        // to either side.
        const double r = std::hypot(x2 - x1, y2 - y1);
        const int left = trunc32(x1 - r), top = trunc32(y1 - r);
        band = { TSprayBand::Ellipse, { left, top }, { trunc32(left + 2 * r), trunc32(top + 2 * r) } };
        break;
    }
    case SprayEllipse:
        band = { TSprayBand::Ellipse, { x1, y1 }, { x2, y2 } };
        break;
    case SprayCurve:
        if (SprayClickState == 1)
            band = { TSprayBand::Line, { x1, y1 }, { x2, y2 } };
        break;
    default:
        break;
    }
    return band;
}

// ---- the curve of three clicks ----

void TVecSpray::restartTracker(const QPoint& s, int keep)
{
    // A positive keep cuts the tracker back to the committed curves, so that a preview replaces
    // the one before it instead of piling up.
    if (keep <= 0)
        Tracker.assign(1, s);
    else if (size_t(keep) < Tracker.size())
        Tracker.resize(size_t(keep));
}

// Sets placements on the piece from p to q of length u. The caller has already added u to
// SprayDistance, which therefore holds the carry of earlier pieces plus u. Inside the loop it
// becomes the distance from the latest placement to q, and what remains at the end is the carry
// for the next piece.
void TVecSpray::walkPiece(const QPointF& p, const QPointF& q, double u, double angle,
    const std::function<QPoint(const QPointF&)>& toImage)
{
    // A gap of 0 (a count on a short path) would never leave the piece.
    const double gap = std::max(1, SprayGap);
    if (u <= 0)
        return;
    bool first = true;
    while (gap < SprayDistance) {
        // With a gap of 10, a carry of 4 and u = 20, SprayDistance starts at 24. The first
        // placement leaves 20 - 6 = 14, so it lies 6 from p; the next leaves 4 and lies 16 from p;
        // 4 is carried on.
        if (first)
            SprayDistance = u - std::trunc(gap - (SprayDistance - u));
        else
            SprayDistance -= gap;
        first = false;
        // p is weighted by the distance still to go and q by the distance covered, so a remainder
        // of u gives p itself.
        const QPointF at(std::trunc((p.x() * SprayDistance + (u - SprayDistance) * q.x()) / u),
            std::trunc((p.y() * SprayDistance + (u - SprayDistance) * q.y()) / u));
        const QPoint image = toImage(at);
        SprayPlacements.push_back({ image.x(), image.y(), angle });
    }
}

void TVecSpray::straightCurve(const QPoint& s, const QPoint& e)
{
    SprayPath.push_back(s);
    SprayPath.push_back(e);
    Tracker.push_back(s);
    Tracker.push_back(e);
    const double u = distance(s, e);
    // The line starts without a carry, so its first placement comes a gap after s and not on s.
    SprayDistance = u;
    double d;
    if (e.x() == s.x())
        d = e.y() > s.y() ? Pi / 2 : -Pi / 2;
    else {
        // The arctangent covers only rightward directions; a line running left needs half a turn
        // more.
        d = std::atan(double(e.y() - s.y()) / (e.x() - s.x()));
        if (s.x() >= e.x())
            d += Pi;
    }
    walkPiece(s, e, u, SprayAngleOf(d), [](const QPointF& p) { return p.toPoint(); });
}

void TVecSpray::AddSprayCurve(const QPoint& s, const QPoint& e, const QPoint& b)
{
    ReadSprayGap();
    if (!Controls.Continuous) {
        ClearSprayPoints();
        SprayDistance = 0;
    } else {
        // A curve under way is drawn afresh from where the committed ones end.
        SprayPath.resize(std::min(SprayPath.size(), committedPath_));
        SprayPlacements.resize(std::min(SprayPlacements.size(), size_t(committedPlacements_)));
        // The carry is restored along with the path, so a preview that is redrawn on pointer moves
        // does not add its own length again and again.
        SprayDistance = committedDistance_;
    }
    if (SprayPath.empty())
        restartTracker(s, 0);
    restartTracker(s, committedSegments_);
    const double g = distance(s, b), h = distance(e, b), f = distance(e, s);
    // All three points coincide, which would make the ratio below 0 / 0.
    if (g + h == 0)
        return;
    // One side of the triangle equals the sum of the others, so the points lie on one line. This
    // also holds when the bend equals the end, as on the second click, which therefore shows a
    // straight line first.
    if (h + f == g || g + f == h || g + h == f)
        straightCurve(s, e);
    else {
        // dp is where the bisector of the angle at b meets the chord, which it divides in the
        // ratio g to h. With g = 30 and h = 10, r is 0.75 and dp lies three quarters of the way
        // from s to e.
        const double r = g / (g + h);
        const QPoint dp(trunc32(s.x() * (1 - r) + e.x() * r), trunc32(s.y() * (1 - r) + e.y() * r));
        // Turning by phi lays the bisector onto the y axis with b at the origin, so both arms can
        // be written as y = k * x * x. toImage undoes that turn and shift.
        const double phi
            = dp.x() == b.x() ? 0 : Pi / 2 - std::atan(double(dp.y() - b.y()) / (dp.x() - b.x()));
        const double c = std::cos(phi), sn = std::sin(phi);
        auto rotated = [&](const QPoint& p) {
            return QPoint(trunc32((p.x() - b.x()) * c - (p.y() - b.y()) * sn + 0.5),
                trunc32((p.x() - b.x()) * sn + (p.y() - b.y()) * c + 0.5));
        };
        auto toImage = [&](const QPointF& p) {
            return QPoint(trunc32(b.x() + p.x() * c + p.y() * sn), trunc32(b.y() - p.x() * sn + p.y() * c));
        };
        const QPoint rs = rotated(s), re = rotated(e);
        // An end on the axis through the bend has no parabola through it.
        if (rs.x() == 0 || re.x() == 0)
            return;
        // Each arm gets its own factor so that it passes through its end: a turned start of (-40,
        // 16) gives 16 / 1600 = 0.01.
        const double k1 = rs.y() / (double(rs.x()) * rs.x()), k2 = re.y() / (double(re.x()) * re.x());
        if (k1 * k2 < 0)
            straightCurve(s, e);
        else {
            auto sample = [](int x, double k) { return QPoint(x, trunc32(double(x) * x * k)); };
            auto piece = [&](const QPoint& from, const QPoint& to, double k) {
                // walkPiece expects the length of the piece to be included already.
                SprayDistance += distance(from, to);
                // 2 * k * x is the slope of the parabola at the start of the piece. Half a turn is
                // added when x falls, and subtracting phi brings the heading back to the image.
                double d = std::atan(2 * k * from.x());
                if (from.x() >= to.x())
                    d += Pi;
                walkPiece(from, to, distance(from, to), SprayAngleOf(d - phi), toImage);
            };
            auto append = [&](const QPoint& p) {
                SprayPath.push_back(p);
                Tracker.push_back(p);
            };
            append(s);
            // The first arm runs from s to the vertex in twentieths of rs.x(): from -40 the next x
            // is -38, and i = 20 reaches 0, which is b.
            for (int i = 1; i <= 20; ++i) {
                const QPoint at = sample(trunc32(rs.x() * (20 - i) * 0.05), k1);
                append(toImage(at));
                piece(sample(trunc32(rs.x() * (21 - i) * 0.05), k1), at, k1);
            }
            Tracker.push_back(b);
            QPoint last;
            for (int i = 1; i <= 19; ++i) {
                last = sample(trunc32(re.x() * i * 0.05), k2);
                append(toImage(last));
                piece(sample(trunc32(re.x() * (i - 1) * 0.05), k2), last, k2);
            }
            // The last twentieth goes to the turned end, but the path gets the clicked point e
            // itself, free of rounding from turning there and back.
            piece(last, re, k2);
            append(e);
        }
    }
    if (!Controls.Continuous)
        return;
    // CurveClick sets state 3 before it calls in, which makes this curve permanent and the
    // starting point of later ones.
    if (SprayClickState == 3) {
        committedPlacements_ = int(SprayPlacements.size());
        committedSegments_ = int(Tracker.size());
        committedPath_ = SprayPath.size();
        committedDistance_ = SprayDistance;
    } else {
        // Only committed curves are sprayed.
        SprayPlacements.resize(std::min(SprayPlacements.size(), size_t(committedPlacements_)));
        // The tracker is not cut here, so the preview stays visible although the path no longer
        // holds it.
        SprayPath.resize(std::min(SprayPath.size(), committedPath_));
    }
}

// ---- canvas input ----

void TVecSpray::ResetInput()
{
    Band = {};
    Tracker.clear();
    SprayClickState = 0;
    pressed_ = false;
    ClearSprayPoints();
}

void TVecSpray::PressShape(int x, int y)
{
    SprayShape = uint8_t(Controls.Shape);
    ClearSprayPoints();
    SprayStartX = SprayEndX = x;
    SprayStartY = SprayEndY = y;
    pressed_ = true;
    Tracker.clear();
    Band = {};
    if (SprayShape == SprayFree) {
        SprayPath.push_back({ x, y });
        Tracker = SprayPath;
    }
}

void TVecSpray::DragShape(int x, int y)
{
    if (!pressed_)
        return;
    SprayEndX = x;
    SprayEndY = y;
    if (SprayShape == SprayFree) {
        // Repeated pointer positions are skipped, since they would add pieces of no length to the
        // path.
        if (SprayPath.empty() || SprayPath.back() != QPoint(x, y))
            SprayPath.push_back({ x, y });
        Tracker = SprayPath;
        return;
    }
    Band = ShapeFeedback(SprayStartX, SprayStartY, x, y);
}

void TVecSpray::ReleaseShape(int x, int y)
{
    if (!pressed_)
        return;
    // This must come before pressed_ is cleared, because DragShape ignores a pointer that is not
    // pressed. It also brings Band up to date for the line below.
    DragShape(x, y);
    pressed_ = false;
    if (SprayShape == SprayHVLine) {
        // A drag from (10, 10) to (90, 30) ends at (90, 10), so the outline and the run use the
        // straightened line.
        SprayEndX = Band.To.x();
        SprayEndY = Band.To.y();
    }
    outlineShape();
}

void TVecSpray::outlineShape()
{
    const QPoint start(SprayStartX, SprayStartY), end(SprayEndX, SprayEndY);
    switch (SprayShape) {
    case SprayOblique:
    case SprayHVLine:
        SprayPath = { start, end };
        break;
    case SprayRectangle:
        SprayPath = { start, { end.x(), start.y() }, end, { start.x(), end.y() }, start };
        break;
    case SprayCircle:
    case SprayEllipse: {
        // From 12 o'clock clockwise on the screen.
        double cx = start.x(), cy = start.y(), a = distance(start, end), b = a;
        if (SprayShape == SprayEllipse) {
            cx = (start.x() + end.x()) / 2.0;
            cy = (start.y() + end.y()) / 2.0;
            a = std::abs(end.x() - start.x()) / 2.0;
            b = std::abs(end.y() - start.y()) / 2.0;
        }
        SprayPath.clear();
        // The loop includes RoundSteps itself, so the last point repeats the first and closes the
        // outline.
        for (int k = 0; k <= RoundSteps; ++k) {
            const double t = 2 * Pi * k / RoundSteps - Pi / 2;
            SprayPath.push_back(
                { int(std::lround(cx + a * std::cos(t))), int(std::lround(cy + b * std::sin(t))) });
        }
        break;
    }
    default:
        break;
    }
}

void TVecSpray::CurveClick(int x, int y)
{
    SprayShape = SprayCurve;
    const QPoint at(x, y);
    switch (SprayClickState) {
    case 1:
        curveEnd_ = at;
        SprayEndX = x;
        SprayEndY = y;
        SprayClickState = 2;
        Band = {};
        AddSprayCurve(curveStart_, curveEnd_, at);
        break;
    case 2:
        SprayClickState = 3;
        AddSprayCurve(curveStart_, curveEnd_, at);
        break;
    default:
        // Without Continuous a new start discards the previous curve; with it the committed curves
        // stay and the next one is added behind them.
        if (!Controls.Continuous) {
            ClearSprayPoints();
            Tracker.clear();
        }
        curveStart_ = at;
        SprayStartX = x;
        SprayStartY = y;
        SprayClickState = 1;
        Band = ShapeFeedback(x, y, x, y);
        break;
    }
}

void TVecSpray::CurveMove(int x, int y)
{
    if (SprayClickState == 1)
        Band = ShapeFeedback(curveStart_.x(), curveStart_.y(), x, y);
    else if (SprayClickState == 2)
        AddSprayCurve(curveStart_, curveEnd_, { x, y });
}

// ---- the run ----

struct TVecSpray::Run {
    // The group counter inside is a reference, so numbers used up by the copies reach the caller
    // of the run.
    TSprayTarget& T;
    // A turn was refused: a copy would reach beyond what a design holds.
    bool Beyond = false;
    // A copy of the selection, its frame centred on at; the copy becomes
    // the selection, so the next copy starts from it.
    void CopyAt(const QPointF& at)
    {
        TileRect frame;
        if (!MakeFloatingCopy(T.List, T.LayerKey, T.Undo, T.GroupCounter, 0, frame))
            return;
        centreSelectionAt(T.List, T.LayerKey, trunc32(at.x()), trunc32(at.y()));
    }
    void Turn(const QPointF& about, double degrees)
    {
        // A refusal is only noted and the run goes on; place reports it at the end.
        if (!turnSelectionAbout(T.List, T.LayerKey, about, degrees))
            Beyond = true;
    }
};

void TVecSpray::sideShift(Run& run, const QPointF& t, double angle, int dg)
{
    if (SprayPosition != SprayLeft && SprayPosition != SprayRight)
        return;
    // Centres the copy anew, half of dg away from t and square to the heading. For angle 0,
    // heading right, and dg = 40, the left side lies 20 pixels higher on the screen; for 9000,
    // heading down, it lies 20 pixels further right.
    const double s = (36000 - angle) * Pi / 18000;
    const double sign = SprayPosition == SprayLeft ? -1 : 1;
    centreSelectionAt(run.T.List, run.T.LayerKey, trunc32(t.x() + sign * std::sin(s) * dg * 0.5),
        trunc32(t.y() + sign * std::cos(s) * dg * 0.5));
}

void TVecSpray::placeSprayCopy(Run& run, const QPoint& a, const QPoint& n)
{
    // Measured before copying, on the selection as the previous copy left it, turns included.
    const int dg = halfDiagonal(selectedBox(run.T.List, run.T.LayerKey));
    SprayShape = uint8_t(Controls.Shape);
    SprayPosition = uint8_t(Controls.Position);
    const int dx = n.x() - a.x(), dy = n.y() - a.y();
    int angle = 0;
    if (dx != 0 || dy != 0 || SprayShape == SprayEllipse) {
        double d;
        if (SprayShape == SprayEllipse) {
            const double cx = (SprayStartX + SprayEndX) / 2, cy = (SprayStartY + SprayEndY) / 2;
            const double ax = (SprayStartX - SprayEndX) / 2, ay = (SprayStartY - SprayEndY) / 2;
            const double u = a.x() - cx, v = a.y() - cy;
            // The heading is the tangent of the ellipse at a, clockwise on the screen: 0 at the
            // top, Pi / 2 at the rightmost point. The step from a to n plays no part in it.
            d = v == 0 ? (u > 0 ? Pi / 2 : -Pi / 2) : std::atan2(ay * ay * u, -ax * ax * v);
        } else {
            d = std::atan2(dy, dx);
            if (SprayShape == SprayRectangle)
                d = SnapRectangleDirection(d, SprayStartX - SprayEndX > 0);
        }
        angle = trunc32(d * 18000 / Pi);
        if (angle < 0)
            angle += 36000;
    }
    run.CopyAt(a);
    SprayAngle = angle;
    // The new copy already has the previous heading, so only the difference is turned. Headings
    // grow clockwise on the screen, hence previous minus current: from 0 to 4500 is a turn of -45
    // degrees. Horizontal and vertical lines turn only while SprayTurnNext is set; other copies on
    // them keep the inherited bearing.
    if (SprayTurnNext || SprayShape == SprayFree || SprayShape == SprayRectangle
        || SprayShape == SprayEllipse)
        run.Turn(a, (SprayPrevAngle - SprayAngle) * 0.01);
    SprayTurnNext = 0;
    sideShift(run, a, SprayAngle, dg);
    SprayPrevAngle = SprayAngle;
}

// Walks the path with w, while a is the spot waiting for a copy and n the one after it. A copy is
// placed only once n is known, because its heading comes from there. On a straight path of 100
// with a gap of 30 the copies stand at 0, 30 and 60; the spot at 90 stays empty.
void TVecSpray::stepWalk(Run& run)
{
    if (SprayPath.empty())
        return;
    SprayDistance = 0;
    QPoint w = SprayPath.front(), a = w, n = w;
    const int gap = ComputeSprayGap(SprayPath);
    const int count = trunc32(Controls.Count);
    int placed = 0;
    SprayPrevAngle = 0;
    double dir = 0;
    for (size_t j = 1; j < SprayPath.size(); ++j) {
        const QPoint pj = SprayPath[j];
        const double seg = distance(w, pj);
        SprayDistance += seg;
        bool first = true;
        while (gap <= SprayDistance) {
            dir = pj == w ? 0 : std::atan2(pj.y() - w.y(), pj.x() - w.x());
            // The first step on a segment is shortened by the length carried over from the
            // segments before it.
            const double step = first ? std::trunc(gap - (SprayDistance - seg)) : gap;
            n = QPoint(trunc32(w.x() + std::cos(dir) * step), trunc32(w.y() + std::sin(dir) * step));
            // With a gap of 0 SprayDistance stops shrinking, so this test is what ends the loop.
            if (Controls.UseCount && Controls.Count <= placed)
                return;
            placeSprayCopy(run, a, n);
            ++placed;
            SprayDistance = first ? seg - step : SprayDistance - gap;
            first = false;
            w = a = n;
        }
        w = pj;
    }
    SprayTurnNext = 1;
    // When truncated lengths leave the count short, one more copy goes on the waiting spot, facing
    // the end of the path.
    if (Controls.UseCount && placed != count) {
        const QPoint last = SprayPath.back();
        dir = a == last ? 0 : std::atan2(last.y() - a.y(), last.x() - a.x());
        n = QPoint(trunc32(a.x() + count * std::cos(dir)), trunc32(a.y() + count * std::sin(dir)));
        placeSprayCopy(run, a, n);
    }
}

bool TVecSpray::RunSpray(TSprayTarget& target, TileRect& dirty)
{
    if (!placesInReach(target)) {
        endShape();
        ClearSprayPoints();
        return false;
    }
    place(target, dirty);
    return true;
}

// A run of a copy of the spray on the list itself, without steps: what it
// adds goes again and the selection is put back.
bool TVecSpray::placesInReach(TSprayTarget& target) const
{
    TVecList& list = target.List;
    const size_t n0 = list.size();
    std::vector<uint8_t> selected;
    for (const auto& object : list)
        selected.push_back(object->Selected);
    int32_t groups = target.GroupCounter;
    TSprayTarget trial { list, target.LayerKey, nullptr, groups };
    TileRect dirty { INT_MAX, INT_MAX, 0, 0 };
    // The trial changes and clears spray state, so it works on a copy; the group counter is a
    // local one for the same reason.
    TVecSpray spray = *this;
    bool inReach = spray.place(trial, dirty);
    for (size_t i = n0; i < list.size() && inReach; ++i)
        inReach = ObjectInVecReach(*list[i]);
    // This relies on new objects being appended, with the first n0 keeping their places.
    list.erase(list.begin() + std::ptrdiff_t(n0), list.end());
    for (size_t i = 0; i < n0; ++i)
        list[i]->Selected = selected[i];
    return inReach;
}

void TVecSpray::endShape()
{
    SprayClickState = 0;
    if (Controls.Shape == SprayCurve)
        Tracker.clear();
    Band = {};
}

bool TVecSpray::place(TSprayTarget& whole, TileRect& dirty)
{
    // The copies, their group and the mirror images' removal are one step.
    VQOneBundle bundle(whole.Undo);
    TSprayTarget target { whole.List, whole.LayerKey, bundle.Target(), whole.GroupCounter };
    endShape();
    TVecList& list = target.List;
    const int32_t key = target.LayerKey;
    const size_t n0 = list.size();
    // An empty selection counts as success and leaves the spray points as they are.
    if (list.empty()
        || std::none_of(list.begin(), list.end(), [key](const auto& o) { return takes(*o, key); }))
        return true;
    Run run { target };
    const TileRect u = selectedBox(list, key);
    const int hw = (u.right - u.left) / 2, hh = (u.bottom - u.top) / 2;
    // Circles and curves use this one measure for every copy, taken before anything is turned.
    const int dg = halfDiagonal(u);
    SprayShape = uint8_t(Controls.Shape);
    SprayPosition = uint8_t(Controls.Position);
    // Indices stay valid while copies are appended, so the originals can be selected again later.
    std::vector<size_t> originals;
    for (size_t i = 0; i < list.size(); ++i)
        if (takes(*list[i], key))
            originals.push_back(i);
    auto select = [&](const std::vector<size_t>& which) {
        for (size_t i : which)
            list[i]->Selected = 1;
    };
    size_t mirrors = 0;
    if (SprayPosition == SprayBoth) {
        TileRect frame;
        // The mirror images are laid over the originals and both are selected, so the copies that
        // follow contain the two together.
        if (MakeFloatingCopy(list, key, target.Undo, target.GroupCounter, 2, frame)) {
            mirrors = list.size() - n0;
            centreSelectionAt(list, key, u.left + hw, u.top + hh);
            select(originals);
        }
    }
    const double count = std::trunc(Controls.Count);
    const QPoint start(SprayStartX, SprayStartY), end(SprayEndX, SprayEndY);
    // A count below one places nothing.
    const bool counted = !Controls.UseCount || count >= 1;
    switch (counted ? SprayShape : 0xFF) {
    case SprayCircle: {
        const double r = distance(start, end);
        auto place = [&](double t, double turn, double angle) {
            const QPointF at(SprayStartX + r * std::cos(t), SprayStartY + r * std::sin(t));
            run.CopyAt(at);
            // The pivot is truncated just as CopyAt truncates the centre, so the copy turns on the
            // spot.
            run.Turn(QPointF(trunc32(at.x()), trunc32(at.y())), turn);
            sideShift(run, at, angle, dg);
        };
        if (Controls.UseCount) {
            const int n = trunc32(Controls.Count - 1) + 1;
            // With n = 8 the copies start at 12 o'clock and each later one turns by another -45
            // degrees, while the angle for the side shift grows by 4500.
            for (int i = 0; i < n; ++i)
                place(2 * Pi * i / n - Pi / 2, i ? -360 / n : 0, 100 * (360 * i / n));
        } else {
            // A step below one degree would never close the circle.
            const double typed = std::trunc(Controls.CmValue);
            // The upper limit keeps the conversion to int in range. A step of 100 gives copies at
            // 0, 100, 200 and 300 degrees; 360 gives a single one.
            const int step = typed >= 1 ? int(std::min(typed, 360.0)) : 1;
            for (int w = 0; w < 360; w += step)
                place(w * Pi / 180 - Pi / 2, w ? -step : 0, 100 * w);
        }
        break;
    }
    case SprayCurve: {
        if (SprayPlacements.empty())
            break;
        // n is the last index, one less than the number of copies. With 10 placements and a count
        // of 4 the step is 2 and the placements 0, 2, 4 and 6 are used; step * n stays below the
        // size.
        const size_t n = Controls.UseCount ? size_t(trunc32(Controls.Count - 1)) : SprayPlacements.size() - 1;
        const size_t step = Controls.UseCount ? SprayPlacements.size() / (n + 1) : 1;
        int previous = 0;
        for (size_t m = 0; m <= n; ++m) {
            const TSprayPlacement& p = SprayPlacements[step * m];
            const int a = trunc32(p.Angle);
            run.CopyAt(QPointF(p.X, p.Y));
            run.Turn(QPointF(p.X, p.Y), (previous - a) / 100);
            sideShift(run, QPointF(p.X, p.Y), a, dg);
            previous = a;
        }
        break;
    }
    case SprayOblique: {
        const double g = LineAngleDegrees(start, end);
        if (Controls.UseCount) {
            const int n = int(count);
            for (int i = 0; i < n; ++i) {
                // Multiplying before dividing keeps the spacing even: from 0 to 100 with n = 4
                // gives 0, 25, 50 and 75. Only the first copy is turned, as the others inherit its
                // bearing.
                const QPoint at(((SprayEndX - SprayStartX) * i) / n + SprayStartX,
                    ((SprayEndY - SprayStartY) * i) / n + SprayStartY);
                run.CopyAt(at);
                if (i == 0)
                    run.Turn(at, g);
            }
            break;
        }
        const double length = distance(start, end);
        if (SprayPath.empty() || length == 0)
            break;
        const int gap = ComputeSprayGap(SprayPath);
        // A line over (60, 80) has length 100; a gap of 30 gives steps of (18, 24) and three
        // copies. The check for length 0 above protects this division.
        const int dx = trunc32((SprayEndX - SprayStartX) * gap / length);
        const int dy = trunc32((SprayEndY - SprayStartY) * gap / length);
        const int n = trunc32(length / gap);
        for (int i = 0; i < n; ++i) {
            const QPoint at(SprayStartX + i * dx, SprayStartY + i * dy);
            run.CopyAt(at);
            if (i == 0)
                run.Turn(at, g);
        }
        break;
    }
    case SprayFree:
    case SprayHVLine:
    case SprayRectangle:
    case SprayEllipse:
        stepWalk(run);
        break;
    default:
        break;
    }
    // The copies of the run become one group, the originals stay selected.
    for (const auto& object : list)
        if (object->IsOnLayer(key))
            object->Selected = 0;
    // A single new object stays ungrouped. The mirror images are still in the list and count here.
    if (list.size() - n0 >= 2) {
        target.GroupCounter += GroupStep;
        for (size_t i = n0; i < list.size(); ++i) {
            // Recorded before the change, while the object still has its old group code.
            if (target.Undo)
                target.Undo->Record(UndoModify, int32_t(i), &list, 0, false);
            list[i]->GroupCode = target.GroupCounter + SetsOf(list[i]->GroupCode);
        }
    }
    for (size_t i = n0; i < list.size(); ++i)
        UniteArea(dirty, GrownRect(list[i]->Bounds, StrokeMargin(*list[i]) + 5));
    select(originals);
    // The mirror images only served as sources.
    for (size_t i = mirrors; i-- > 0;) {
        const size_t at = n0 + i;
        if (target.Undo)
            target.Undo->Record(UndoDelete, int32_t(at), &list, 0, false);
        list.erase(list.begin() + std::ptrdiff_t(at));
    }
    ClearSprayPoints();
    return !run.Beyond;
}
