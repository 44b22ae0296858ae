/*
 * Paints small button icons with QPainter calls and puts them on tool buttons. DrawnGlyph owns the
 * canvas and passes a painter to the caller's function, which can call the Glyph helpers. They
 * share one 16 x 16 coordinate system, and the drawing helpers other than GlyphArrowHead set their
 * own pen and brush and leave them set on return.
 */
#include "foundation/DrawnGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace {

constexpr int GlyphSide = 16;
constexpr qreal GlyphScale = 2.0;

} // namespace

QIcon DrawnGlyph(const std::function<void(QPainter&)>& draw)
{
    // The pixmap has 32 x 32 device pixels; with the ratio of 2 set below, the painter still works
    // in 0 to 16 coordinates.
    QPixmap pixmap(QSize(GlyphSide, GlyphSide) * GlyphScale);
    pixmap.setDevicePixelRatio(GlyphScale);
    // A new pixmap's content is undefined, so it must be cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is copied into the icon.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    return QIcon(pixmap);
}

QPen GlyphPen(qreal width, const QColor& colour)
{
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void PutGlyphOnButton(QToolButton* button, const QIcon& icon)
{
    if (icon.isNull())
        return;
    // The text stays set on the button and is only hidden by the icon-only style below.
    if (button->toolTip().isEmpty())
        button->setToolTip(button->text());
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void GlyphArrowHead(QPainter& p, QPointF tip, qreal dx, qreal dy)
{
    // (dx, dy) should have length 1, since it scales the head: tip (14, 8) with direction (1, 0)
    // gives strokes ending at (11, 10.2) and (11, 5.8).
    const QPointF back(-dx * 3, -dy * 3);
    const QPointF side(-dy * 2.2, dx * 2.2);
    p.drawLine(tip, tip + back + side);
    p.drawLine(tip, tip + back - side);
}

void GlyphSwatch(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.setPen(GlyphPen(1.0, glyph_colour::Ink));
    p.setBrush(colour);
    p.drawRect(r);
}

void GlyphSheet(QPainter& p, const QRectF& r)
{
    p.setPen(GlyphPen(1.0, glyph_colour::Ink));
    p.setBrush(Qt::white);
    QPainterPath path(r.topLeft());
    path.lineTo(r.right() - 3, r.top());
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
}

void GlyphFolder(QPainter& p)
{
    p.setPen(GlyphPen(1.0, glyph_colour::Ink));
    p.setBrush(glyph_colour::Yellow);
    QPainterPath folder;
    // Half coordinates let a pen of width 1 fill whole grid cells: an edge at 1.5 covers 1 to 2.
    folder.moveTo(1.5, 4.5);
    folder.lineTo(6, 4.5);
    folder.lineTo(7.5, 6);
    folder.lineTo(14.5, 6);
    folder.lineTo(14.5, 13.5);
    folder.lineTo(1.5, 13.5);
    folder.closeSubpath();
    p.drawPath(folder);
}

void GlyphExit(QPainter& p)
{
    p.setPen(GlyphPen(1.0, glyph_colour::Ink));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setBrush(Qt::NoBrush);
    p.setPen(GlyphPen(1.6, glyph_colour::Red));
    p.drawLine(QPointF(6, 8), QPointF(14, 8));
    GlyphArrowHead(p, QPointF(14, 8), 1, 0);
}

void GlyphDisk(QPainter& p)
{
    p.setPen(GlyphPen(1.0, glyph_colour::Ink));
    p.setBrush(glyph_colour::Blue);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(4, 9.5, 8, 5));
}

void GlyphOpenFolder(QPainter& p)
{
    p.setPen(GlyphPen(1.0, glyph_colour::Ink));
    p.setBrush(glyph_colour::Yellow);
    QPainterPath back(QPointF(1.5, 3.5));
    back.lineTo(5.5, 3.5);
    back.lineTo(7, 5);
    back.lineTo(12.5, 5);
    back.lineTo(12.5, 13.5);
    back.lineTo(1.5, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    // The lighter front flap is drawn last so that it covers the lower part of the back.
    p.setBrush(QColor(245, 215, 90));
    p.drawPolygon(QPolygonF({ { 1.5, 13.5 }, { 4, 7.5 }, { 15, 7.5 }, { 12.5, 13.5 } }));
}
