// Small bitmaps for the pattern repeat tests: made, filled and read pixel
// by pixel, full-colour pixels as COLORREFs (red in the low byte).
#pragma once

#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "repeat/PatternMotif.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace patterntest {

inline std::unique_ptr<TUnionBitmap> makePatternBitmap(int32_t w, int32_t h, int bpp, uint32_t fill = 0)
{
    // The palette is all zero, so tests compare pixel values and not palette colours. A failed
    // Create() is recorded with EXPECT_TRUE because the ASSERT macros cannot be used in a function
    // that returns a value.
    auto b = std::make_unique<TUnionBitmap>();
    RGBQUAD palette[256] {};
    EXPECT_TRUE(b->Create(w, h, palette, uint16_t(bpp)));
    b->FillRect(fill, 0, 0, w, h);
    return b;
}

// Opens and ends line access for this one pixel, and copies the value out before the line is given
// up. x and y are not checked against the bitmap.
inline uint32_t pixel(TUnionBitmap& b, int32_t x, int32_t y)
{
    EXPECT_TRUE(b.BeginLineAccess());
    const uint8_t* line = b.ReadLine(y);
    // Full-colour bytes lie blue, green, red, so 0x30, 0x20, 0x10 give 0x302010. At 1 bit the
    // leftmost pixel is the high bit: x = 10 is bit 5 of byte 1.
    uint32_t v = 0;
    if (b.BitsPerPixel == 8)
        v = line[x];
    else if (b.BitsPerPixel == 24)
        v = uint32_t(line[3 * x + 2]) | uint32_t(line[3 * x + 1]) << 8 | uint32_t(line[3 * x]) << 16;
    else
        v = (line[x >> 3] >> (7 - (x & 7))) & 1u;
    b.EndLineAccess();
    return v;
}

inline void setPixels(TUnionBitmap& b, const std::function<uint32_t(int32_t x, int32_t y)>& value)
{
    // A failed assertion leaves only this helper; the calling test runs on.
    ASSERT_TRUE(b.BeginLineAccess());
    for (int32_t y = 0; y < b.Height; ++y) {
        uint8_t* line = b.ReadLine(y);
        for (int32_t x = 0; x < b.Width; ++x) {
            const uint32_t v = value(x, y);
            if (b.BitsPerPixel == 8) {
                line[x] = uint8_t(v);
            } else if (b.BitsPerPixel == 24) {
                line[3 * x] = uint8_t(v >> 16);
                line[3 * x + 1] = uint8_t(v >> 8);
                line[3 * x + 2] = uint8_t(v);
            } else {
                // Eight pixels share the byte, so only this one's bit is changed: x = 10 gives
                // 0x20 in byte 1. Any value but 0 sets it.
                const uint8_t bit = uint8_t(0x80 >> (x & 7));
                line[x >> 3] = v ? uint8_t(line[x >> 3] | bit) : uint8_t(line[x >> 3] & ~bit);
            }
        }
        // Hands the edited line back to the bitmap before the next one is read.
        b.WriteLine(y);
    }
    b.EndLineAccess();
}

// A selection over bounds whose mask says inside(x, y) (mask coordinates);
// 8-bit masks beside palette designs, 1-bit beside full colour.
inline void select(VQWorkArea& area, const QRect& bounds, int maskDepth,
    const std::function<bool(int32_t x, int32_t y)>& inside)
{
    // The mask starts at the top left of bounds, so inside(0, 0) decides the design pixel at
    // bounds.topLeft().
    area.Bounds = bounds;
    area.MaskDepth = uint32_t(maskDepth);
    area.Mask = std::make_unique<TSarvikBitmap>();
    ASSERT_TRUE(area.Mask->Create(bounds.width(), bounds.height(), nullptr, uint16_t(maskDepth == 8 ? 8 : 1)));
    for (int32_t y = 0; y < bounds.height(); ++y) {
        uint8_t* row = area.Mask->KitHandle.row(y);
        for (int32_t x = 0; x < bounds.width(); ++x) {
            // Both answers are written at either depth, so the result does not depend on what the
            // new mask held.
            const bool in = inside(x, y);
            if (maskDepth == 8)
                row[x] = in ? 255 : 0;
            else if (in)
                row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
            else
                row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80 >> (x & 7)));
        }
    }
}

// A motif of w x h whose pixel (x, y) is value(x, y), every pixel inside.
inline TPatternMotif motifOf(int depth, int32_t w, int32_t h, QPoint origin,
    const std::function<uint32_t(int32_t x, int32_t y)>& value)
{
    TPatternMotif m;
    m.Depth = depth;
    m.Origin = origin;
    m.Width = w;
    m.Height = h;
    // The plane is made with bytes per pixel, 1 for depth 8 and 3 for depth 24; the mask has one
    // byte per pixel at both depths, with 255 for inside.
    EXPECT_TRUE(m.Motif.Create(w, h, depth / 8));
    EXPECT_TRUE(m.Mask.Create(w, h, 1, 255));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = value(x, y);
            uint8_t* p = m.Motif.Row(y) + x * (depth / 8);
            if (depth == 8) {
                p[0] = uint8_t(v);
            } else {
                // The red of v is its low byte and goes last, the same byte order that pixel()
                // reads back.
                p[0] = uint8_t(v >> 16);
                p[1] = uint8_t(v >> 8);
                p[2] = uint8_t(v);
            }
        }
    return m;
}

} // namespace patterntest
