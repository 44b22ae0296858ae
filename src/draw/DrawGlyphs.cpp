/*
 * Paints the draw tool's button pictures as vector shapes and hands them out as icons. DrawGlyph
 * wraps paint in a callback for DrawnGlyph; paint first sets a common ink outline with no fill,
 * then draws the one shape asked for. Cases that need a fill or another pen change the painter
 * after that, so the shared setup must stay first.
 */
#include "draw/DrawGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void outline(QPainter& p)
{
    p.setPen(GlyphPen(1.5, glyph_colour::Ink));
    p.setBrush(Qt::NoBrush);
}

// A curve through three points; the point set last is red. Set ends first,
// the last is the bend; set in order, the last is the end.
void curveByPoints(QPainter& p, bool endsFirst)
{
    QPainterPath path(QPointF(2, 13));
    // The control point lies above the grid so that the curve passes through the bend dot: halfway
    // along, y is 13/4 - 1/2 + 13/4 = 6 and x is 8.
    path.quadTo(QPointF(8, -1), QPointF(14, 13));
    p.drawPath(path);
    const QPointF start(2, 13), bend(8, 6), end(14, 13);
    // The dots are filled only; with the pen left on, its stroke would widen them and put ink
    // round the red one.
    p.setPen(Qt::NoPen);
    for (const QPointF& at : { start, bend, end }) {
        const bool last = endsFirst ? at == bend : at == end;
        p.setBrush(last ? glyph_colour::Red : glyph_colour::Ink);
        p.drawEllipse(at, 2.0, 2.0);
    }
}

void paint(QPainter& p, TDrawGlyph glyph)
{
    outline(p);
    switch (glyph) {
    case TDrawGlyph::Line:
        p.drawLine(QPointF(3, 13), QPointF(13, 3));
        break;
    case TDrawGlyph::Curve: {
        QPainterPath path(QPointF(2, 11));
        path.cubicTo(QPointF(5, 2), QPointF(9, 2), QPointF(9, 8));
        path.cubicTo(QPointF(9, 13), QPointF(13, 13), QPointF(14, 5));
        p.drawPath(path);
        break;
    }
    case TDrawGlyph::Rectangle:
        p.drawRect(QRectF(2, 4.5, 12, 7));
        break;
    case TDrawGlyph::Square:
        p.drawRect(QRectF(3, 3, 10, 10));
        break;
    case TDrawGlyph::Ellipse:
        p.drawEllipse(QRectF(1.5, 4, 13, 8));
        break;
    case TDrawGlyph::Circle:
        p.drawEllipse(QRectF(3, 3, 10, 10));
        break;
    case TDrawGlyph::Outline:
        // A thin ring round a blue disc: the ring's path starts at 1.5 and the disc at 4.5, which
        // leaves a gap between them.
        p.setPen(GlyphPen(1.0, glyph_colour::Ink));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(glyph_colour::Blue);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
        break;
    case TDrawGlyph::ContinuousLine:
        p.drawPolyline(QPolygonF({ { 1, 12 }, { 5, 4 }, { 9, 12 }, { 13, 4 }, { 15, 8 } }));
        break;
    case TDrawGlyph::SeparateLine:
        p.drawLine(QPointF(1.5, 8), QPointF(5, 8));
        p.drawLine(QPointF(7, 8), QPointF(10, 8));
        p.drawLine(QPointF(12, 8), QPointF(14.5, 8));
        break;
    case TDrawGlyph::CurveEndsFirst:
    case TDrawGlyph::CurveInOrder:
        curveByPoints(p, glyph == TDrawGlyph::CurveEndsFirst);
        break;
    case TDrawGlyph::Fill:  // a closed shape filled with the colour
        p.setBrush(glyph_colour::Blue);
        p.drawPolygon(QPolygonF({ { 2, 13 }, { 4, 3 }, { 10, 2 }, { 14, 8 }, { 11, 14 } }));
        break;
    }
}

} // namespace

QIcon DrawGlyph(TDrawGlyph glyph)
{
    // The glyph is captured by value, so the callback does not depend on this call's parameter.
    return DrawnGlyph([glyph](QPainter& p) { paint(p, glyph); });
}
