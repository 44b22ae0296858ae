/*
 * Draws what the pen and placing tools are about to do, and tests whether the path under way can
 * close. For lines and curves a point near the mirror axis is first snapped in document pixels;
 * then the points are mapped to the view and drawn, with a mirrored copy when an axis is set. The
 * preview pen is set before anything is drawn, because the arrow heads take their colour and width
 * from the painter. The closing test draws nothing and compares document pixels. A bitmap being
 * placed goes through the same view mapping.
 */
#include "vector/VecPreview.h"

#include "vector/ArrowHead.h"
#include "vector/VecDash.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <numbers>

namespace {

// The range excludes its upper end. The negated comparison makes NaN count as empty, like zero and
// negative lengths.
bool all(const std::array<double, 6>& l, int from, int to)
{
    for (int i = from; i < to; ++i)
        if (!(l[size_t(i)] > 0))
            return false;
    return true;
}

// Drops empty entries by adding up the neighbours they separated, so dashes and gaps still
// alternate. For {4, 2, 0, 2, 3, 1} the empty second dash joins the gaps around it, giving {4, 4,
// 3, 1}. The order of the tests matters: each branch relies on the earlier ones having failed.
std::vector<double> sixDashes(const std::array<double, 6>& l)
{
    const auto pos = [&](int i) { return l[size_t(i)] > 0; };
    if (all(l, 0, 6))
        return { l[0], l[1], l[2], l[3], l[4], l[5] };
    if (pos(0) && pos(1)) {
        // At least one of the last two entries is empty here. Without the last gap, the last dash
        // runs into the first one of the next repeat: {4, 2, 3, 1, 5, 0} gives {9, 2, 3, 1}.
        if (pos(2) && pos(3))
            return pos(4) ? std::vector<double> { l[0] + l[4], l[1], l[2], l[3] }
                          : std::vector<double> { l[0], l[1], l[2], l[3] + l[5] };
        if (pos(4) && pos(5))
            return pos(2) ? std::vector<double> { l[0], l[1], l[2] + l[4], l[5] }
                          : std::vector<double> { l[0], l[1] + l[3], l[4], l[5] };
        return { l[0] + l[2] + l[4], l[1] + l[3] + l[5] };
    }
    // The first dash or the first gap is empty here. Without the gap, the first two dashes join;
    // without the dash, its gap moves to the end, where it meets the last gap as the pattern
    // repeats.
    if (all(l, 2, 6))
        return pos(0) ? std::vector<double> { l[0] + l[2], l[3], l[4], l[5] }
                      : std::vector<double> { l[2], l[3], l[4], l[5] + l[1] };
    // Too few filled entries remain for two pairs, so everything folds into one dash and one gap
    // with the same total length.
    return { l[0] + l[2] + l[4], l[1] + l[3] + l[5] };
}

int32_t boxMap(int32_t v, int32_t scroll, int32_t in, int32_t out, int32_t origin)
{
    // The product is taken in 64 bits so a large zoom cannot overflow it, and the division drops
    // the fraction before the origin is subtracted. With v 15, scroll 10, zoom 3 / 2 and origin 4,
    // 15 / 2 gives 7 and the result is 3.
    return int32_t((int64_t(v) - scroll) * in / std::max(1, out)) - origin;
}

QPoint mirroredPoint(const QPoint& p, int mode, int axis)
{
    // Any mode but 1 flips y, so callers must rule out mode 0 first. With the axis at 10, x = 7
    // becomes 13.
    return mode == 1 ? QPoint(2 * axis - p.x(), p.y()) : QPoint(p.x(), 2 * axis - p.y());
}

QTransform mirrorTransform(int mode, int axis)
{
    return mode == 1 ? QTransform(-1, 0, 0, 1, 2.0 * axis, 0) : QTransform(1, 0, 0, -1, 0, 2.0 * axis);
}

QPainterPath mirroredPath(const QPainterPath& path, int mode, int axis)
{
    return mirrorTransform(mode, axis).map(path);
}

bool nearAxis(const QPoint& p, int mode, int axis)
{
    // A negative axis means that none is set. The distance is in document pixels, so this has to
    // be asked before the view mapping.
    return (mode == 1 || mode == 2) && axis >= 0 && std::abs((mode == 1 ? p.x() : p.y()) - axis) <= 5;
}

void snapToAxis(TPenPreview& p)
{
    // One call moves at most one point. While the start of a new path lies near the axis, the
    // pointer end C is left alone.
    if (p.NewPathPending && nearAxis(p.B, p.MirrorMode, p.MirrorAxis))
        p.B = SnappedToMirrorAxis(p.B, p.MirrorMode, p.MirrorAxis);
    else
        p.C = SnappedToMirrorAxis(p.C, p.MirrorMode, p.MirrorAxis);
}

// The arrow heads of a new path: at its start b (pointing away from
// bToward), and with the both-ends flag at its end c.
void drawArrowHeads(QPainter& painter, const TPenPreview& p, const QPointF& b, const QPointF& bToward,
    const QPointF& c, const QPointF& cToward, int mirrorMode, int axis)
{
    if (!p.ArrowOn || !p.NewPathPending)
        return;
    // The heads follow the pen the painter holds now, so the caller must not switch pens before
    // this call.
    const QPen pen = painter.pen();
    std::vector<QPolygonF> heads { ArrowHeadPolygon(b, bToward, pen.widthF(), p.Arrow) };
    if (p.Arrow.Both)
        heads.push_back(ArrowHeadPolygon(c, cToward, pen.widthF(), p.Arrow));
    // The count is fixed before the loop, so the mirrored heads appended here are not mirrored
    // again.
    if (mirrorMode)
        for (size_t i = 0, n = heads.size(); i < n; ++i)
            heads.push_back(mirrorTransform(mirrorMode, axis).map(heads[i]));
    // A fresh pen is solid, so the heads keep unbroken edges even when the line itself is dashed.
    QPen edge(pen.color(), pen.widthF());
    edge.setJoinStyle(Qt::MiterJoin);
    for (const QPolygonF& head : heads) {
        if (head.size() < 3)
            continue;
        if (p.Arrow.Fill) {
            QPainterPath outline;
            outline.addPolygon(head);
            outline.closeSubpath();
            painter.fillPath(outline, pen.color());
            painter.strokePath(outline, edge);
        } else {
            // An unfilled head is two open strokes meeting at head[0]; the side between head[1]
            // and head[2] stays undrawn.
            QPainterPath sides(head[1]);
            sides.lineTo(head[0]);
            sides.lineTo(head[2]);
            painter.strokePath(sides, edge);
        }
    }
}

QPen previewPen(const TVecPaintSettings& view, const TPenPreview& p)
{
    QPen pen(p.Color);
    pen.setWidthF(double(view.ZoomIn) * p.LineWidth / std::max(1, view.ZoomOut));
    pen.setCapStyle(p.RoundPen ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(p.RoundPen ? Qt::RoundJoin : Qt::MiterJoin);
    // Qt counts dash patterns in pen widths, so the zoomed width scales the dashes too. A custom
    // dash of 6 at line width 3 becomes 2, which at zoom 2 covers 12 view pixels.
    const std::vector<double> dashes = p.DashStyle == 5 ? ToolDashArray(p.DashCount, p.DashLengths, p.LineWidth)
                                                        : StyleDashArray(p.DashStyle);
    if (!dashes.empty())
        pen.setDashPattern(CapAllowedDashPattern(dashes, p.RoundPen));
    return pen;
}

// The points are already view points, so the circle's radius is cut to whole view pixels. Circle
// and ellipse are centred on b; other tool types give an empty path.
QPainterPath shapePath(const TPenPreview& p, const QPoint& a, const QPoint& b, const QPoint& c)
{
    QPainterPath path;
    switch (p.ToolType) {
    case 3:
        path.addRect(SquareBox(a, b, c));
        break;
    case 4:
        path.addRect(RectangleBox(a, b, c));
        break;
    case 5: {
        const int r = CircleRadius(b, c);
        path.addEllipse(QPointF(b), r, r);
        break;
    }
    case 6:
        path.addEllipse(QPointF(b), std::abs(b.x() - c.x()), std::abs(b.y() - c.y()));
        break;
    default:
        break;
    }
    return path;
}

// The curve being pulled: from b to a, its second control point the
// reflection of c in a; with its handle line and end squares.
void drawPulledCurve(QPainter& painter, const TPenPreview& p, const QPoint& a, const QPoint& b, const QPoint& c,
    const QPoint& first, int mirrorMode, int axis)
{
    // With a at (10, 10) and c at (14, 12) the reflection is (6, 8), so a is the midpoint of the
    // handle line.
    const QPoint reflected(2 * a.x() - c.x(), 2 * a.y() - c.y());
    QPainterPath curve(b);
    curve.cubicTo(first, reflected, a);
    painter.drawPath(curve);
    if (mirrorMode)
        painter.drawPath(mirroredPath(curve, mirrorMode, axis));
    // A control point lying on its own end gives no direction, so the other control point is used
    // instead. This must come before the pen changes to the selection colour.
    drawArrowHeads(painter, p, b, first != b ? QPointF(first) : QPointF(reflected), a,
        reflected != a ? QPointF(reflected) : QPointF(first), mirrorMode, axis);
    painter.setPen(QPen(p.SelectionColor, 1));
    painter.drawLine(reflected, c);
    for (const QPoint& end : { reflected, c })
        painter.drawRect(QRect(end - QPoint(2, 2), QSize(5, 5)));
}

} // namespace

// Four entries with an empty one among them fold into a single pair: {3, 1, 0, 2} becomes {3, 3},
// and at width 2 the result is {1.5, 1.5}.
std::vector<double> ToolDashArray(int count, const std::array<double, 6>& l, double width)
{
    std::vector<double> dashes;
    if (count == 2)
        dashes = { l[0], l[1] };
    else if (count == 4)
        dashes = all(l, 0, 4) ? std::vector<double> { l[0], l[1], l[2], l[3] }
                              : std::vector<double> { l[0] + l[2], l[1] + l[3] };
    else if (count == 6)
        dashes = sixDashes(l);
    const double w = width > 0 ? width : 1;
    for (double& d : dashes)
        d /= w;
    return dashes;
}

QPoint SnappedToMirrorAxis(const QPoint& p, int mode, int axis)
{
    if (!nearAxis(p, mode, axis))
        return p;
    return mode == 1 ? QPoint(axis, p.y()) : QPoint(p.x(), axis);
}

QPoint AxisLocked(const QPoint& b, const QPoint& c)
{
    // A tie goes to the vertical: from (0, 0), (5, 3) becomes (5, 0) but (4, 4) becomes (0, 4).
    if (std::abs(c.y() - b.y()) < std::abs(c.x() - b.x()))
        return QPoint(c.x(), b.y());
    return QPoint(b.x(), c.y());
}

int CircleRadius(const QPoint& b, const QPoint& c)
{
    const double dx = c.x() - b.x(), dy = c.y() - b.y();
    return int(std::trunc(std::sqrt(dx * dx + dy * dy)));
}

QRect SquareBox(const QPoint& a, const QPoint& b, const QPoint& c)
{
    // The shorter distance sets the side. With a and b at (10, 10) and c at (4, 13) the side is 3
    // and the box starts at (7, 10), so it still touches b.
    const int side = std::min(std::abs(b.x() - c.x()), std::abs(b.y() - c.y()));
    const int left = c.x() < b.x() ? b.x() - side : b.x();
    const int top = c.y() < a.y() ? b.y() - side : b.y();
    return QRect(left, top, side, side);
}

QRect RectangleBox(const QPoint& a, const QPoint& b, const QPoint& c)
{
    const int width = std::abs(c.x() - b.x()), height = std::abs(c.y() - b.y());
    if (b.x() < c.x() && a.y() < c.y())
        return QRect(b.x(), b.y(), width, height);
    return QRect(std::min(b.x(), c.x()), std::min(c.y(), a.y()), width, height);
}

int PlaceRotation(const QPoint& a, const QPoint& c)
{
    // Swapping the atan2 arguments puts zero straight up and makes angles grow clockwise. Degrees
    // are cut to whole ones: pointing right gives 9000, left 27000. Straight up, or a equal to c,
    // gives 36000 rather than 0.
    const double g = std::atan2(double(c.x() - a.x()), double(a.y() - c.y())) * 180 / std::numbers::pi;
    return g > 0 ? int(std::trunc(g)) * 100 : int(std::trunc(g + 360)) * 100;
}

QPoint ViewPoint(const TVecPaintSettings& s, const QPoint& p)
{
    return QPoint(boxMap(p.x(), s.ScrollX, s.ZoomIn, s.ZoomOut, s.OriginX),
        boxMap(p.y(), s.ScrollY, s.ZoomIn, s.ZoomOut, s.OriginY));
}

void DrawPenPreview(QPainter& painter, const TVecPaintSettings& view, TPenPreview& p)
{
    // This changes the caller's preview, so the snapped point persists after the drawing.
    if (p.ToolType == 1 || p.ToolType == 2)
        snapToAxis(p);
    const QPoint a = ViewPoint(view, p.A), b = ViewPoint(view, p.B);
    QPoint c = ViewPoint(view, p.C);
    const int mirrorMode = (p.MirrorMode == 1 || p.MirrorMode == 2) && p.MirrorAxis >= 0 ? p.MirrorMode : 0;
    // The axis takes the same rounding as the points, so a point snapped onto it coincides with
    // its mirror image in the view.
    const int axis = mirrorMode == 1 ? ViewPoint(view, QPoint(p.MirrorAxis, 0)).x()
                                     : ViewPoint(view, QPoint(0, p.MirrorAxis)).y();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(previewPen(view, p));
    painter.setBrush(Qt::NoBrush);
    const bool segment = p.ToolType == 1 || (p.ToolType == 2 && p.PreviewOn == 1);
    if (segment && p.PreviewOn == 1) {
        // Only the local view point is locked; the caller's C keeps the pointer's position.
        if (p.AxisLock)
            c = AxisLocked(b, c);
        painter.drawLine(b, c);
        if (mirrorMode)
            painter.drawLine(mirroredPoint(b, mirrorMode, axis), mirroredPoint(c, mirrorMode, axis));
        drawArrowHeads(painter, p, b, c, c, b, mirrorMode, axis);
    } else if (p.ToolType == 2 && p.PreviewOn == 2) {
        // Without a control point carried over from the previous segment, the first control point
        // falls on the start b.
        const QPoint first = p.CurveMode == 3 && !p.NewPathPending ? ViewPoint(view, p.LastControlPoint) : b;
        drawPulledCurve(painter, p, a, b, c, first, mirrorMode, axis);
    } else if (p.ToolType >= 3 && p.ToolType <= 6 && p.PreviewOn == 1) {
        const QPainterPath shape = shapePath(p, a, b, c);
        painter.drawPath(shape);
        if (mirrorMode)
            painter.drawPath(mirroredPath(shape, mirrorMode, axis));
    }
    painter.restore();
}

TClosingResult RunClosingTest(const TClosingTest& t)
{
    TClosingResult result;
    result.CloseAllowed = t.CloseAllowed;
    if (!t.Drawn || t.Drawn->Points.empty())
        return result;
    const auto inBox = [](const QPointF& p, const QPoint& centre, int half) {
        // Fractions are dropped before comparing, so a half size of 3 accepts x = 12.9 around a
        // centre of 9.
        const int x = int(std::trunc(p.x())), y = int(std::trunc(p.y()));
        return std::abs(x - centre.x()) <= half && std::abs(y - centre.y()) <= half;
    };
    const QPointF start = t.Drawn->Points.front();
    const QPointF end = t.Drawn->Points.back();
    if (!t.NewPathPending) {
        // Reaching the start allows closing in any case, but a line tool whose pen has changed
        // gets no hand cursor.
        if (inBox(start, t.C, 3)) {
            result.CloseAllowed = true;
            if (!t.LineTool || t.PenUnchanged) {
                result.HandCursor = true;
                result.OnStartPoint = true;
            }
        }
        return result;
    }
    // A new segment closes an existing open path when it bridges its two ends, drawn in either
    // direction. The pointer must be within 3 pixels of one end, the segment's start B within 5 of
    // the other.
    if (t.CloseFlag && !t.Drawn->Closed && t.CloseAllowed
        && ((inBox(start, t.C, 3) && inBox(end, t.B, 5)) || (inBox(end, t.C, 3) && inBox(start, t.B, 5)))) {
        result.HandCursor = true;
        result.OnStartPoint = true;
    }
    return result;
}

void DrawPlacePreview(QPainter& painter, const TVecPaintSettings& view, const QImage& bitmap, int mode,
    const QPoint& a, const QPoint& c, const QPoint& p)
{
    if (bitmap.isNull())
        return;
    const auto scaled = [&](int v) { return int(int64_t(v) * view.ZoomIn / std::max(1, view.ZoomOut)); };
    switch (mode) {
    case 1: {
        const QPoint corner = ViewPoint(view, p);
        painter.drawImage(QRect(corner, QSize(scaled(std::abs(p.x() - c.x())), scaled(std::abs(p.y() - c.y())))),
            bitmap);
        break;
    }
    case 2:
    case 4: {
        // Half the size is subtracted in document pixels, before the zoom, so the bitmap stays
        // centred on c at each zoom.
        const QPoint corner = ViewPoint(view, QPoint(c.x() - bitmap.width() / 2, c.y() - bitmap.height() / 2));
        painter.drawImage(QRect(corner, QSize(scaled(bitmap.width()), scaled(bitmap.height()))), bitmap);
        break;
    }
    case 3: {
        // The format with alpha leaves the corners uncovered by the turn transparent, so the white
        // fill below shows through them.
        QImage turned = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .transformed(QTransform().rotate(PlaceRotation(a, c) / 100.0), Qt::FastTransformation);
        // Corners the turn uncovers are white.
        QImage filled(turned.size(), QImage::Format_RGB32);
        filled.fill(Qt::white);
        QPainter(&filled).drawImage(0, 0, turned);
        // The turned image is larger than the bitmap, so its own size is what centres it on a.
        const QPoint corner = ViewPoint(view, QPoint(a.x() - filled.width() / 2, a.y() - filled.height() / 2));
        painter.drawImage(QRect(corner, QSize(scaled(filled.width()), scaled(filled.height()))), filled);
        break;
    }
    default:
        break;
    }
}
