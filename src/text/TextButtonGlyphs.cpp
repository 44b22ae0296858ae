#include "text/TextButtonGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// The tunnel's two guides, bowed the same way.
void guides(QPainter& p)
{
    p.setPen(GlyphPen(1.0, glyph_colour::Ink));
    p.setBrush(Qt::NoBrush);
    QPainterPath upper(QPointF(1, 5));
    upper.quadTo(QPointF(8, 0), QPointF(15, 5));
    QPainterPath lower(QPointF(1, 15));
    lower.quadTo(QPointF(8, 10), QPointF(15, 15));
    p.drawPath(upper);
    p.drawPath(lower);
}

void paint(QPainter& p, TTextButtonGlyph glyph)
{
    guides(p);
    switch (glyph) {
    case TTextButtonGlyph::Run:  // start: the text goes into the tunnel
        p.setPen(Qt::NoPen);
        p.setBrush(glyph_colour::Green);
        p.drawPolygon(QPolygonF({ { 5, 5.5 }, { 12, 9 }, { 5, 12.5 } }));
        break;
    case TTextButtonGlyph::Rearrange:  // the letters taken back, round again
        p.setPen(GlyphPen(1.5, glyph_colour::Blue));
        p.drawArc(QRectF(4, 5, 8, 8), 30 * 16, 280 * 16);
        GlyphArrowHead(p, QPointF(11.5, 7), 0.3, -1);
        break;
    }
}

} // namespace

QIcon TextButtonGlyph(TTextButtonGlyph glyph)
{
    return DrawnGlyph([glyph](QPainter& p) { paint(p, glyph); });
}
