/*
 * Draws the tool window's icons in code instead of loading images. painterOf maps a tool tag to a
 * small drawing function, and glyphOf gives that function a transparent pixmap with a black pen
 * and no brush, then wraps the result in an icon. The drawing functions count on that starting
 * state and set the brush back after filling. Pen styles and pen shapes are drawn on pixmaps of
 * their own. A value without a drawing gives an empty icon.
 */
#include "vectortool/VectorToolGlyphs.h"

#include "vectortool/VectorStroke.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// The drawing functions use fixed coordinates within 0 to 20, so a change here would crop or pad
// the glyphs, not scale them.
constexpr int Side = 20;

// The selection arrow, filled or hollow.
void arrow(QPainter& p, bool filled, QPointF at = QPointF(4, 2))
{
    // The points are offsets from the tip. With the default tip at (4, 2) the lowest point is (11,
    // 18), just inside the pixmap.
    const QPolygonF shape({ at, at + QPointF(0, 14), at + QPointF(4, 10), at + QPointF(7, 16),
        at + QPointF(9, 15), at + QPointF(6, 9), at + QPointF(11, 9) });
    p.setBrush(filled ? QBrush(Qt::black) : QBrush(Qt::white));
    p.drawPolygon(shape);
    p.setBrush(Qt::NoBrush);
}

// A pen nib, the tip at the lower left.
void nib(QPainter& p)
{
    const QPolygonF shape({ { 3, 17 }, { 5, 9 }, { 10, 6 }, { 14, 10 }, { 11, 15 } });
    p.setBrush(Qt::black);
    p.drawPolygon(shape);
    p.setBrush(Qt::NoBrush);
    // Two parallel strokes carry the nib's upper corners on towards the top right as the shaft.
    p.drawLine(QPointF(10, 6), QPointF(13, 3));
    p.drawLine(QPointF(14, 10), QPointF(17, 7));
}

void drawLine(QPainter& p)
{
    p.drawLine(3, 17, 17, 3);
}

void drawCurve(QPainter& p)
{
    QPainterPath path;
    path.moveTo(3, 16);
    // One handle is pulled up and the other down, which bends the single segment into an S.
    path.cubicTo(5, 0, 15, 20, 17, 4);
    p.drawPath(path);
}

void drawFree(QPainter& p)
{
    QPainterPath path;
    path.moveTo(3, 12);
    path.quadTo(6, 2, 9, 10);
    // The joint (9, 10) is the midpoint of the control points (6, 2) and (12, 18), so the two arcs
    // meet without a corner.
    path.quadTo(12, 18, 17, 6);
    p.drawPath(path);
}

void drawUndoRedo(QPainter& p)
{
    QPainterPath path;
    path.moveTo(15, 15);
    path.quadTo(16, 6, 6, 7);
    p.drawPath(path);
    // The two short strokes form the head at (6, 7), where the curve ends.
    p.drawLine(6, 7, 9, 4);
    p.drawLine(6, 7, 9, 10);
}

// Text: a caret beside a serif T.
void drawText(QPainter& p)
{
    p.fillRect(QRectF(3, 3, 10, 2.5), Qt::black);
    // The stem, the bar above and the foot below are all centred near x = 8; the caret stands
    // apart at x = 16.
    p.fillRect(QRectF(6.8, 3, 2.5, 14), Qt::black);
    p.drawLine(QPointF(5, 17), QPointF(11, 17));
    p.drawLine(QPointF(16, 4), QPointF(16, 17));
}

// Move/copy: a square and its dashed copy, an arrow between them.
void drawMoveCopy(QPainter& p)
{
    p.drawRect(QRectF(2, 2, 8, 8));
    p.setPen(QPen(Qt::black, 1.2, Qt::DashLine));
    p.drawRect(QRectF(10, 10, 8, 8));
    // The pen returns to the solid one glyphOf set, or the joining line would be dashed as well.
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(7, 7), QPointF(13, 13));
}

// Colour: a drop, filled.
void drawColour(QPainter& p)
{
    QPainterPath drop;
    drop.moveTo(10, 2);
    drop.cubicTo(14, 8, 16, 11, 16, 13);
    // The arc's circle has its centre at (10, 13) and radius 6. It starts at 0 degrees, the point
    // (16, 13) just reached, and the negative sweep leads clockwise through the bottom to (4, 13).
    drop.arcTo(QRectF(4, 7, 12, 12), 0, -180);
    drop.cubicTo(4, 11, 6, 8, 10, 2);
    p.setBrush(QColor(200, 30, 30));
    p.drawPath(drop);
    p.setBrush(Qt::NoBrush);
}

// Proportion: a small box, a big box round it and a corner arrow.
void drawProportion(QPainter& p)
{
    p.drawRect(QRectF(2, 8, 9, 9));
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // Both boxes share the lower left corner (2, 17), so the small one appears to grow up and to
    // the right.
    p.drawRect(QRectF(2, 2, 16, 15));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(9, 10), QPointF(16, 4));
    p.drawLine(QPointF(16, 4), QPointF(12, 4));
    p.drawLine(QPointF(16, 4), QPointF(16, 8));
}

// Fill: a closed shape filled grey under an outline.
void drawFill(QPainter& p)
{
    QPainterPath shape;
    shape.moveTo(3, 10);
    shape.lineTo(10, 3);
    shape.lineTo(17, 10);
    shape.lineTo(10, 17);
    shape.closeSubpath();
    p.setBrush(QColor(90, 90, 90));
    p.drawPath(shape);
    p.setBrush(Qt::NoBrush);
}

// Rotation: three quarters of a circle with an arrow head.
void drawRotation(QPainter& p)
{
    // Qt takes these angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // arc starts at the top, (10, 3), and runs by the left and the bottom to the right side; the
    // head sits at its start.
    p.drawArc(QRectF(3, 3, 14, 14), 90 * 16, 270 * 16);
    p.drawLine(QPointF(10, 3), QPointF(14, 1));
    p.drawLine(QPointF(10, 3), QPointF(13, 6));
}

// Arrange: three stacked boxes.
void drawArrange(QPainter& p)
{
    for (int i = 0; i < 3; ++i) {
        const QRectF box(2 + 4 * i, 2 + 4 * i, 9, 7);
        // Each box is filled before it is outlined and covers part of the one before it, so the
        // black last box lies on top.
        p.fillRect(box, i == 2 ? QColor(Qt::black) : QColor(Qt::white));
        p.drawRect(box);
    }
}

// Spray: a nozzle and a cloud of dots.
void drawSpray(QPainter& p)
{
    p.fillRect(QRectF(2, 9, 5, 9), Qt::black);
    p.fillRect(QRectF(3, 6, 3, 3), Qt::black);
    p.setBrush(Qt::black);
    // Each dot is given by its centre and a radius of 1; the brush set above makes it solid.
    for (const QPointF& dot : { QPointF(10, 4), QPointF(14, 3), QPointF(11, 8), QPointF(16, 7),
             QPointF(13, 11), QPointF(17, 12), QPointF(10, 13) })
        p.drawEllipse(dot, 1, 1);
    p.setBrush(Qt::NoBrush);
}

// Cutting: two overlapping squares, their common part filled.
void drawCutting(QPainter& p)
{
    p.drawRect(QRectF(2, 2, 10, 10));
    p.drawRect(QRectF(8, 8, 10, 10));
    // The squares span 2 to 12 and 8 to 18 on both axes, so they share 8 to 12, a square of 4.
    p.fillRect(QRectF(8, 8, 4, 4), Qt::black);
}

// Convert direction: an anchor with its two handles drawn out.
void drawConvert(QPainter& p)
{
    p.drawLine(QPointF(2, 17), QPointF(10, 9));
    p.drawLine(QPointF(10, 9), QPointF(18, 17));
    // The handle line's midpoint is (10, 9), where the two path strokes meet and the anchor square
    // is centred.
    p.drawLine(QPointF(3, 5), QPointF(17, 13));
    p.fillRect(QRectF(8, 7, 4, 4), Qt::black);
    p.drawEllipse(QPointF(3, 5), 1.5, 1.5);
    p.drawEllipse(QPointF(17, 13), 1.5, 1.5);
}

void drawPointAdd(QPainter& p)
{
    nib(p);
    p.drawLine(QPointF(14, 14), QPointF(19, 14));
    // This stroke crosses the one above at (16.5, 14) to make a plus; the delete glyph has the
    // horizontal stroke alone.
    p.drawLine(QPointF(16.5, 11.5), QPointF(16.5, 16.5));
}

void drawPointDelete(QPainter& p)
{
    nib(p);
    p.drawLine(QPointF(14, 15), QPointF(19, 15));
}

// Knife: a blade and its handle.
void drawKnife(QPainter& p)
{
    const QPolygonF blade({ { 2, 18 }, { 13, 5 }, { 15, 7 }, { 6, 17 } });
    p.setBrush(Qt::white);
    p.drawPolygon(blade);
    p.setBrush(Qt::black);
    // The handle shares the edge from (13, 5) to (15, 7) with the blade, so the two join without a
    // gap.
    p.drawPolygon(QPolygonF({ { 13, 5 }, { 17, 1 }, { 19, 3 }, { 15, 7 } }));
    p.setBrush(Qt::NoBrush);
}

// Irregular point selection: a lasso round three anchors.
void drawLasso(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1.2, Qt::DashLine));
    p.drawEllipse(QRectF(2, 2, 16, 12));
    // The tail and what follows need the solid pen again after the dashed loop.
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(6, 13), QPointF(5, 18));
    for (const QPointF& at : { QPointF(6, 6), QPointF(11, 9), QPointF(14, 5) })
        p.fillRect(QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3), Qt::black);
}

// Path colour: a curve stroked in colour with its anchors.
QColor PathGlyphColour(30, 90, 220);
// A Painter takes nothing but the QPainter, so the colour comes in through PathGlyphColour. The
// last colour set stays, and tag 91 in VectorToolGlyph is drawn with it too.
void drawPathColour(QPainter& p)
{
    QPainterPath path;
    path.moveTo(3, 15);
    path.cubicTo(6, 2, 14, 2, 17, 15);
    p.setPen(QPen(PathGlyphColour, 2.5));
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1.5));
    p.fillRect(QRectF(1.5, 13.5, 3, 3), Qt::black);
    p.fillRect(QRectF(15.5, 13.5, 3, 3), Qt::black);
}

// Continuous: one broken line; separate: two lines apart; tangent: one
// line running smoothly through its points.
void drawContinuous(QPainter& p)
{
    p.drawPolyline(QPolygonF({ { 2, 16 }, { 7, 5 }, { 12, 15 }, { 18, 4 } }));
}

void drawSeparate(QPainter& p)
{
    p.drawLine(QPointF(2, 16), QPointF(8, 5));
    p.drawLine(QPointF(11, 15), QPointF(18, 4));
}

void drawTangent(QPainter& p)
{
    QPainterPath path;
    path.moveTo(2, 16);
    path.cubicTo(5, 2, 9, 2, 10, 10);
    // The handles (9, 2) and (11, 18) lie on opposite sides of the joint (10, 10) at equal
    // distance, which keeps the line smooth there.
    path.cubicTo(11, 18, 15, 18, 18, 4);
    p.drawPath(path);
}

using Painter = void (*)(QPainter&);

// Lambdas without captures convert to the plain function pointer; arrow needs one because of its
// extra arguments. A tag not listed, such as 38, gives null, which glyphOf turns into an empty
// icon.
Painter painterOf(int tag)
{
    switch (tag) {
    case vtLine:
        return drawLine;
    case vtCurve:
        return drawCurve;
    case vtSquare:
        return [](QPainter& p) { p.drawRect(4, 4, 12, 12); };
    case vtRectangle:
        return [](QPainter& p) { p.drawRect(3, 5, 14, 10); };
    case vtCircle:
        return [](QPainter& p) { p.drawEllipse(3, 3, 14, 14); };
    case vtEllipse:
        return [](QPainter& p) { p.drawEllipse(2, 5, 16, 10); };
    case vtFreeDraw:
        return drawFree;
    case 7:
        return drawText;
    case 31:
        return [](QPainter& p) { arrow(p, true); };
    case 32:
        return drawMoveCopy;
    case 33:
        return drawColour;
    case 34:
        return drawProportion;
    case 35:
        return drawFill;
    case 36:
        return drawRotation;
    case 37:
        return drawArrange;
    case 39:
        return drawSpray;
    case 40:
        return drawCutting;
    case 51:
        return [](QPainter& p) { arrow(p, false); };
    case 52:
        return drawConvert;
    case 53:
        return drawPointAdd;
    case 54:
        return drawPointDelete;
    case 55:
        return drawKnife;
    case 56:
        return drawLasso;
    case 71:
        return drawUndoRedo;
    case 91:
        return drawPathColour;
    default:
        return nullptr;
    }
}

} // namespace

namespace {

QIcon glyphOf(Painter draw)
{
    if (!draw)
        return QIcon();
    QPixmap pixmap(Side, Side);
    // A new pixmap has undefined contents, so it has to be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    draw(p);
    // Painting has to end before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon VectorToolGlyph(int tag)
{
    return glyphOf(painterOf(tag));
}

// These values are a set of their own: 1 here is the continuous line, while 1 as a tool tag is
// vtLine.
QIcon LineTypeGlyph(int lineType)
{
    switch (lineType) {
    case 1:
        return glyphOf(drawContinuous);
    case 2:
        return glyphOf(drawSeparate);
    case 3:
        return glyphOf(drawTangent);
    default:
        return QIcon();
    }
}

QIcon PathColourGlyph(const QColor& colour)
{
    // The colour must be stored before the drawing, which reads it from there.
    PathGlyphColour = colour;
    return glyphOf(drawPathColour);
}

QIcon PenStyleGlyph(int item)
{
    constexpr int Width = 48, Height = 12, Y = Height / 2;
    QPixmap pixmap(Width, Height);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    // Flat caps keep the dashes at their exact length; caps that stick out would eat into the
    // gaps. With a pen 2 wide, the pattern 3, 1 gives dashes of 6 pixels and gaps of 2.
    QPen pen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap);
    // Dash and gap lengths in pen widths, as the line styles draw.
    static const QList<qreal> dashes[] = { {}, { 3, 1 }, { 1, 1 }, { 3, 1, 1, 1 }, { 3, 1, 1, 1, 1, 1 } };
    switch (item) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
        // Item 0 stays solid, and its empty entry in the table only keeps the indexes in step.
        if (item > 0)
            pen.setDashPattern(dashes[item]);
        p.setPen(pen);
        p.drawLine(2, Y, Width - 2, Y);
        break;
    case 5:  // ARROW
        p.setPen(pen);
        // The line stops at x = 40, one pixel inside the head that spans 39 to 46, so its square
        // end does not blunt the tip.
        p.drawLine(2, Y, Width - 8, Y);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF({ QPointF(Width - 2, Y), QPointF(Width - 9, Y - 4), QPointF(Width - 9, Y + 4) }));
        break;
    case 6: {  // ZIGZAG
        pen.setWidth(1);
        p.setPen(pen);
        QPolygonF zig;
        // x runs from 2 to 46 in steps of 4, giving 12 points whose y alternates between 9 and 2.
        for (int x = 2, k = 0; x <= Width - 2; x += 4, ++k)
            zig << QPointF(x, k % 2 ? 2 : Height - 3);
        p.drawPolyline(zig);
        break;
    }
    default:
        // The painter is still active here; it was declared after the pixmap, so it is destroyed
        // first and ends the painting itself.
        return QIcon();
    }
    p.end();
    return QIcon(pixmap);
}

QIcon PenShapeGlyph(int shape)
{
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The line from 6 to 14 is as long as the pen is wide. Flat caps leave a square of 8, while
    // round caps add 4 at each end and make a rounded bar from 2 to 18.
    p.setPen(QPen(Qt::black, 8, Qt::SolidLine, shape == 0 ? Qt::RoundCap : Qt::FlatCap));
    p.drawLine(QPointF(6, Side / 2.0), QPointF(Side - 6, Side / 2.0));
    p.end();
    return QIcon(pixmap);
}
