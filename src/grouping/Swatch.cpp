/*
 * Paints a framed colour square and passes a button release to its handler; colours are held as 24
 * bits with red lowest.
 */
#include "grouping/Swatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor qcolour(uint32_t c)
{
    return QColor(int(c & 255), int(c >> 8 & 255), int(c >> 16 & 255));
}

} // namespace

TSwatch::TSwatch(QWidget* parent, uint32_t colour) : QFrame(parent), colour_(colour & 0xFFFFFF)
{
    show();
}

void TSwatch::SetColour(uint32_t colour)
{
    colour_ = colour & 0xFFFFFF;
    update();
}

void TSwatch::SetFrame(uint32_t fill, uint32_t pen)
{
    colour_ = fill & 0xFFFFFF;
    pen_ = pen & 0xFFFFFF;
    update();
}

void TSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Qt sends the release to the widget that was pressed, so dragging off the swatch first
    // cancels the click.
    if (OnMouseUp && rect().contains(event->position().toPoint()))
        OnMouseUp(this);
}

void TSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(qcolour(pen_));
    painter.setBrush(qcolour(colour_));
    // The outline reaches one pixel past the given size, hence the minus one.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DeleteWidgets(std::vector<QWidget*>& widgets)
{
    while (!widgets.empty()) {
        delete widgets.back();
        widgets.pop_back();
    }
}
