/*
 * Draws the icons of the type and bend buttons with QPainter calls on a 16 x 16 grid. Each public
 * function hands DrawnGlyph a lambda that paints one picture, chosen by the captured number or
 * kind. The type pictures mostly reuse one flag, passed through a transform about the grid's
 * centre, with a dashed axis or a turning arrow added over it.
 */
#include "selection/MoveCopyGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace {

// A flag on a pole within the 16 x 16 grid, mirrored or turned by `turn`.
void flag(QPainter& p, const QTransform& turn, const QColor& colour)
{
    // Save and restore keep the transform, pen and brush inside this call, so an axis or arrow
    // drawn afterwards is not mirrored or turned too.
    p.save();
    // The true combines the turn with the transform the painter already has instead of replacing
    // it.
    p.setTransform(turn, true);
    p.setPen(GlyphPen(1.2, glyph_colour::Ink));
    p.drawLine(QPointF(4, 2), QPointF(4, 14));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({ { 4, 2.5 }, { 12, 5 }, { 4, 8 } }));
    p.restore();
}

// QTransform applies the last call first: centre to origin, scale, rotate, then back. With sx = -1
// the pole at x = 4 goes to -4, then 4, then 12.
QTransform about(qreal sx, qreal sy, qreal degrees = 0)
{
    QTransform t;
    t.translate(8, 8);
    t.rotate(degrees);
    t.scale(sx, sy);
    t.translate(-8, -8);
    return t;
}

void axis(QPainter& p, QPointF from, QPointF to)
{
    QPen pen = GlyphPen(1.0, glyph_colour::Blue);
    pen.setDashPattern({ 2, 2 });
    p.setPen(pen);
    p.drawLine(from, to);
}

void turnArrow(QPainter& p)
{
    p.setPen(GlyphPen(1.2, glyph_colour::Blue));
    p.setBrush(Qt::NoBrush);
    // Angles count in sixteenths of a degree, anticlockwise from three o'clock. The arc starts at
    // (15, 11), where the arrowhead below has its tip.
    p.drawArc(QRectF(7, 7, 8, 8), 0, 270 * 16);
    p.drawPolyline(QPolygonF({ { 13, 9 }, { 15, 11 }, { 16, 8.5 } }));
}

} // namespace

QIcon MoveCopyTypeGlyph(int type)
{
    if (type < 0 || type > 6)
        return QIcon();
    return DrawnGlyph([type](QPainter& p) {
        switch (type) {
        case 0:
            flag(p, QTransform(), glyph_colour::Red);
            break;
        case 1:
            flag(p, about(-1, 1), glyph_colour::Red);
            axis(p, QPointF(8, 0.5), QPointF(8, 15.5));
            break;
        case 2:
            flag(p, about(1, -1), glyph_colour::Red);
            axis(p, QPointF(0.5, 8), QPointF(15.5, 8));
            break;
        case 3:
            flag(p, about(1, 1, 180), glyph_colour::Red);
            break;
        case 4:
            flag(p, about(0.7, 0.7, -30), glyph_colour::Red);
            turnArrow(p);
            break;
        case 5:
            // The mirroring acts before the turn, so this flag is the exact left-right mirror
            // image of the one in case 4.
            flag(p, about(-0.7, 0.7, 30), glyph_colour::Red);
            turnArrow(p);
            break;
        case 6: {
            p.setPen(GlyphPen(1.2, glyph_colour::Ink));
            p.setBrush(glyph_colour::Red);
            QPainterPath bent(QPointF(2, 5));
            bent.quadTo(QPointF(8, 1), QPointF(14, 5));
            bent.lineTo(QPointF(14, 11));
            bent.quadTo(QPointF(8, 7), QPointF(2, 11));
            bent.closeSubpath();
            p.drawPath(bent);
            break;
        }
        }
    });
}

QIcon MoveCopyBendGlyph(TBendGlyph kind)
{
    return DrawnGlyph([kind](QPainter& p) {
        p.setPen(GlyphPen(1.2, glyph_colour::Ink));
        if (kind == TBendGlyph::Fan) {
            // A ring sector round (8, 15), with its folds running to the centre.
            const QRectF outer(-5, 2, 26, 26), inner(3, 10, 10, 10);
            QPainterPath fan;
            fan.arcMoveTo(outer, 40);
            fan.arcTo(outer, 40, 100);
            // Runs back from 140 to 40 degrees. arcTo joins the two arcs with one straight side,
            // and closing the path draws the other.
            fan.arcTo(inner, 140, -100);
            fan.closeSubpath();
            p.setBrush(glyph_colour::Red);
            p.drawPath(fan);
            p.setPen(GlyphPen(0.8, glyph_colour::Ink));
            // The three folds cut the span from 40 to 140 degrees into four parts of 25.
            for (qreal degrees : { 65.0, 90.0, 115.0 }) {
                const qreal r = qDegreesToRadians(degrees);
                // The sine is negated because y grows downwards; at 90 degrees the fold runs from
                // (8, 10) to (8, 2).
                const QPointF along(std::cos(r), -std::sin(r));
                p.drawLine(QPointF(8, 15) + 5 * along, QPointF(8, 15) + 13 * along);
            }
            return;
        }
        // The tube, lying across, and the band bent over its top.
        p.setBrush(QColor(225, 225, 225));
        p.drawRoundedRect(QRectF(1.5, 7.5, 13, 7), 2, 3.5);
        p.drawEllipse(QRectF(11, 7.5, 3.5, 7));
        QPainterPath band(QPointF(2, 8));
        // Both edges have the same curve 2.5 apart, and the second is drawn right to left so that
        // the outline closes without crossing.
        band.quadTo(QPointF(8, 1), QPointF(14, 8));
        band.lineTo(QPointF(14, 5.5));
        band.quadTo(QPointF(8, -1.5), QPointF(2, 5.5));
        band.closeSubpath();
        p.setBrush(glyph_colour::Red);
        p.drawPath(band);
    });
}
