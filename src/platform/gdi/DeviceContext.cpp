/*
 * Lends out a QPainter over pixels that belong to someone else. painter() opens it on first use,
 * over a QImage laid on the kit bitmap's bytes or over the caller's own image, and keeps it with
 * its view until endPaint(), which the destructor also runs. Drawing goes into the owner's buffer,
 * so nothing has to be copied back.
 */
#include "platform/gdi/DeviceContext.h"

#include "platform/kit/KitBitmap.h"

#include <QFont>
#include <QPainter>

namespace gdi {
namespace {

QImage viewOfBitmap(kit::KitBitmap& b)
{
    // The stride must cover a full row and the buffer every row, or the view would reach past the
    // pixels. The size_t casts keep the product out of int range trouble.
    if (!b.allocated || b.width <= 0 || b.height <= 0
        || b.pixels.size() < size_t(b.bytesPerLine) * size_t(b.height)
        || b.bytesPerLine < kit::bytesPerLineFor(b.width, b.bitsPerPixel))
        return {};
    // A non-const pointer picks the QImage constructor that writes in place; over const data
    // QImage would copy itself on the first write and the bitmap would stay unchanged.
    uchar* bits = b.pixels.data();
    switch (b.bitsPerPixel) {
    case 1: {
        QImage view(bits, b.width, b.height, b.bytesPerLine, QImage::Format_Mono);
        view.setColorTable({ qRgb(b.palette[0].red, b.palette[0].green, b.palette[0].blue),
            qRgb(b.palette[1].red, b.palette[1].green, b.palette[1].blue) });
        return view;
    }
    case 8:
        return QImage(bits, b.width, b.height, b.bytesPerLine, QImage::Format_Grayscale8);
    case 24:
        return QImage(bits, b.width, b.height, b.bytesPerLine, QImage::Format_BGR888);
    case 32:
        return QImage(bits, b.width, b.height, b.bytesPerLine, QImage::Format_RGB32);
    default:
        return {};
    }
}

} // namespace

DeviceContext::DeviceContext(kit::KitBitmap& bitmap)
    : bitmap_(&bitmap)
{
}

DeviceContext::DeviceContext(QImage& image)
    : image_(&image)
{
}

DeviceContext::~DeviceContext() { endPaint(); }

int DeviceContext::width() const { return bitmap_ ? bitmap_->width : image_->width(); }

int DeviceContext::height() const { return bitmap_ ? bitmap_->height : image_->height(); }

int DeviceContext::bitsPerPixel() const { return bitmap_ ? bitmap_->bitsPerPixel : image_->depth(); }

QPainter& DeviceContext::painter()
{
    // The clip rectangle is applied only when the painter opens, so a later setClipRect() takes
    // hold after endPaint().
    if (painter_)
        return *painter_;
    bool indexed = false;
    if (bitmap_) {
        view_ = std::make_unique<QImage>(viewOfBitmap(*bitmap_));
        indexed = bitmap_->bitsPerPixel <= 8;
    } else if (image_->format() == QImage::Format_Indexed8) {
        // QPainter refuses Indexed8; the same bytes as Grayscale8 take indices.
        view_ = std::make_unique<QImage>(
            image_->bits(), image_->width(), image_->height(), image_->bytesPerLine(), QImage::Format_Grayscale8);
        indexed = true;
    }
    // For a bitmap view_ is always set, if only to a null image, so the null image_ is not
    // reached.
    QImage* target = view_ ? view_.get() : image_;
    painter_ = target->isNull() ? std::make_unique<QPainter>() : std::make_unique<QPainter>(target);
    if (indexed && painter_->isActive()) {
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The raster engine blends glyph edges whatever the hints say unless
        // the font itself forbids it.
        QFont font = painter_->font();
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoAntialias));
        painter_->setFont(font);
    }
    if (!clip_.isEmpty() && painter_->isActive())
        painter_->setClipRect(clip_);
    return *painter_;
}

// The painter goes before the view because it paints on that QImage.
void DeviceContext::endPaint()
{
    if (painter_ && painter_->isActive())
        painter_->end();
    painter_.reset();
    view_.reset();
}

} // namespace gdi
