/*
 * Draws a row of panels whose places follow from the widths of the panels before them, then lays a
 * retained image over them. PanelRect decides where each panel goes, and paintEvent draws frame,
 * text and owner drawing there before the canvas. Mouse events go to the base class first and then
 * to the owner's callbacks, where set.
 */
#include "foundation/StatusBar.h"

#include <QPainter>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>

namespace {

// The room a panel's text keeps from the panel's left and right edges.
constexpr int StatusTextMargin = 3;

} // namespace

TStatusBar::TStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    setMouseTracking(true);
}

QImage& TStatusBar::Canvas()
{
    if (canvas_.size() != size()) {
        // At least one pixel each way, so a painter has an image to work on even while the bar is
        // empty.
        QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
        // The old drawing is carried over at the top left; a smaller bar cuts off what no longer
        // fits.
        if (!canvas_.isNull()) {
            QPainter painter(&grown);
            painter.drawImage(0, 0, canvas_);
        }
        canvas_ = std::move(grown);
    }
    return canvas_;
}

QColor TStatusBar::ButtonFace() const
{
    return palette().color(QPalette::Window);
}

void TStatusBar::FitPanelTo(size_t i, const QString& text)
{
    if (i >= Panels.size())
        return;
    // One pixel more for the panel's frame line inside its width.
    const int wanted = fontMetrics().horizontalAdvance(text) + 2 * StatusTextMargin + 1;
    // A text 40 pixels wide wants 40 + 6 + 1 = 47; a wider panel is left as it is.
    if (Panels[i].Width < wanted) {
        Panels[i].Width = wanted;
        update();
    }
}

QRect TStatusBar::PanelRect(size_t i) const
{
    if (i >= Panels.size())
        return {};
    int left = 0;
    for (size_t k = 0; k < i; ++k)
        left += Panels[k].Width;
    const TStatusPanel& panel = Panels[i];
    // With widths 50 and 100 in a bar of 120, the second panel would end at 150, so it moves left
    // to 20. A panel wider than the bar starts at 0.
    if (panel.KeepInView && !panel.Text.isEmpty() && left + panel.Width > width())
        left = std::max(0, width() - panel.Width);
    return QRect(left, 0, panel.Width, height());
}

void TStatusBar::paintEvent(QPaintEvent* event)
{
    QStatusBar::paintEvent(event);
    QPainter painter(this);
    // The place by widths alone; a box that starts elsewhere was moved by PanelRect and needs its
    // own background.
    int left = 0;
    for (size_t i = 0; i < Panels.size(); ++i) {
        const TStatusPanel& panel = Panels[i];
        const QRect box = PanelRect(i);
        // Drawn over the panels before it: their texts do not show through.
        if (box.left() != left)
            painter.fillRect(box, ButtonFace());
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel outline reaches one pixel past the rectangle's size, hence the smaller box.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(box.adjusted(StatusTextMargin, 0, -StatusTextMargin, 0), Qt::AlignVCenter | panel.Alignment, panel.Text);
        if (OnDrawPanel)
            OnDrawPanel(painter, int(i), box.adjusted(1, 1, -1, -1));
        left += panel.Width;
    }
    if (!canvas_.isNull())
        painter.drawImage(0, 0, canvas_);
}

void TStatusBar::mousePressEvent(QMouseEvent* event)
{
    QStatusBar::mousePressEvent(event);
    if (OnMouseDown && event->button() == Qt::LeftButton)
        OnMouseDown(event->position().toPoint());
}

void TStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    QStatusBar::mouseMoveEvent(event);
    if (OnMouseMove)
        OnMouseMove(event->position().toPoint());
}

void TStatusBar::leaveEvent(QEvent* event)
{
    QStatusBar::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave();
}
