/*
 * Draws the pen window's small pictures from lines, polygons and ellipses instead of loading image
 * files. Both public functions end in one switch over the glyph: PenButtonGlyph wraps that drawing
 * in an icon, and PenCheckPicture takes its pixmap from the same icon, so a change to a case shows
 * in both.
 */
#include "pens/PenButtonGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QPolygonF>

namespace {

const QColor Ink(40, 40, 40);
const QColor Blue(40, 80, 200);
const QColor Red(200, 40, 40);

QPen inkPen(qreal width = 1.0, const QColor& colour = Ink)
{
    return GlyphPen(width, colour);
}

// A pen's nib seen from the side, point at the lower left.
void nib(QPainter& p, const QColor& body)
{
    // Sets its own pen and brush and leaves them set, so a caller that goes on drawing must choose
    // its own, as Normal and Pressure do.
    p.setPen(inkPen());
    p.setBrush(body);
    p.drawPolygon(QPolygonF({ { 3, 13 }, { 4, 9 }, { 12, 1 }, { 15, 4 }, { 7, 12 } }));
}

void draw(QPainter& p, TPenGlyph glyph)
{
    // Each case sets the pen and brush it needs, since both carry over from one drawing call to
    // the next. A value without a case would draw nothing.
    switch (glyph) {
    case TPenGlyph::Normal:  // a pen and its line
        nib(p, Blue);
        p.setPen(inkPen(1.5, Blue));
        p.drawLine(QPointF(1, 15), QPointF(6, 15));
        break;
    case TPenGlyph::AirBrush:  // a cloud of spray dots
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        for (const QPointF& at : { QPointF(4, 4), QPointF(8, 3), QPointF(12, 5), QPointF(3, 8), QPointF(7, 7),
                 QPointF(11, 9), QPointF(5, 12), QPointF(9, 12), QPointF(13, 13), QPointF(8, 10) })
            p.drawEllipse(at, 1.0, 1.0);
        break;
    case TPenGlyph::Crayon:  // a crayon with a grainy stroke
        p.setPen(inkPen());
        p.setBrush(QColor(230, 150, 40));
        p.drawPolygon(QPolygonF({ { 9, 1 }, { 15, 7 }, { 8, 14 }, { 2, 8 } }));
        p.setPen(inkPen(1.0, Qt::white));
        p.drawLine(QPointF(5, 8), QPointF(8, 11));
        p.drawLine(QPointF(7, 6), QPointF(10, 9));
        break;
    case TPenGlyph::Water:  // a drop
        p.setPen(inkPen());
        p.setBrush(QColor(120, 170, 230));
        p.drawPolygon(QPolygonF({ { 8, 1 }, { 13, 9 }, { 12, 13 }, { 8, 15 }, { 4, 13 }, { 3, 9 } }));
        break;
    case TPenGlyph::Scratch:  // parallel scratch lines
        p.setPen(inkPen(1.2));
        // Four slanted lines three units apart, the first from (2, 14) to (6, 2) and the last from
        // (11, 14) to (15, 2).
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(2 + 3 * i, 14), QPointF(6 + 3 * i, 2));
        break;
    case TPenGlyph::Mask:  // a masked square under a shield
        p.setPen(inkPen());
        p.setBrush(QColor(200, 200, 200));
        // The half-unit offsets put a one-wide outline between whole grid lines, here from 1 to 2
        // on the left and from 14 to 15 on the right.
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(QColor(90, 150, 90));
        p.drawEllipse(QPointF(8, 8), 4, 4);
        break;
    case TPenGlyph::Block:  // a protected block of colours
        p.setPen(inkPen());
        p.setBrush(Blue);
        p.drawRect(QRectF(2.5, 6.5, 11, 8));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
        // ellipse, its ends at y = 6, just above the block.
        p.drawArc(QRectF(4.5, 1.5, 7, 9), 0, 180 * 16);
        break;
    case TPenGlyph::Kasuri:  // a blurred band between two threads
        p.setPen(inkPen(1.0, Blue));
        p.drawLine(QPointF(1, 4), QPointF(15, 4));
        p.drawLine(QPointF(1, 12), QPointF(15, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        for (const QPointF& at : { QPointF(3, 7), QPointF(6, 9), QPointF(9, 7), QPointF(12, 9), QPointF(5, 6),
                 QPointF(11, 10) })
            p.drawEllipse(at, 1.0, 1.0);
        break;
    case TPenGlyph::Pressure:  // a stylus pressing down, its line thickening
        nib(p, Blue);
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawPolygon(QPolygonF({ { 0.5, 15 }, { 8, 13.5 }, { 8, 15.5 } }));
        break;
    case TPenGlyph::Spread:  // a run of shades from one colour to another
        for (int i = 0; i < 4; ++i) {
            // Runs from (40, 80, 200) at i = 0 to (190, 140, 50) at i = 3; the four swatches of
            // 3.75 fill x from 0.5 to 15.5.
            const QColor shade(40 + 50 * i, 80 + 20 * i, 200 - 50 * i);
            GlyphSwatch(p, QRectF(0.5 + 3.75 * i, 4.5, 3.75, 7), shade);
        }
        break;
    case TPenGlyph::Delete:  // a cross
        p.setPen(inkPen(2.0, Red));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    }
}

} // namespace

QIcon PenButtonGlyph(TPenGlyph glyph)
{
    // The glyph is captured by value, so the drawing does not depend on this call's argument
    // staying alive.
    return DrawnGlyph([glyph](QPainter& p) { draw(p, glyph); });
}

QPixmap PenCheckPicture(TPenGlyph glyph)
{
    return PenButtonGlyph(glyph).pixmap(QSize(16, 16));
}
