/*
 * Holds the drawing code for the button pictures and the pattern file-type icons. Small helpers
 * paint basic shapes on a 16 x 16 grid, and a table maps a button's object name to a function
 * combining them. SetMapping3DGlyph takes the name from the button, Mapping3DGlyph looks it up,
 * and DrawnGlyph turns the function found into an icon. PatternTypeIcon skips the table and builds
 * its drawing from the entry number. Later shapes cover earlier ones, so the order of calls inside
 * a picture matters, and helpers leave their pen and brush set on the shared painter.
 */
#include "mapping3d/Mapping3DGlyphs.h"

#include "foundation/DrawnGlyph.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QToolButton>
#include <functional>
#include <iterator>

namespace {

using Draw = std::function<void(QPainter&)>;

// Ink is the outline colour and also the fallback band of PatternTypeIcon for an entry out of
// range.
const QColor Ink(40, 40, 40);
const QColor Blue(40, 80, 200);
const QColor Red(200, 40, 40);
const QColor Green(40, 150, 70);

// Draws lines both ways from 1.5 in steps of step, which must be above zero or the loop never
// ends. Step 5 gives lines at 1.5, 6.5 and 11.5; step 6.5 gives 1.5, 8 and 14.5; step 13 gives
// just the outer frame.
void grid(QPainter& p, qreal step = 5, const QColor& colour = Ink)
{
    p.setPen(GlyphPen(1.0, colour));
    p.setBrush(Qt::NoBrush);
    // The limit lies a little above 14.5, so a last line meant for the far edge is still drawn
    // when a fractional step is added up; 4.33 ends at about 14.49.
    for (qreal v = 1.5; v <= 15; v += step) {
        p.drawLine(QPointF(v, 1.5), QPointF(v, 14.5));
        p.drawLine(QPointF(1.5, v), QPointF(14.5, v));
    }
}

// The default centre and reach cover 7 to 15 both ways, a badge in the lower right corner over
// whatever was drawn before. Call it last in a picture.
void cross(QPainter& p, QPointF centre = { 11, 11 }, qreal r = 4)
{
    p.setPen(GlyphPen(2.0, Red));
    p.drawLine(centre + QPointF(-r, -r), centre + QPointF(r, r));
    p.drawLine(centre + QPointF(r, -r), centre + QPointF(-r, r));
}

// Shares the default place of cross, so the create and delete pictures differ only in their badge.
void plus(QPainter& p, QPointF centre = { 11, 11 }, qreal r = 4)
{
    p.setPen(GlyphPen(2.0, Green));
    p.drawLine(centre + QPointF(-r, 0), centre + QPointF(r, 0));
    p.drawLine(centre + QPointF(0, -r), centre + QPointF(0, r));
}

// r is a radius: the default 2 gives a dot 4 units wide, outlined in Ink whatever the fill.
void dot(QPainter& p, QPointF at, qreal r = 2, const QColor& colour = Blue)
{
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(colour);
    p.drawEllipse(at, r, r);
}

void dashedRect(QPainter& p, const QRectF& r)
{
    // The dash style goes on a copy of the pen, and the next helper that sets its own pen ends it.
    QPen pen = GlyphPen(1.0, Ink);
    pen.setStyle(Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void square(QPainter& p, const QRectF& r, const QColor& fill = QColor(170, 200, 240))
{
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(fill);
    p.drawRect(r);
}

// The left form is the right one mirrored about x = 8: the tip at 12 becomes 4 and the base at 5
// becomes 11.
void triangle(QPainter& p, bool right)
{
    p.setPen(GlyphPen(1.0, Ink));
    p.setBrush(Blue);
    p.drawPolygon(right ? QPolygonF({ { 5, 3 }, { 12, 8 }, { 5, 13 } })
                        : QPolygonF({ { 11, 3 }, { 4, 8 }, { 11, 13 } }));
}

// A round arrow turning left, as undo and rotation show.
void turnArrow(QPainter& p, const QColor& colour = Blue)
{
    p.setPen(GlyphPen(1.6, colour));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // starts at the top (90) and runs 270 degrees clockwise to nine o'clock, leaving the upper
    // left quarter open for the arrow head.
    p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, -270 * 16);
    p.setBrush(colour);
    // The head sits on the arc's start at (8, 3) and points left, into the open quarter.
    p.drawPolygon(QPolygonF({ { 8, 0.5 }, { 8, 5.5 }, { 4.5, 3 } }));
}

void line(QPainter& p, QPointF a, QPointF b, qreal width = 1.6, const QColor& colour = Blue)
{
    p.setPen(GlyphPen(width, colour));
    p.drawLine(a, b);
}

// dir should have a length of about 1, since it scales the head: the base lies 3 units behind the
// tip and reaches 2 to each side.
void arrowHead(QPainter& p, QPointF tip, QPointF dir, const QColor& colour = Blue)
{
    // Turning dir by a right angle gives the direction of the base. With tip (15, 8) and dir (1,
    // 0), side is (0, 1) and the base corners are (12, 10) and (12, 6).
    const QPointF side(-dir.y(), dir.x());
    p.setPen(GlyphPen(1.0, colour));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({ tip, tip - dir * 3 + side * 2, tip - dir * 3 - side * 2 }));
}

void fourWay(QPainter& p)
{
    // The shafts end one unit short of the tips at 1 and 15, so their thick ends do not blunt the
    // points.
    line(p, { 2, 8 }, { 14, 8 });
    line(p, { 8, 2 }, { 8, 14 });
    arrowHead(p, { 15, 8 }, { 1, 0 });
    arrowHead(p, { 1, 8 }, { -1, 0 });
    arrowHead(p, { 8, 1 }, { 0, -1 });
    arrowHead(p, { 8, 15 }, { 0, 1 });
}

// Each pass paints a column and then a row, which makes the bands seem to pass over and under each
// other. A row covers the columns of its own and earlier passes, while a later column covers it:
// column 2 lies over row 0, but row 2 lies over column 0.
void weave(QPainter& p)
{
    for (int i = 0; i < 3; ++i) {
        square(p, QRectF(1.5 + 5 * i, 1.5, 3, 13), QColor(220, 160, 80));
        square(p, QRectF(1.5, 1.5 + 5 * i, 13, 3), QColor(120, 160, 220));
    }
}

void check(QPainter& p)
{
    p.setPen(GlyphPen(2.0, Green));
    p.setBrush(Qt::NoBrush);
    // Painted as an open polyline, so the stroke from the last point back to the first is missing.
    p.drawPolyline(QPolygonF({ { 2, 8 }, { 6, 12 }, { 14, 3 } }));
}

// The table is built once, on the first call, and each caller gets a reference to that same
// object. A key must equal the button's object name exactly, case included; a renamed button loses
// its picture without any error.
const QHash<QString, Draw>& glyphs()
{
    static const QHash<QString, Draw> table = {
        // main panel
        { QStringLiteral("sbMGrid"), [](QPainter& p) { grid(p); } },
        { QStringLiteral("sbMCopy"),
            [](QPainter& p) {
                square(p, QRectF(1.5, 1.5, 9, 9));
                // The second sheet is offset by 4 and painted over the first, so it looks like the
                // one in front.
                square(p, QRectF(5.5, 5.5, 9, 9));
            } },
        { QStringLiteral("sbMFabric"), [](QPainter& p) { weave(p); } },
        { QStringLiteral("sbGUndo"), [](QPainter& p) { turnArrow(p); } },
        { QStringLiteral("sbMFile"),
            [](QPainter& p) {
                square(p, QRectF(1.5, 4.5, 13, 9), QColor(230, 200, 110));
                // The tab's lower edge at 4.5 meets the upper edge of the body, which makes the
                // two rectangles one folder.
                square(p, QRectF(1.5, 2.5, 6, 2), QColor(230, 200, 110));
            } },
        // grid definition and editing
        { QStringLiteral("sbGDCreate"),
            [](QPainter& p) {
                grid(p, 6.5);
                plus(p);
            } },
        { QStringLiteral("sbGDDelete"),
            [](QPainter& p) {
                grid(p, 6.5);
                cross(p);
            } },
        { QStringLiteral("sbGDPrevious"), [](QPainter& p) { triangle(p, false); } },
        { QStringLiteral("sbGDNext"), [](QPainter& p) { triangle(p, true); } },
        { QStringLiteral("sbGMSet"),
            [](QPainter& p) {
                grid(p, 6.5);
                dot(p, { 8, 8 });
            } },
        { QStringLiteral("sbGMMove"), [](QPainter& p) { fourWay(p); } },
        { QStringLiteral("sbGMFix"),
            [](QPainter& p) {
                line(p, { 8, 8 }, { 8, 15 }, 1.6, Ink);
                // The head covers y from 1 to 9 and is painted after the stem, hiding the stem's
                // start at y = 8.
                dot(p, { 8, 5 }, 4, Red);
            } },
        { QStringLiteral("sbGMBlockFix"),
            [](QPainter& p) {
                dashedRect(p, QRectF(1.5, 1.5, 13, 13));
                dot(p, { 8, 8 }, 3, Red);
            } },
        { QStringLiteral("sbGMDeletePoint"),
            [](QPainter& p) {
                dot(p, { 6, 6 }, 3);
                cross(p);
            } },
        { QStringLiteral("sbGMDeleteBlock"),
            [](QPainter& p) {
                dashedRect(p, QRectF(1.5, 1.5, 10, 10));
                cross(p);
            } },
        { QStringLiteral("sbGMLast"),
            [](QPainter& p) {
                dashedRect(p, QRectF(4.5, 4.5, 7, 7));
                turnArrow(p, Green);
            } },
        { QStringLiteral("sbGMAll"), [](QPainter& p) { grid(p, 4.33); } },
        { QStringLiteral("sbGFInsert"),
            [](QPainter& p) {
                grid(p, 13);
                grid(p, 6.5, Blue);
            } },
        { QStringLiteral("sbGFNormal"),
            [](QPainter& p) {
                // A transparent fill leaves only the frame, with the button's own background
                // showing inside.
                square(p, QRectF(2.5, 2.5, 11, 11), Qt::transparent);
                line(p, { 4, 12 }, { 12, 4 });
                // 0.7 and -0.7 make a diagonal direction of length 0.99, close enough to 1 to keep
                // the head its usual size.
                arrowHead(p, { 13, 3 }, { 0.7, -0.7 });
            } },
        { QStringLiteral("sbGFMirror"),
            [](QPainter& p) {
                // The pen set by this axis line stays in force and outlines both triangles below.
                line(p, { 8, 1 }, { 8, 15 }, 1.0, Ink);
                p.setBrush(Blue);
                p.drawPolygon(QPolygonF({ { 6, 3 }, { 6, 13 }, { 1, 13 } }));
                // The brush is taken away so that the mirrored triangle is an outline only. Its
                // corners are those of the first reflected about x = 8: 6 becomes 10 and 1 becomes
                // 15.
                p.setBrush(Qt::NoBrush);
                p.drawPolygon(QPolygonF({ { 10, 3 }, { 10, 13 }, { 15, 13 } }));
            } },
        { QStringLiteral("sbRotate"), [](QPainter& p) { turnArrow(p, Green); } },
        { QStringLiteral("sbGSetting"),
            [](QPainter& p) {
                square(p, QRectF(1.5, 1.5, 6, 6), Red);
                square(p, QRectF(8.5, 1.5, 6, 6), Green);
                square(p, QRectF(1.5, 8.5, 6, 6), Blue);
                square(p, QRectF(8.5, 8.5, 6, 6), QColor(240, 200, 40));
            } },
        // base lines
        { QStringLiteral("sbGBVertical"),
            [](QPainter& p) {
                line(p, { 8, 1 }, { 8, 15 }, 2.0);
            } },
        { QStringLiteral("sbGBHorizontal"),
            [](QPainter& p) {
                line(p, { 1, 8 }, { 15, 8 }, 2.0);
            } },
        { QStringLiteral("sbGBNextLine"),
            [](QPainter& p) {
                line(p, { 4, 1 }, { 4, 15 }, 2.0, Ink);
                line(p, { 7, 8 }, { 14, 8 });
                arrowHead(p, { 15, 8 }, { 1, 0 });
            } },
        { QStringLiteral("sbGBModify"),
            [](QPainter& p) {
                QPainterPath path({ 2, 14 });
                // The control points are placed evenly about the middle, so the curve passes
                // exactly through (8, 8), halfway along, where the red dot is set. Moving one
                // control point takes the curve off the dot.
                path.cubicTo({ 5, 2 }, { 11, 14 }, { 14, 2 });
                p.setPen(GlyphPen(1.6, Blue));
                p.setBrush(Qt::NoBrush);
                p.drawPath(path);
                dot(p, { 8, 8 }, 2, Red);
            } },
        { QStringLiteral("sbGBFinish"), [](QPainter& p) { check(p); } },
        { QStringLiteral("sbGBDeleteP"),
            [](QPainter& p) {
                line(p, { 5, 1 }, { 5, 15 });
                dot(p, { 5, 6 }, 2);
                cross(p);
            } },
        { QStringLiteral("sbGBDeleteL"),
            [](QPainter& p) {
                line(p, { 5, 1 }, { 5, 15 }, 2.0);
                cross(p);
            } },
        { QStringLiteral("sbGBNextGrid"),
            [](QPainter& p) {
                grid(p, 6.5);
                triangle(p, true);
            } },
        { QStringLiteral("sbGridUndo"),
            [](QPainter& p) {
                grid(p, 6.5);
                turnArrow(p);
            } },
        // copy page
        { QStringLiteral("sbNormal"),
            [](QPainter& p) {
                // The remainder gives the column and the whole division the row: i = 2 starts at
                // (1.5, 8.5) and i = 3 at (8.5, 8.5).
                for (int i = 0; i < 4; ++i)
                    square(p, QRectF(1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 6, 6));
            } },
        { QStringLiteral("sbAuto"),
            [](QPainter& p) {
                // The same scheme with three to a row: i = 5 is column 2, row 1, and starts at
                // (11.5, 6.5).
                for (int i = 0; i < 9; ++i)
                    square(p, QRectF(1.5 + 5 * (i % 3), 1.5 + 5 * (i / 3), 3, 3));
            } },
        { QStringLiteral("sbSelection"),
            [](QPainter& p) {
                square(p, QRectF(1.5, 1.5, 9, 9));
                p.setPen(GlyphPen(1.0, Ink));
                p.setBrush(Qt::white);
                // A pointer with its tip at (8, 8), inside the square; the white fill hides the
                // square's corner behind it.
                p.drawPolygon(QPolygonF({ { 8, 8 }, { 15, 11 }, { 12, 12 }, { 11, 15 } }));
            } },
        { QStringLiteral("sbDeleteSelection"),
            [](QPainter& p) {
                square(p, QRectF(1.5, 1.5, 9, 9));
                cross(p);
            } },
        { QStringLiteral("sbDeleteAll"),
            [](QPainter& p) {
                for (int i = 0; i < 4; ++i)
                    square(p, QRectF(1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 6, 6));
                // Centred with a reach of 6, the cross runs from 2 to 14 and strikes out all four
                // squares instead of being a corner badge.
                cross(p, { 8, 8 }, 6);
            } },
        { QStringLiteral("sbCopyWindow"), [](QPainter& p) { dashedRect(p, QRectF(2.5, 2.5, 11, 11)); } },
        // fabric window
        { QStringLiteral("sbLarge"),
            [](QPainter& p) {
                for (int i = 0; i < 4; ++i)
                    square(p, QRectF(1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 6, 6));
            } },
        { QStringLiteral("sbSmall"),
            [](QPainter& p) {
                for (int i = 0; i < 9; ++i)
                    square(p, QRectF(1.5 + 5 * (i % 3), 1.5 + 5 * (i / 3), 3, 3));
            } },
        { QStringLiteral("sbReport"),
            [](QPainter& p) {
                for (int i = 0; i < 4; ++i) {
                    square(p, QRectF(1.5, 1.5 + 4 * i, 2, 2));
                    // The line lies 1 below the top of its 2-unit box, at mid-height: for i = 1
                    // the box spans 5.5 to 7.5 and the line is at 6.5.
                    line(p, { 6, 2.5 + 4 * i }, { 15, 2.5 + 4 * i }, 1.0, Ink);
                }
            } },
        { QStringLiteral("sbAdd"),
            [](QPainter& p) {
                weave(p);
                plus(p);
            } },
        { QStringLiteral("sbReplace"),
            [](QPainter& p) {
                line(p, { 2, 5 }, { 13, 5 });
                arrowHead(p, { 15, 5 }, { 1, 0 });
                line(p, { 14, 11 }, { 3, 11 }, 1.6, Green);
                arrowHead(p, { 1, 11 }, { -1, 0 }, Green);
            } },
        { QStringLiteral("sbDelete"),
            [](QPainter& p) {
                weave(p);
                cross(p);
            } },
        { QStringLiteral("sbOneColorPattern"),
            [](QPainter& p) { square(p, QRectF(1.5, 1.5, 13, 13), QColor(90, 150, 220)); } },
        { QStringLiteral("sbStandard"), [](QPainter& p) { grid(p, 6.5); } },
        { QStringLiteral("sbSelect"),
            [](QPainter& p) {
                for (int i = 0; i < 4; ++i)
                    square(p, QRectF(1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 6, 6),
                        i == 0 ? QColor(240, 200, 40) : QColor(170, 200, 240));
            } },
        { QStringLiteral("sbTie"),
            [](QPainter& p) {
                p.setPen(GlyphPen(1.8, Ink));
                p.setBrush(Qt::NoBrush);
                // The two rings overlap between 6.5 and 9.5, and without a brush both outlines
                // stay visible there, like links of a chain.
                p.drawRoundedRect(QRectF(1.5, 5.5, 8, 5), 2.5, 2.5);
                p.drawRoundedRect(QRectF(6.5, 5.5, 8, 5), 2.5, 2.5);
            } },
    };
    return table;
}

} // namespace

QIcon Mapping3DGlyph(const QString& buttonName)
{
    const auto found = glyphs().constFind(buttonName);
    // Both calls return the same static table, so the iterator and the end it is compared with
    // belong together.
    return found == glyphs().constEnd() ? QIcon() : DrawnGlyph(*found);
}

// A new entry needs a colour in bands and, unless it is a picture format, a place in the choice of
// marks below. An entry outside 0 to 13 gets an Ink band and the picture mark.
QIcon PatternTypeIcon(int entry)
{
    // One colour an entry, as the filter list orders them.
    static const QColor bands[] = { { 220, 60, 60 }, { 230, 140, 30 }, { 40, 110, 210 }, { 120, 80, 190 },
        { 30, 160, 160 }, { 60, 170, 60 }, { 20, 90, 160 }, { 200, 170, 30 }, { 170, 60, 140 }, { 110, 110, 110 },
        { 150, 100, 50 }, { 210, 90, 150 }, { 70, 140, 100 }, { 100, 60, 40 } };
    // The size is cast to int so that a negative entry is compared as a signed number.
    const QColor band = entry >= 0 && entry < int(std::size(bands)) ? bands[entry] : Ink;
    const bool design = entry == 0 || entry == 1 || entry == 12 || entry == 13;
    // The values are captured by copy, so the drawing function does not depend on the locals of
    // this call.
    return DrawnGlyph([band, design, entry](QPainter& p) {
        QPolygonF sheet;
        // Five corners: the upper right one is cut from (10.5, 1.5) to (13.5, 4.5), like a folded
        // sheet.
        sheet << QPointF(2.5, 1.5) << QPointF(10.5, 1.5) << QPointF(13.5, 4.5) << QPointF(13.5, 14.5)
              << QPointF(2.5, 14.5);
        p.setPen(GlyphPen(1.0, Ink));
        p.setBrush(Qt::white);
        p.drawPolygon(sheet);
        // Without a pen the band fills exactly the space inside the sheet's 1-unit outline: x from
        // 3 to 13 and down to y = 14.
        p.setPen(Qt::NoPen);
        p.setBrush(band);
        p.drawRect(QRectF(3, 10, 10, 4));
        p.setPen(GlyphPen(1.0, band));
        if (design) {
            // Design files: a small grid of cells.
            for (qreal v = 4.5; v <= 8.5; v += 2) {
                p.drawLine(QPointF(4, v), QPointF(11, v));
                p.drawLine(QPointF(v + 0.5, 3.5), QPointF(v + 0.5, 8.5));
            }
        } else if (entry == 10) {
            // The drawing format: a line figure.
            p.drawLine(QPointF(4, 8.5), QPointF(7.5, 3.5));
            p.drawLine(QPointF(7.5, 3.5), QPointF(11, 8.5));
        } else {
            // Pictures: a hill under a sun.
            QPolygonF hill;
            hill << QPointF(4, 8.5) << QPointF(7, 5) << QPointF(9, 7) << QPointF(11.5, 8.5);
            p.setBrush(band);
            p.drawPolygon(hill);
            p.drawEllipse(QPointF(10, 4), 1, 1);
        }
    });
}

// The button must exist and already have its object name, which is the key of the lookup.
void SetMapping3DGlyph(QToolButton* button)
{
    PutGlyphOnButton(button, Mapping3DGlyph(button->objectName()));
}
