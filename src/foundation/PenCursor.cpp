#include "foundation/PenCursor.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace {

QCursor makePenCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The barrel from the nib (bottom left) up to the right, outlined in
    // white so that it shows on dark designs too.
    const QPolygonF barrel({ { 4, 23 }, { 20, 7 }, { 25, 12 }, { 9, 28 } });
    const QPolygonF nib({ { 0, 31 }, { 4, 23 }, { 9, 28 } });
    const QPolygonF cap({ { 20, 7 }, { 24, 3 }, { 29, 8 }, { 25, 12 } });
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::black);
    p.drawPolygon(barrel);
    p.drawPolygon(nib);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawPolygon(cap);
    p.end();
    return QCursor(pixmap, 0, 31);
}

} // namespace

const QCursor& PenCursor()
{
    static const QCursor cursor = makePenCursor();
    return cursor;
}
