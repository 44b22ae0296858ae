#include "colour_controls/VQShape.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace {

QColor colorOf(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// The outline of a rectangle whose edges are cut in small teeth.
QPolygon pinkedOutline(const QRect& r, int tooth)
{
    QPolygon points;
    const auto edge = [&](QPoint from, QPoint to, QPoint outward) {
        const int length = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
        const int teeth = std::max(1, length / (2 * tooth));
        for (int i = 0; i < teeth * 2; ++i) {
            const QPoint along = from + (to - from) * i / (teeth * 2);
            points << (i % 2 ? along + outward : along);
        }
    };
    const int t = std::max(1, tooth / 2);
    edge(r.topLeft(), r.topRight(), QPoint(0, -t));
    edge(r.topRight(), r.bottomRight(), QPoint(t, 0));
    edge(r.bottomRight(), r.bottomLeft(), QPoint(0, t));
    edge(r.bottomLeft(), r.topLeft(), QPoint(-t, 0));
    return points;
}

} // namespace

VQShape::VQShape(QWidget* owner) : QWidget(owner) {}

void VQShape::SetShape(int kind)
{
    kind_ = kind;
    update();
}

void VQShape::SetPenColor(uint32_t colorRef)
{
    pen_.Color = colorRef;
    update();
}

void VQShape::SetBrushColor(uint32_t colorRef)
{
    brush_.Color = colorRef;
    update();
}

void VQShape::SetPenWidth(int width)
{
    pen_.Width = std::max(0, width);
    update();
}

void VQShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen(colorOf(pen_.Color));
    pen.setWidth(pen_.Width);
    painter.setPen(pen_.Width > 0 ? pen : QPen(Qt::NoPen));
    painter.setBrush(colorOf(brush_.Color));
    const int inset = pen_.Width / 2 + 2;
    QRect r = rect().adjusted(inset, inset, -inset - 1, -inset - 1);
    if (kind_ == Square || kind_ == RoundSquare || kind_ == Circle) {
        const int side = std::min(r.width(), r.height());
        r = QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    switch (kind_) {
    case RoundRect:
    case RoundSquare:
        painter.drawRoundedRect(r, 6, 6);
        break;
    case Ellipse:
    case Circle:
        painter.drawEllipse(r);
        break;
    case Scissors:
        painter.drawPolygon(pinkedOutline(r, 6));
        break;
    default:
        painter.drawRect(r);
        break;
    }
}

void VQShape::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    if (OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void VQShape::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click && OnClick)
        OnClick(this);
}

void VQShape::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}
