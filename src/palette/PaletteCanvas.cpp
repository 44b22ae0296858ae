#include "palette/PaletteCanvas.h"

#include "colour/Palette.h"
#include "colour/controls/ColorSelector.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"

#include <algorithm>
#include <array>

TMainImageForm* ActiveCanvas()
{
    return MainImageForm;
}

TUnionBitmap* CanvasImage()
{
    TMainImageForm* canvas = ActiveCanvas();
    return canvas && canvas->iMainImage ? canvas->iMainImage->CurrentBitmap : nullptr;
}

TUnionBitmap* CanvasLayerMask()
{
    TMainImageForm* canvas = ActiveCanvas();
    return canvas && canvas->iMainImage ? canvas->iMainImage->CurrentMask : nullptr;
}

TPalette* CanvasPalette()
{
    TMainImageForm* canvas = ActiveCanvas();
    return canvas ? canvas->Palette.get() : nullptr;
}

int CanvasBitsPerPixel()
{
    const TUnionBitmap* image = CanvasImage();
    return image ? image->BitsPerPixel : 0;
}

void CanvasApplyPaletteToLayers()
{
    TMainImageForm* canvas = ActiveCanvas();
    if (!canvas || !canvas->Palette || !canvas->iMainImage || CanvasBitsPerPixel() != 8)
        return;
    uint32_t colors[TPalette::EntryCount];
    canvas->Palette->GetRGBQuads(colors, TPalette::EntryCount);
    canvas->iMainImage->RearrangeColors(colors);
}

void CanvasChangeUseColor(int)
{
    // Every layer takes the whole table: the chosen entry is among it.
    CanvasApplyPaletteToLayers();
}

bool CanvasProtect()
{
    TMainImageForm* canvas = ActiveCanvas();
    return canvas && canvas->Protect != 0;
}

void CanvasSetProtect(bool on)
{
    if (TMainImageForm* canvas = ActiveCanvas())
        canvas->SetProtect(on);
}

namespace {

// Marks the indices that occur in the current image, within the work-area
// mask when there is one (restrictToMask) or its rectangle otherwise.
bool markUsed(std::array<bool, 256>& used, bool requireMask)
{
    TMainImageForm* canvas = ActiveCanvas();
    TUnionBitmap* image = CanvasImage();
    if (!canvas || !image || image->BitsPerPixel != 8)
        return false;
    VQWorkArea* area = canvas->WorkArea.get();
    TSarvikBitmap* mask = area && area->Mask ? area->Mask.get() : nullptr;
    if (requireMask && !mask)
        return false;
    int32_t left = 0, top = 0, right = image->Width, bottom = image->Height;
    if (mask) {
        left = std::max(0, area->Bounds.left());
        top = std::max(0, area->Bounds.top());
        right = std::min(image->Width, area->Bounds.left() + area->Bounds.width());
        bottom = std::min(image->Height, area->Bounds.top() + area->Bounds.height());
    }
    if (!image->BeginLineAccess())
        return false;
    const bool maskOpen = mask && mask->BeginLineAccess();
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* row = image->ReadLine(y);
        const uint8_t* m = maskOpen ? mask->GetRow(y - area->Bounds.top()) : nullptr;
        if (!row)
            continue;
        for (int32_t x = left; x < right; ++x)
            if (!m || m[x - area->Bounds.left()] != 0)
                used[row[x]] = true;
    }
    if (maskOpen)
        mask->EndLineAccess();
    image->EndLineAccess();
    return true;
}

void addMarked(TColorSelector& selector, const std::array<bool, 256>& used)
{
    for (int i = 0; i < 256; ++i)
        if (used[size_t(i)])
            selector.AddColor(i);
    selector.Invalid();
}

} // namespace

void CanvasCollectUsedColors(TColorSelector& selector)
{
    std::array<bool, 256> used {};
    if (markUsed(used, false))
        addMarked(selector, used);
}

void CanvasCollectMaskedColors(TColorSelector& selector)
{
    std::array<bool, 256> used {};
    if (markUsed(used, true))
        addMarked(selector, used);
}

void CanvasRemoveRectTracker()
{
    // The canvas's trackers come with the document window's overlays; until
    // then there is none to remove, only a repaint.
    TMainImageForm* canvas = ActiveCanvas();
    if (canvas && canvas->iMainImage)
        canvas->iMainImage->update();
}

bool CanvasRepeatOnCurrentLayer()
{
    TMainImageForm* canvas = ActiveCanvas();
    return canvas && canvas->RepeatActive && canvas->CurrentLayer == canvas->RepeatLayer;
}

void CanvasDrawRepeat(bool, bool repaint, bool)
{
    // The repeat copies come with the repeat tools; until then only the
    // repaint is carried out.
    TMainImageForm* canvas = ActiveCanvas();
    if (repaint && canvas && canvas->iMainImage)
        canvas->iMainImage->update();
}

TileRect CanvasRepeatUpdateRect(const TileRect& rect)
{
    return rect;
}
