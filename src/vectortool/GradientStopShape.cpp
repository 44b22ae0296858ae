/*
 * Paints a fixed-size colour swatch with a black edge and hands its tag to a callback on a left
 * press.
 */
#include "vectortool/GradientStopShape.h"

#include <QMouseEvent>
#include <QPainter>

TGradientStopShape::TGradientStopShape(QWidget* parent, int tag, std::function<void(int)> pressed)
    : QWidget(parent), tag_(tag), pressed_(std::move(pressed))
{
    setFixedSize(28, 20);
}

void TGradientStopShape::setBrush(uint32_t colorRef)
{
    // Red is the low byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
    colour_ = QColor(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF);
    update();
}

void TGradientStopShape::setPenWidth(int width)
{
    penWidth_ = width;
    update();
}

void TGradientStopShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), colour_);
    p.setPen(QPen(Qt::black, penWidth_));
    p.setBrush(Qt::NoBrush);
    // The inset keeps a wide edge inside the widget: for width 3, 1 at the left and top, 2 at the
    // right and bottom.
    p.drawRect(rect().adjusted(penWidth_ / 2, penWidth_ / 2, -(penWidth_ + 1) / 2, -(penWidth_ + 1) / 2));
}

void TGradientStopShape::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed_(tag_);
}
