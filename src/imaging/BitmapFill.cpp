/*
 * Paints one pixel value of one or three bytes into a clipped, optionally masked rectangle. The
 * public rectangle fills check the bitmap's depth, lay out the pixel and wrap the bitmap in a
 * small adapter, so that one template serves both bitmap classes. The template opens line access
 * once, then reads, changes and writes back row by row, and closes the access. A bitmap of another
 * depth is left untouched.
 */
#include "imaging/BitmapFill.h"

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <QImage>
#include <algorithm>
#include <cstring>

namespace {

// Row access of the two bitmap classes, opened once around a whole fill.
struct SarvikRows {
    // A reference, so the adapter passed by value to fillRect still works on the caller's bitmap.
    TSarvikBitmap& bitmap;
    bool begin() { return bitmap.BeginLineAccess(); }
    uint8_t* read(int32_t y) { return bitmap.GetRow(y); }
    void write(int32_t y) { bitmap.PutRow(y); }
    void end() { bitmap.EndLineAccess(); }
};

struct UnionRows {
    TUnionBitmap& bitmap;
    bool begin() { return bitmap.BeginLineAccess(); }
    uint8_t* read(int32_t y) { return bitmap.ReadLine(y); }
    void write(int32_t y) { bitmap.WriteLine(y); }
    void end() { bitmap.EndLineAccess(); }
};

// Writes `bytes` bytes of one pixel into count pixels from pixel x.
void putPixels(uint8_t* line, int32_t x, int32_t count, const uint8_t* pixel, int bytes)
{
    if (bytes == 1) {
        std::memset(line + x, pixel[0], size_t(count));
        return;
    }
    for (uint8_t* p = line + size_t(x) * 3; count > 0; --count, p += 3)
        std::memcpy(p, pixel, 3);
}

template <class Rows>
void fillRect(Rows rows, int32_t width, int32_t height, const uint8_t* pixel, int bytes, int32_t left, int32_t top,
    int32_t right, int32_t bottom, const QImage* mask)
{
    QImage mask16;
    if (mask) {
        // One 16-bit value per pixel lets the loop below test the mask with a plain compare to 0.
        mask16 = mask->format() == QImage::Format_RGB16 ? *mask : mask->convertToFormat(QImage::Format_RGB16);
        right = left + mask16.width();
        bottom = top + mask16.height();
    }
    // The cut also keeps the mask index in range: with left -3, a mask 10 wide and a bitmap of
    // 100, x runs from 0 to 6 and reads mask columns 3 to 9.
    const int32_t x0 = std::max(left, 0), x1 = std::min(right, width);
    const int32_t y0 = std::max(top, 0), y1 = std::min(bottom, height);
    // begin() is tested last, so an empty rectangle returns before line access is opened.
    if (x0 >= x1 || y0 >= y1 || !rows.begin())
        return;
    for (int32_t y = y0; y < y1; ++y) {
        uint8_t* line = rows.read(y);
        // Leaves the loop, not the function, so end() still runs; rows already written stay
        // filled.
        if (!line)
            break;
        if (!mask) {
            putPixels(line, x0, x1 - x0, pixel, bytes);
        } else {
            const auto* m = reinterpret_cast<const uint16_t*>(mask16.constScanLine(y - top));
            for (int32_t x = x0; x < x1; ++x)
                if (m[x - left] == 0)
                    putPixels(line, x, 1, pixel, bytes);
        }
        rows.write(y);
    }
    rows.end();
}

} // namespace

void FillRGB24(uint8_t* line, uint32_t colour, int32_t n)
{
    // The colour 0x0000FF, pure red, becomes the bytes 0, 0, 255.
    const uint8_t pixel[3] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)};
    for (int32_t i = 0; i < n; ++i, line += 3)
        std::memcpy(line, pixel, 3);
}

void FillBitmapRect8(TSarvikBitmap& bitmap, uint8_t index, int32_t left, int32_t top, int32_t right, int32_t bottom,
    const QImage* mask)
{
    if (bitmap.BitsPerPixel == 8)
        fillRect(SarvikRows {bitmap}, bitmap.Width, bitmap.Height, &index, 1, left, top, right, bottom, mask);
}

void FillUnionRect8(TUnionBitmap& bitmap, uint8_t index, int32_t left, int32_t top, int32_t right, int32_t bottom,
    const QImage* mask)
{
    if (bitmap.BitsPerPixel == 8)
        fillRect(UnionRows {bitmap}, bitmap.Width, bitmap.Height, &index, 1, left, top, right, bottom, mask);
}

void FillBitmapRect24(TSarvikBitmap& bitmap, uint8_t red, uint8_t green, uint8_t blue, int32_t left, int32_t top,
    int32_t right, int32_t bottom, const QImage* mask)
{
    const uint8_t pixel[3] = {blue, green, red};
    if (bitmap.BitsPerPixel == 24)
        fillRect(SarvikRows {bitmap}, bitmap.Width, bitmap.Height, pixel, 3, left, top, right, bottom, mask);
}

void FillUnionRect24(TUnionBitmap& bitmap, uint8_t red, uint8_t green, uint8_t blue, int32_t left, int32_t top,
    int32_t right, int32_t bottom, const QImage* mask)
{
    const uint8_t pixel[3] = {blue, green, red};
    if (bitmap.BitsPerPixel == 24)
        fillRect(UnionRows {bitmap}, bitmap.Width, bitmap.Height, pixel, 3, left, top, right, bottom, mask);
}
