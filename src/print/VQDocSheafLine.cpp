/*
 * Draws an annotation line and lets it be dragged as a whole or by either end. First and Second
 * hold the settled ends, TrackPoints the ends during a drag. BeginTrack copies the settled ends,
 * Track changes just the copies and TrackRect according to HandleCode, and EndTrack writes them
 * back and brings Rect in line.
 */
#include "print/VQDocSheafLine.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"
#include "print/VQDocArrow.h"

VQDocSheafLine::VQDocSheafLine(VQDocObject* owner, uint8_t style, uint32_t color, TDocPoint first, TDocPoint second,
    const TDocRect& rect)
    : VQDocElement(owner, dkSheafLine, rect), LineStyle(style), First(first), Second(second), LineColor(color)
{
    // A selected line is painted from TrackPoints, so they must match the ends even before the
    // first drag. Only the first two entries are used for a line.
    TrackPoints = { first, second, TDocPoint {} };
}

void VQDocSheafLine::DrawTracking(QPainter& dc, const ViewStatus& view)
{
    const TDocPoint a = view.ToScreen(TrackPoints[0]);
    const TDocPoint b = view.ToScreen(TrackPoints[1]);
    DrawInvertLine(dc, { a.x, a.y }, { b.x, b.y });
}

void VQDocSheafLine::PaintContent(VQDocObject*, QPainter& dc, int, bool selected, bool, const ViewStatus& view)
{
    const ViewStatus one = view.AtOneToOne();
    if (Tracking()) {
        DrawTracking(dc, one);
        return;
    }
    if (selected) {
        DrawTracking(dc, one);
        for (int i = 0; i < 2; ++i) {
            const TDocPoint m = ViewPoint(view, TrackPoints[size_t(i)]);
            DrawHandleMark(dc, m.x, m.y);
        }
        return;
    }
    const QColor c = DocColor(LineColor);
    const TDocPoint a = ViewPoint(view, First);
    const TDocPoint b = ViewPoint(view, Second);
    // Style 0 and any unknown style give a plain solid line.
    switch (LineStyle) {
    case 1: DrawLine(dc, a, b, c, 1, Qt::DashLine); break;
    case 2: DrawLine(dc, a, b, c, 3); break;
    default: DrawLine(dc, a, b, c); break;
    }
}

uint8_t VQDocSheafLine::HitHandle(int32_t x, int32_t y)
{
    // A 4-pixel window, both bounds left out.
    const auto at = [&](TDocPoint p) { return p.x - 2 < x && x < p.x + 3 && p.y - 2 < y && y < p.y + 3; };
    // For a point at x 50 the window accepts 49 to 52. Where the windows of both ends overlap, the
    // first end is taken.
    if (at(First))
        return hcFirstPoint;
    if (at(Second))
        return hcSecondPoint;
    return PtIn(x, y) ? hcMove : hcNone;
}

void VQDocSheafLine::BeginTrack(int32_t x, int32_t y)
{
    TrackPoints = { First, Second, TDocPoint {} };
    TrackRect = Rect;
    // Track measures a move from this point.
    DownPoint = { x, y };
}

void VQDocSheafLine::Track(int32_t x, int32_t y)
{
    switch (HandleCode) {
    case hcMove: {
        // The shift is counted from the point where the button went down and applied to the
        // settled ends, so repeated calls do not add up.
        const int32_t dx = x - DownPoint.x, dy = y - DownPoint.y;
        TrackPoints[0] = { First.x + dx, First.y + dy };
        TrackPoints[1] = { Second.x + dx, Second.y + dy };
        TrackRect = Rect.Offset(dx, dy);
        return;
    }
    case hcFirstPoint: TrackPoints[0] = { x, y }; break;
    case hcSecondPoint: TrackPoints[1] = { x, y }; break;
    default: return;
    }
    // Taken from both points afresh, so one end may be dragged past the other.
    TrackRect = BoundsOf(TrackPoints.data(), 2);
}

void VQDocSheafLine::EndTrack()
{
    switch (HandleCode) {
    case hcMove:
        First = TrackPoints[0], Second = TrackPoints[1];
        Rect = TrackRect;
        break;
    case hcFirstPoint: First = TrackPoints[0]; break;
    case hcSecondPoint: Second = TrackPoints[1]; break;
    default: break;
    }
    // A move has already shifted the rectangle as a whole; a dragged end changes its shape, so it
    // is rebuilt from the two points.
    if (HandleCode == hcFirstPoint || HandleCode == hcSecondPoint) {
        const TDocPoint points[2] = { First, Second };
        Rect = BoundsOf(points, 2);
    }
    // An exactly horizontal or vertical line has ends that span no height or width. Only Rect is
    // passed here, so the ends themselves stay put.
    KeepMinimumSize(Rect);
}

bool VQDocSheafLine::LoadFromFile(TFstReader& file, uint32_t)
{
    LineStyle = file.u8();
    LineColor = file.u32();
    First = file.point();
    Second = file.point();
    // Keeps the tracking copies equal to the loaded ends, which the painting of a selected line
    // relies on.
    TrackPoints = { First, Second, TDocPoint {} };
    return file.ok();
}

bool VQDocSheafLine::SaveToFile(TFstWriter& file)
{
    file.u8(LineStyle);
    file.u32(LineColor);
    file.point(First);
    file.point(Second);
    return file.ok();
}
