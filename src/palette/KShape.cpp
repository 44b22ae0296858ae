#include "palette/KShape.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor colorOf(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}

// Black or white, whichever reads better on the brush.
QColor textColorOn(uint32_t colorRef)
{
    const int r = int(colorRef & 0xFF), g = int(colorRef >> 8 & 0xFF), b = int(colorRef >> 16 & 0xFF);
    return r * 299 + g * 587 + b * 114 > 128000 ? Qt::black : Qt::white;
}

constexpr int Margin = 2;

} // namespace

TKShape::TKShape(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void TKShape::SetBrushColor(uint32_t colorRef)
{
    if (brush_ == colorRef)
        return;
    brush_ = colorRef;
    update();
}

void TKShape::SetPenColor(uint32_t colorRef)
{
    if (pen_ == colorRef)
        return;
    pen_ = colorRef;
    update();
}

bool TKShape::fits(const QString& text) const
{
    const QFontMetrics metrics(font());
    return metrics.horizontalAdvance(text) <= width() - 2 * Margin && metrics.height() <= height() - 2 * Margin;
}

bool TKShape::SetText(const QString& text)
{
    if (!fits(text))
        return false;
    text_ = text;
    update();
    return true;
}

bool TKShape::SetText1(const QString& text)
{
    if (!fits(text))
        return false;
    text1_ = text;
    update();
    return true;
}

void TKShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(colorOf(pen_));
    painter.setBrush(colorOf(brush_));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(textColorOn(brush_));
    const QRect inner = rect().adjusted(Margin, Margin, -Margin, -Margin);
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop, text_);
    painter.drawText(inner, Qt::AlignRight | Qt::AlignBottom, text1_);
}

void TKShape::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Clicked(this);
    event->accept();
}

void TKShape::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit DoubleClicked(this);
    event->accept();
}

void TKShape::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMoved(this);
    event->accept();
}
