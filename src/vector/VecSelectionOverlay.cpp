/*
 * Works out the outlines and handles of selected objects in view pixels and draws them over the
 * view. marksOf chooses the marks by the object's kind and drawMarks paints them; SelectionMarksOf
 * gives callers the same marks without painting. DrawRotatePreview turns the stored points first,
 * builds its own outline and shares only drawMarks. It also changes the objects: plain texts lose
 * their selection and the glyphs of path texts are turned in place.
 */
#include "vector/VecSelectionOverlay.h"

#include "platform/gdi/PaletteMatcher.h"
#include "vector/LineTextBox.h"
#include "vector/VecPainter.h"
#include "vector/VecScreenPaint.h"
#include "vector/WordList.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

bool pointSelected(const TVecData& object, size_t i)
{
    // Flags are packed eight to a byte, lowest bit first: point 10 is bit 2 of byte 1. A point
    // beyond the stored bytes counts as not selected.
    return i / 8 < object.PointFlags.size() && (object.PointFlags[i / 8] >> (i % 8) & 1);
}

std::vector<QPoint> mappedPoints(const TVecData& object, const TVecPainter& painter, size_t count)
{
    std::vector<QPoint> points;
    for (size_t i = 0; i < count && i < object.Points.size(); ++i) {
        const QPointF p = painter.MapPoint(object, object.Points[i]);
        points.emplace_back(int(p.x()), int(p.y()));
    }
    // The last point of a closed curve stands for the first one again, so it is forced onto the
    // same pixel and the outline joins.
    if (object.Closed && object.IsCurve() && !points.empty())
        points.back() = points.front();
    return points;
}

QPoint centreOf(const QRect& box)
{
    // The 1 makes up for QRect's inclusive right and bottom: left 10 and right 19 give 15.
    return QPoint((box.left() + box.right() + 1) / 2, (box.top() + box.bottom() + 1) / 2);
}

// The handles of a selected Bezier point: its anchor's control points and
// the line through the anchor.
void bezierPointHandles(const TVecData& object, const std::vector<QPoint>& p, size_t i, TSelectionMarks& marks)
{
    const size_t last = p.size() - 1;
    const bool closed = object.Closed != 0;
    // Anchors sit at multiples of 3 with their control points on either side, so point 4 belongs
    // to anchor 3 and point 5 to anchor 6.
    const size_t anchor = i % 3 == 0 ? i : (i % 3 == 1 ? i - 1 : i + 1);
    // A neighbour that does not exist at the end of an open curve is -1 and is skipped below. On a
    // closed curve the search wraps round, past the repeated end point.
    const auto incoming = [&](size_t k) -> long { return k > 0 ? long(k - 1) : (closed ? long(last - 1) : -1); };
    const auto outgoing = [&](size_t k) -> long { return k < last ? long(k + 1) : (closed ? 1 : -1); };
    // The last anchor of a closed curve is treated as anchor 0. With 7 points, anchor 6 gets
    // control points 5 and 1.
    const long in = incoming(anchor == last && closed ? 0 : anchor);
    const long out = outgoing(anchor == last && closed ? 0 : anchor);
    const QPoint at = p[anchor];
    for (long c : { in, out }) {
        if (c < 0)
            continue;
        marks.Handles.push_back({ p[size_t(c)], pointSelected(object, size_t(c)), false });
        marks.HandleLines.emplace_back(at, p[size_t(c)]);
    }
}

void curveMarks(const TVecData& object, const TVecPainter& painter, TSelectionMarks& marks)
{
    // A curve of n segments has 3n + 1 points, so a Count of 2 asks for 7. A negative Count is
    // taken as 0, and mappedPoints stops early if fewer points are stored.
    const size_t count = size_t(3 * std::max(0, object.Count) + 1);
    const std::vector<QPoint> p = mappedPoints(object, painter, count);
    if (p.empty())
        return;
    const size_t last = p.size() - 1;
    if (object.Kind == VecPolyLine) {
        // A poly-line's corners are its points 0 .. n, as the painter draws it.
        const size_t corners = std::min(last, size_t(object.Count));
        for (size_t i = 0; i <= corners; ++i) {
            marks.Outline.push_back(p[i]);
            marks.Handles.push_back({ p[i], pointSelected(object, i), false });
        }
        marks.Handles.push_back({ centreOf(painter.ViewBox(object)), false, true });
        return;
    }
    marks.Outline = p;
    marks.Bezier = true;
    for (size_t i = 0; i <= last; i += 3)
        if (i < last || !object.Closed)
            marks.Handles.push_back({ p[i], pointSelected(object, i), false });
    // The repeated end point of a closed curve is left out here too, so its control handles are
    // not added twice.
    const size_t end = object.Closed ? last : last + 1;
    for (size_t i = 0; i < end; ++i)
        if (pointSelected(object, i))
            bezierPointHandles(object, p, i, marks);
}

void textBoxMarks(const TVecData& object, const TVecPainter& painter, TSelectionMarks& marks)
{
    const std::vector<QPoint> p = mappedPoints(object, painter, 5);
    for (size_t i = 0; i < p.size(); ++i) {
        marks.Outline.push_back(p[i]);
        marks.Handles.push_back({ p[i], pointSelected(object, i), false });
    }
    // The centre handle lies halfway between points 0 and 2, so it follows a turned text box,
    // where the middle of an upright view box need not.
    if (p.size() >= 3)
        marks.Handles.push_back({ (p[0] + p[2]) / 2, false, true });
}

void boxMarks(const TVecData& object, const TVecPainter& painter, const TVecPaintSettings& view,
    TSelectionMarks& marks)
{
    QRect box = painter.ViewBox(object);
    if (object.Kind == VecPlainText) {
        // The turned font's height widens the box on the view, at the view's zoom.
        const double a = object.Font.lfEscapement * 2 * M_PI / 3600;
        // The product is taken in 64 bits so that a large height or zoom does not overflow, and
        // the divisor is at least 1. The division is a whole-number one: height 15 at zoom 3 to 2
        // gives 22.
        const double h = double(int64_t(object.Font.lfHeight) * view.ZoomIn / std::max<int32_t>(view.ZoomOut, 1));
        if (a < M_PI / 2 || (a > M_PI && a < 3 * M_PI / 2)) {
            box.setLeft(box.left() - int(std::sin(a) * h));
            box.setRight(box.right() + int(std::sin(a) * h));
        } else {
            box.setTop(box.top() - int(std::cos(a) * h));
            box.setBottom(box.bottom() + int(std::cos(a) * h));
        }
    }
    marks.Box = box;
    // QRect's right and bottom lie one pixel inside the true edges, so the handles on those sides
    // are moved out by one.
    const QPoint corners[] = { box.topLeft(), box.topRight() + QPoint(1, 0), box.bottomLeft() + QPoint(0, 1),
        box.bottomRight() + QPoint(1, 1) };
    for (const QPoint& c : corners)
        marks.Handles.push_back({ c, false, false });
    marks.Handles.push_back({ centreOf(box), false, true });
}

void drawMarks(QPainter& painter, const TSelectionMarks& marks)
{
    if (marks.Bezier && marks.Outline.size() >= 4) {
        QPainterPath path(marks.Outline[0]);
        // Each segment takes two control points and an end point, starting from where the last one
        // ended. Leftover points that do not make up a full segment are not drawn.
        for (size_t i = 1; i + 2 < marks.Outline.size(); i += 3)
            path.cubicTo(marks.Outline[i], marks.Outline[i + 1], marks.Outline[i + 2]);
        painter.drawPath(path);
    } else if (marks.Outline.size() >= 2)
        painter.drawPolyline(marks.Outline.data(), int(marks.Outline.size()));
    // Curves and path texts leave Box null, which keeps a stray rectangle out of the picture.
    if (!marks.Box.isNull())
        painter.drawRect(marks.Box);
    for (const auto& [from, to] : marks.HandleLines)
        painter.drawLine(from, to);
    for (const TSelectionHandle& h : marks.Handles) {
        painter.drawRect(QRect(h.At - QPoint(3, 3), QSize(6, 6)));
        if (h.Inner)
            painter.drawRect(QRect(h.At - QPoint(2, 2), QSize(4, 4)));
    }
}

const TVecData* followedPath(const TVecData& text)
{
    return text.Kind == VecPathText && text.Words ? text.Words->Path : nullptr;
}

} // namespace

QColor SelectionColorOf(uint32_t colorRef)
{
    // 0xFFFF00 gives red 0, green 255 and blue 255.
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

QColor OverlayColor(const TSelectionView& view)
{
    const TVecPaintSettings& s = view.Settings;
    if (!s.Palette)
        return view.Color;
    // A 256-colour view takes palette indices, as the objects under the
    // overlay do.
    const QColor c = view.Color;
    // The matcher takes blue first and red last. The index goes into all three channels, so entry
    // 12 becomes the colour (12, 12, 12).
    const int index = gdi::PaletteMatcher::nearestIn(s.Palette, s.PaletteCount, c.blue(), c.green(), c.red());
    return QColor(index, index, index);
}

namespace {

TSelectionMarks marksOf(const TVecData& object, const TVecPainter& painter, const TVecPaintSettings& view)
{
    TSelectionMarks marks;
    if (object.IsCurve())
        curveMarks(object, painter, marks);
    else if (object.Kind == VecPathText) {
        if (!followedPath(object))
            textBoxMarks(object, painter, marks);
    } else
        boxMarks(object, painter, view, marks);
    return marks;
}

} // namespace

TSelectionMarks SelectionMarksOf(const TVecData& object, const TVecPaintSettings& settings)
{
    // The painter is only asked for mappings here.
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter mapOnly(&scratch);
    return marksOf(object, TVecPainter(mapOnly, settings), settings);
}

void DrawSelectionOverlay(QPainter& painter, const TVecList& list, const TSelectionView& view)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(OverlayColor(view), 1));
    painter.setBrush(Qt::NoBrush);
    TVecPainter mapper(painter, view.Settings);
    for (size_t index = 0; index < list.size(); ++index) {
        const TVecData& object = *list[index];
        if (!object.IsOnLayer(view.LayerKey))
            continue;
        const TVecData* shown = &object;
        // The text being edited is marked even when not selected if it follows a path, and then
        // the path's marks are shown in its place. A free text needs its own selection, and an
        // object of another kind at this index gets no marks.
        if (view.TextEditing && int32_t(index) == view.EditTextIndex) {
            if (object.Kind != VecPathText || (!object.Selected && !followedPath(object)))
                continue;
            if (followedPath(object))
                shown = followedPath(object);
        } else if (!object.Selected)
            continue;
        // The test uses the listed object, not the path shown for it, so an edited text is judged
        // by its path's widened box.
        if (!view.Settings.MovingSelection
            && OutsideView(VisibilityBox(mapper, object), view.Width, view.Height))
            continue;
        // The turned outline of a free path text comes from DrawRotatePreview, so the unturned one
        // is held back.
        if (shown->Kind == VecPathText && !followedPath(*shown) && view.RotatePreviewOn)
            continue;
        drawMarks(painter, marksOf(*shown, mapper, view.Settings));
    }
    painter.restore();
}

QPoint RotatedPoint(const QPointF& point, const QPoint& centre, double angle)
{
    const double dx = std::trunc(point.x()) - centre.x();
    // The y difference is taken upwards so that a positive angle turns counter-clockwise. Point
    // (10, 0) turned a quarter about (0, 0) becomes (0, -10), straight above the centre.
    const double dy = centre.y() - std::trunc(point.y());
    const double x = centre.x() + std::cos(-angle) * dx + std::sin(-angle) * dy;
    const double y = centre.y() - (std::cos(-angle) * dy - std::sin(-angle) * dx);
    return QPoint(int(std::trunc(x)), int(std::trunc(y)));
}

namespace {

void turnGlyphs(TVecData& text, const QPoint& centre, double angle)
{
    if (!text.Words)
        return;
    const double c = std::cos(angle), s = std::sin(angle);
    for (int l = 0; l < text.Words->LineCount(); ++l)
        for (auto& g : text.Words->GetLine(l)->Glyphs) {
            // Both differences are taken before PathX and PathY are overwritten, as each new
            // coordinate needs both old ones. The formula is that of RotatedPoint without its
            // truncation.
            const double dx = g->PathX - centre.x(), dy = centre.y() - g->PathY;
            g->PathX = centre.x() + std::cos(-angle) * dx + std::sin(-angle) * dy;
            g->PathY = centre.y() - (std::cos(-angle) * dy - std::sin(-angle) * dx);
            // Directions turn by the same angle but without the centre: a tangent of (1, 0) turned
            // a quarter becomes (0, -1), which points up the screen.
            const double tx = g->TangentX, ty = g->TangentY;
            g->TangentX = c * tx + s * ty;
            g->TangentY = -s * tx + c * ty;
            const double nx = g->NormalX, ny = g->NormalY;
            g->NormalX = c * nx + s * ny;
            g->NormalY = -s * nx + c * ny;
        }
}

} // namespace

void DrawRotatePreview(QPainter& painter, TVecList& list, const TSelectionView& view, const QRect& box, double angle,
    const std::function<void(TVecData&)>& layout)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(OverlayColor(view), 2));
    painter.setBrush(Qt::NoBrush);
    const QPoint centre((box.left() + box.right() + 1) / 2, (box.top() + box.bottom() + 1) / 2);
    TVecPainter mapper(painter, view.Settings);
    for (auto& each : list) {
        TVecData& object = *each;
        if (!object.Selected || !object.IsOnLayer(view.LayerKey))
            continue;
        if (object.Kind == VecPlainText) {
            // The loss of selection outlasts the preview, and no outline is drawn for the text.
            object.Selected = 0;
            continue;
        }
        if (!object.IsCurve() && object.Kind != VecPathText)
            continue;
        // The layout has to come before the turn. turnGlyphs changes the glyphs in place, so
        // without fresh positions the turns of repeated calls would add up.
        if (object.PathOwner) {
            if (layout)
                layout(*object.PathOwner);
            turnGlyphs(*object.PathOwner, centre, angle);
        }
        const size_t count = object.IsCurve() ? size_t(3 * std::max(0, object.Count) + 1) : 5;
        std::vector<QPoint> p;
        for (size_t i = 0; i < count && i < object.Points.size(); ++i) {
            // Points are turned in the object's own coordinates and mapped to the view afterwards,
            // so box must be given in those coordinates and not in view pixels.
            const QPointF mapped = mapper.MapPoint(object, QPointF(RotatedPoint(object.Points[i], centre, angle)));
            p.emplace_back(int(mapped.x()), int(mapped.y()));
        }
        if (object.Closed && !p.empty())
            p.back() = p.front();
        TSelectionMarks marks;
        marks.Bezier = object.Kind == VecBezier;
        // Only the corners 0 to Count belong to the poly-line: a Count of 2 keeps 3 of the 7
        // points collected.
        if (object.Kind == VecPolyLine)
            marks.Outline.assign(p.begin(), p.begin() + std::min(p.size(), size_t(object.Count) + 1));
        else
            marks.Outline = p;
        drawMarks(painter, marks);
    }
    painter.restore();
}
