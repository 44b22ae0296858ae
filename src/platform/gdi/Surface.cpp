/*
 * Exposes the pixels of a device context as a Surface that points into the context's own buffer
 * and copies only the palette. surfaceOf prefers the bitmap over the image; a source it cannot
 * describe yields a surface with null bits, which fails valid().
 */
#include "platform/gdi/Surface.h"

#include "platform/gdi/DeviceContext.h"

namespace gdi {
namespace {

bool supportedDepth(int bpp) { return bpp == 1 || bpp == 8 || bpp == 24 || bpp == 32; }

Surface fromBitmap(kit::KitBitmap& b)
{
    Surface s;
    if (!b.allocated || !supportedDepth(b.bitsPerPixel) || b.width <= 0 || b.height <= 0)
        return s;
    // A record whose buffer is shorter than its own geometry claims is refused
    // rather than read past its end.
    if (b.bytesPerLine < kit::bytesPerLineFor(b.width, b.bitsPerPixel)
        || b.pixels.size() < size_t(b.bytesPerLine) * size_t(b.height))
        return s;
    s.bits = b.pixels.data();
    s.width = b.width;
    s.height = b.height;
    s.stride = b.bytesPerLine;
    s.bpp = b.bitsPerPixel;
    // A colour count of 0 or beyond the depth's range means the full table: an 8-bit bitmap with
    // colors 16 matches against 16 entries, with 0 or 300 against 256.
    if (s.bpp <= 8) {
        const int entries = 1 << s.bpp;
        s.paletteCount = (b.colors > 0 && b.colors <= entries) ? b.colors : entries;
        std::copy(b.palette, b.palette + 256, s.palette.begin());
    }
    return s;
}

// Entries beyond what the depth can index are dropped; an empty table leaves the palette untouched
// and counts the full range.
void setTable(Surface& s, const QList<QRgb>& table)
{
    const int n = std::min<int>(int(table.size()), 1 << s.bpp);
    for (int i = 0; i < n; ++i)
        s.palette[size_t(i)] = kit::RgbQuad { uint8_t(qBlue(table[i])), uint8_t(qGreen(table[i])),
            uint8_t(qRed(table[i])), 0 };
    s.paletteCount = n > 0 ? n : (1 << s.bpp);
}

Surface fromImage(QImage& image, bool forWriting)
{
    Surface s;
    if (image.isNull())
        return s;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        s.bpp = 32;
        break;
    case QImage::Format_BGR888:
        s.bpp = 24;
        break;
    case QImage::Format_Indexed8:
        s.bpp = 8;
        setTable(s, image.colorTable());
        break;
    case QImage::Format_Grayscale8:
        s.bpp = 8;
        for (int i = 0; i < 256; ++i)
            s.palette[size_t(i)] = kit::RgbQuad { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
        s.paletteCount = 256;
        break;
    case QImage::Format_Mono:
        s.bpp = 1;
        setTable(s, image.colorTable());
        break;
    default:
        return s;
    }
    // bits() detaches a shared image and may move its data. The constBits() pointer may still be
    // shared, so a surface asked for without forWriting must not be written to.
    s.bits = forWriting ? image.bits() : const_cast<uint8_t*>(image.constBits());
    s.width = image.width();
    s.height = image.height();
    s.stride = image.bytesPerLine();
    return s;
}

} // namespace

Surface surfaceOf(const DeviceContext& dc, bool forWriting)
{
    if (dc.bitmap())
        return fromBitmap(*dc.bitmap());
    if (dc.image())
        return fromImage(*dc.image(), forWriting);
    return {};
}

} // namespace gdi
