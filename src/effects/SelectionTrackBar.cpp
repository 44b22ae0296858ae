/*
 * Extends a horizontal slider with a fixed marker drawn over it; the marker's column is worked out
 * from the current style at each paint, so it follows resizing and range changes.
 */
#include "effects/SelectionTrackBar.h"

#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionSlider>

TSelectionTrackBar::TSelectionTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void TSelectionTrackBar::SetSelectionMark(int position)
{
    mark_ = position;
    update();
}

int TSelectionTrackBar::MarkX() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre travels this far. With a groove from 0, 110 wide, a handle 10 wide and a
    // range of 0 to 100, mark 25 falls at 0 + 5 + 25 = 30.
    const int span = groove.width() - handle.width();
    return groove.left() + handle.width() / 2
        + QStyle::sliderPositionFromValue(minimum(), maximum(), mark_, span, option.upsideDown);
}

void TSelectionTrackBar::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(MarkColour());
    const int x = MarkX();
    painter.drawPolygon(QPolygon({ QPoint(x - 3, 0), QPoint(x + 3, 0), QPoint(x, 4) }));
}
