// Small designs for the view tests: palettes whose entries are all distinct
// colours, layers filled with position-coded patterns and masks with
// covering shapes, and the reference compose every composite and every
// rendered view is checked against.
#pragma once

#include "views/VQLayerImage.h"

#include <QImage>
#include <array>
#include <functional>
#include <gtest/gtest.h>

namespace viewtest {

// Entry i: a colour no other entry has; entry 1, the background role, too.
inline std::array<RGBQUAD, 256> distinctPalette()
{
    std::array<RGBQUAD, 256> palette {};
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = RGBQUAD {uint8_t(i), uint8_t(255 - i), uint8_t((i * 37) & 0xFF), 0};
    return palette;
}

inline QRgb rgbOf(const RGBQUAD& q)
{
    return qRgb(q.red, q.green, q.blue);
}

inline QRgb rgbOfBgr(uint32_t bgr)
{
    return qRgb(int(bgr >> 16) & 0xFF, int(bgr >> 8) & 0xFF, int(bgr) & 0xFF);
}

using PixelFn = std::function<uint32_t(int32_t x, int32_t y)>;

// Writes every pixel through line access: an index on 8 bits, a B,G,R
// colour (0x00RRGGBB read as bytes B,G,R) on 24, a bit on 1.
inline void fill(TUnionBitmap& image, const PixelFn& value)
{
    ASSERT_TRUE(image.BeginLineAccess());
    for (int32_t y = 0; y < image.Height; ++y) {
        uint8_t* line = image.ReadLine(y);
        ASSERT_NE(line, nullptr);
        for (int32_t x = 0; x < image.Width; ++x) {
            const uint32_t v = value(x, y);
            if (image.BitsPerPixel == 8) {
                line[x] = uint8_t(v);
            } else if (image.BitsPerPixel == 24) {
                line[3 * x] = uint8_t(v);
                line[3 * x + 1] = uint8_t(v >> 8);
                line[3 * x + 2] = uint8_t(v >> 16);
            } else {
                const uint8_t bit = uint8_t(0x80u >> (x & 7));
                line[x >> 3] = v ? (line[x >> 3] | bit) : (line[x >> 3] & uint8_t(~bit));
            }
        }
        image.WriteLine(y);
    }
    image.EndLineAccess();
}

// The pixel as fill() writes it: index, 0x00BBGGRR-in-bytes colour, or bit.
inline uint32_t pixel(TUnionBitmap& image, int32_t x, int32_t y)
{
    if (!image.BeginLineAccess())
        return 0xDEADBEEF;
    const uint8_t* line = image.ReadLine(y);
    uint32_t v = 0;
    if (image.BitsPerPixel == 8)
        v = line[x];
    else if (image.BitsPerPixel == 24)
        v = uint32_t(line[3 * x]) | uint32_t(line[3 * x + 1]) << 8 | uint32_t(line[3 * x + 2]) << 16;
    else
        v = (line[x >> 3] >> (7 - (x & 7))) & 1;
    image.EndLineAccess();
    return v;
}

// Every pixel of an image, read once.
struct Pixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> values;
    uint32_t at(int32_t x, int32_t y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

inline Pixels readAll(TUnionBitmap& image)
{
    Pixels p {image.Width, image.Height, std::vector<uint32_t>(size_t(image.Width) * size_t(image.Height))};
    if (!image.BeginLineAccess())
        return p;
    for (int32_t y = 0; y < image.Height; ++y) {
        const uint8_t* line = image.ReadLine(y);
        for (int32_t x = 0; x < image.Width; ++x) {
            uint32_t v;
            if (image.BitsPerPixel == 8)
                v = line[x];
            else if (image.BitsPerPixel == 24)
                v = uint32_t(line[3 * x]) | uint32_t(line[3 * x + 1]) << 8 | uint32_t(line[3 * x + 2]) << 16;
            else
                v = (line[x >> 3] >> (7 - (x & 7))) & 1;
            p.values[size_t(y) * size_t(image.Width) + size_t(x)] = v;
        }
    }
    image.EndLineAccess();
    return p;
}

// Layer patterns: each layer its own, so a wrong layer shows.
inline uint32_t layerIndex(int layer, int32_t x, int32_t y)
{
    return uint32_t((x * (3 + layer) + y * (5 + 2 * layer) + 40 * layer) & 0xFF);
}

inline uint32_t layerColour(int layer, int32_t x, int32_t y)
{
    return uint32_t((x + 17 * layer) & 0xFF) | uint32_t((y + 29 * layer) & 0xFF) << 8
        | uint32_t(((x ^ y) + 71 * layer) & 0xFF) << 16;
}

// Where a layer's mask covers: a band and a disc of its own.
inline bool covers(int layer, int32_t x, int32_t y)
{
    const int32_t cx = 200 + 300 * layer, cy = 150 + 120 * layer;
    const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < 180 * 180;
    const bool band = ((x + 2 * y + 50 * layer) / 64) % 3 == 0;
    return disc || band;
}

// 8-bit masks: 0 covers, 255 is transparent; 1-bit masks: clear covers.
inline uint32_t maskValue(const TUnionBitmap& mask, int layer, int32_t x, int32_t y)
{
    const bool c = covers(layer, x, y);
    return mask.BitsPerPixel == 8 ? (c ? 0u : 255u) : (c ? 0u : 1u);
}

// A view of `count` layers of width x height at 8 or 24 bits, each layer
// filled with its pattern and (above the bottom) its mask; the top layer is
// current.
inline void makeLayers(VQLayerImage& view, int count, int32_t width, int32_t height, int bpp,
    const std::array<RGBQUAD, 256>& palette)
{
    const uint32_t background = bpp == 8 ? 0x01000001 : 0xFFFFFF;
    ASSERT_TRUE(view.Create(width, height, bpp, background, palette.data()));
    view.CurrentBitmap->SetBackgroundColor(background);
    for (int i = 1; i < count; ++i)
        ASSERT_TRUE(view.AddLayer(QStringLiteral("Layer %1").arg(i), width, height, bpp, background, palette.data()));
    for (int i = 0; i < count; ++i) {
        VQLayer& layer = *view.Layers[size_t(i)];
        fill(*layer.Image, [&](int32_t x, int32_t y) { return bpp == 8 ? layerIndex(i, x, y) : layerColour(i, x, y); });
        if (layer.Mask)
            fill(*layer.Mask, [&, i](int32_t x, int32_t y) { return maskValue(*layer.Mask, i, x, y); });
    }
    // Layers other than the current one changed under the composites.
    ASSERT_TRUE(view.MakeBeforeBitmap());
}

// (target AND mask) OR (layer AND NOT mask), by the pixel values fill() writes.
inline uint32_t composeOver(uint32_t below, uint32_t layer, uint32_t mask, int bpp)
{
    if (bpp == 8)
        return (below & mask) | (layer & ~mask & 0xFF);
    return mask ? below : layer;
}

// The reference compose of layers first..last of a view: each visible layer
// over what lies below through its mask (layer 0 and layers without a mask
// cover), starting from `start` everywhere.
inline Pixels referenceCompose(VQLayerImage& view, int first, int last, uint32_t start)
{
    const TUnionBitmap& shape = *view.Layers[0]->Image;
    Pixels out {shape.Width, shape.Height, std::vector<uint32_t>(size_t(shape.Width) * size_t(shape.Height), start)};
    for (int i = first; i <= last; ++i) {
        VQLayer& layer = *view.Layers[size_t(i)];
        if (!layer.Visible)
            continue;
        const Pixels image = readAll(*layer.Image);
        const bool plain = i == 0 || !layer.Mask;
        const Pixels mask = plain ? Pixels {} : readAll(*layer.Mask);
        for (size_t k = 0; k < out.values.size(); ++k)
            out.values[k] = plain ? image.values[k]
                                  : composeOver(out.values[k], image.values[k], mask.values[k],
                                        layer.Image->BitsPerPixel);
    }
    return out;
}

} // namespace viewtest
