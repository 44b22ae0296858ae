/*
 * Reads and changes the active canvas on behalf of windows that hold no canvas pointer of their
 * own. Each function looks the canvas up again through MainImageForm and keeps nothing between
 * calls, so a switch of canvas takes effect at the next call. Without a canvas the getters answer
 * null, 0 or false, and the commands return without effect.
 */
#include "palette/PaletteCanvas.h"

#include "colour/Palette.h"
#include "colour/ChoiceColor.h"
#include "colour_controls/ColorSelector.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "viewer/MainImage.h"
#include "views/VQLayerImage.h"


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
    // The 0 given without an image fails a test for 8 bits, so callers that check the depth need
    // no separate null check.
    return image ? image->BitsPerPixel : 0;
}

void CanvasApplyPaletteToLayers()
{
    // The depth tested is that of the current layer image; at another depth no layer is touched.
    if (TMainImageForm* canvas = ActiveCanvas(); canvas && CanvasBitsPerPixel() == 8)
        canvas->ApplyPaletteToLayers();
}

void CanvasChangeUseColor(int)
{
    if (TMainImageForm* canvas = ActiveCanvas())
        canvas->ChangeUseColor();
}

bool CanvasProtect()
{
    TMainImageForm* canvas = ActiveCanvas();
    return canvas && canvas->Protect;
}

void CanvasSetProtect(bool on)
{
    if (TMainImageForm* canvas = ActiveCanvas())
        canvas->SetProtect(on);
}

namespace {

void addCollected(TColorSelector& selector, const TChoiceColor& list)
{
    // The selector is told to refresh once, after the last code, and not for each colour.
    for (int k = 0; k < list.Count; ++k)
        selector.AddColor(list.Codes[size_t(k)]);
    selector.Invalid();
}

} // namespace

void CanvasCollectUsedColors(TColorSelector& selector)
{
    TMainImageForm* canvas = ActiveCanvas();
    TChoiceColor list;
    if (!canvas)
        return;
    // The work area when there is one, else the whole image.
    const bool selection = canvas->WorkArea && canvas->WorkArea->Mask;
    // A work area without a mask counts as no selection. When the collecting call returns false
    // the selector keeps what it had.
    if (selection ? canvas->CollectMaskedColors(list) : canvas->CollectUsedColors(list))
        addCollected(selector, list);
}

void CanvasCollectMaskedColors(TColorSelector& selector)
{
    TMainImageForm* canvas = ActiveCanvas();
    TChoiceColor list;
    if (canvas && canvas->CollectMaskedColors(list))
        addCollected(selector, list);
}

void CanvasRemoveRectTracker()
{
    TMainImageForm* canvas = ActiveCanvas();
    if (canvas && canvas->iMainImage && canvas->RectTrackerShown)
        canvas->ClearRectTracker();
}

bool CanvasRepeatOnCurrentLayer()
{
    TMainImageForm* canvas = ActiveCanvas();
    // Both conditions are needed: a repeat that belongs to another layer counts as none here.
    return canvas && canvas->IsRepeat && canvas->CurrentLayerNo == canvas->RepeatLayerNo;
}

void CanvasDrawRepeat(bool mask, bool repaint, bool propagate)
{
    if (TMainImageForm* canvas = ActiveCanvas())
        canvas->DrawRepeat(mask, repaint, propagate);
}

TileRect CanvasRepeatUpdateRect(const TileRect& rect)
{
    TMainImageForm* canvas = ActiveCanvas();
    // Without a canvas the rectangle comes back unchanged, so the caller can still use the result
    // as its update area.
    return canvas ? canvas->GetRepeatUpdateRect(rect) : rect;
}
