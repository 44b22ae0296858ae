/*
 * Stores a picture, a background colour and frames, schedules a repaint on change, and paints in a
 * fixed order: background, picture at the top-left corner, then frames.
 */
#include "print/PreviewImage.h"

#include <QPainter>

TPreviewImage::TPreviewImage(QWidget* parent) : QWidget(parent)
{
    // Qt no longer erases the widget before painting, so paintEvent must fill the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewImage::SetPicture(const QImage& picture)
{
    picture_ = picture;
    update();
}

void TPreviewImage::Clear()
{
    picture_ = QImage();
    frames_.clear();
    background_ = QColor();
    update();
}

void TPreviewImage::AddFrame(const QRect& frame)
{
    if (frame.isEmpty())
        return;
    frames_.push_back(frame);
    update();
}

void TPreviewImage::SetBackground(const QColor& colour)
{
    background_ = colour;
    update();
}

void TPreviewImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), background_.isValid() ? background_ : QColor(Qt::white));
    if (!picture_.isNull())
        painter.drawImage(0, 0, picture_);
    if (frames_.empty())
        return;
    // XOR with white inverts the pixels below, so frames crossing at a pixel cancel out there.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more each way, so a 10 by 10 frame is passed
    // as 9 by 9.
    for (const QRect& frame : frames_)
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
}
