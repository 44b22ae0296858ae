/*
 * Paints a filled shape with an optional outline and turns mouse events into callbacks. The
 * setters store a value and ask for a repaint; paintEvent later builds the pen, the brush and the
 * outline from that stored state. ShapeBox gives the space left by the pen, and ScissorsEffect
 * turns that box into a toothed polygon for the scissors kind. pressed_ ties a press to its
 * release, so that the two together make a click.
 */
#include "colour_controls/VQShape.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace {

QColor colorOf(uint32_t colorRef)
{
    // The low byte is red: 0x0080FF becomes red 255, green 128, blue 0.
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

} // namespace

VQShape::VQShape(QWidget* owner) : QWidget(owner)
{
    resize(65, 65);
}

void VQShape::SetShape(int kind)
{
    if (kind_ == kind)
        return;
    kind_ = kind;
    update();
}

void VQShape::SetSciSize(int size)
{
    if (size <= 3 || size >= 15)
        return;
    sciSize_ = size;
    update();
}

QRect VQShape::ShapeBox() const
{
    const int w = pen_.Width;
    // Without a pen the + 1 below would make the box one pixel larger than the widget; shrink
    // cancels it. A 65-pixel widget gives a side of 65 for widths 0 and 1, and 62 starting at 2
    // for width 4.
    const int shrink = w == 0 ? 1 : 0;
    QRect box(w / 2, w / 2, width() - w + 1 - shrink, height() - w + 1 - shrink);
    if (kind_ == Square || kind_ == RoundSquare || kind_ == Circle) {
        const int side = std::min(box.width(), box.height());
        box = QRect(box.left() + (box.width() - side) / 2, box.top() + (box.height() - side) / 2, side, side);
    }
    return box;
}

QPolygon VQShape::ScissorsEffect(int left, int top, int right, int bottom, int size)
{
    const int s = std::max(size, 3);
    int l = left, t = top, r = right - 1, b = bottom - 1;
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // These are the whole teeth per side: a 65-pixel box with s = 3 has r - l = 64, so 61 / 3 = 20
    // teeth a side and 80 points.
    const int nx = std::abs(r - l - s) / s, ny = std::abs(b - t - s) / s;
    QPolygon points;
    points.reserve(2 * (nx + ny));
    // k runs on across the four loops (down the left, along the bottom, up the right, back along
    // the top), so the alternation isn't restarted at a corner. With l = t = 0 and s = 3 the first
    // points are (3, 3) and (0, 6).
    int k = 0;
    auto inner = [&k] { return k % 2 == 0; };
    for (int j = 0; j < ny; ++j, ++k)
        points << QPoint(inner() ? l + s : l, t + s * (j + 1));
    for (int j = 0; j < nx; ++j, ++k)
        points << QPoint(l + s * (j + 1), inner() ? b - s : b);
    for (int j = 0; j < ny; ++j, ++k)
        points << QPoint(inner() ? r - s : r, b - s * (j + 1));
    for (int j = 0; j < nx; ++j, ++k)
        points << QPoint(r - s * (j + 1), inner() ? t + s : t);
    return points;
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
    pen.setJoinStyle(Qt::MiterJoin);
    // A Qt pen of width 0 still draws a one-pixel line, so no outline needs NoPen.
    painter.setPen(pen_.Width > 0 ? pen : QPen(Qt::NoPen));
    painter.setBrush(colorOf(brush_.Color));
    const QRect box = ShapeBox();
    // Painted as the box's pixels: right and bottom exclusive.
    const QRect drawn = box.adjusted(0, 0, -1, -1);
    // A quarter of the shorter side is the corner's diameter; drawRoundedRect takes radii, hence
    // the halves: 65 gives 16 and a radius of 8.
    const int corner = std::min(box.width(), box.height()) / 4;
    switch (kind_) {
    case RoundRect:
    case RoundSquare:
        painter.drawRoundedRect(drawn, corner / 2.0, corner / 2.0);
        break;
    case Ellipse:
    case Circle:
        painter.drawEllipse(drawn);
        break;
    case Scissors:
        painter.drawPolygon(ScissorsEffect(box.left(), box.top(), box.left() + box.width(), box.top() + box.height(), sciSize_));
        break;
    default:
        painter.drawRect(drawn);
        break;
    }
}

void VQShape::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag, so that release no
    // longer counts as a click.
    pressed_ = event->button() == Qt::LeftButton;
    if (OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void VQShape::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the callback runs, so OnClick finds the press already finished.
    pressed_ = false;
    if (click && OnClick)
        OnClick(this);
}

// Qt sends this event in place of the second press. The base handler isn't called, so pressed_
// stays false and the second release fires no further OnClick: a double click gives one OnClick
// and one OnDblClick.
void VQShape::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}
