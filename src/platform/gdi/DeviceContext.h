// Device contexts: the stand-in for GDI that the image model and the views
// paint through. A context draws either into a kit bitmap (a memory context,
// the pixels stay in the bitmap's own layout) or into a QImage (a widget's
// back buffer, Format_RGB32). Blits and stretches run on raw rows; shapes and
// text go through painter().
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
    // A context over a QImage (any 32-bit format, or Indexed8 with a colour table).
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

    // QPainter over the context's pixels. On an 8-bit bitmap it paints a
    // Grayscale8 view of the same buffer: with antialiasing off QColor(i,i,i)
    // writes index i. The painter lives until endPaint() or the context dies.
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
// raster operation. Clipped to both contexts. False when the depths cannot meet.
bool BitBlt(DeviceContext& dst, int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, uint32_t rop);

// StretchBlt: maps the source rectangle onto the target rectangle by nearest
// sampling (COLORONCOLOR); a negative width or height mirrors or flips.
bool StretchBlt(DeviceContext& dst, int x, int y, int w, int h, const DeviceContext& src, int sx, int sy, int sw,
    int sh, uint32_t rop);

// Solid fill of a rectangle with a colour (0x00BBGGRR or a palette-index colour).
void FillSolidRect(DeviceContext& dc, const QRect& r, uint32_t color);

} // namespace gdi
