/*
 * Gives the elements their shared geometry, hit testing and dragging. A drag runs from HitHandle
 * through BeginTrack and repeated MoveTrack calls to EndTrack, with the caller setting HandleCode.
 * Until EndTrack, changes go to TrackRect alone, so Rect stays the fixed starting point. Painting
 * goes through PageRect and ViewRect, which add the parent's origin and then subtract the view's.
 */
#include "print/VQDocElement.h"

#include "print/DocDraw.h"

#include <QPainter>

VQDocElement::VQDocElement(VQDocObject* owner, uint8_t kind, const TDocRect& rect) : Kind(kind)
{
    Parent = owner;
    Rect = rect;
    TrackRect = rect;
}

// Picks the row by y first, then the column by x. With Left 10 and Right 50 the middle is 30, so
// the top handle answers to x from 28 to 32. In a very small rectangle the windows overlap and the
// earlier test wins: top before bottom, left before right, corners before middles.
uint8_t HitEightHandles(const TDocRect& r, int32_t x, int32_t y)
{
    const int32_t mx = (r.Left + r.Right) / 2;
    const int32_t my = (r.Top + r.Bottom) / 2;
    if (InHandleWindow(r.Top, y)) {
        if (InHandleWindow(r.Left, x))
            return hcTopLeft;
        if (InHandleWindow(r.Right, x))
            return hcTopRight;
        if (InHandleWindow(mx, x))
            return hcTop;
    } else if (InHandleWindow(r.Bottom, y)) {
        if (InHandleWindow(r.Left, x))
            return hcBottomLeft;
        if (InHandleWindow(r.Right, x))
            return hcBottomRight;
        if (InHandleWindow(mx, x))
            return hcBottom;
    } else if (InHandleWindow(my, y)) {
        if (InHandleWindow(r.Left, x))
            return hcLeft;
        if (InHandleWindow(r.Right, x))
            return hcRight;
    }
    return hcNone;
}

bool VQDocElement::PtIn(int32_t x, int32_t y)
{
    // All four edges count as inside.
    return Rect.Left <= x && x <= Rect.Right && Rect.Top <= y && y <= Rect.Bottom;
}

uint8_t VQDocElement::HitHandle(int32_t x, int32_t y)
{
    // Handles go first because their windows overlap the inside and reach 2 units beyond the
    // edges; a point on none of them moves the element if it is inside.
    if (const uint8_t code = HitEightHandles(Rect, x, y))
        return code;
    return PtIn(x, y) ? hcMove : hcNone;
}

void VQDocElement::Track(int32_t x, int32_t y)
{
    // Starting again from Rect keeps steps from adding up: pressed at x 120 and now at 135, a move
    // is 15 from the original place, however many calls came between.
    TrackRect = Rect;
    TDocRect& t = TrackRect;
    switch (HandleCode) {
    case hcTopLeft: t.Left = x, t.Top = y; break;
    case hcTop: t.Top = y; break;
    case hcTopRight: t.Top = y, t.Right = x; break;
    case hcLeft: t.Left = x; break;
    case hcRight: t.Right = x; break;
    case hcBottomLeft: t.Left = x, t.Bottom = y; break;
    case hcBottom: t.Bottom = y; break;
    case hcBottomRight: t.Right = x, t.Bottom = y; break;
    case hcMove: t = Rect.Offset(x - DownPoint.x, y - DownPoint.y); break;
    default: break;
    }
}

void VQDocElement::BeginTrack(int32_t x, int32_t y)
{
    DownPoint = { x, y };
    TrackRect = Rect;
}

void VQDocElement::MoveTrack(QPainter& dc, const ViewStatus& view, int32_t x, int32_t y)
{
    // The band is overlay state now: the view repaints, so only the tracked
    // shape changes here.
    (void)dc;
    (void)view;
    Track(x, y);
}

void VQDocElement::EndTrack()
{
    // Relies on the handle codes from hcTopLeft to hcMove being consecutive. HandleCode is not
    // cleared here, so Tracking() stays true until the caller resets it.
    if (HandleCode >= hcTopLeft && HandleCode <= hcMove)
        Rect = TrackRect;
}

void VQDocElement::DrawTracking(QPainter& dc, const ViewStatus& view)
{
    const TDocRect& t = TrackRect;
    const TDocPoint a = view.ToScreen({ t.Left, t.Top });
    // Right and Bottom are inclusive, so the outer corner lies one unit further before scaling.
    const TDocPoint b = view.ToScreen({ t.Right + 1, t.Bottom + 1 });
    DrawInvertFrame(dc, QPoint(a.x, a.y), QPoint(b.x, b.y));
}

void VQDocElement::DrawMarks(QPainter& dc, const TDocRect& rect) { DrawEightMarks(dc, rect); }

bool VQDocElement::PaintDesignFrame(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (Tracking()) {
        DrawTracking(dc, view.AtOneToOne());
        return false;
    }
    const TDocRect r = ViewRect(view);
    if (selected) {
        DrawDashedFrame(dc, r);
        DrawMarks(dc, r);
    } else {
        DrawDashedFrame(dc, r);
    }
    return true;
}

void VQDocElement::DrawOwnBorder(QPainter& dc, const TDocRect& rect) const
{
    DrawBorder(dc, BorderStyle, BorderColor, rect);
}

TDocRect VQDocElement::PageRect() const
{
    // Adds the direct parent's origin and no further ancestor's.
    if (Parent)
        return Rect.Offset(Parent->Rect.Left, Parent->Rect.Top);
    return Rect;
}

// With Rect.Left 10, the parent at 100 and PosX 30, the left edge comes out at 80.
TDocRect VQDocElement::ViewRect(const ViewStatus& view) const { return PageRect().Offset(-view.PosX, -view.PosY); }

TDocPoint VQDocElement::ViewPoint(const ViewStatus& view, TDocPoint p) const
{
    if (Parent)
        p = { p.x + Parent->Rect.Left, p.y + Parent->Rect.Top };
    return { p.x - view.PosX, p.y - view.PosY };
}
