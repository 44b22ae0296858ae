/*
 * Draws the axis button icons from a single picture, an arrowed plane receding up, which is
 * rotated to give the four directions.
 */
#include "selection/ReproGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QTransform>

QIcon ReproAxisGlyph(bool vertical, bool towardEnd)
{
    return DrawnGlyph([vertical, towardEnd](QPainter& p) {
        // Drawn receding up, then turned to the axis and direction.
        QTransform turn;
        // Turns about the centre (8, 8): 90 degrees carries the upward arrow to the right, -90 to
        // the left.
        turn.translate(8, 8);
        turn.rotate(vertical ? (towardEnd ? 180 : 0) : (towardEnd ? 90 : -90));
        turn.translate(-8, -8);
        p.setTransform(turn);
        p.setPen(GlyphPen(1.2, glyph_colour::Ink));
        p.setBrush(QColor(200, 215, 240));
        p.drawPolygon(QPolygonF({ { 5, 7 }, { 11, 7 }, { 14.5, 14.5 }, { 1.5, 14.5 } }));
        p.setPen(GlyphPen(1.5, glyph_colour::Blue));
        p.drawLine(QPointF(8, 12), QPointF(8, 1.5));
        p.drawPolyline(QPolygonF({ { 5.5, 4 }, { 8, 1.5 }, { 10.5, 4 } }));
    });
}
