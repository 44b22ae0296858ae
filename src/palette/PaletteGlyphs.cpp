/*
 * Draws the button pictures with plain painter calls instead of loading image files. PaletteGlyph
 * hands DrawnGlyph a callable that picks one drawing function by enum value, and that function
 * paints the whole picture. The functions share no state beyond the painter: each sets the pens
 * and brushes it needs, so they can be changed separately. Within a function the order of calls
 * matters, since later shapes cover earlier ones.
 */
#include "palette/PaletteGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>

namespace {

using namespace glyph_colour;

// Three sliders, each with its knob.
void editor(QPainter& p)
{
    const QColor bars[] = { Red, Green, Blue };
    // Knob centres along x; the bars lie at y 3, 8 and 13.
    const qreal knobs[] = { 10, 5, 12 };
    for (int i = 0; i < 3; ++i) {
        const qreal y = 3 + 5 * i;
        p.setPen(GlyphPen(1.6, bars[i]));
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
        p.setPen(GlyphPen(1.0, Ink));
        p.setBrush(Qt::white);
        // Centred on the bar: the first knob covers x 8.5 to 11.5 and y 1 to 5.
        p.drawRect(QRectF(knobs[i] - 1.5, y - 2, 3, 4));
    }
}

// A closed book with colour tabs.
void library(QPainter& p)
{
    p.setPen(GlyphPen(1.2, Ink));
    p.setBrush(QColor(90, 120, 190));
    p.drawRect(QRectF(2.5, 1.5, 9, 13));
    p.setPen(Qt::NoPen);
    // The tabs begin at 11.5, the cover's right edge (2.5 + 9).
    p.fillRect(QRectF(11.5, 3, 3, 3), Red);
    p.fillRect(QRectF(11.5, 7, 3, 3), Yellow);
    p.fillRect(QRectF(11.5, 11, 3, 3), Green);
}

// A folder holding a swatch.
void file(QPainter& p)
{
    p.setPen(GlyphPen(1.2, QColor(120, 90, 20)));
    p.setBrush(QColor(240, 200, 90));
    p.drawPolygon(QPolygonF({ QPointF(1.5, 4), QPointF(6, 4), QPointF(7.5, 5.5), QPointF(14.5, 5.5),
        QPointF(14.5, 13.5), QPointF(1.5, 13.5) }));
    GlyphSwatch(p, QRectF(6, 7.5, 4.5, 4.5), Blue);
}

// A chart of colour cells.
void chart(QPainter& p)
{
    const QColor cells[] = { Red, Yellow, Green, Blue, Green, Red, Yellow, Blue, Blue, Green, Red, Yellow };
    p.setPen(Qt::NoPen);
    // Four columns by three rows. Cell 5 is column 1, row 1, so its corner is at 4.9, 6.3.
    for (int i = 0; i < 12; ++i)
        p.fillRect(QRectF(1.5 + (i % 4) * 3.4, 2.5 + (i / 4) * 3.8, 3, 3.4), cells[i]);
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 2, 14, 12));
}

// A padlock over a swatch: the colours kept from painting.
void protect(QPainter& p)
{
    GlyphSwatch(p, QRectF(1.5, 1.5, 7, 7), Red);
    p.setPen(GlyphPen(1.4, Ink));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse,
    // the lock's shackle.
    p.drawArc(QRectF(8, 4, 5, 6), 0, 180 * 16);
    p.setBrush(Yellow);
    p.setPen(GlyphPen(1.0, Ink));
    p.drawRect(QRectF(6.5, 8, 8, 6.5));
}

// Bars put in order, tallest first.
void rearrange(QPainter& p)
{
    const QColor bars[] = { Blue, Green, Yellow, Red };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // Heights 13, 10, 7 and 4; subtracting each from 14.5 stands all the bars on one base
        // line.
        const qreal h = 13 - 3 * i;
        p.fillRect(QRectF(1.5 + 3.5 * i, 14.5 - h, 3, h), bars[i]);
    }
}

// A swatch under a magnifier: colours like the canvas's own.
void colourGuide(QPainter& p)
{
    GlyphSwatch(p, QRectF(2, 2, 8, 8), Green);
    p.setPen(GlyphPen(1.4, Ink));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3.5, 3.5, 6, 6));
    p.setPen(GlyphPen(2.2, Ink));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
}

// An open book of swatches.
void displayLibrary(QPainter& p)
{
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({ QPointF(1, 3), QPointF(8, 4.5), QPointF(15, 3), QPointF(15, 13), QPointF(8, 14.5),
        QPointF(1, 13) }));
    p.drawLine(QPointF(8, 4.5), QPointF(8, 14.5));
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(2.5, 6, 4, 2.5), Red);
    p.fillRect(QRectF(2.5, 9.5, 4, 2.5), Yellow);
    p.fillRect(QRectF(9.5, 6, 4, 2.5), Green);
    p.fillRect(QRectF(9.5, 9.5, 4, 2.5), Blue);
}

// A list of pictures; `all` crosses every one out, else only the middle one
// is taken away.
void listGlyph(QPainter& p, bool all)
{
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(Qt::white);
    // The rows start at y 1.5, 6 and 10.5. The middle one ends at 9.5, so the single stroke at y 8
    // meets that row alone.
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(1.5, 1.5 + 4.5 * i, 9, 3.5));
    p.setPen(GlyphPen(2.0, Red));
    if (all) {
        p.drawLine(QPointF(7, 4), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 4), QPointF(7, 14.5));
    } else {
        p.drawLine(QPointF(8.5, 8), QPointF(14.5, 8));
    }
}

} // namespace

QIcon PaletteGlyph(TPaletteGlyph glyph)
{
    // The glyph is captured by value, so the callable does not depend on this function's
    // parameter.
    return DrawnGlyph([glyph](QPainter& p) {
        // There is no default, so a compiler that checks enum switches can point out a new glyph
        // without a picture.
        switch (glyph) {
        case TPaletteGlyph::Editor: return editor(p);
        case TPaletteGlyph::Library: return library(p);
        case TPaletteGlyph::File: return file(p);
        case TPaletteGlyph::Chart: return chart(p);
        case TPaletteGlyph::Protect: return protect(p);
        case TPaletteGlyph::Rearrange: return rearrange(p);
        case TPaletteGlyph::ColourGuide: return colourGuide(p);
        case TPaletteGlyph::DisplayLibrary: return displayLibrary(p);
        case TPaletteGlyph::ClearList: return listGlyph(p, true);
        case TPaletteGlyph::DeleteEntry: return listGlyph(p, false);
        }
    });
}
