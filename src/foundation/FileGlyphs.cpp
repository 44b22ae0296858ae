/*
 * Draws the icons of the file commands with painter calls instead of image files. FileGlyph hands
 * DrawnGlyph a callback that runs draw, where one case per glyph combines shared shapes with its
 * own lines and fills. Coordinates are units of a 16 x 16 grid with y growing downward, and later
 * shapes cover earlier ones, so the order within a case matters.
 */
#include "foundation/FileGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

using namespace glyph_colour;

QPen ink(qreal width = 1.0)
{
    return GlyphPen(width, Ink);
}

// The arm is half the length of each stroke: an arm of 2.5 gives strokes 5 units long. The green
// pen stays set afterwards.
void plus(QPainter& p, QPointF centre, qreal arm)
{
    p.setPen(GlyphPen(1.8, Green));
    p.drawLine(centre - QPointF(arm, 0), centre + QPointF(arm, 0));
    p.drawLine(centre - QPointF(0, arm), centre + QPointF(0, arm));
}

// Pen and brush carry over from one step to the next, so each change holds until the next one.
// There is no default case: a glyph without a case of its own draws nothing.
void draw(QPainter& p, TFileGlyph glyph)
{
    switch (glyph) {
    case TFileGlyph::Open:
        GlyphOpenFolder(p);
        break;
    case TFileGlyph::Save:
        GlyphDisk(p);
        break;
    case TFileGlyph::SaveAs:
        GlyphDisk(p);
        p.setPen(GlyphPen(2.2, Red));
        p.drawLine(QPointF(8.5, 13.5), QPointF(14.5, 7.5));
        // The short yellow stroke comes after the red one because it covers the red line's upper
        // end and forms the tip.
        p.setPen(GlyphPen(1.0, Yellow));
        p.drawLine(QPointF(14.2, 7.8), QPointF(15, 7));
        break;
    case TFileGlyph::Merge:
        GlyphSheet(p, QRectF(1.5, 1.5, 8, 10));
        GlyphSheet(p, QRectF(6.5, 5.5, 8, 9));
        plus(p, QPointF(10.5, 10), 2.5);
        break;
    case TFileGlyph::Delete:
        p.setPen(ink());
        p.setBrush(QColor(170, 170, 170));
        // Half-unit edges put a one-unit line exactly on a grid cell: a line at 3.5 covers 3 to 4.
        // Whole-number edges, as here, straddle two cells.
        p.drawRect(QRectF(2, 3, 12, 2));
        p.drawRect(QRectF(6, 1, 4, 2));
        p.setBrush(QColor(220, 220, 220));
        p.drawPolygon(QPolygonF({ { 3.5, 5 }, { 12.5, 5 }, { 11.5, 14.5 }, { 4.5, 14.5 } }));
        p.setPen(GlyphPen(1.0, Red));
        p.drawLine(QPointF(6.5, 7), QPointF(6.8, 12.5));
        p.drawLine(QPointF(9.5, 7), QPointF(9.2, 12.5));
        break;
    case TFileGlyph::Rename:
        p.setPen(ink());
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 8.5, 13, 6));
        p.setPen(GlyphPen(1.0, Blue));
        p.drawLine(QPointF(3.5, 11.5), QPointF(8.5, 11.5));
        p.setPen(ink(1.2));
        p.drawLine(QPointF(10.5, 9.5), QPointF(10.5, 13.5));
        p.setPen(GlyphPen(2.2, Red));
        p.drawLine(QPointF(7, 6.5), QPointF(13, 1.5));
        break;
    case TFileGlyph::NewFolder:
        GlyphFolder(p);
        plus(p, QPointF(12, 4), 2.8);
        break;
    case TFileGlyph::ViewOptions:
        p.setPen(ink(1.2));
        p.setBrush(Qt::white);
        p.drawPath([] {
            QPainterPath eye(QPointF(1, 8));
            // A quadratic curve reaches only halfway to its control point: from y = 8 towards 0.5,
            // the lid peaks at 4.25, and the lower one at 11.75. The pupil, from 5.2 to 10.8, fits
            // between them.
            eye.quadTo(QPointF(8, 0.5), QPointF(15, 8));
            eye.quadTo(QPointF(8, 15.5), QPointF(1, 8));
            return eye;
        }());
        p.setBrush(Blue);
        p.drawEllipse(QPointF(8, 8), 2.8, 2.8);
        break;
    case TFileGlyph::Search:
        p.setPen(ink(1.4));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(ink(2.4));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        break;
    case TFileGlyph::SizeOptions:
        p.setPen(ink());
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(GlyphPen(1.3, Blue));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
        GlyphArrowHead(p, QPointF(11.5, 4.5), 0.7, -0.7);
        GlyphArrowHead(p, QPointF(4.5, 11.5), -0.7, 0.7);
        break;
    case TFileGlyph::SameSize:
        p.setPen(ink());
        p.setBrush(QColor(200, 230, 255));
        p.drawRect(QRectF(1.5, 4.5, 5, 7));
        p.drawRect(QRectF(9.5, 4.5, 5, 7));
        p.setPen(GlyphPen(1.2, Blue));
        p.drawLine(QPointF(7, 7), QPointF(9, 7));
        p.drawLine(QPointF(7, 9), QPointF(9, 9));
        break;
    case TFileGlyph::Exit:
        GlyphExit(p);
        break;
    case TFileGlyph::Shelf:
        p.setPen(ink());
        p.setBrush(QColor(190, 140, 80));
        p.drawRect(QRectF(1, 12.5, 14, 2));
        // Top and height add up to 12.5 in all three pieces (4.5 + 8, 2.5 + 10, 5.5 + 7), so they
        // stand on the board's upper edge.
        GlyphSwatch(p, QRectF(2, 4.5, 3.5, 8), Red);
        GlyphSwatch(p, QRectF(6.25, 2.5, 3.5, 10), Green);
        GlyphSwatch(p, QRectF(10.5, 5.5, 3.5, 7), Blue);
        break;
    case TFileGlyph::TakeIn:
        GlyphFolder(p);
        p.setPen(GlyphPen(1.8, Green));
        p.drawLine(QPointF(3, 0.5), QPointF(9, 6.5));
        GlyphArrowHead(p, QPointF(9, 6.5), 0.7, 0.7);
        break;
    }
}

} // namespace

QIcon FileGlyph(TFileGlyph glyph)
{
    // The glyph is captured by value, so the callback does not depend on this function's argument
    // still being alive.
    return DrawnGlyph([glyph](QPainter& p) { draw(p, glyph); });
}
