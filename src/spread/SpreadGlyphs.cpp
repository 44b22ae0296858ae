/*
 * Draws small vector pictures as button icons. SpreadGlyph gives DrawnGlyph a callback that picks
 * the painter by kind. The two grade painters lay a gradient over the shared Tile, let stops
 * colour it and fill an outlined shape with it; the repeat picture uses flat grey tiles instead.
 */
#include "spread/SpreadGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

using namespace glyph_colour;

// The edges lie on half units, so a 1-wide outline covers whole units: 1..2 on the left, 14..15 on
// the right.
const QRectF Tile(1.5, 1.5, 13, 13);

// The grade's stops: red through yellow to blue, or one colour fading out.
template <class Gradient> void stops(Gradient& g, bool single)
{
    if (single) {
        g.setColorAt(0, Blue);
        g.setColorAt(1, Qt::white);
        return;
    }
    g.setColorAt(0, Red);
    g.setColorAt(0.5, Yellow);
    g.setColorAt(1, Blue);
}

void linear(QPainter& p, bool single)
{
    QLinearGradient g(Tile.topLeft(), Tile.topRight());
    stops(g, single);
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(g);
    p.drawRect(Tile);
}

void circulate(QPainter& p, bool single)
{
    QRadialGradient g(Tile.center(), Tile.width() / 2);
    stops(g, single);
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(g);
    p.drawEllipse(Tile);
}

// Four tiles, the right pair dropped by half a tile.
void repeat(QPainter& p)
{
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(QColor(190, 190, 190));
    p.drawRect(QRectF(1.5, 1.5, 6, 6));
    p.drawRect(QRectF(8.5, 4.5, 6, 6));
    p.drawRect(QRectF(1.5, 8.5, 6, 6));
    // A tile dropped by 3 would end at 17.5, so this one is cut to 3 high and ends at 14.5 like
    // the left column.
    p.drawRect(QRectF(8.5, 11.5, 6, 3));
}

} // namespace

QIcon SpreadGlyph(TSpreadGlyph glyph)
{
    return DrawnGlyph([glyph](QPainter& p) {
        switch (glyph) {
        case TSpreadGlyph::Linear:
            linear(p, false);
            break;
        case TSpreadGlyph::Circulate:
            circulate(p, false);
            break;
        case TSpreadGlyph::SingleLinear:
            linear(p, true);
            break;
        case TSpreadGlyph::SingleCirculate:
            circulate(p, true);
            break;
        case TSpreadGlyph::AutoRepeat:
            repeat(p);
            break;
        }
    });
}
