/*
 * Draws through a back buffer: Paint fills an RGB32 image of the control's size, and paintEvent
 * copies the exposed part of it to the screen. A paint event runs Paint first unless the area was
 * announced through ShowCanvas and Invalidate was not called since the last one. SetBitmap and
 * SetZoom run Paint at once and invalidate as well, so the buffer is current before the next paint
 * event.
 */
#include "views/VQStretchImage.h"

#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace {

// Packs the colour as 0x00BBGGRR: red 255, green 128, blue 0 gives 0x000080FF.
uint32_t buttonFace()
{
    const QColor c = QPalette().color(QPalette::Button);
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

} // namespace

VQStretchImage::VQStretchImage(QWidget* parent)
    : QWidget(parent), owned_(std::make_unique<TSarvikBitmap>())
{
    Bitmap = owned_.get();
    // Qt then leaves out clearing the background, as paintEvent covers the exposed area from the
    // buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(105, 105);
}

VQStretchImage::~VQStretchImage() = default;

QImage& VQStretchImage::buffer()
{
    // At least one pixel each way, so the image is never null, even for a control of no size.
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (buffer_.size() != size) {
        // The device context draws into the old image, so it goes first. A pointer got from
        // GetCanvas before a size change is dead afterwards.
        canvas_.reset();
        buffer_ = QImage(size, QImage::Format_RGB32);
        buffer_.fill(Qt::black);
    }
    return buffer_;
}

HDC VQStretchImage::GetCanvas()
{
    QImage& image = buffer();
    if (!canvas_)
        canvas_ = std::make_unique<gdi::DeviceContext>(image);
    return canvas_.get();
}

void VQStretchImage::ShowCanvas(const QRect& area)
{
    // Drawn during a paint: that paint shows it.
    if (painting_)
        return;
    const QRect shown = area.isEmpty() ? rect() : area.intersected(rect());
    directOnly_ += shown;
    update(shown);
}

void VQStretchImage::Invalidate()
{
    invalidated_ = true;
    update();
}

void VQStretchImage::SetBitmap(TSarvikBitmap* bitmap)
{
    if (bitmap == Bitmap)
        return;
    if (bitmap) {
        owned_.reset();
        Bitmap = bitmap;
        BitmapOwned = false;
    } else if (!BitmapOwned) {
        owned_ = std::make_unique<TSarvikBitmap>();
        Bitmap = owned_.get();
        BitmapOwned = true;
    }
    Paint();
    Invalidate();
}

void VQStretchImage::SetZoom(uint32_t zoomIn, uint32_t zoomOut)
{
    if (zoomIn == ZoomIn && zoomOut == ZoomOut)
        return;
    ZoomIn = zoomIn;
    ZoomOut = zoomOut;
    Paint();
    Invalidate();
}

void VQStretchImage::Paint()
{
    if (width() <= 0 || height() <= 0)
        return;
    HDC dc = GetCanvas();
    // While this is set, ShowCanvas calls from the callbacks do nothing; the rollback restores the
    // flag on the early returns too.
    const QScopedValueRollback<bool> painting(painting_, true);
    if (OnPaintImage) {
        OnPaintImage(dc, int(ZoomIn), int(ZoomOut));
        if (OnPaintEnd)
            OnPaintEnd(this);
        return;
    }
    if (!Bitmap || Bitmap->Width < 1 || Bitmap->Height < 1) {
        gdi::FillSolidRect(*dc, QRect(0, 0, width(), height()), buttonFace());
        return;
    }
    // Without a handle the buffer keeps what it showed before.
    if (!Bitmap->GetHandle())
        return;
    // The bitmap's own colour table gives an 8-bit bitmap its colours.
    gdi::DeviceContext source(Bitmap->KitHandle);
    dc->setStretchMode(gdi::COLORONCOLOR);
    gdi::StretchBlt(*dc, 0, 0, width(), height(), source, 0, 0, Bitmap->Width, Bitmap->Height, gdi::SRCCOPY);
    if (OnPaintEnd)
        OnPaintEnd(this);
}

void VQStretchImage::paintEvent(QPaintEvent* event)
{
    // Subtracting the announced areas leaves whatever else was uncovered; one pixel left over is
    // enough for a full Paint.
    const bool direct = !invalidated_ && !directOnly_.isEmpty() && (event->region() - directOnly_).isEmpty();
    directOnly_ = QRegion();
    invalidated_ = false;
    if (!direct)
        Paint();
    QPainter painter(this);
    painter.drawImage(event->rect(), buffer(), event->rect());
}

void VQStretchImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Replaces a buffer of another size at once; the new one is black until Paint fills it.
    buffer();
}

void VQStretchImage::mousePressEvent(QMouseEvent* event)
{
    if (OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y());
    }
}

void VQStretchImage::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(this, event->modifiers(), p.x(), p.y());
    }
}

void VQStretchImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) {
        const QPoint p = event->position().toPoint();
        OnMouseUp(this, event->button(), event->modifiers(), p.x(), p.y());
    }
}
