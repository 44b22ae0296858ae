/*
 * Draws a framed, filled shape and converts COLORREFs to Qt colours; the setters store a value and
 * call update, and paintEvent later draws from the stored fields.
 */
#include "pens/Shape.h"

#include <QMouseEvent>
#include <QPainter>

QColor ColorOfColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

void SetPanelColour(QWidget* widget, uint32_t colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, ColorOfColorRef(colour));
    widget->setPalette(p);
    // A child widget paints its palette's Window colour only with this on.
    widget->setAutoFillBackground(true);
}

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::SetShape(TShapeType shape)
{
    shape_ = shape;
    update();
}

void TShape::SetPenColor(uint32_t colour)
{
    pen_ = colour;
    update();
}

void TShape::SetBrushColor(uint32_t colour)
{
    brush_ = colour;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(ColorOfColorRef(pen_));
    painter.setBrush(ColorOfColorRef(brush_));
    // The pen adds a pixel at the right and bottom, so a 20 wide widget needs a 19 wide rectangle.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (shape_ == stCircle)
        painter.drawEllipse(r);
    else
        painter.drawRect(r);
}

void TShape::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(this);
    event->accept();
}
