/*
 * Turns a tool's tag into an icon by painting simple shapes. ToolButtonGlyph hands DrawnGlyph a
 * function that calls drawPalette, where one case per tag does the drawing. Later shapes cover
 * earlier ones, so the order of calls inside a case is part of the picture. The cases set the pen
 * and brush they need as they go, and a brush left over from one shape fills the next unless it is
 * replaced. Many outlines lie on half coordinates, so that a pen one unit wide covers exactly one
 * grid cell.
 */
#include "tools/ToolButtonGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

using namespace glyph_colour;

QPen inkPen(qreal width = 1.0, const QColor& colour = Ink)
{
    return GlyphPen(width, colour);
}

// Fills area with a checkerboard, a in the top left cell. A 14 by 14 area in 2 columns and 2 rows
// gives cells of 7 by 7, with a on one diagonal and b on the other.
void squares(QPainter& p, const QRectF& area, int columns, int rows, const QColor& a, const QColor& b)
{
    const qreal w = area.width() / columns, h = area.height() / rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            p.fillRect(QRectF(area.left() + c * w, area.top() + r * h, w, h), (r + c) % 2 ? b : a);
}

// There is no default case: a tag without a case of its own would leave the picture empty.
void drawPalette(QPainter& p, TToolTag tag)
{
    using T = TToolTag;
    switch (tag) {
    case T::sbWindow: {  // a selection frame
        QPen dashed = inkPen(1.2);
        // Dash lengths count in pen widths, so with a pen of 1.2 the dashes and gaps are 2.4 units
        // long.
        dashed.setDashPattern({ 2, 2 });
        p.setPen(dashed);
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
        // The two handles are centred on the frame's corners at (2.5, 3.5) and (13.5, 12.5); they
        // must move with the frame.
        p.fillRect(QRectF(1.5, 2.5, 2, 2), Ink);
        p.fillRect(QRectF(12.5, 11.5, 2, 2), Ink);
        break;
    }
    case T::sbMoveCopy:  // a piece and its moved copy
        p.setPen(inkPen());
        p.setBrush(QColor(180, 200, 230));
        p.drawRect(QRectF(1.5, 1.5, 7, 7));
        // Drawn second so that the copy lies over the corner of the first piece, where both cover
        // 7.5 to 8.5.
        p.setBrush(Blue);
        p.drawRect(QRectF(7.5, 7.5, 7, 7));
        p.drawLine(QPointF(5, 12), QPointF(3, 12));
        p.drawLine(QPointF(3, 12), QPointF(3, 10));
        break;
    case T::sbColorChange:  // one colour turned into another
        p.setPen(inkPen());
        p.setBrush(Red);
        p.drawRect(QRectF(1.5, 1.5, 6, 6));
        p.setBrush(Blue);
        p.drawRect(QRectF(8.5, 8.5, 6, 6));
        // The arrow runs right, then down to its tip at (12, 7), just above the blue square; the
        // two short strokes are its head.
        p.drawLine(QPointF(8, 4.5), QPointF(12, 4.5));
        p.drawLine(QPointF(12, 4.5), QPointF(12, 7));
        p.drawLine(QPointF(10.5, 5.5), QPointF(12, 7));
        p.drawLine(QPointF(13.5, 5.5), QPointF(12, 7));
        break;
    case T::sbClear: {  // an eraser
        p.setPen(inkPen());
        p.setBrush(QColor(240, 150, 170));
        p.drawPolygon(QPolygonF({ { 6, 2 }, { 14, 10 }, { 10, 14 }, { 2, 6 } }));
        p.setBrush(Qt::white);
        // Shares the edge from (2, 6) to (10, 14) with the pink part; the points (5, 9) and (9,
        // 13) lie on that edge and do not bend it.
        p.drawPolygon(QPolygonF({ { 2, 6 }, { 5, 9 }, { 9, 13 }, { 10, 14 }, { 6, 14 }, { 2, 10 } }));
        break;
    }
    case T::sbGrouping:  // colours gathered in a group
        p.setPen(inkPen(1.0, Qt::gray));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(8, 8), 7, 7);
        // Without a pen the dots keep their plain radius of 2.2 and do not take on the ring's grey
        // outline.
        p.setPen(Qt::NoPen);
        p.setBrush(Red);
        p.drawEllipse(QPointF(5.5, 6), 2.2, 2.2);
        p.setBrush(Green);
        p.drawEllipse(QPointF(10.5, 6), 2.2, 2.2);
        p.setBrush(Blue);
        p.drawEllipse(QPointF(8, 10.5), 2.2, 2.2);
        break;
    case T::sbManualRepeat:  // one motif placed twice by hand
        p.setPen(inkPen());
        p.setBrush(Yellow);
        p.drawEllipse(QPointF(4.5, 4.5), 3, 3);
        p.drawEllipse(QPointF(11.5, 11.5), 3, 3);
        p.setPen(inkPen(1.0, Qt::gray));
        // The cross at 8 runs through the gap between the circles, which end at 7.5 and begin at
        // 8.5.
        p.drawLine(QPointF(8, 1), QPointF(8, 15));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        break;
    case T::sbAutoRepeat:  // a motif repeated on a lattice
        p.setPen(Qt::NoPen);
        p.setBrush(Yellow);
        // The centres fall on 3, 8 and 13 in both directions.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                p.drawEllipse(QPointF(3 + 5 * x, 3 + 5 * y), 1.8, 1.8);
        p.setPen(inkPen(0.8));
        // The frame is drawn over the dots, so a brush still set here would paint them out.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
        break;
    case T::sbDraw: {  // a pencil
        p.setPen(inkPen());
        p.setBrush(Yellow);
        p.drawPolygon(QPolygonF({ { 11, 2 }, { 14, 5 }, { 5, 14 }, { 2, 11 } }));
        p.setBrush(QColor(240, 210, 170));
        // The tip shares the edge from (2, 11) to (5, 14) with the pencil's body.
        p.drawPolygon(QPolygonF({ { 2, 11 }, { 5, 14 }, { 1, 15 } }));
        break;
    }
    case T::sbFill: {  // a paint bucket pouring
        p.setPen(inkPen());
        p.setBrush(QColor(200, 200, 210));
        p.drawPolygon(QPolygonF({ { 2, 7 }, { 8, 1 }, { 14, 7 }, { 8, 13 } }));
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawEllipse(QPointF(13.5, 12.5), 1.8, 2.5);
        break;
    }
    case T::sbSpreadFill: {  // a gradient
        // The gradient spans the whole grid, not the rectangle, so the ends at 1.5 and 14.5
        // already show a slight mix of the two colours.
        QLinearGradient gradient(0, 0, 16, 0);
        gradient.setColorAt(0, Red);
        gradient.setColorAt(1, Yellow);
        p.setPen(inkPen());
        p.setBrush(gradient);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        break;
    }
    case T::sbStipple: {  // scattered dots
        // Fixed positions give the same scatter each time the glyph is drawn.
        static const QPointF dots[] = { { 3, 3 }, { 8, 2 }, { 13, 4 }, { 5, 7 }, { 10, 8 }, { 2, 11 }, { 7, 12 },
            { 13, 12 }, { 11, 14 }, { 4, 15 } };
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        for (const QPointF& dot : dots)
            p.drawEllipse(dot, 1.1, 1.1);
        break;
    }
    case T::sbStyle:  // a pattern chart
        p.setPen(inkPen(0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        // The cells are 4 units wide inside the frame, one blue cell to each row and column. The
        // grid lines come after them so that the fills do not cover the lines.
        p.fillRect(QRectF(2, 2, 4, 4), Blue);
        p.fillRect(QRectF(10, 6, 4, 4), Blue);
        p.fillRect(QRectF(6, 10, 4, 4), Blue);
        p.drawLine(QPointF(6, 2), QPointF(6, 14));
        p.drawLine(QPointF(10, 2), QPointF(10, 14));
        p.drawLine(QPointF(2, 6), QPointF(14, 6));
        p.drawLine(QPointF(2, 10), QPointF(14, 10));
        break;
    case T::sbPatternRepeat: {  // motifs along a path
        QPainterPath path(QPointF(1, 13));
        path.cubicTo(QPointF(5, 1), QPointF(11, 15), QPointF(15, 3));
        p.setPen(inkPen(0.8, Qt::gray));
        // An open path is filled as if it were closed, so the brush must be off to leave a bare
        // line.
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(Red);
        // The fractions are shares of the path's length. Taking (2, 2) off the point centres the 4
        // by 4 square on the path.
        for (qreal t : { 0.1, 0.5, 0.9 })
            p.drawRect(QRectF(path.pointAtPercent(t) - QPointF(2, 2), QSizeF(4, 4)));
        break;
    }
    case T::sb3D: {  // a cube
        p.setPen(inkPen());
        p.setBrush(QColor(200, 215, 240));
        // The top, side and front faces meet at (9, 5), in three shades from light to dark; a
        // change to that corner has to be made in all three.
        p.drawPolygon(QPolygonF({ { 2, 5 }, { 7, 2 }, { 14, 2 }, { 9, 5 } }));
        p.setBrush(QColor(150, 175, 220));
        p.drawPolygon(QPolygonF({ { 9, 5 }, { 14, 2 }, { 14, 10 }, { 9, 14 } }));
        p.setBrush(QColor(110, 140, 200));
        p.drawRect(QRectF(2, 5, 7, 9));
        break;
    }
    case T::sbRepro:  // a frame pulled into a new proportion
        p.setPen(inkPen());
        p.setBrush(QColor(220, 230, 240));
        // The left side is 9 units high and the right side 13, which makes the frame look pulled.
        // The four handles below are centred on its corners.
        p.drawPolygon(QPolygonF({ { 1.5, 3.5 }, { 14.5, 1.5 }, { 14.5, 14.5 }, { 1.5, 12.5 } }));
        p.fillRect(QRectF(0.5, 2.5, 2, 2), Ink);
        p.fillRect(QRectF(13.5, 0.5, 2, 2), Ink);
        p.fillRect(QRectF(13.5, 13.5, 2, 2), Ink);
        p.fillRect(QRectF(0.5, 11.5, 2, 2), Ink);
        break;
    case T::sbAfter:  // a table of colours after processing
        p.setPen(inkPen(0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        for (int row = 0; row < 3; ++row) {
            // The swatches start at 3.5, 7.5 and 11.5; the lines at 5, 9 and 13 run level with
            // their middles.
            p.fillRect(QRectF(3, 3.5 + 4 * row, 3, 3), row == 0 ? Red : row == 1 ? Green : Blue);
            p.drawLine(QPointF(7.5, 5 + 4 * row), QPointF(13, 5 + 4 * row));
        }
        break;
    case T::sbStripe:  // stripes
        for (int i = 0; i < 5; ++i)
            p.fillRect(QRectF(1 + 3 * i, 1, i % 2 ? 2 : 3, 14), i % 3 == 0 ? Blue : i % 3 == 1 ? Yellow : Red);
        break;
    case T::sbSeparate:  // a colour split into its parts
        p.setPen(Qt::NoPen);
        // The alpha of 200 lets the colours mix where the circles overlap; opaque ones would just
        // hide each other.
        p.setBrush(QColor(0, 200, 220, 200));
        p.drawEllipse(QPointF(5, 6), 4, 4);
        p.setBrush(QColor(220, 0, 180, 200));
        p.drawEllipse(QPointF(11, 6), 4, 4);
        p.setBrush(QColor(240, 220, 0, 200));
        p.drawEllipse(QPointF(8, 11), 4, 4);
        break;
    case T::sbStitch: {  // a stitched seam
        QPen stitch = inkPen(1.3, Red);
        stitch.setDashPattern({ 2, 1.5 });
        p.setPen(stitch);
        p.drawPolyline(QPolygonF({ { 1, 12 }, { 5, 4 }, { 9, 12 }, { 13, 4 }, { 15, 8 } }));
        break;
    }
    case T::sbText: {  // a letter A as type
        p.setPen(inkPen(1.8));
        p.drawLine(QPointF(3, 14), QPointF(8, 2));
        p.drawLine(QPointF(8, 2), QPointF(13, 14));
        // At this height the legs stand at about 4.7 and 11.3, so the bar ends just inside them.
        p.drawLine(QPointF(5, 10), QPointF(11, 10));
        break;
    }
    case T::sbCombo:  // colour ways side by side
        squares(p, QRectF(1, 1, 14, 14), 2, 2, Red, Green);
        p.setPen(inkPen(0.8));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1, 1, 14, 14));
        break;
    case T::sbSmooth: {  // a smoothed wave
        QPainterPath wave(QPointF(1, 9));
        wave.cubicTo(QPointF(4, 2), QPointF(6, 2), QPointF(8, 8));
        // The control points (6, 2) and (10, 14) mirror each other about the joint at (8, 8), so
        // the two halves meet without a corner.
        wave.cubicTo(QPointF(10, 14), QPointF(12, 14), QPointF(15, 7));
        p.setPen(inkPen(1.8, Blue));
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
        break;
    }
    case T::sbScratch:  // scratch strokes
        p.setPen(inkPen(1.2));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(2 + 3 * i, 14 - i), QPointF(6 + 3 * i, 2 + i));
        break;
    case T::sbJacquard:  // woven threads
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p.fillRect(QRectF(x * 4, y * 4, 4, 4), (x + y) % 2 ? QColor(110, 70, 40) : QColor(230, 200, 150));
        break;
    case T::sbFile:
        GlyphFolder(p);
        break;
    case T::sbPrint:  // a printer with its page
        p.setPen(inkPen());
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(150, 150, 160));
        // The body goes over the lower edge of the sheet fed in, and the printed sheet then goes
        // over the body.
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case T::sbScan:  // a flat scanner with its light
        p.setPen(inkPen());
        p.setBrush(QColor(150, 150, 160));
        p.drawRect(QRectF(1.5, 7.5, 13, 6));
        p.setBrush(QColor(200, 200, 210));
        p.drawPolygon(QPolygonF({ { 1.5, 7.5 }, { 4.5, 3.5 }, { 14.5, 3.5 }, { 14.5, 7.5 } }));
        p.setPen(inkPen(1.5, Green));
        p.drawLine(QPointF(3, 10.5), QPointF(13, 10.5));
        break;
    case T::sbVector: {  // a curve with its handles
        QPainterPath curve(QPointF(2, 13));
        curve.cubicTo(QPointF(2, 3), QPointF(14, 13), QPointF(14, 3));
        p.setPen(inkPen(1.0, Qt::gray));
        // The grey handles join the curve's ends to the control points given to cubicTo, so the
        // two must change together.
        p.drawLine(QPointF(2, 13), QPointF(2, 3));
        p.drawLine(QPointF(14, 3), QPointF(14, 13));
        p.setPen(inkPen(1.4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
        p.fillRect(QRectF(0.5, 11.5, 3, 3), Blue);
        p.fillRect(QRectF(12.5, 1.5, 3, 3), Blue);
        break;
    }
    case T::sbImageAssemble:  // pieces set together
        p.fillRect(QRectF(1, 1, 8, 6), Blue);
        p.fillRect(QRectF(10, 1, 5, 6), Green);
        p.fillRect(QRectF(1, 8, 5, 7), Yellow);
        p.fillRect(QRectF(7, 8, 8, 7), Red);
        break;
    case T::sbShadow:  // a shape and its shadow
        // The shadow lies 3.5 units right of and below the shape, and is drawn first so that only
        // its right and lower parts show.
        p.fillRect(QRectF(5, 5, 10, 10), QColor(150, 150, 150));
        p.setPen(inkPen());
        p.setBrush(QColor(100, 180, 240));
        p.drawRect(QRectF(1.5, 1.5, 10, 10));
        break;
    case T::sbUndo: {  // an arrow turning back
        QPainterPath arc;
        // Moves to the arc's start first; otherwise arcTo would add a line from the origin. Qt
        // counts angles anticlockwise from the right, so -250 runs clockwise from the left, over
        // the top, to the bottom.
        arc.arcMoveTo(QRectF(3, 3, 11, 10), 160);
        arc.arcTo(QRectF(3, 3, 11, 10), 160, -250);
        p.setPen(inkPen(1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(Ink);
        // The arrowhead covers the start of the arc, near (3.3, 6.3).
        p.drawPolygon(QPolygonF({ { 0.5, 6 }, { 6.5, 5 }, { 3, 10.5 } }));
        break;
    }
    case T::sbReflection: {  // a shape and its mirror image
        QPen axis = inkPen(1.0, Qt::gray);
        axis.setDashPattern({ 2, 1.5 });
        p.setPen(axis);
        p.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
        p.setPen(inkPen());
        p.setBrush(Blue);
        p.drawPolygon(QPolygonF({ { 6.5, 3 }, { 6.5, 13 }, { 1.5, 13 } }));
        p.setBrush(QColor(170, 190, 240));
        // Mirrors the first triangle about the axis at x = 8: 6.5 becomes 9.5 and 1.5 becomes
        // 14.5.
        p.drawPolygon(QPolygonF({ { 9.5, 3 }, { 9.5, 13 }, { 14.5, 13 } }));
        break;
    }
    }
}

} // namespace

QIcon ToolButtonGlyph(TToolTag tag)
{
    // The tag is captured by value, so the function does not depend on this call's parameter
    // staying alive.
    return DrawnGlyph([tag](QPainter& p) { drawPalette(p, tag); });
}
