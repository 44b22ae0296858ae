// Device contexts: the stand-in for GDI that the image model and the views
// paint through. A context draws either into a kit bitmap (a memory context,
// the pixels stay in the bitmap's own layout) or into a QImage (a widget's
// back buffer, Format_RGB32). Blits and stretches run on raw rows; shapes and
// text go through painter().
//
// Depths meet as follows (S the source pixel, D the destination pixel):
// - equal depths: the operation works on the stored bytes, so on 8-bit data
//   it combines palette indices, not colours;
// - 8 into 24/32: S is the colour of the source palette entry;
// - 24/32 into 8: S is the target palette entry nearest to the colour;
// - 1 into colour: clear bits are the target context's text colour, set bits
//   its background colour (black and white by default); SRCPAINT leaves the
//   target as it is;
// - 8 into 1: only SRCAND acts, clearing D where the mean of red, green and
//   blue of the entry is below 128; the other operations leave D as it is;
// - 24/32 into 1: a pixel equal to the source context's background colour is
//   a set bit, any other a clear bit;
// - 32-bit targets are opaque: their alpha byte is written as 0xFF.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>

class QPainter;

namespace kit {
struct KitBitmap;
}

namespace gdi {

// Raster operations, with the values of the Windows constants.
enum RasterOp : uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    NOTSRCCOPY = 0x00330008,
};

enum StretchMode : int {
    BLACKONWHITE = 1,
    WHITEONBLACK = 2,
    COLORONCOLOR = 3,
    HALFTONE = 4,
};

class DeviceContext {
public:
    // A memory context over a kit bitmap; the bitmap must outlive the context.
    explicit DeviceContext(kit::KitBitmap& bitmap);
    // A context over a QImage: Format_RGB32, ARGB32 or ARGB32_Premultiplied
    // (opaque pixels), BGR888, Indexed8 or Grayscale8, or Mono. Other formats
    // give a context that every blit refuses.
    explicit DeviceContext(QImage& image);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    int width() const;
    int height() const;
    int bitsPerPixel() const;

    kit::KitBitmap* bitmap() const { return bitmap_; }
    QImage* image() const { return image_; }

    void setStretchMode(int mode) { stretchMode_ = mode; }
    int stretchMode() const { return stretchMode_; }

    // Text and background colours used when 1-bit sources meet colour targets
    // (0x00BBGGRR, or a palette-index colour on 8-bit targets).
    void setTextColor(uint32_t c) { textColor_ = c; }
    void setBkColor(uint32_t c) { bkColor_ = c; }
    uint32_t textColor() const { return textColor_; }
    uint32_t bkColor() const { return bkColor_; }

    // Optional clip rectangle in this context's pixels; empty means none.
    void setClipRect(const QRect& r) { clip_ = r; }
    QRect clipRect() const { return clip_; }

    // QPainter over the context's pixels. On an 8-bit bitmap (or an Indexed8
    // image) it paints a Grayscale8 view of the same buffer: QColor(i,i,i)
    // writes index i; a 24-bit bitmap is a BGR888 view, a 1-bit one a Mono
    // view with the bitmap's two palette entries. On index views antialiasing
    // is switched off and the painter's font carries QFont::NoAntialias; a
    // font set later must carry it too, or glyph edges blend into indices
    // that were never drawn. The painter lives until endPaint() or the context dies;
    // a context without pixels gives an inactive painter.
    QPainter& painter();
    void endPaint();

private:
    kit::KitBitmap* bitmap_ = nullptr;
    QImage* image_ = nullptr;
    int stretchMode_ = COLORONCOLOR;
    uint32_t textColor_ = 0x000000;
    uint32_t bkColor_ = 0xFFFFFF;
    QRect clip_;
    std::unique_ptr<QImage> view_;
    std::unique_ptr<QPainter> painter_;
};

using HDC = DeviceContext*;

// BitBlt: copies w x h pixels from (sx, sy) of src to (x, y) of dst with the
// raster operation. Clipped to both contexts and to dst's clip rectangle;
// source and target may overlap. True also when nothing is left to copy;
// false for a context without usable pixels or an unknown raster operation.
bool BitBlt(DeviceContext& dst, int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, RasterOp rop);

// StretchBlt: maps the source rectangle onto the target rectangle by nearest
// sampling (COLORONCOLOR): target pixel k of a run of n takes source pixel
// floor(k * m / n) of the source run of m. A negative extent runs from its
// start towards lower coordinates (start included, start + extent excluded);
// extents of opposite signs mirror or flip. Target pixels whose source pixel
// lies outside the source stay unchanged. Results as BitBlt.
bool StretchBlt(DeviceContext& dst, int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, int sw,
    int sh, RasterOp rop);

// Solid fill of a rectangle with a colour (0x00BBGGRR or a palette-index
// colour), clipped to the context and its clip rectangle. On 1- and 8-bit
// targets a colour that is not an index takes the nearest palette entry.
void FillSolidRect(DeviceContext& dc, const QRect& r, uint32_t color);

} // namespace gdi
