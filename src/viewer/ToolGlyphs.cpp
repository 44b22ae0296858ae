/*
 * Draws a 16 by 16 icon for a given glyph with plain painter calls on a transparent pixmap. The
 * pen and brush set before the switch are the starting state, and a case changes them where it
 * needs to. Since it paints on a QPixmap, it needs a running GUI application.
 */
#include "viewer/ToolGlyphs.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr int Side = 16;

// With a one-pixel pen drawRect covers one pixel more than its size, so a sheet at 4, 4 spans
// pixels 4 to 12 both ways. The fill stays set as the painter's brush afterwards.
void sheet(QPainter& p, int x, int y, const QColor& fill)
{
    p.setBrush(fill);
    p.drawRect(x, y, 8, 8);
}

} // namespace

QIcon MakeToolGlyph(TToolGlyph glyph)
{
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // There is no default case: a value outside the enumeration yields an empty, transparent icon.
    switch (glyph) {
    case TToolGlyph::Grid:
        // Gives four lines each way, at 2, 6, 10 and 14.
        for (int i = 2; i <= 14; i += 4) {
            p.drawLine(i, 2, i, 14);
            p.drawLine(2, i, 14, i);
        }
        break;
    case TToolGlyph::FloatOff:
        p.drawRect(3, 3, 10, 10);
        p.drawLine(3, 13, 13, 3);
        break;
    case TToolGlyph::FloatNormal:
        p.fillRect(3, 3, 10, 10, Qt::darkBlue);
        break;
    case TToolGlyph::FloatGauze:
        for (int y = 3; y < 13; ++y)
            for (int x = 3 + (y & 1); x < 13; x += 2)
                p.drawPoint(x, y);
        break;
    case TToolGlyph::FloatOverlap:
        p.fillRect(2, 2, 8, 8, QColor(0, 0, 160));
        // Partly transparent, so the first square shows through where the two overlap, from pixel
        // 6 to 9 both ways.
        p.fillRect(6, 6, 8, 8, QColor(160, 0, 0, 160));
        break;
    case TToolGlyph::RulerOblique:
        p.drawLine(2, 13, 13, 2);
        break;
    case TToolGlyph::RulerHorizontal:
        p.drawLine(1, 8, 14, 8);
        p.drawLine(1, 5, 1, 11);
        p.drawLine(14, 5, 14, 11);
        break;
    case TToolGlyph::RulerVertical:
        p.drawLine(8, 1, 8, 14);
        p.drawLine(5, 1, 11, 1);
        p.drawLine(5, 14, 11, 14);
        break;
    case TToolGlyph::AngleView:
        p.drawLine(2, 13, 14, 13);
        p.drawLine(2, 13, 12, 3);
        break;
    case TToolGlyph::AngleRotate:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The arc starts at 30 degrees and runs 300, leaving a 60 degree gap on the right.
        p.drawArc(2, 2, 12, 12, 30 * 16, 300 * 16);
        p.drawLine(12, 3, 14, 6);
        break;
    case TToolGlyph::MeasureOff:
        p.setPen(QPen(Qt::gray, 1));
        p.drawLine(2, 13, 13, 2);
        break;
    case TToolGlyph::LayerNew:
        sheet(p, 4, 4, Qt::white);
        break;
    case TToolGlyph::LayerInsert:
        sheet(p, 6, 2, Qt::white);
        // Drawn second so that it lies in front; swapping the two calls would swap which sheet
        // looks uppermost.
        sheet(p, 2, 6, Qt::lightGray);
        break;
    case TToolGlyph::LayerCopy:
        sheet(p, 2, 2, Qt::white);
        sheet(p, 6, 6, Qt::white);
        break;
    case TToolGlyph::LayerExchange:
        p.drawLine(4, 2, 4, 13);
        // The short stroke sits at the foot of the left line and at the head of the right one, so
        // the two point in opposite directions.
        p.drawLine(1, 10, 4, 13);
        p.drawLine(11, 2, 11, 13);
        p.drawLine(11, 2, 14, 5);
        break;
    case TToolGlyph::LayerRename:
        p.drawRect(2, 5, 12, 6);
        p.drawLine(5, 3, 5, 12);
        break;
    case TToolGlyph::LayerDelete:
        p.setPen(QPen(Qt::darkRed, 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case TToolGlyph::LayerMerge:
        sheet(p, 2, 2, Qt::white);
        sheet(p, 6, 6, Qt::lightGray);
        p.drawLine(10, 2, 14, 2);
        break;
    case TToolGlyph::LayerFlatten:
        p.fillRect(2, 10, 12, 4, Qt::darkGray);
        // The three strokes meet at 8, 8 and form an arrow pointing down at the bar, which starts
        // at y 10.
        p.drawLine(8, 2, 8, 8);
        p.drawLine(5, 5, 8, 8);
        p.drawLine(11, 5, 8, 8);
        break;
    }
    return QIcon(pixmap);
}
