// The flattened compositions of the visible layers and the auto-repeat work
// copies of the layers.
//
// Auto repeat: while a run lasts, each touched layer's Image and Mask are
// work bitmaps and the bitmaps they replace wait in AutoImage and AutoMask;
// the view's work-area mask likewise waits in SavedMask, which always holds
// the selection as it was before the run (however many layers the run
// touched), so that ReplaceAutoBitmap gives it back.
#include "views/VQLayerImage.h"
#include "views/VQLayerImageDetail.h"

#include "views/LayerCompose.h"
#include "foundation/StatusProgress.h"

#include <algorithm>

namespace {

// A bitmap of a size and depth, with the palette on 8 bits; none on failure.
std::unique_ptr<TUnionBitmap> makeBitmap(int32_t width, int32_t height, int bpp, const RGBQUAD* palette,
    uint32_t background)
{
    auto bitmap = std::make_unique<TUnionBitmap>();
    if (!bitmap->Create(width, height, bpp == 8 ? palette : nullptr, uint16_t(bpp)))
        return nullptr;
    bitmap->SetBackgroundColor(background);
    compose::ResetToBackground(*bitmap, background);
    return bitmap;
}

// A copy of a rectangle of source, as a bitmap of the rectangle's size.
std::unique_ptr<TUnionBitmap> cutOut(TUnionBitmap& source, const QRect& rect, const RGBQUAD* palette)
{
    auto piece = makeBitmap(rect.width(), rect.height(), source.BitsPerPixel, palette, source.BackgroundColor);
    if (piece && !piece->CopyRect(0, 0, rect.width(), rect.height(), source, rect.left(), rect.top(), gdi::SRCCOPY))
        return nullptr;
    return piece;
}

} // namespace

bool VQLayerImage::IsBack() const
{
    if (CurrentIndex < 0 || CurrentIndex >= LayerCount())
        return false;
    return Layers[size_t(CurrentIndex)]->HasMask != 1;
}

// ---- compositions ---------------------------------------------------------------------------

TUnionBitmap* VQLayerImage::Composition(TStatusProgress* progress)
{
    if (Layers.empty() || !layerBitmapReady(Layers[0]->Image.get()))
        return nullptr;
    const TUnionBitmap& first = *Layers[0]->Image;
    return Composition(QRect(0, 0, first.Width, first.Height), progress);
}

TUnionBitmap* VQLayerImage::Composition(const QRect& rect, TStatusProgress* progress)
{
    if (Layers.empty() || !layerBitmapReady(Layers[0]->Image.get()) || rect.width() <= 0 || rect.height() <= 0)
        return nullptr;
    TUnionBitmap& first = *Layers[0]->Image;
    const bool eightBit = first.BitsPerPixel == 8;
    const bool whole = rect == QRect(0, 0, first.Width, first.Height);
    const RGBQUAD* palette = eightBit ? RGBPalette.data() : nullptr;
    const bool anyVisible
        = std::any_of(Layers.begin(), Layers.end(), [](const std::unique_ptr<VQLayer>& l) { return l->Visible; });
    auto result = makeBitmap(rect.width(), rect.height(), first.BitsPerPixel, palette,
        !anyVisible ? ColorRefWhite : eightBit ? compose::DesignBackground : BackgroundColor);
    if (!result)
        return nullptr;
    const auto visible = std::count_if(Layers.begin(), Layers.end(), [](const auto& l) { return l->Visible != 0; });
    TProgressParts parts(progress, double(visible));
    for (size_t i = 0; i < Layers.size(); ++i) {
        VQLayer& layer = *Layers[i];
        if (!layer.Visible)
            continue;
        parts.Next(1);
        TUnionBitmap* mask = i == 0 ? nullptr : layer.Mask.get();
        if (whole) {
            if (!compose::MergeLayer(*result, *layer.Image, mask, progress))
                return nullptr;
            continue;
        }
        // The layer's part of the rectangle, merged through its mask's part.
        auto piece = cutOut(*layer.Image, rect, palette);
        std::unique_ptr<TUnionBitmap> maskPiece = mask ? cutOut(*mask, rect, palette) : nullptr;
        if (!piece || (mask && !maskPiece) || !compose::MergeLayer(*result, *piece, maskPiece.get()))
            return nullptr;
    }
    return result.release();
}

void VQLayerImage::Composition(HDC dc, const QRect& rect)
{
    std::unique_ptr<TUnionBitmap> composed(Composition(rect));
    if (composed)
        composed->BitBltDC(dc, 0, 0, rect.width(), rect.height(), 0, 0, gdi::SRCCOPY, 0);
}

// ---- auto repeat -------------------------------------------------------------------------------

void VQLayerImage::setAside(VQLayer& layer)
{
    layer.AutoImage = std::move(layer.Image);
    layer.AutoMask = std::move(layer.Mask);
    layer.Image = std::make_unique<TUnionBitmap>();
    if (layer.AutoMask)
        layer.Mask = std::make_unique<TUnionBitmap>();
}

bool VQLayerImage::placeWorkMask(const QRect& source, int32_t x, int32_t y, int32_t width, int32_t height,
    bool resized)
{
    // The selection before the run stays in SavedMask whichever layer asks.
    TUnionBitmap* original = SavedMask ? SavedMask.get() : Mask.get();
    if (!original)
        return true;
    const bool eightBit = original->BitsPerPixel == 8;
    auto placed = makeBitmap(width, height, eightBit ? 8 : 1, RGBPalette.data(), 0);
    if (!placed)
        return false;
    bool ok = resized ? placed->CreateResizedCopy(*original, width, height, 0)
                      : placed->CopyRect(x, y, source.width(), source.height(), *original, source.left(),
                            source.top(), gdi::SRCCOPY);
    if (!ok)
        return false;
    std::unique_ptr<TUnionBitmap> previous(ReplaceMask(placed.release()));
    if (!SavedMask)
        SavedMask = std::move(previous);  // else an earlier work mask of this run goes
    return true;
}

void VQLayerImage::ReCreateAutoBitmap(VQLayer& layer, const QRect& source, int32_t x, int32_t y, int32_t width,
    int32_t height, uint32_t color)
{
    layer.AutoImage.reset();
    layer.AutoMask.reset();
    setAside(layer);
    TUnionBitmap& old = *layer.AutoImage;
    const bool eightBit = old.BitsPerPixel == 8;
    if (!layer.Image->Create(width, height, eightBit ? RGBPalette.data() : nullptr, eightBit ? 8 : 24))
        return;
    layer.Image->LayerKey = old.LayerKey;
    layer.Image->SetBackgroundColor(color);
    compose::ResetToBackground(*layer.Image, color);
    layer.Image->CopyRect(x, y, source.width(), source.height(), old, source.left(), source.top(), gdi::SRCCOPY);
    if (layer.Mask && layer.AutoMask) {
        const uint32_t transparent = compose::TransparentValue(eightBit);
        if (layer.Mask->Create(width, height, eightBit ? RGBPalette.data() : nullptr, eightBit ? 8 : 1)) {
            layer.Mask->SetBackgroundColor(transparent);
            compose::ResetToBackground(*layer.Mask, transparent);
            layer.Mask->CopyRect(x, y, source.width(), source.height(), *layer.AutoMask, source.left(), source.top(),
                gdi::SRCCOPY);
        }
    }
    placeWorkMask(source, x, y, width, height, false);
}

void VQLayerImage::ResizeAutoBitmap(VQLayer& layer, int32_t width, int32_t height, uint32_t color)
{
    layer.AutoImage.reset();
    layer.AutoMask.reset();
    setAside(layer);
    const bool eightBit = layer.AutoImage->BitsPerPixel == 8;
    layer.Image->CreateResizedCopy(*layer.AutoImage, width, height, color);
    layer.Image->LayerKey = layer.AutoImage->LayerKey;
    if (layer.Mask && layer.AutoMask)
        layer.Mask->CreateResizedCopy(*layer.AutoMask, width, height, compose::TransparentValue(eightBit));
    placeWorkMask(QRect(), 0, 0, width, height, true);
}

void VQLayerImage::InitAutoRepeat(int index, const QRect& rect, uint32_t color)
{
    if (!layerBitmapReady(CurrentBitmap) || index < 0 || index >= LayerCount() || rect.width() <= 0 || rect.height() <= 0)
        return;
    const int32_t W = CurrentBitmap->Width, H = CurrentBitmap->Height;
    const int32_t w = rect.width(), h = rect.height();
    const bool grows = W < 2 * w || H < 2 * h;
    const int32_t workW = grows ? 2 * w : W, workH = grows ? 2 * h : H;
    int32_t x = rect.left(), y = rect.top();
    // The unit stays only where its whole repeat window (the larger half of
    // a margin on the left and on top) lies inside the canvas.
    const bool margins = x >= w - w / 2 && x + w <= workW - w / 2 && y >= h - h / 2 && y + h <= workH - h / 2;
    if (!margins) {
        x = workW / 2 - w / 2;
        y = workH / 2 - h / 2;
    }
    if (grows) {
        const bool eightBit = CurrentBitmap->BitsPerPixel == 8;
        if (BeforeBitmap && !BeforeBorrowed)
            BeforeBitmap->ResizeCanvas(workW, workH, color);
        if (AfterBitmap && !AfterBorrowed) {
            AfterBitmap->ResizeCanvas(workW, workH, color);
            if (AfterMask)
                AfterMask->ResizeCanvas(workW, workH, compose::TransparentValue(eightBit));
        }
        // Layer index last: the work-area mask follows the unit's placement.
        for (int i = 0; i < LayerCount(); ++i)
            if (i != index)
                ResizeAutoBitmap(*Layers[size_t(i)], workW, workH, color);
        FullViewDirty = true;
    }
    ReCreateAutoBitmap(*Layers[size_t(index)], rect, x, y, workW, workH, color);
    ChangeBitmap(*Layers[size_t(index)]);
    MakeBeforeBitmap();
}
