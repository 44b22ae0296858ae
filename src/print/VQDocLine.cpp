/*
 * Draws a straight rule taken from the element's rectangle. Direction chooses the top edge, the
 * left edge or the diagonal, and LineStyle chooses how it is drawn. Marks, hit test and tracking
 * line follow the same choice of edge, so a change to one has to be carried into the others. The
 * right or bottom side of the rectangle then matters only as the end of the line.
 */
#include "print/VQDocLine.h"

#include "print/DocDraw.h"
#include "print/DocFile.h"

VQDocLine::VQDocLine(VQDocObject* owner, uint8_t direction, uint8_t style, uint32_t color, const TDocRect& rect)
    : VQDocElement(owner, dkLine, rect), Direction(direction), LineColor(color), LineStyle(style)
{
}

void VQDocLine::drawLine(QPainter& dc, const TDocRect& r) const
{
    // A style outside 1 to 3 draws nothing at all.
    if (LineStyle < 1 || LineStyle > 3)
        return;
    const QColor c = DocColor(LineColor);
    const int width = LineStyle == 3 ? 3 : 1;
    const bool twin = LineStyle == 2;
    switch (Direction) {
    case 0:
        if (twin) {
            // The two strokes lie 2 units to either side of the edge: with Top 100 they run at 98
            // and 102, so the upper one falls outside the rectangle.
            DrawLine(dc, { r.Left, r.Top - 2 }, { r.Right, r.Top - 2 }, c);
            DrawLine(dc, { r.Left, r.Top + 2 }, { r.Right, r.Top + 2 }, c);
        } else {
            DrawLine(dc, { r.Left, r.Top }, { r.Right, r.Top }, c, width);
        }
        break;
    case 1:
        if (twin) {
            DrawLine(dc, { r.Left - 2, r.Top }, { r.Left - 2, r.Bottom }, c);
            DrawLine(dc, { r.Left + 2, r.Top }, { r.Left + 2, r.Bottom }, c);
        } else {
            DrawLine(dc, { r.Left, r.Top }, { r.Left, r.Bottom }, c, width);
        }
        break;
    case 2:
        if (!twin)
            DrawLine(dc, { r.Left, r.Top }, { r.Right, r.Bottom }, c, width);
        break;
    default:
        break;
    }
}

void VQDocLine::PaintPage(QPainter& dc) { drawLine(dc, PageRect()); }

void VQDocLine::PaintDesign(QPainter& dc, const ViewStatus& view, bool selected)
{
    if (PaintDesignFrame(dc, view, selected))
        drawLine(dc, ViewRect(view));
}

void VQDocLine::DrawMarks(QPainter& dc, const TDocRect& r)
{
    // These marks stand where HitHandle looks for the ends, so both must change together.
    if (Direction == 0) {
        DrawHandleMark(dc, r.Left, r.Top);
        DrawHandleMark(dc, r.Right, r.Top);
    } else if (Direction == 1) {
        DrawHandleMark(dc, r.Left, r.Top);
        DrawHandleMark(dc, r.Left, r.Bottom);
    } else {
        DrawEightMarks(dc, r);
    }
}

uint8_t VQDocLine::HitHandle(int32_t x, int32_t y)
{
    // A handle needs both coordinates to be near. On a line so short that the end windows overlap,
    // the left end is found first, as is the top end of a vertical line.
    if (Direction == 0 && InHandleWindow(Rect.Top, y)) {
        if (InHandleWindow(Rect.Left, x))
            return hcLeft;
        if (InHandleWindow(Rect.Right, x))
            return hcRight;
    } else if (Direction == 1 && InHandleWindow(Rect.Left, x)) {
        if (InHandleWindow(Rect.Top, y))
            return hcTop;
        if (InHandleWindow(Rect.Bottom, y))
            return hcBottom;
    } else if (Direction == 2) {
        // A code of zero means that none of the eight handles was hit, and the test goes on to the
        // move case.
        if (const uint8_t code = HitEightHandles(Rect, x, y))
            return code;
    }
    // Reached when no end was hit: a point on the element still moves it as a whole.
    return PtIn(x, y) ? hcMove : hcNone;
}

void VQDocLine::DrawTracking(QPainter& dc, const ViewStatus& view)
{
    // Horizontal and vertical lines show just the line while dragged; other directions use the
    // tracking of the base class.
    const TDocRect& t = TrackRect;
    const TDocPoint a = view.ToScreen({ t.Left, t.Top });
    if (Direction == 0) {
        const TDocPoint b = view.ToScreen({ t.Right, t.Top });
        DrawInvertLine(dc, { a.x, a.y }, { b.x, b.y });
    } else if (Direction == 1) {
        const TDocPoint b = view.ToScreen({ t.Left, t.Bottom });
        DrawInvertLine(dc, { a.x, a.y }, { b.x, b.y });
    } else {
        VQDocElement::DrawTracking(dc, view);
    }
}

bool VQDocLine::LoadFromFile(TFstReader& file, uint32_t)
{
    // The fields are read in the order SaveToFile writes them; the rectangle is not among them and
    // comes from whoever creates the element.
    Direction = file.u8();
    LineColor = file.u32();
    LineStyle = file.u8();
    return file.ok();
}

bool VQDocLine::SaveToFile(TFstWriter& file)
{
    file.u8(Direction);
    file.u32(LineColor);
    file.u8(LineStyle);
    return file.ok();
}
