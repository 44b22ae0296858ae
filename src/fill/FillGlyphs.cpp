/*
 * Draws two small pictures with black outlines in code, each on its own transparent pixmap of 16 x
 * 16 pixels.
 */
#include "fill/FillGlyphs.h"

#include <QPainter>

namespace {

constexpr int Side = 16;

QPixmap blank()
{
    QPixmap p(Side, Side);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

// A nozzle and its spray.
QPixmap AirbrushGlyph()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(Qt::darkGray);
    g.drawRect(1, 9, 6, 4);
    g.drawLine(7, 11, 9, 11);
    for (const QPoint dot : { QPoint(11, 8), QPoint(13, 10), QPoint(12, 12), QPoint(14, 13), QPoint(11, 14),
             QPoint(14, 7), QPoint(12, 10) })
        g.drawPoint(dot);
    return p;
}

// Four tiles, the lower pair dropped by half a tile.
QPixmap RepeatGlyph()
{
    QPixmap p = blank();
    QPainter g(&p);
    g.setPen(Qt::black);
    g.setBrush(Qt::lightGray);
    g.drawRect(1, 1, 6, 6);
    g.drawRect(8, 4, 6, 6);
    g.drawRect(1, 8, 6, 6);
    // This tile is only 4 high because the outline ends at y = 11 + 4 = 15, the pixmap's last row;
    // a height of 6 would run to 17.
    g.drawRect(8, 11, 6, 4);
    return p;
}
