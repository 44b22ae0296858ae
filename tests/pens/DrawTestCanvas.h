// A small real canvas for the draw tool's tests: a two-layer view whose top
// layer (current) has a mask, a view mask, a palette, a history bound to the
// view and a work area; plus pixel read and write helpers.
#pragma once

#include "colour/Palette.h"
#include "imaging/Undo.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "pens/DrawCanvas.h"
#include "platform/kit/KitBitmap.h"
#include "support/TestSupport.h"
#include "views/VQLayerImage.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>

namespace drawtest {

using Bytes = std::vector<uint8_t>;

inline size_t rowBytes(const TUnionBitmap& b)
{
    return (size_t(b.Width) * b.BitsPerPixel + 7) / 8;
}

// Every row of the bitmap, packed.
inline Bytes pixels(TUnionBitmap& b)
{
    Bytes out;
    EXPECT_TRUE(b.BeginLineAccess());
    for (int32_t y = 0; y < b.Height; ++y) {
        const uint8_t* line = b.ReadLine(y);
        out.insert(out.end(), line, line + rowBytes(b));
    }
    b.EndLineAccess();
    return out;
}

// Writes every row from fill(x, y, row) through line access.
template <typename Fill> void paint(TUnionBitmap& b, Fill fill)
{
    ASSERT_TRUE(b.BeginLineAccess());
    for (int32_t y = 0; y < b.Height; ++y) {
        uint8_t* line = b.ReadLine(y);
        fill(y, line);
        b.WriteLine(y);
    }
    b.EndLineAccess();
}

inline bool bit(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80u >> (x & 7))) != 0;
}

class TestCanvas {
public:
    TestCanvas(int bpp, int32_t width, int32_t height) : Bpp(bpp), Width(width), Height(height)
    {
        scratch.redirectUserFolders();
        RGBQUAD colors[256];
        for (int i = 0; i < 256; ++i) {
            colors[i] = RGBQUAD { uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0 };
            Palette.SetRGB(i, colors[i].red, colors[i].green, colors[i].blue);
        }
        View = std::make_unique<VQLayerImage>();
        const uint32_t background = bpp == 8 ? kit::paletteIndexColor(1) : 0xFFFFFF;
        EXPECT_TRUE(View->Create(width, height, bpp, background, colors));
        EXPECT_TRUE(View->AddLayer(QStringLiteral("Top"), width, height, bpp, background, colors));
        auto mask = std::make_unique<TUnionBitmap>();
        EXPECT_TRUE(mask->Create(width, height, bpp == 8 ? colors : nullptr, bpp == 8 ? 8 : 1));
        mask->SetBackgroundColor(bpp == 8 ? kit::paletteIndexColor(0) : 0);
        View->SetMask(mask.release());
        WorkArea = std::make_unique<VQWorkArea>(&View->CurrentBitmap);
        WorkArea->MaskDepth = bpp == 8 ? 8 : 1;
        History = std::make_unique<TUndo>();
        History->Bind(View.get(), &Palette, WorkArea.get());
        History->SetDepth(100);
        // Every pixel of every bitmap written once, so no tile is blank.
        paint(Image(), [&](int32_t, uint8_t* row) { std::memset(row, bpp == 8 ? 1 : 0xFF, rowBytes(Image())); });
        paint(LayerMask(), [&](int32_t, uint8_t* row) { std::memset(row, 0, rowBytes(LayerMask())); });
        paint(ViewMask(), [&](int32_t, uint8_t* row) { std::memset(row, 0, rowBytes(ViewMask())); });
    }
    ~TestCanvas()
    {
        History.reset();
        WorkArea.reset();
    }

    TUnionBitmap& Image() { return *View->CurrentBitmap; }
    TUnionBitmap& LayerMask() { return *View->CurrentMask; }
    TUnionBitmap& ViewMask() { return *View->Mask; }

    DrawCanvas Canvas(bool withLayerMask = true)
    {
        DrawCanvas c;
        c.Image = &Image();
        c.LayerMask = withLayerMask ? &LayerMask() : nullptr;
        c.ViewMask = &ViewMask();
        c.Palette = &Palette;
        c.History = History.get();
        return c;
    }

    // The 24-bit pixel value (COLORREF order) or the 8-bit index at (x, y).
    uint32_t Pixel(int32_t x, int32_t y)
    {
        const Bytes all = pixels(Image());
        const size_t row = rowBytes(Image());
        if (Bpp == 8)
            return all[size_t(y) * row + size_t(x)];
        const uint8_t* p = all.data() + size_t(y) * row + size_t(x) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

    int Bpp;
    int32_t Width;
    int32_t Height;
    lumora::test::ScratchDir scratch;
    TPalette Palette;
    std::unique_ptr<VQLayerImage> View;
    std::unique_ptr<VQWorkArea> WorkArea;
    std::unique_ptr<TUndo> History;
};

} // namespace drawtest
