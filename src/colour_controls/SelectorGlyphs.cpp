#include "colour_controls/SelectorGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>

namespace {

using namespace glyph_colour;

QPen ink(qreal width = 1.0)
{
    return GlyphPen(width, Ink);
}


void draw(QPainter& p, TSelectorGlyph glyph)
{
    switch (glyph) {
    case TSelectorGlyph::New: // an empty selection: a plus
        p.setPen(GlyphPen(2.0, Green));
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case TSelectorGlyph::All: // every colour: four swatches
        GlyphSwatch(p, QRectF(1.5, 1.5, 5.5, 5.5), Red);
        GlyphSwatch(p, QRectF(9, 1.5, 5.5, 5.5), Yellow);
        GlyphSwatch(p, QRectF(1.5, 9, 5.5, 5.5), Green);
        GlyphSwatch(p, QRectF(9, 9, 5.5, 5.5), Blue);
        break;
    case TSelectorGlyph::Block: // a block of colours held together by a frame
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(3, 3, 5, 10), Red);
        p.fillRect(QRectF(8, 3, 5, 10), Blue);
        p.setPen(ink(1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        break;
    case TSelectorGlyph::Insert: // a colour going in between two others
        GlyphSwatch(p, QRectF(1.5, 9.5, 4, 5), Red);
        GlyphSwatch(p, QRectF(10.5, 9.5, 4, 5), Blue);
        GlyphSwatch(p, QRectF(6, 9.5, 4, 5), Yellow);
        p.drawLine(QPointF(8, 1.5), QPointF(8, 7.5));
        GlyphArrowHead(p, QPointF(8, 7.5), 0, 1);
        break;
    case TSelectorGlyph::Before: // back to the colours before: a turning arrow round a swatch
        GlyphSwatch(p, QRectF(5.5, 5.5, 5, 5), Green);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(2, 2, 12, 12), 100 * 16, 260 * 16);
        GlyphArrowHead(p, QPointF(6.6, 2.2), -1, 0.15);
        break;
    }
}

} // namespace

QIcon SelectorGlyph(TSelectorGlyph glyph)
{
    return DrawnGlyph([glyph](QPainter& p) { draw(p, glyph); });
}
