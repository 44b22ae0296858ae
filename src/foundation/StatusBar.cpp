#include "foundation/StatusBar.h"

#include <QPainter>
#include <QMouseEvent>
#include <QPaintEvent>

TStatusBar::TStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    setMouseTracking(true);
}

QImage& TStatusBar::Canvas()
{
    if (canvas_.size() != size()) {
        QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        grown.fill(Qt::transparent);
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

void TStatusBar::paintEvent(QPaintEvent* event)
{
    QStatusBar::paintEvent(event);
    QPainter painter(this);
    int left = 0;
    for (size_t i = 0; i < Panels.size(); ++i) {
        const TStatusPanel& panel = Panels[i];
        const QRect box(left, 0, panel.Width, height());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignVCenter | panel.Alignment, panel.Text);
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
