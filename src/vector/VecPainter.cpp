/*
 * Turns one vector object at a time into painter calls, in the way the settings ask for. Draw and
 * DrawCoverage share most of the path: shapeOf maps the object's points to target pixels and
 * builds stroke and fill paths, makePen builds the pen, and the fill helpers and arrow code work
 * from those results. Draw uses the object's own colours and may add a mirrored copy; DrawCoverage
 * paints one given colour without smoothing, for masks. Texts leave this path early. Each call
 * saves the painter's state and restores it before returning.
 */
#include "vector/VecPainter.h"

#include "platform/gdi/GlyphOutline.h"
#include "platform/gdi/PaletteMatcher.h"
#include "vector/ArrowHead.h"
#include "vector/VecArrowLine.h"
#include "vector/VecDash.h"
#include "vector/VecGradient.h"
#include "vector/VecMirrorCopy.h"
#include "vector/VecPatternMask.h"
#include "vector/VecStrokeStamp.h"
#include "vector/LogFont.h"
#include "vector/RichTextPainter.h"
#include "vector/SaturatedInt.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Integer box mapping: (v - scroll) * in div out - origin, in 64 bits.
// Division and point mapping round down (not toward zero) so that a tile
// whose origin lies right of a point draws it where the whole render does.
int64_t floorDiv(int64_t a, int64_t b)
{
    // C++ division rounds toward zero, so an inexact quotient of operands with different signs is
    // one too high: -7 / 2 gives -3, which becomes -4.
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The origin is subtracted after the rounding, so moving a tile by whole pixels moves the result
// by exactly as many. With zoom 1 / 4 and no scroll, 15 maps to 3 and -3 to -1; with origin 2 they
// become 1 and -3.
int32_t boxMap(int64_t v, int64_t scroll, int64_t in, int64_t out, int64_t origin)
{
    return int32_t(floorDiv((v - scroll) * in, std::max<int64_t>(1, out)) - origin);
}

// Strokes as filled outlines: fills sample pixel centres alike wherever
// the target's edges lie, so tiles join without seams (thin aliased pens
// would otherwise take a line-drawing road with its own end rules).
void strokePath(QPainter& painter, bool native, const QPainterPath& path, const QPen& given)
{
    const QPen pen = BoundedDashPen(given, path);
    // A pen of width 0 is Qt's cosmetic pen, one device pixel wide under any transform. It has no
    // outline width to build from, so the painter strokes it itself.
    if (native || pen.widthF() <= 0) {
        painter.strokePath(path, pen);
        return;
    }
    QPainterPathStroker stroker(pen);
    painter.fillPath(stroker.createStroke(path), pen.brush());
}

} // namespace

int32_t ScaledFontHeight(int32_t lfHeight, int32_t zoomIn, int32_t zoomOut)
{
    const int64_t scaled = int64_t(lfHeight) * zoomIn / std::max(1, zoomOut);
    const int32_t height = SaturatedInt(std::trunc(double(scaled) + 0.5));
    // A text scaled down to nothing still asks for height 1, because a height of 0 commonly means
    // a font's default size: 5 at zoom 1 / 8 divides to 0 and comes back as 1.
    return height == 0 ? 1 : height;
}

// Gives the custom dashes as whole-pixel runs, dash and gap in turn, from lengths stored in
// multiples of the line width. A negative DashCount yields no runs, and one beyond the stored
// lengths is cut to their number.
std::vector<int> SpeedDashPattern(const TVecData& object)
{
    const double stored = object.DashCount;
    const int size = int(object.DashLengths.size());
    const int count = stored >= 0 ? (stored < size ? int(stored) : size) : 0;
    const double width = object.LineWidth;
    const bool round = object.RoundCaps != 0;
    // A run longer than any canvas side is as long as one.
    const auto run = [](double v) { return v >= 0 ? int(std::min(v, 1.0e6)) : 0; };
    std::vector<int> runs;
    for (int i = 0; i < count; ++i) {
        const double length = object.DashLengths[size_t(i)] * width;
        // Round caps add half a width at both ends of a dash, so the dash is shortened by one
        // width and the gap lengthened by one. With width 4 and lengths 3 and 2 the runs are 12
        // and 8 with flat caps, 8 and 12 with round ones. A dash no longer than the width shrinks
        // to 1 and shows as little more than its caps.
        if (i % 2 == 0)
            runs.push_back(round ? (length <= width ? 1 : run(length - width)) : run(length));
        else
            runs.push_back(run(round ? length + width : length));
    }
    return runs;
}

TVecPainter::TVecPainter(QPainter& painter, const TVecPaintSettings& settings)
    : painter_(painter), settings_(settings)
{
}

TVecPainter::~TVecPainter() = default;

// Moving an object right equals scrolling less for it alone. With ScrollX 100 and MoveDX 30 the
// shift is 70, so a point at 150 lands on 80 instead of 50 at zoom 1. Code that maps a point or
// box of the object has to go through this shift, or its parts would come apart during a move.
int32_t TVecPainter::shiftX(const TVecData& object) const
{
    return settings_.MovingSelection && object.Selected ? settings_.ScrollX - settings_.MoveDX : settings_.ScrollX;
}

int32_t TVecPainter::shiftY(const TVecData& object) const
{
    return settings_.MovingSelection && object.Selected ? settings_.ScrollY - settings_.MoveDY : settings_.ScrollY;
}

QRect TVecPainter::ViewBox(const TVecData& object) const
{
    return viewRect(object, object.Bounds);
}

// Both edges are mapped on their own, so boxes that share an edge in the document share it on the
// target too. QRect takes its last pixel inclusively, hence the - 1: edges 10 and 30 at zoom 1 / 2
// map to 5 and 15, giving pixels 5 to 14 and a width of 10. A box smaller than a target pixel may
// end up with width 0.
QRect TVecPainter::viewRect(const TVecData& object, const TileRect& box) const
{
    const TVecPaintSettings& s = settings_;
    const int32_t left = boxMap(box.left, shiftX(object), s.ZoomIn, s.ZoomOut, s.OriginX);
    const int32_t top = boxMap(box.top, shiftY(object), s.ZoomIn, s.ZoomOut, s.OriginY);
    const int32_t right = boxMap(box.right, shiftX(object), s.ZoomIn, s.ZoomOut, s.OriginX);
    const int32_t bottom = boxMap(box.bottom, shiftY(object), s.ZoomIn, s.ZoomOut, s.OriginY);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The document pixels the target can show, a pixel wider on every side;
// all of them when the painter has no device.
TileRect TVecPainter::visibleDocument(const TVecData& object) const
{
    const QPaintDevice* device = painter_.device();
    if (!device || device->width() <= 0 || device->height() <= 0)
        return { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX };
    // The painter's own transform is undone first, because the zoom, scroll and origin of the
    // settings apply beneath it. The lines below then reverse the point mapping: add the origin,
    // divide by the zoom, add the shift.
    const QRectF target
        = painter_.worldTransform().inverted().mapRect(QRectF(0, 0, device->width(), device->height()));
    const TVecPaintSettings& s = settings_;
    const double scale = double(std::max(1, s.ZoomOut)) / double(std::max(1, s.ZoomIn));
    // Converting a double beyond the range of int32_t is undefined, so the value is clamped before
    // the cast.
    const auto document = [](double v) { return int32_t(std::clamp(v, -2.0e9, 2.0e9)); };
    return { document(std::floor((target.left() + s.OriginX) * scale) + shiftX(object) - 1),
        document(std::floor((target.top() + s.OriginY) * scale) + shiftY(object) - 1),
        document(std::ceil((target.right() + s.OriginX) * scale) + shiftX(object) + 2),
        document(std::ceil((target.bottom() + s.OriginY) * scale) + shiftY(object) + 2) };
}

// True only when the part of the pattern in view exceeds MostPatternPixelsShownSmall and the view
// shrinks the document by at least PatternShrinkShownPlain. Both tests matter: a small pattern is
// cheap at any zoom, and a large one seen near full size needs its detail. The differences are
// taken in 64 bits because visible may span the whole int32_t range.
bool TVecPainter::tooFineToShow(const TileRect& area, const TileRect& visible) const
{
    const int64_t w = std::min<int64_t>(area.right, visible.right) - std::max<int64_t>(area.left, visible.left);
    const int64_t h = std::min<int64_t>(area.bottom, visible.bottom) - std::max<int64_t>(area.top, visible.top);
    if (w <= 0 || h <= 0 || w * h <= MostPatternPixelsShownSmall)
        return false;
    const TVecPaintSettings& s = settings_;
    return int64_t(std::max(1, s.ZoomOut)) >= int64_t(PatternShrinkShownPlain) * std::max(1, s.ZoomIn);
}

double TVecPainter::TargetScale() const
{
    return double(std::max(1, settings_.ZoomIn)) / double(std::max(1, settings_.ZoomOut));
}

// Works in doubles but ends on whole pixels, rounded down like the box mapping: at zoom 1 / 4
// without scroll, x = 10 gives 2.5 and lands on 2, and x = -1 lands on -1.
QPointF TVecPainter::MapPoint(const TVecData& object, const QPointF& point) const
{
    const TVecPaintSettings& s = settings_;
    const double scale = double(s.ZoomIn) / double(std::max(1, s.ZoomOut));
    return QPointF(std::floor((point.x() - shiftX(object)) * scale - s.OriginX),
        std::floor((point.y() - shiftY(object)) * scale - s.OriginY));
}

// The result leaves out the tile origin, which mirrored subtracts once at the end; taking it off
// here as well would count it twice, since the axis is doubled there.
double TVecPainter::mirrorAxisOnTarget() const
{
    const TVecPaintSettings& s = settings_;
    const int64_t scroll = s.MirrorMode == 1 ? s.ScrollX : s.ScrollY;
    return double(floorDiv((int64_t(s.MirrorAxis) - scroll) * s.ZoomIn, std::max(1, s.ZoomOut)));
}

// Reflects the coordinate across the axis as 2 * axis - position, starting from the document point
// so that it is rounded once and not twice. With the axis at 100, zoom 1 and no scroll, x = 30
// goes to 170, or to 106 in a tile with origin 64. The other coordinate is taken from the mapped
// point unchanged. A mode other than 1 is treated as a horizontal axis, so callers check the mode
// first.
QPointF TVecPainter::mirrored(const QPointF& mapped, const QPointF& document) const
{
    const TVecPaintSettings& s = settings_;
    const double scale = double(s.ZoomIn) / double(std::max(1, s.ZoomOut));
    const double a = mirrorAxisOnTarget();
    if (s.MirrorMode == 1)
        return QPointF(std::floor(2 * a - (document.x() - s.ScrollX) * scale - s.OriginX), mapped.y());
    return QPointF(mapped.x(), std::floor(2 * a - (document.y() - s.ScrollY) * scale - s.OriginY));
}

// The lowest byte of colorRef is red. For an index target the palette index travels as a grey: if
// entry 9 is nearest, the colour is (9, 9, 9), and each channel carries the index.
QColor TVecPainter::TargetColor(uint32_t colorRef) const
{
    const uint8_t red = colorRef & 0xFF, green = (colorRef >> 8) & 0xFF, blue = (colorRef >> 16) & 0xFF;
    if (!settings_.Palette)
        return QColor(red, green, blue);
    const int index = gdi::PaletteMatcher::nearestIn(settings_.Palette, settings_.PaletteCount, blue, green, red);
    return QColor(index, index, index);
}

// Blending on an index target would average two palette indices and hit an unrelated entry, so a
// palette count above 0 rules smoothing out whatever the object asks for.
bool TVecPainter::smoothed(const TVecData& object) const
{
    return settings_.PaletteCount == 0 && !settings_.SpeedRoad && !settings_.NoSmoothing && object.AntiAlias != 0;
}

// A width of 6 at zoom 1 / 4 is 1.5 pixels: truncated pens make it 1, the plain-line road rounds
// it to 2, and other targets keep 1.5. The first two yield at least 1, which the dash units in
// makePen build on.
double TVecPainter::penWidth(const TVecData& object) const
{
    const double w = double(settings_.ZoomIn) * object.LineWidth / double(std::max(1, settings_.ZoomOut));
    if (settings_.TruncatedPens)
        return w < 1 ? 1.0 : std::trunc(w);
    if (!settings_.SpeedRoad)
        return w;
    return w < 0.5 ? 1.0 : std::trunc(w + 0.5);
}

QPen TVecPainter::makePen(const TVecData& object, const QColor& color) const
{
    QPen pen(color);
    const double width = penWidth(object);
    pen.setWidthF(width);
    const bool round = object.RoundCaps != 0;
    pen.setCapStyle(round ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(round ? Qt::RoundJoin : Qt::MiterJoin);
    pen.setMiterLimit(10.0);
    switch (object.DashStyle) {
    case 1:
    case 2:
    case 3:
    case 4:
        pen.setDashPattern(CapAllowedDashPattern(StyleDashArray(object.DashStyle), round));
        break;
    case 5:
        // Custom dashes keep their pixel runs on the plain-line road.
        if (!settings_.SpeedRoad) {
            const std::vector<double> dashes = BuildDashArray(object);
            if (!dashes.empty())
                pen.setDashPattern(CapAllowedDashPattern(dashes, round));
        } else {
            const std::vector<int> runs = SpeedDashPattern(object);
            if (runs.size() >= 2) {
                QList<qreal> pattern;
                // Qt measures dash patterns in pen widths, so pixel runs are divided by the width:
                // runs of 12 and 8 with a pen of 4 become 3 and 2. The runs come from the unscaled
                // line width and so keep their pixel length at every zoom. A run of 0 is raised to
                // 1 to keep dash and gap apart.
                const double unit = std::max(1.0, width);
                for (int run : runs)
                    pattern.push_back(std::max(1, run) / unit);
                pen.setDashPattern(pattern);
            }
        }
        break;
    default:
        if (settings_.SolidAsDash)
            pen.setDashPattern({ 10.0, 0.0 });
        break;
    }
    return pen;
}

// Strokes of a path object: the cubic Beziers through the 3n+1 points, once
// more over the first segment when the path is closed and solid (the start
// then gets a join instead of two caps), unless a start arrow ends it.
void TVecPainter::bezierShape(const TVecData& object, Shape& shape) const
{
    const int n = object.Count;
    const auto& p = shape.Points;
    const bool extended = object.Closed && object.DashStyle == 0 && object.GetArrowFlag(0) == 0;
    auto build = [&](auto at, QPainterPath& stroke, QPainterPath& fill) {
        QPainterPath path(at(0));
        for (int i = 0; i < n; ++i)
            path.cubicTo(at(3 * i + 1), at(3 * i + 2), at(3 * i + 3));
        // The fill is taken before the first segment is repeated, so that the overlap meant for
        // the line's join does not become part of the filled region.
        if (object.Filled) {
            fill = path;
            fill.setFillRule(object.WindingFill ? Qt::WindingFill : Qt::OddEvenFill);
        }
        if (extended)
            path.cubicTo(at(1), at(2), at(3));
        stroke = path;
    };
    build([&](int i) { return p[size_t(i)]; }, shape.Stroke, shape.Fill);
    // The mirror paths stay empty without a mirror mode, and Draw reads an empty MirrorStroke as
    // no second copy.
    if (settings_.MirrorMode == 1 || settings_.MirrorMode == 2)
        build([&](int i) { return mirrored(p[size_t(i)], object.Points[size_t(i)]); }, shape.MirrorStroke,
            shape.MirrorFill);
}

// Fills in the paths for one object and returns false when there is nothing to draw: an unknown
// kind, or too few points for its Count. Shape.Points is filled for polylines and Beziers only,
// which is why drawArrows, needing two points, skips the other kinds.
bool TVecPainter::shapeOf(const TVecData& object, Shape& shape) const
{
    switch (object.Kind) {
    case VecPolyLine:
    case VecBezier: {
        const int n = object.Count;
        // Count is the number of segments. Three segments need ten points, for a polyline too,
        // although that joins only points 0 to Count.
        if (n < 1 || object.Points.size() < size_t(3 * n + 1))
            return false;
        shape.Points.reserve(size_t(3 * n + 1));
        for (int i = 0; i < 3 * n + 1; ++i)
            shape.Points.push_back(MapPoint(object, object.Points[size_t(i)]));
        if (object.Kind == VecBezier) {
            bezierShape(object, shape);
            return true;
        }
        QPainterPath path(shape.Points[0]);
        for (int i = 1; i <= n; ++i)
            path.lineTo(shape.Points[size_t(i)]);
        if (object.Closed)
            path.closeSubpath();
        shape.Stroke = path;
        return true;
    }
    case VecRectangle:
    case VecEllipse: {
        const QRect box = ViewBox(object);
        const QRectF r(box.left(), box.top(), box.width(), box.height());
        QPainterPath path;
        if (object.Kind == VecEllipse)
            path.addEllipse(r);
        else if (object.RoundCaps) {
            // The radius comes from the unscaled line width and is in target pixels: a width of 9
            // gives a corner of 4 and a radius of 2 at every zoom.
            const double corner = std::trunc(object.LineWidth * 0.5);
            path.addRoundedRect(r, corner / 2, corner / 2);
        } else
            path.addRect(r);
        shape.Stroke = path;
        // A gradient counts as a fill here, but gradientFilled accepts only Beziers, so a
        // rectangle or ellipse with a gradient is filled with its plain FillColor, unless it has a
        // pattern to draw.
        if (object.Filled || object.HasGradient)
            shape.Fill = path;
        return true;
    }
    case VecPathText: {
        // Rich texts show as their box until the rich-text painter draws them.
        if (object.Points.size() < 5)
            return false;
        QPainterPath path(MapPoint(object, object.Points[0]));
        for (int i = 1; i < 4; ++i)
            path.lineTo(MapPoint(object, object.Points[size_t(i)]));
        path.closeSubpath();
        shape.Stroke = path;
        return true;
    }
    default:
        return false;
    }
}

// Builds the glyph outlines at the origin and then moves them to the top left of the object's box.
// Draw and DrawCoverage both use this path, so a text and its mask have the same shape.
QPainterPath TVecPainter::TextPath(const TVecData& object) const
{
    gdi::GlyphFontRequest font;
    font.Face = FaceName(object.Font);
    font.Height = ScaledFontHeight(object.Font.lfHeight, settings_.ZoomIn, settings_.ZoomOut);
    font.Bold = object.Font.lfWeight >= 600;
    font.Italic = object.Font.lfItalic != 0;
    QPainterPath path = gdi::TextOutline(font, object.Text);
    const QRect box = ViewBox(object);
    QTransform place;
    place.translate(box.left(), box.top());
    // lfEscapement counts tenths of a degree counter-clockwise, while Qt turns clockwise for
    // positive angles, so 900 becomes -90. Qt applies the last added step first: the text turns
    // about its own origin and is then moved into place.
    if (object.Font.lfEscapement != 0)
        place.rotate(-object.Font.lfEscapement / 10.0);
    return place.map(path);
}

void TVecPainter::drawArrows(const TVecData& object, const Shape& shape, const QPen& pen)
{
    if (object.GetArrowFlag(0) != 1 || !object.ArrowCap || shape.Points.size() < 2)
        return;
    const auto& p = shape.Points;
    // The tangent at an end: the nearest point that differs from it.
    auto toward = [&](size_t end, int step) {
        // Points lying on the end itself give no direction and are skipped; if all of them
        // coincide, the end is returned. The index is unsigned: going backwards, the check for 0
        // stops the loop before it wraps, and starting before 0 wraps to a huge value that fails
        // the loop condition at once.
        for (size_t i = end + step; i < p.size(); i += step) {
            if (p[i] != p[end])
                return p[i];
            if (i == 0)
                break;
        }
        return p[end];
    };
    const TArrowCap& cap = *object.ArrowCap;
    std::vector<QPolygonF> heads { ArrowHeadPolygon(p.front(), toward(0, 1), pen.widthF(), cap) };
    if (cap.Both) {
        // A Bezier ends at point 3 * Count, whereas a polyline uses only its first Count + 1
        // points and ends at Count.
        const size_t last = object.Kind == VecBezier ? size_t(3 * object.Count) : size_t(object.Count);
        heads.push_back(ArrowHeadPolygon(p[last], toward(last, -1), pen.widthF(), cap));
    }
    for (const QPolygonF& head : heads) {
        if (head.isEmpty())
            continue;
        if (cap.Fill) {
            QPen edge(pen.color(), pen.widthF());
            edge.setJoinStyle(Qt::MiterJoin);
            QPainterPath outline;
            outline.addPolygon(head);
            outline.closeSubpath();
            painter_.fillPath(outline, pen.color());
            strokePath(painter_, settings_.NativeStrokes, outline, edge);
        } else {
            // An open head is two sides meeting at head[0]. It takes over the line's caps and
            // joins but not its dashes, which could leave gaps in so short a line.
            QPen edge(pen);
            edge.setStyle(Qt::SolidLine);
            QPainterPath sides(head[1]);
            sides.lineTo(head[0]);
            sides.lineTo(head[2]);
            strokePath(painter_, settings_.NativeStrokes, sides, edge);
        }
    }
}

void TVecPainter::drawArrowLine(const TVecData& object, const QPen& pen, bool mirror)
{
    const TArrowLine line = ArrowLineOf(object, settings_.ImageWidth, settings_.ImageHeight);
    if (!line.Drawn)
        return;
    // Path and heads are computed in document pixels and mapped point by point, so the mirrored
    // copy needs no separate geometry.
    const auto map = [&](const QPointF& p) {
        const QPointF mapped = MapPoint(object, p);
        return mirror ? mirrored(mapped, p) : mapped;
    };
    if (line.Path.size() >= 4) {
        QPainterPath path(map(line.Path[0]));
        for (size_t i = 1; i + 2 < line.Path.size(); i += 3)
            path.cubicTo(map(line.Path[i]), map(line.Path[i + 1]), map(line.Path[i + 2]));
        strokePath(painter_, settings_.NativeStrokes, path, pen);
    }
    const int length = SaturatedInt(line.HeadLength), width = SaturatedInt(line.HeadWidth);
    if (length <= 0)
        return;
    // Half the head's width per unit of its length, with the half taken in integers: width 9 and
    // length 12 give 4 / 12. A length of 0 has been turned away above, before it could divide.
    const double v = double(width / 2) / length;
    const double zoom = double(settings_.ZoomIn) / std::max(1, settings_.ZoomOut);
    for (const TArrowHeadShape& head : line.Heads) {
        const auto [c1, c2] = ArrowHeadCorners(v, head.Base, head.Tip);
        // An open head's stroke may truncate to 0, as 3 at zoom 1 / 4 does; strokePath then leaves
        // it to the painter as a one-pixel cosmetic line.
        QPen edge(pen.color(), line.Filled ? 1.0 : std::trunc(zoom * line.OpenStroke));
        edge.setStyle(Qt::SolidLine);
        edge.setJoinStyle(Qt::MiterJoin);
        edge.setCapStyle(object.RoundCaps ? Qt::RoundCap : Qt::FlatCap);
        if (line.Filled) {
            QPainterPath outline(map(c1));
            for (const QPointF& p : { head.Tip, c2, head.Base })
                outline.lineTo(map(p));
            outline.closeSubpath();
            painter_.fillPath(outline, pen.color());
            strokePath(painter_, settings_.NativeStrokes, outline, edge);
        } else {
            QPainterPath sides(map(c1));
            sides.lineTo(map(head.Tip));
            sides.lineTo(map(c2));
            strokePath(painter_, settings_.NativeStrokes, sides, edge);
        }
    }
}

bool TVecPainter::gradientFilled(const TVecData& object) const
{
    return object.Kind == VecBezier && object.HasGradient && object.GradientColors.size() >= 2;
}

// Passes the object's box and points in target pixels to FillGradient. For the mirror image both
// are reflected, and the gradient direction is turned on a copy because the object itself must
// stay unchanged.
void TVecPainter::fillGradient(const TVecData& object, const Shape& shape, bool mirror)
{
    const TVecPaintSettings& s = settings_;
    const QRect box = ViewBox(object);
    // ViewBox ends on its last pixel, so 1 is added to get back the edges just past the box.
    TGradientBox b { box.left(), box.top(), box.right() + 1, box.bottom() + 1 };
    std::vector<QPoint> points;
    points.reserve(shape.Points.size());
    if (!mirror) {
        for (const QPointF& p : shape.Points)
            points.emplace_back(SaturatedInt(p.x()), SaturatedInt(p.y()));
        FillGradient(painter_, object, b, points, s.Palette, s.PaletteCount, s.RestoreClipAfterFill);
        return;
    }
    for (size_t i = 0; i < shape.Points.size(); ++i) {
        const QPointF m = mirrored(shape.Points[i], object.Points[i]);
        points.emplace_back(SaturatedInt(m.x()), SaturatedInt(m.y()));
    }
    // Reflection swaps the two edges it acts on, so the box is put in order again with min and
    // max.
    const QPointF a = mirrored(QPointF(b.Left, b.Top), QPointF(object.Bounds.left, object.Bounds.top));
    const QPointF c = mirrored(QPointF(b.Right, b.Bottom), QPointF(object.Bounds.right, object.Bounds.bottom));
    b = { SaturatedInt(std::min(a.x(), c.x())), SaturatedInt(std::min(a.y(), c.y())),
        SaturatedInt(std::max(a.x(), c.x())), SaturatedInt(std::max(a.y(), c.y())) };
    // The mirror image runs its gradient the mirrored way; the object keeps its own.
    const auto copy = CopyOf(object, object.GetLayerKey());
    MirrorGradientDirection(*copy, s.MirrorMode);
    FillGradient(painter_, *copy, b, points, s.Palette, s.PaletteCount, s.RestoreClipAfterFill);
}

// The cached pattern image over the object's box, its mask as the shape.
// A target that shows a large pattern at a fraction of its size gets the
// shape in the tile's mean colour: a picture of the box at full size would
// cost far more than the target can show.
void TVecPainter::fillPattern(const TVecData& object, const QPainterPath& fill)
{
    const TileRect visible = visibleDocument(object);
    if (object.PatternTile && tooFineToShow(PatternArea(object), visible)) {
        painter_.fillPath(fill, QBrush(TargetColor(PatternMeanColour(object))));
        return;
    }
    if (!EnsureObjectMask(object, visible))
        return;
    QImage image = MaskedPatternImage(object);
    if (image.isNull())
        return;
    if (settings_.Palette) {
        gdi::PaletteMatcher match(settings_.Palette, std::max(1, settings_.PaletteCount));
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(row[x])) {
                    // Each visible pixel is replaced by its palette index as a grey, the form
                    // TargetColor uses. qRgb also makes it opaque, since blending a
                    // half-transparent index with what lies below would give a different index.
                    // Fully transparent pixels stay as they are and keep the shape.
                    const int i = match.nearest(uint8_t(qBlue(row[x])), uint8_t(qGreen(row[x])), uint8_t(qRed(row[x])));
                    row[x] = qRgb(i, i, i);
                }
        }
    }
    // A tiled pattern's image covers PatternBox and a single picture covers Bounds; drawImage
    // stretches it to the box on the target. coverPattern has to choose the same box, or the mask
    // would not match.
    const QRect box = viewRect(object, object.PatternTile ? object.PatternBox : object.Bounds);
    painter_.drawImage(QRectF(box.left(), box.top(), box.width(), box.height()), image);
}

// A path's line goes on before and after its fill, so that smoothed edges
// of the line blend twice. Its outline is built once; aliased on an image,
// the first pass is left out (the second writes every pixel it wrote, in the same
// opaque colour), and smoothed on a plain raster target the coverage is
// rasterised once and laid twice.
void TVecPainter::strokeAroundFill(
    const QPainterPath& stroke, const QPainterPath& fill, const QPen& given, const QBrush& brush)
{
    const QPen pen = BoundedDashPen(given, stroke);
    const QPainterPath outline = QPainterPathStroker(pen).createStroke(stroke);
    // Laying an opaque colour twice gives the same pixels as laying it once only without smoothing
    // and under these conditions; a translucent pen or another composition mode would show the
    // second pass.
    const bool plainOver = painter_.compositionMode() == QPainter::CompositionMode_SourceOver
        && painter_.opacity() == 1.0 && pen.color().alpha() == 255 && pen.brush().style() == Qt::SolidPattern;
    const bool smooth = painter_.testRenderHint(QPainter::Antialiasing);
    if (smooth && plainOver && TVecStrokeStamp::Serves(painter_)) {
        if (!stamp_)
            stamp_ = std::make_unique<TVecStrokeStamp>();
        // When the stamp cannot take the outline, nothing has been painted yet and the two
        // ordinary passes below do the work.
        if (stamp_->Take(painter_, outline)) {
            stamp_->Lay(pen.color());
            if (!fill.isEmpty())
                painter_.fillPath(fill, brush);
            stamp_->Lay(pen.color());
            stamp_->Drop();
            return;
        }
    }
    // Vector targets (print, exports) keep both passes as they were.
    const bool raster = painter_.device() && painter_.device()->devType() == QInternal::Image;
    // The first pass matters when edges are smoothed: a black edge pixel with half coverage on
    // white is 50% dark after one pass and 75% after two. It is skipped only when the edges are
    // aliased, the colour is plain and the target is an image.
    if (smooth || !plainOver || !raster)
        painter_.fillPath(outline, pen.brush());
    if (!fill.isEmpty())
        painter_.fillPath(fill, brush);
    painter_.fillPath(outline, pen.brush());
}

// Paints one object completely: line, fill, line again for Beziers, then arrow heads. Objects with
// a PathOwner or with Children are not drawn here; DrawObjectsToOverview, for one, sends those
// with children to the motif functions instead.
void TVecPainter::Draw(const TVecData& object)
{
    if (object.PathOwner || !object.Children.empty())
        return;
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, smoothed(object));
    if (object.Kind == VecPlainText) {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(TargetColor(object.LineColor));
        painter_.drawPath(TextPath(object));
        painter_.restore();
        return;
    }
    if (object.Kind == VecPathText && object.Words) {
        TRichTextPainter(
            painter_, settings_, [this](uint32_t c) { return TargetColor(c); },
            [this, &object](const QPointF& p) { return MapPoint(object, p); })
            .Draw(object);
        painter_.restore();
        return;
    }
    Shape shape;
    if (!shapeOf(object, shape)) {
        painter_.restore();
        return;
    }
    const QPen pen = makePen(object, TargetColor(object.LineColor));
    const QBrush brush(TargetColor(object.FillColor));
    const bool gradient = gradientFilled(object);
    // The plain-line road draws arrow lines itself: heads on the path.
    const bool arrowLine = settings_.SpeedRoad && object.GetArrowFlag(0) == 1 && object.ArrowCap
        && (object.Kind == VecBezier || object.Kind == VecPolyLine);
    // A suspended pattern falls through to the plain fill, which shows only if the object has a
    // fill path.
    const bool suspended = settings_.PlainWhileSuspended && object.PatternSuspended;
    const bool patterned = object.HasPattern && (object.PatternTile || object.PatternImage) && !suspended;
    const bool plainFill = !gradient && !patterned;
    auto strokeAndFill = [&](const QPainterPath& stroke, const QPainterPath& fill, bool mirror) {
        if (object.Kind == VecBezier && !arrowLine && plainFill && !settings_.NativeStrokes && pen.widthF() > 0) {
            strokeAroundFill(stroke, fill, pen, brush);
            return;
        }
        // The line under the fill is for Beziers only; other kinds are stroked once, after the
        // fill. An arrow line is also drawn once, by drawArrowLine, which may change its path to
        // suit the heads.
        if (object.Kind == VecBezier && !arrowLine)
            strokePath(painter_, settings_.NativeStrokes, stroke, pen);
        if (gradient)
            fillGradient(object, shape, mirror);
        else if (patterned) {
            // A pattern leaves Filled clear: its region is the outline's.
            if (!mirror)
                fillPattern(object, fill.isEmpty() ? stroke : fill);
        } else if (!fill.isEmpty())
            painter_.fillPath(fill, brush);
        if (arrowLine)
            drawArrowLine(object, pen, mirror);
        else
            strokePath(painter_, settings_.NativeStrokes, stroke, pen);
    };
    strokeAndFill(shape.Stroke, shape.Fill, false);
    if (object.Kind == VecBezier && !shape.MirrorStroke.isEmpty())
        strokeAndFill(shape.MirrorStroke, shape.MirrorFill, true);
    if (!arrowLine)
        drawArrows(object, shape, pen);
    painter_.restore();
}

// Paints everything the object covers in one colour, which the caller has already matched to the
// target. Smoothing is off because a mask pixel has to be either covered or not; a half-covered
// one would leave a tinted fringe when the mask is combined with a picture.
void TVecPainter::DrawCoverage(const TVecData& object, const QColor& color)
{
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    if (object.Kind == VecPlainText) {
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(color);
        painter_.drawPath(TextPath(object));
        painter_.restore();
        return;
    }
    if (object.Kind == VecPathText) {
        // A rich text covers its glyphs, whatever their colours: the
        // pixels it leaves in the layer must show.
        if (object.Words)
            TRichTextPainter(
                painter_, settings_, [color](uint32_t) { return color; },
                [this, &object](const QPointF& p) { return MapPoint(object, p); })
                .Draw(object);
        painter_.restore();
        return;
    }
    Shape shape;
    if (shapeOf(object, shape)) {
        const QPen pen = makePen(object, color);
        strokePath(painter_, settings_.NativeStrokes, shape.Stroke, pen);
        // A Bezier with a gradient need not have Filled set, so its fill path may be empty; the
        // stroke path then serves as the region, as filling closes it implicitly.
        if (!shape.Fill.isEmpty() || (object.Kind == VecBezier && object.HasGradient))
            painter_.fillPath(shape.Fill.isEmpty() ? shape.Stroke : shape.Fill, color);
        else if (object.HasPattern && (object.PatternTile || object.PatternImage))
            coverPattern(object, shape.Stroke, color);
        drawArrows(object, shape, pen);
    }
    painter_.restore();
}

// A pattern covers what its shape mask leaves inside, not its tile's colours;
// shown too small for its tiles, it covers its outline's region.
void TVecPainter::coverPattern(const TVecData& object, const QPainterPath& region, const QColor& color)
{
    // The size test and the visible area are the same as in fillPattern, so mask and picture
    // switch to the plain region at the same zoom. If they differed, the mask could cover pixels
    // that the picture leaves empty, or the reverse.
    const TileRect visible = visibleDocument(object);
    if (object.PatternTile && tooFineToShow(PatternArea(object), visible)) {
        painter_.fillPath(region, color);
        return;
    }
    if (!EnsureObjectMask(object, visible))
        return;
    const QImage inside = PatternCoverage(object, color);
    if (inside.isNull())
        return;
    const QRect box = viewRect(object, object.PatternTile ? object.PatternBox : object.Bounds);
    painter_.drawImage(QRectF(box.left(), box.top(), box.width(), box.height()), inside);
}
