// A real document window for the palette tests: an 8-bit (or 24-bit)
// two-layer design whose top layer has a mask, a history bound to it, a
// work area, and the palette window showing its palette. Settings files go
// to a scratch folder.
#pragma once

#include "colour_controls/DIB256Palette.h"
#include "palette/PaletteForm.h"
#include "support/PaletteDesignDocument.h"

#include <array>
#include <cstring>
#include <functional>

namespace palettetest {

using Messages = lumora::test::RecordedMessages;

// Entry i: a colour of its own.
inline void fillPalette(TPalette& palette, uint16_t useColor)
{
    for (int i = 0; i < 256; ++i)
        palette.SetRGB(i, uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    palette.SetUseColor(useColor);
    palette.SetColorCount(uint16_t(useColor + 1));
}

class Document {
public:
    Document(int bpp, int32_t width, int32_t height, uint16_t useColor = 30) : Bpp(bpp)
    {
        lumora::test::LoadProgramSettings(scratch);
        // The palette window first, so the new design reaches it.
        Palette = std::make_unique<TPaletteForm>();
        Form = lumora::test::MakeDesignWindow(bpp, width, height);
        View = Form->iMainImage;
        fillPalette(*Form->Palette, useColor);
        std::array<RGBQUAD, 256> quads {};
        for (int i = 0; i < 256; ++i) {
            const TColorData& c = Form->Palette->GetColorData(i);
            quads[size_t(i)] = RGBQUAD { c.GetBlue(), c.GetGreen(), c.GetRed(), 0 };
        }
        if (bpp == 8)
            Form->ApplyPaletteToLayers();
        const uint32_t background = bpp == 8 ? kit::paletteIndexColor(1) : 0xFFFFFF;
        EXPECT_TRUE(View->AddLayer(QStringLiteral("Top"), width, height, bpp, background,
            bpp == 8 ? quads.data() : nullptr));
        Form->FormActivate();
        Paint([&](int32_t, int32_t, uint8_t* px) {
            if (bpp == 8)
                *px = 1;
            else
                std::memset(px, 0xFF, 3);
        });
        // The layer's own pixels everywhere.
        PaintMask([](int32_t, int32_t, uint8_t* row) { *row = 0; });
        while (Form->Undo->Count() > 0)
            Form->Undo->DropNewest();
        Palette->SetPalette(Form->Palette.get());
    }
    ~Document()
    {
        Form.reset();
        Palette.reset();
    }

    TUnionBitmap& Image() { return *View->CurrentBitmap; }
    TUnionBitmap& LayerMask() { return *View->CurrentMask; }
    TPalette& DesignPalette() { return *Form->Palette; }
    TDIB256Palette& Grid() { return *Palette->DIB256Palette; }

    // fill(x, y, pixel) for every pixel of the current image.
    void Paint(const std::function<void(int32_t, int32_t, uint8_t*)>& fill)
    {
        lumora::test::PaintPixels(Image(), fill);
    }
    // fill(x, y, byte) per byte of the layer mask (bits of 8 pixels on 24 bits).
    void PaintMask(const std::function<void(int32_t, int32_t, uint8_t*)>& fill)
    {
        TUnionBitmap& b = LayerMask();
        const int32_t bytes = b.BitsPerPixel == 8 ? b.Width : (b.Width + 7) / 8;
        ASSERT_TRUE(b.BeginLineAccess());
        for (int32_t y = 0; y < b.Height; ++y) {
            uint8_t* row = b.ReadLine(y);
            for (int32_t x = 0; x < bytes; ++x)
                fill(x, y, row + x);
            b.WriteLine(y);
        }
        b.EndLineAccess();
    }

    // The index (8 bits) or COLORREF-order value (24 bits) at (x, y).
    uint32_t Pixel(int32_t x, int32_t y)
    {
        TUnionBitmap& b = Image();
        EXPECT_TRUE(b.BeginLineAccess());
        const uint8_t* row = b.ReadLine(y);
        uint32_t v = 0;
        if (Bpp == 8) {
            v = row[x];
        } else {
            const uint8_t* p = row + size_t(x) * 3;
            v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        b.EndLineAccess();
        return v;
    }

    int Bpp;
    lumora::test::ScratchDir scratch;
    std::unique_ptr<TMainImageForm> Form;
    VQLayerImage* View = nullptr;  // the form's view
    std::unique_ptr<TPaletteForm> Palette;
};

} // namespace palettetest
