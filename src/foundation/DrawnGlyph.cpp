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
    QPixmap pixmap(QSize(GlyphSide, GlyphSide) * GlyphScale);
    pixmap.setDevicePixelRatio(GlyphScale);
    pixmap.fill(Qt::transparent);
    {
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
    if (button->toolTip().isEmpty())
        button->setToolTip(button->text());
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void GlyphArrowHead(QPainter& p, QPointF tip, qreal dx, qreal dy)
{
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
