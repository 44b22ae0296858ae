/*
 * Paints one small picture per view button with plain QPainter calls and hands it back as an icon.
 * ViewButtonGlyph passes DrawnGlyph a painting function, which runs drawView, and that picks the
 * drawing by the enum value. Shapes used by two buttons, such as the grid, the lens and the mirror
 * axis, have helpers of their own. Each drawing sets the pen and brush it needs, since the painter
 * keeps the last ones set.
 */
#include "viewer/ViewButtonGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

const QColor ViewInk(40, 40, 40);
const QColor ViewBlue(40, 80, 200);

QPen viewPen(qreal width = 1.0, const QColor& colour = ViewInk)
{
    return GlyphPen(width, colour);
}

void viewGrid(QPainter& p)
{
    p.setPen(viewPen(1.0, Qt::gray));
    // The lines fall at 2.5, 6.5, 10.5 and 14.5, so (6.5, 6.5) is a crossing; SnapGrid puts its
    // dot there and must move with this spacing.
    for (qreal i = 2.5; i < 15; i += 4) {
        p.drawLine(QPointF(i, 1.5), QPointF(i, 14.5));
        p.drawLine(QPointF(1.5, i), QPointF(14.5, i));
    }
}

void magnifier(QPainter& p, bool plus)
{
    p.setPen(viewPen(1.5));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(viewPen(1.3));
    // The level stroke alone reads as a minus; the plus adds the upright one.
    p.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
    if (plus)
        p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
}

void padlock(QPainter& p)
{
    p.setPen(viewPen(1.5));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse. It
    // ends at y = 6, half the height of its rectangle, where the two straight lines carry the
    // shackle down to the body at 7.5.
    p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 6), QPointF(4.5, 7.5));
    p.drawLine(QPointF(11.5, 6), QPointF(11.5, 7.5));
    p.setPen(viewPen());
    p.setBrush(QColor(230, 190, 30));
    p.drawRect(QRectF(2.5, 7.5, 11, 7));
}

// The dash-dot axis and a shape on each side of it.
void mirrorAxis(QPainter& p, bool vertical)
{
    p.save();
    // The turn maps (x, y) to (16 - y, x): the axis drawn at x = 8 comes out along y = 8, so one
    // set of coordinates serves both directions. The save and restore around it keep the turn from
    // later drawing.
    if (!vertical) {
        p.translate(16, 0);
        p.rotate(90);
    }
    QPen axis = viewPen(1.0, Qt::red);
    axis.setStyle(Qt::DashDotLine);
    p.setPen(axis);
    p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
    p.setPen(viewPen());
    p.setBrush(ViewBlue);
    p.drawPolygon(QPolygonF({ { 6, 4 }, { 6, 12 }, { 1.5, 12 } }));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({ { 10, 4 }, { 10, 12 }, { 14.5, 12 } }));
    p.restore();
}

void drawView(QPainter& p, TViewButtonGlyph glyph)
{
    using G = TViewButtonGlyph;
    switch (glyph) {
    case G::SnapGrid:  // a point caught on a grid crossing
        viewGrid(p);
        p.setPen(viewPen());
        p.setBrush(Qt::red);
        p.drawEllipse(QPointF(6.5, 6.5), 2.2, 2.2);
        break;
    case G::Grid:
        viewGrid(p);
        p.setPen(viewPen(0.8));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        break;
    case G::ZoomIn:
        magnifier(p, true);
        break;
    case G::ZoomOut:
        magnifier(p, false);
        break;
    case G::Ruler:  // a ruler with its marks
        p.setPen(viewPen());
        p.setBrush(QColor(240, 220, 150));
        p.drawRect(QRectF(0.5, 5.5, 15, 6));
        // Seven marks from x = 2.5 to 14.5, two apart; the even ones are long (down to 9), the odd
        // ones short (down to 7.5).
        for (int i = 0; i < 7; ++i)
            p.drawLine(QPointF(2.5 + 2 * i, 5.5), QPointF(2.5 + 2 * i, i % 2 ? 7.5 : 9));
        break;
    case G::Protect: {  // a shield
        QPainterPath shield(QPointF(8, 1.5));
        shield.lineTo(14, 3.5);
        shield.cubicTo(QPointF(14, 10), QPointF(11, 13), QPointF(8, 14.5));
        shield.cubicTo(QPointF(5, 13), QPointF(2, 10), QPointF(2, 3.5));
        shield.closeSubpath();
        p.setPen(viewPen());
        p.setBrush(QColor(80, 160, 90));
        p.drawPath(shield);
        break;
    }
    case G::MaskArea: {  // a hatched, masked area
        p.setPen(viewPen());
        p.setBrush(QBrush(QColor(200, 60, 160), Qt::BDiagPattern));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
        break;
    }
    case G::MaskShow: {  // an eye
        QPainterPath eye(QPointF(1, 8));
        // A quadratic curve goes only halfway to its control point, so the lids reach y = 4.5 and
        // 11.5, leaving room for the pupil from 5.5 to 10.5.
        eye.quadTo(QPointF(8, 1), QPointF(15, 8));
        eye.quadTo(QPointF(8, 15), QPointF(1, 8));
        p.setPen(viewPen());
        p.setBrush(Qt::white);
        p.drawPath(eye);
        p.setBrush(QColor(200, 60, 160));
        p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        break;
    }
    case G::AutoRepeatView:  // the repeat seen as tiles
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                const QRectF tile(1 + 7 * x, 1 + 7 * y, 7, 7);
                p.fillRect(tile, (x + y) % 2 ? QColor(250, 230, 160) : QColor(220, 235, 250));
                p.setPen(Qt::NoPen);
                p.setBrush(ViewBlue);
                p.drawEllipse(tile.center(), 1.8, 1.8);
            }
        // The frame comes after the tiles, whose fills would otherwise cover its inner half; the
        // loop left no pen set.
        p.setPen(viewPen(0.8));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, 1, 14, 14));
        break;
    case G::CrossLine:  // lines across the whole picture
        p.setPen(viewPen(1.0, Qt::red));
        p.drawLine(QPointF(6.5, 0.5), QPointF(6.5, 15.5));
        p.drawLine(QPointF(0.5, 9.5), QPointF(15.5, 9.5));
        p.setPen(viewPen(0.8));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(6.5, 9.5), 2.5, 2.5);
        break;
    case G::VerticalAxis:
        mirrorAxis(p, true);
        break;
    case G::HorizontalAxis:
        mirrorAxis(p, false);
        break;
    case G::AxisLock:
        padlock(p);
        break;
    }
}

} // namespace

QIcon ViewButtonGlyph(TViewButtonGlyph glyph)
{
    // The glyph is captured by value, so the painting function does not depend on this call's
    // argument staying alive.
    return DrawnGlyph([glyph](QPainter& p) { drawView(p, glyph); });
}
