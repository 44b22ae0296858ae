// Targets for the painter and rasteriser tests: 24-bit and 8-bit bitmaps
// with a small design palette, and pixel reads in COLORREF or index form.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmap.h"
#include "vector/VecBitmapRender.h"
#include "vector/VecData.h"

#include <QPointF>
#include <memory>
#include <set>
#include <vector>

namespace vecpaint {

// Entry 0 black, 1 white (the background), 2 red, 3 blue, 4 green.
inline const kit::RgbQuad* designPalette()
{
    static const kit::RgbQuad quads[256] = { { 0, 0, 0, 0 }, { 255, 255, 255, 0 }, { 0, 0, 255, 0 },
        { 255, 0, 0, 0 }, { 0, 255, 0, 0 } };
    return quads;
}

inline kit::KitBitmap target(int width, int height, int bpp)
{
    kit::KitBitmap b;
    b.allocated = true;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = uint16_t(bpp);
    b.bytesPerLine = kit::bytesPerLineFor(width, bpp);
    b.colors = bpp == 8 ? 5 : 0;
    b.pixels.assign(size_t(b.bytesPerLine) * size_t(height), bpp == 8 ? 1 : 0xFF);
    if (bpp == 8)
        for (int i = 0; i < 256; ++i)
            b.palette[i] = designPalette()[i];
    return b;
}

// The pixel as a palette index (8 bits) or 0x00BBGGRR (24 bits).
// The objects drawn as the file manager and the thumbnails draw them: the
// source box fitted into a white 24-bit target of width x height.
inline kit::KitBitmap drawnFitted(int width, int height, const TileRect& source, TVecList& objects)
{
    kit::KitBitmap picture = target(width, height, 24);
    gdi::DeviceContext dc(picture);
    DrawObjectsToBitmap(dc, width, height, source, objects, TVecBitmapJob {});
    dc.endPaint();
    return picture;
}

inline uint32_t pixel(const kit::KitBitmap& b, int x, int y)
{
    const uint8_t* row = b.row(y);
    if (b.bitsPerPixel == 8)
        return row[x];
    const uint8_t* p = row + x * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

inline bool background(const kit::KitBitmap& b, int x, int y)
{
    return pixel(b, x, y) == (b.bitsPerPixel == 8 ? 1u : 0xFFFFFFu);
}

inline std::set<uint32_t> values(const kit::KitBitmap& b)
{
    std::set<uint32_t> found;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            found.insert(pixel(b, x, y));
    return found;
}

// A Bezier path (kind 1) of straight segments through the corners.
inline std::unique_ptr<TVecData> polygonPath(const std::vector<QPointF>& corners, bool closed, int32_t layer = 0)
{
    auto object = std::make_unique<TVecData>(layer);
    object->Kind = VecBezier;
    std::vector<QPointF> all = corners;
    if (closed)
        all.push_back(corners.front());
    object->Count = int32_t(all.size() - 1);
    object->ResizePoints(3 * object->Count + 1);
    object->Points[0] = all[0];
    for (size_t i = 1; i < all.size(); ++i) {
        const QPointF a = all[i - 1], d = all[i] - a;
        object->Points[3 * i - 2] = a + d / 3;
        object->Points[3 * i - 1] = a + d * 2 / 3;
        object->Points[3 * i] = all[i];
    }
    object->Closed = closed;
    object->LineWidth = 2.0;
    object->LineColor = 0x0000FF;  // red
    object->FillColor = 0xFF0000;  // blue
    object->UpdateBounds();
    return object;
}

} // namespace vecpaint
