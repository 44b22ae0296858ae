/*
 * Draws and edits an arrow given by two points, or three when bent, with a multi-line label beside
 * it. First, Second and Third hold the stored shape, while TrackPoints is a working copy that a
 * drag changes and the selected outline is drawn from. HitHandle tells which point was hit,
 * BeginTrack refreshes the copy, Track moves it, and EndTrack writes it back and recomputes Rect.
 * Track and EndTrack act on HandleCode, so it must name the grabbed handle before they run.
 */
#include "print/VQDocArrow.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <QStringList>
#include <cmath>

VQDocArrow::VQDocArrow(VQDocObject* owner, uint8_t mode, const TDocRect& rect, TDocPoint first, TDocPoint second,
    TDocPoint third, uint8_t align, const QByteArray& text, uint32_t color)
    : VQDocText(owner, dkArrow, rect, align), First(first), Third(third), Second(second), ArrowMode(mode),
      ArrowColor(color)
{
    Texts[0] = text;
    TrackPoints = { first, second, third };
}

// The tip is p; the base lies 6 back toward q and reaches 3 to each side. The upright case comes
// first because it also keeps the slope below from dividing by zero. If p equals q, s is -6 and
// the head points down.
void ArrowHeadCorners(TDocPoint p, TDocPoint q, TDocPoint& a, TDocPoint& b)
{
    if (p.x == q.x) {
        const int32_t s = q.y > p.y ? 6 : -6;
        a = { p.x - 3, p.y + s };
        b = { p.x + 3, p.y + s };
        return;
    }
    if (p.y == q.y) {
        const int32_t s = q.x > p.x ? 6 : -6;
        a = { p.x + s, p.y - 3 };
        b = { p.x + s, p.y + 3 };
        return;
    }
    // The y difference is reversed because y grows downward. For p (0, 0) and q (30, 40) the
    // cosine is 0.6 and the sine -0.8, so the base centre is (3.6, 4.8) and b is cut to (1, 6).
    const double angle = std::atan(double(p.y - q.y) / double(q.x - p.x));
    const double dir = q.x > p.x ? 1 : -1;
    const double bx = p.x + dir * 6 * std::cos(angle);
    const double by = p.y - dir * 6 * std::sin(angle);
    const double sx = 3 * std::sin(angle);
    const double sy = 3 * std::cos(angle);
    a = { int32_t(bx - sx), int32_t(by - sy) };
    b = { int32_t(bx + sx), int32_t(by + sy) };
}

void KeepMinimumSize(TDocRect& r)
{
    if (r.Width() < 8)
        r.Left -= 5, r.Right += 5;
    if (r.Height() < 8)
        r.Top -= 5, r.Bottom += 5;
}

// Needs at least one point, as p[0] is read whatever the count.
TDocRect BoundsOf(const TDocPoint* p, int count)
{
    TDocRect r { p[0].x, p[0].y, p[0].x, p[0].y };
    for (int i = 1; i < count; ++i) {
        r.Left = std::min(r.Left, p[i].x);
        r.Top = std::min(r.Top, p[i].y);
        r.Right = std::max(r.Right, p[i].x);
        r.Bottom = std::max(r.Bottom, p[i].y);
    }
    return r;
}

namespace {

QPoint qp(TDocPoint p) { return { p.x, p.y }; }

void drawHead(QPainter& dc, TDocPoint p, TDocPoint q)
{
    TDocPoint a, b;
    ArrowHeadCorners(p, q, a, b);
    dc.drawPolygon(QPolygon({ qp(p), qp(a), qp(b) }));
}

void drawTick(QPainter& dc, TDocPoint at, TDocPoint p1, TDocPoint p2, const QColor& c)
{
    TDocPoint a, b;
    if (p1.x == p2.x) {
        a = { at.x - 10, at.y }, b = { at.x + 10, at.y };
    } else if (p1.y == p2.y) {
        a = { at.x, at.y - 10 }, b = { at.x, at.y + 10 };
    } else {
        // The tick runs 10 to each side of the point, square to the shaft. For p1 (0, 0) and p2
        // (30, 40) the slope is negative, so the offset is (-8, 6), at right angles to the shaft.
        const double slope = double(p1.y - p2.y) / double(p2.x - p1.x);
        const double angle = std::atan(slope);
        double dx = std::abs(std::sin(angle)) * 10;
        const double dy = std::abs(std::cos(angle)) * 10;
        if (slope < 0)
            dx = -dx;
        a = { int32_t(at.x - dx), int32_t(at.y - dy) };
        b = { int32_t(at.x + dx), int32_t(at.y + dy) };
    }
    DrawLine(dc, a, b, c);
}

} // namespace

void VQDocArrow::DrawTracking(QPainter& dc, const ViewStatus& view)
{
    for (int i = 0; i + 1 < pointCount(); ++i) {
        const TDocPoint a = view.ToScreen(TrackPoints[size_t(i)]);
        const TDocPoint b = view.ToScreen(TrackPoints[size_t(i) + 1]);
        DrawInvertLine(dc, qp(a), qp(b));
    }
}

void VQDocArrow::PaintContent(VQDocObject*, QPainter& dc, int language, bool selected, bool, const ViewStatus& view)
{
    const ViewStatus one = view.AtOneToOne();
    // A drag shows the moving outline alone, without heads or label.
    if (Tracking()) {
        DrawTracking(dc, one);
        return;
    }
    const TDocPoint p1 = ViewPoint(view, First);
    const TDocPoint p2 = ViewPoint(view, Second);
    const TDocPoint p3 = ViewPoint(view, Third);
    if (selected) {
        DrawTracking(dc, one);
        for (int i = 0; i < pointCount(); ++i) {
            const TDocPoint m = ViewPoint(view, TrackPoints[size_t(i)]);
            DrawHandleMark(dc, m.x, m.y);
        }
        drawLabel(dc, language, p1, p2, p3);
        return;
    }
    const QColor c = DocColor(ArrowColor);
    DrawLine(dc, p1, p2, c);
    if (ArrowMode == 6)
        DrawLine(dc, p2, p3, c);
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(QPen(c, 1));
    dc.setBrush(c);
    drawHead(dc, p1, p2);
    if (ArrowMode >= 1 && ArrowMode <= 5)
        drawHead(dc, p2, p1);
    dc.restore();
    if (ArrowMode >= 1 && ArrowMode <= 5) {
        drawTick(dc, p1, p1, p2, c);
        drawTick(dc, p2, p1, p2, c);
    }
    drawLabel(dc, language, p1, p2, p3);
}

void VQDocArrow::drawLabel(QPainter& dc, int language, TDocPoint p1, TDocPoint p2, TDocPoint p3) const
{
    const QByteArray text = TextOf(language);
    if (text.isEmpty())
        return;
    const TDocFont& font = DrawFont();
    const QFont qfont = font.ToQFont();
    const QFontMetrics metrics(qfont);
    const int h = metrics.height();
    const QStringList lines = DocLines(SheetText(text));
    const int n = int(lines.size());
    int align = 1;  // 0 left, 1 centre, 2 right
    // Line k has its top at y - (o / v - k) * h, so o / v is the number of whole lines above y.
    // With o = n the block ends at y, with o = 0 it starts there. With v = 2 and three lines, 3 /
    // 2 gives 1: one line above y and two below.
    int x = p2.x, y = p2.y, o = n, v = 1;
    switch (ArrowMode) {
    case 0:
        // The label sits at the tail, Second, and runs away from the head; on an upright shaft it
        // is centred above or below the tail.
        align = p1.x == p2.x ? 1 : p1.x < p2.x ? 0 : 2;
        if (p1.x != p2.x) {
            // A single line is centred on the tail: o is 1 / 2 = 0 and the top lies half a line
            // above it.
            y -= h / 2;
            x += p1.x < p2.x ? 2 : -2;
            o = n / 2;
        } else if (p1.y < p2.y) {
            o = 0;
            y = p2.y + 2;
        }
        break;
    case 1: v = 2, x = (p1.x + p2.x) / 2, y = (p1.y + p2.y) / 2; break;
    case 2: x = (p1.x + p2.x) / 2, y = p2.y; break;
    case 3: x = (p1.x + p2.x) / 2, y = p2.y + 2, o = 0; break;
    case 4: align = 2, v = 2, x = p2.x - 2, y = (p1.y + p2.y - h) / 2; break;
    case 5: align = 0, v = 2, x = p2.x + 2, y = (p1.y + p2.y - h) / 2; break;
    // The text starts at the bend and runs toward Third, above the second leg.
    case 6: align = p2.x < p3.x ? 0 : 2; break;
    default: break;
    }
    dc.save();
    dc.setFont(qfont);
    dc.setPen(DocColor(font.Color));
    for (int k = 0; k < n; ++k) {
        const int w = metrics.horizontalAdvance(lines[k]);
        const int left = align == 0 ? x : align == 1 ? x - w / 2 : x - w;
        dc.drawText(left, y - (o / v - k) * h + metrics.ascent(), lines[k]);
    }
    dc.restore();
}

uint8_t VQDocArrow::HitHandle(int32_t x, int32_t y)
{
    const auto at = [&](TDocPoint p) { return InHandleWindow(p.x, x) && InHandleWindow(p.y, y); };
    // Where points coincide the first test wins, so First hides Third and Third hides Second.
    // Third counts only in mode 6; in other modes its value is not part of the shape.
    if (at(First))
        return hcFirstPoint;
    if (ArrowMode == 6 && at(Third))
        return hcThirdPoint;
    if (at(Second))
        return hcSecondPoint;
    return PtIn(x, y) ? hcMove : hcNone;
}

void VQDocArrow::BeginTrack(int32_t x, int32_t y)
{
    TrackPoints = { First, Second, Third };
    TrackRect = Rect;
    DownPoint = { x, y };
}

void VQDocArrow::Track(int32_t x, int32_t y)
{
    // Modes 2 and 3 let an end slide sideways only and modes 4 and 5 up and down only, so a drag
    // can't change the other coordinate.
    const auto setPoint = [&](TDocPoint& p) {
        if (ArrowMode == 2 || ArrowMode == 3)
            p.x = x;
        else if (ArrowMode == 4 || ArrowMode == 5)
            p.y = y;
        else
            p = { x, y };
    };
    switch (HandleCode) {
    case hcMove: {
        // The offset is applied to the stored points, not to the last tracked ones, so repeated
        // calls don't add up.
        const int32_t dx = x - DownPoint.x, dy = y - DownPoint.y;
        TrackPoints = { TDocPoint { First.x + dx, First.y + dy }, { Second.x + dx, Second.y + dy },
            { Third.x + dx, Third.y + dy } };
        TrackRect = Rect.Offset(dx, dy);
        return;
    }
    case hcFirstPoint: setPoint(TrackPoints[0]); break;
    case hcSecondPoint:
        setPoint(TrackPoints[1]);
        // Second and Third share one y after a drag of either, which keeps the second leg level.
        if (ArrowMode == 6)
            TrackPoints[2].y = y;
        break;
    case hcThirdPoint:
        TrackPoints[2] = { x, y };
        TrackPoints[1].y = y;
        break;
    default: return;
    }
    TrackRect = BoundsOf(TrackPoints.data(), pointCount());
}

void VQDocArrow::EndTrack()
{
    switch (HandleCode) {
    case hcMove:
        First = TrackPoints[0], Second = TrackPoints[1], Third = TrackPoints[2];
        Rect = TrackRect;
        break;
    case hcFirstPoint: First = TrackPoints[0]; break;
    case hcThirdPoint: Third = TrackPoints[2], Second = TrackPoints[1]; break;
    case hcSecondPoint:
        Second = TrackPoints[1];
        if (ArrowMode == 6)
            Third = TrackPoints[2];
        break;
    default: break;
    }
    // A dragged point changes the extent, so Rect is rebuilt from the stored points; a move has
    // only shifted it.
    if (HandleCode >= hcFirstPoint) {
        const TDocPoint points[3] = { First, Second, Third };
        Rect = BoundsOf(points, pointCount());
    }
    // A level or upright arrow has bounds with no height or width, so they are widened here.
    KeepMinimumSize(Rect);
}

bool VQDocArrow::LoadFromFile(TFstReader& file, uint32_t version)
{
    ReadTextPart(file);
    // Before version 6 there was one text, stored ahead of the colour; from 6 on all the texts
    // follow the points.
    if (version < 6)
        file.string(Texts[0]);
    ArrowColor = file.u32();
    ArrowMode = file.u8();
    First = file.point();
    Second = file.point();
    if (ArrowMode == 6)
        Third = file.point();
    if (version >= 6)
        for (QByteArray& text : Texts)
            file.string(text);
    // The selected outline is drawn from TrackPoints, so without this it would show the points
    // given to the constructor.
    TrackPoints = { First, Second, Third };
    return file.ok();
}

// Writes the version 6 layout; the order must match LoadFromFile, including Third being present in
// mode 6 only.
bool VQDocArrow::SaveToFile(TFstWriter& file)
{
    WriteTextPart(file);
    file.u32(ArrowColor);
    file.u8(ArrowMode);
    file.point(First);
    file.point(Second);
    if (ArrowMode == 6)
        file.point(Third);
    for (const QByteArray& text : Texts)
        file.string(text);
    return file.ok();
}
