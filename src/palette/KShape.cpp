/*
 * Draws a framed colour cell with up to two short labels and reports mouse presses, double clicks
 * and moves as signals that carry the cell itself. The setters store state and ask for a repaint,
 * and paintEvent alone turns that state into pixels. Label and position checks measure against the
 * size and font at the time of the call, so a caller sizes the cell before it sets texts or
 * positions.
 */
#include "palette/KShape.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <tuple>

namespace {

// QColor takes red first while the low byte here is red, so 0x0000FF becomes pure red and 0xFF0000
// pure blue.
QColor colorOf(uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int(colorRef >> 8 & 0xFF), int(colorRef >> 16 & 0xFF));
}

} // namespace

TKShape::TKShape(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and MouseMoved would
    // stay silent on plain hovering.
    setMouseTracking(true);
    resize(50, 20);
}

QColor TKShape::ContrastColor(uint32_t colorRef)
{
    // For 0x808080 the sum is 3 * 128 = 384, which gives black; 0x7F8080 sums to 383 and gives
    // white.
    const int sum = int(colorRef & 0xFF) + int(colorRef >> 8 & 0xFF) + int(colorRef >> 16 & 0xFF);
    return sum >= 384 ? Qt::black : Qt::white;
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

void TKShape::SetPenWidth(int width)
{
    penWidth_ = std::max(0, width);
    update();
}

bool TKShape::fits(const QString& text) const
{
    const QFontMetrics metrics(font());
    // Both tests are strict, so a text exactly as wide as the cell is refused. An empty text has
    // no width and passes whenever the font is lower than the cell, which lets callers clear a
    // label.
    return metrics.horizontalAdvance(text) < width() && metrics.height() < height();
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

bool TKShape::setPosition(int& field, int value, int extent)
{
    // With an extent of 50 the values 1 to 48 are taken; 0 and 49 leave the field as it was.
    if (value <= 0 || value >= extent - 1)
        return false;
    field = value;
    update();
    return true;
}

void TKShape::SetTextX(int x) { setPosition(textX_, x, width()); }
void TKShape::SetTextY(int y) { setPosition(textY_, y, height()); }
void TKShape::SetTextX1(int x) { setPosition(textX1_, x, width()); }
void TKShape::SetTextY1(int y) { setPosition(textY1_, y, height()); }

int TKShape::TextLeft(int x, int textWidth) const
{
    // In a cell 50 wide a text of 20 has flush = 29: asked for at 48 it starts at 29, asked for at
    // 5 it stays at 5.
    const int flush = width() - 1 - textWidth;
    return flush < x ? flush : x;
}

void TKShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPen pen(colorOf(pen_));
    pen.setWidth(penWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(penWidth_ > 0 ? pen : QPen(Qt::NoPen));
    painter.setBrush(colorOf(brush_));
    // The frame's box, as the pen's width leaves it.
    const int shrink = penWidth_ == 0 ? 1 : 0;
    // A stroke is centred on the rectangle's edge, so the box moves in by half the pen. In a cell
    // 50 wide a pen of 3 runs from 1 to 48, and its stroke covers pixels 0 to 49.
    const QRect box(penWidth_ / 2, penWidth_ / 2, width() - penWidth_ + 1 - shrink, height() - penWidth_ + 1 - shrink);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(ContrastColor(brush_));
    // Opaque mode fills behind the letters with the brush colour, so where the two labels overlap
    // the second, drawn later, stays readable.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(colorOf(brush_));
    const QFontMetrics metrics(font());
    for (const auto& [text, x, y] : { std::tuple { &text_, textX_, textY_ }, std::tuple { &text1_, textX1_, textY1_ } }) {
        if (text->isEmpty())
            continue;
        const int w = metrics.horizontalAdvance(*text);
        painter.drawText(QRect(TextLeft(x, w), y, w, metrics.height()), Qt::AlignLeft | Qt::AlignTop, *text);
    }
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
