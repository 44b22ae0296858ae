/*
 * Draws the small button pictures with painter calls, so no image files are needed. A request
 * carries only the enum value: ModeGlyph wraps it in a lambda for DrawnGlyph, and the switch in
 * draw picks the shapes. Coordinates assume a 16 by 16 grid. Labels go through the same icon and
 * receive a pixmap made from it.
 */
#include "colour_controls/ModeGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QLabel>
#include <QPainter>
#include <QPolygonF>

namespace {

using namespace glyph_colour;

// The two arrays run in parallel, so colours[i] belongs to the spot at[i]. The reference to an
// array of exactly five makes the compiler reject a longer list.
void dots(QPainter& p, const QColor (&colours)[5])
{
    const QPointF at[] = { { 4, 5 }, { 9, 3 }, { 12, 8 }, { 6, 11 }, { 10, 13 } };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(colours[i]);
        p.drawEllipse(at[i], 1.8, 1.8);
    }
}

void draw(QPainter& p, TModeGlyph glyph)
{
    switch (glyph) {
    case TModeGlyph::ByWorkArea: { // a swatch inside a dashed selection frame
        QPen frame = GlyphPen(1.0, Ink);
        frame.setStyle(Qt::DashLine);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        GlyphSwatch(p, QRectF(5, 5, 6, 6), Red);
        break;
    }
    case TModeGlyph::ByPen: // a pen laying a stroke of colour
        p.setPen(GlyphPen(2.0, Blue));
        p.drawLine(QPointF(2, 14), QPointF(7, 12));
        p.setPen(GlyphPen(1.0, Ink));
        p.setBrush(Yellow);
        p.drawPolygon(QPolygonF({ QPointF(6, 12), QPointF(13, 2), QPointF(15, 4), QPointF(8, 13.5) }));
        break;
    case TModeGlyph::HLSCMY: { // a colour wheel
        const QColor slices[] = { Red, Yellow, Green, QColor(40, 180, 200), Blue, QColor(180, 60, 190) };
        p.setPen(Qt::NoPen);
        // drawPie counts in sixteenths of a degree, hence the factor 16. Slice 2 starts at 2 * 60
        // * 16 = 1920, which is 120 degrees, and six slices of 60 degrees close the circle.
        for (int i = 0; i < 6; ++i) {
            p.setBrush(slices[i]);
            p.drawPie(QRectF(1.5, 1.5, 13, 13), i * 60 * 16, 60 * 16);
        }
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 8), 2.5, 2.5);
        break;
    }
    case TModeGlyph::Swap: // two colours trading places
        GlyphSwatch(p, QRectF(0.5, 5.5, 4, 5), Red);
        GlyphSwatch(p, QRectF(11.5, 5.5, 4, 5), Blue);
        p.setPen(GlyphPen(1.2, Ink));
        p.drawLine(QPointF(6, 6), QPointF(10, 6));
        p.drawLine(QPointF(6, 10), QPointF(10, 10));
        GlyphArrowHead(p, QPointF(10, 6), 1, 0);
        GlyphArrowHead(p, QPointF(6, 10), -1, 0);
        break;
    case TModeGlyph::ToRight: // one colour becoming another
        GlyphSwatch(p, QRectF(0.5, 5.5, 4, 5), Red);
        GlyphSwatch(p, QRectF(11.5, 5.5, 4, 5), Blue);
        p.setPen(GlyphPen(1.4, Ink));
        p.drawLine(QPointF(5.5, 8), QPointF(10, 8));
        GlyphArrowHead(p, QPointF(10, 8), 1, 0);
        break;
    case TModeGlyph::Next: // forward to the next step
    case TModeGlyph::Back: { // back to the step before
        // The sign mirrors one triangle about x = 8. With d = 1 the base is at x = 4 and the tip
        // at 12; with d = -1 they change places.
        const qreal d = glyph == TModeGlyph::Next ? 1 : -1;
        p.setPen(GlyphPen(1.0, Ink));
        p.setBrush(Green);
        p.drawPolygon(QPolygonF({ QPointF(8 - 4 * d, 2.5), QPointF(8 + 4 * d, 8), QPointF(8 - 4 * d, 13.5) }));
        break;
    }
    case TModeGlyph::SprayOne:
        dots(p, { Red, Red, Red, Red, Red });
        break;
    case TModeGlyph::SprayMany:
        dots(p, { Red, Blue, Yellow, Green, Blue });
        break;
    case TModeGlyph::SprayPattern: { // a patterned piece sprayed from
        p.setPen(Qt::NoPen);
        // Adding the row number i / 4 shifts the colours by one in each row. Cell 0 gives 0,
        // yellow, and cell 4 below it gives 4 + 1 = 5, blue; i % 2 alone would paint stripes.
        for (int i = 0; i < 16; ++i)
            p.fillRect(QRectF(2 + (i % 4) * 3, 2 + (i / 4) * 3, 3, 3), (i + i / 4) % 2 ? Blue : Yellow);
        p.setPen(GlyphPen(1.0, Ink));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        break;
    }
    }
}

} // namespace

QIcon ModeGlyph(TModeGlyph glyph)
{
    return DrawnGlyph([glyph](QPainter& p) { draw(p, glyph); });
}

void PutGlyphOnLabel(QLabel* label, TModeGlyph glyph)
{
    label->setText(QString());
    // The device pixel ratio is passed so that the picture is rendered for the label's screen and
    // not scaled up from 16 pixels.
    label->setPixmap(ModeGlyph(glyph).pixmap(QSize(16, 16), label->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
}
