/*
 * A widget that draws progress between two limits as text, a bar, a pie or a needle. The setters
 * store a value and request a repaint with update, and Qt calls paintEvent later. The painting of
 * each shape and of the text takes its amount from PercentDone, so they agree on the same whole
 * percent. The limit setters and SetProgress keep the progress within the limits.
 */
#include "foundation/Pgauge.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

VQGauge::VQGauge(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Gauge"));
    // The palette is read once here; a later palette change does not alter color_.
    color_ = palette().color(QPalette::Button);
    resize(100, 100);
}

int32_t VQGauge::PercentDone() const
{
    // The 64-bit arithmetic keeps wide limits and the product with 100 from overflowing. The
    // division drops the remainder, so 5 in a range of 0 to 8 gives 62, and equal limits give 0
    // instead of dividing by zero.
    const int64_t range = int64_t(maxValue_) - minValue_;
    if (range <= 0)
        return 0;
    return int32_t((int64_t(progress_) - minValue_) * 100 / range);
}

void VQGauge::SetKind(TGaugeKind kind)
{
    if (kind_ != kind) {
        kind_ = kind;
        update();
    }
}

void VQGauge::SetMinValue(int32_t value)
{
    // A minimum above the maximum is ignored, so the order of calls matters: to move from 0..100
    // to 200..300, set the maximum first.
    if (value == minValue_ || value > maxValue_)
        return;
    minValue_ = value;
    progress_ = std::max(progress_, minValue_);
    update();
}

void VQGauge::SetMaxValue(int32_t value)
{
    if (value == maxValue_ || value < minValue_)
        return;
    maxValue_ = value;
    progress_ = std::min(progress_, maxValue_);
    update();
}

void VQGauge::SetProgress(int32_t value)
{
    const int32_t before = PercentDone();
    progress_ = std::clamp(value, minValue_, maxValue_);
    // Repaints only when the whole percent changes: in a range of 0 to 1000, going from 500 to 509
    // stays at 50.
    if (PercentDone() != before)
        update();
}

void VQGauge::SetForeColor(const QColor& colour)
{
    foreColor_ = colour;
    update();
}

void VQGauge::SetBackColor(const QColor& colour)
{
    backColor_ = colour;
    update();
}

void VQGauge::SetShowText(bool on)
{
    showText_ = on;
    update();
}

void VQGauge::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style;
    update();
}

void VQGauge::SetColor(const QColor& colour)
{
    color_ = colour;
    update();
}

void VQGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect area = rect();
    p.fillRect(area, color_);
    if (borderStyle_ == bsSingle) {
        p.setPen(Qt::black);
        // drawRect with a one-pixel pen reaches one pixel past the given width and height, hence
        // the -1. The area then shrinks so that the gauge does not paint over the border.
        p.drawRect(area.adjusted(0, 0, -1, -1));
        area.adjust(1, 1, -1, -1);
    }
    switch (kind_) {
    case gkText:
        p.fillRect(area, backColor_);
        break;
    case gkHorizontalBar:
    case gkVerticalBar:
        paintBar(p, area);
        break;
    case gkPie:
        paintPie(p, area);
        break;
    case gkNeedle:
        paintNeedle(p, area);
        break;
    }
    if (showText_)
        paintText(p, area);
}

void VQGauge::paintText(QPainter& p, const QRect& area) const
{
    p.setPen(Qt::black);
    p.drawText(area, Qt::AlignCenter, QString::number(PercentDone()) + u'%');
}

void VQGauge::paintBar(QPainter& p, const QRect& area) const
{
    p.fillRect(area, backColor_);
    const int percent = PercentDone();
    if (kind_ == gkHorizontalBar) {
        const int w = area.width() * percent / 100;
        p.fillRect(QRect(area.left(), area.top(), w, area.height()), foreColor_);
    } else {
        const int h = area.height() * percent / 100;
        // bottom() is the last row inside the area, so one is added before going up: with rows 1
        // to 98 at 25 percent, h is 24 and the bar fills rows 75 to 98.
        p.fillRect(QRect(area.left(), area.bottom() + 1 - h, area.width(), h), foreColor_);
    }
}

void VQGauge::paintPie(QPainter& p, const QRect& area) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(backColor_);
    p.drawEllipse(area.adjusted(0, 0, -1, -1));
    const int percent = PercentDone();
    // Qt counts angles in sixteenths of a degree, counterclockwise when positive; 25 percent gives
    // -1440, a quarter turn clockwise.
    if (percent > 0) {
        p.setBrush(foreColor_);
        // Clockwise from twelve o'clock.
        p.drawPie(area.adjusted(0, 0, -1, -1), 90 * 16, -percent * 360 * 16 / 100);
    }
}

void VQGauge::paintNeedle(QPainter& p, const QRect& area) const
{
    p.setRenderHint(QPainter::Antialiasing);
    // The dial is about twice as high as the area, so its upper half alone fills the gauge and the
    // needle turns about the bottom edge.
    const QRect dial(area.left(), area.top(), area.width() - 1, 2 * area.height() - 2);
    p.setPen(Qt::black);
    p.setBrush(backColor_);
    p.drawPie(dial, 0, 180 * 16);
    const QPointF centre(dial.center().x(), area.bottom());
    // The angle runs from pi at 0 percent (left) through straight up at 50 to zero at 100 (right);
    // the sine is subtracted because y grows downwards.
    const double angle = M_PI * (1.0 - PercentDone() / 100.0);
    const QPointF tip(centre.x() + std::cos(angle) * dial.width() / 2.0,
        centre.y() - std::sin(angle) * (area.height() - 1));
    p.setPen(QPen(foreColor_, 2));
    p.drawLine(centre, tip);
}
