// The background composite (everything visible at and below the current
// layer, counted by reason bits), the auto-repeat exchange of layer bitmaps,
// and the palette of 8-bit designs across the view's bitmaps.
#include "views/VQLayerImage.h"
#include "views/VQLayerImageDetail.h"

#include "views/LayerCompose.h"

namespace {

void applyPaletteTo(TUnionBitmap* bitmap, const RGBQUAD* palette)
{
    if (layerBitmapReady(bitmap) && bitmap->BitsPerPixel == 8)
        bitmap->SetPalette(0, 256, palette);
}

void applyPaletteTo(TSarvikBitmap* bitmap, const RGBQUAD* palette)
{
    if (bitmap && bitmap->KitHandle.allocated && bitmap->BitsPerPixel == 8)
        bitmap->SetPalette(0, 256, palette);
}

// A mask of the depth of `like` and the size of `size` (of `like` without
// it), every pixel 0; none when it cannot be made.
std::unique_ptr<TUnionBitmap> zeroMaskLike(const TUnionBitmap& like, const TUnionBitmap* size)
{
    const bool eightBit = like.BitsPerPixel == 8;
    const TUnionBitmap& sized = layerBitmapReady(size) ? *size : like;
    auto mask = std::make_unique<TUnionBitmap>();
    mask->SetBackgroundColor(0);
    if (!mask->Create(sized.Width, sized.Height, eightBit ? like.Palette.get() : nullptr, eightBit ? 8 : 1))
        return nullptr;
    return mask;
}

} // namespace

// ---- background composite ------------------------------------------------------------

bool VQLayerImage::MakeBackGround()
{
    if (!BackBitmap || !layerBitmapReady(CurrentBitmap))
        return false;
    const bool eightBit = CurrentBitmap->BitsPerPixel == 8;
    auto made = std::make_unique<TUnionBitmap>();
    if (!made->Create(CurrentBitmap->Width, CurrentBitmap->Height, eightBit ? CurrentBitmap->Palette.get() : nullptr,
            eightBit ? 8 : 24)) {
        BackBitmap.reset();
        return false;
    }
    BackBitmap = std::move(made);
    if (BeforeBitmap) {
        compose::CopyLayer(*BackBitmap, *BeforeBitmap);
        if (CurrentVisible)
            compose::MergeLayer(*BackBitmap, *CurrentBitmap, CurrentMask);
    } else {
        compose::CopyLayer(*BackBitmap, *CurrentBitmap);
    }
    return true;
}

bool VQLayerImage::InitBackGround(uint8_t reason)
{
    if (LayerCount() < 2 || CurrentIndex < 1) {
        BackReasons |= reason;
        return true;
    }
    if (!BackBitmap)
        BackBitmap = std::make_unique<TUnionBitmap>();
    if (!MakeBackGround()) {
        BackBitmap.reset();
        return false;
    }
    BackReasons |= reason;
    return true;
}

bool VQLayerImage::InitBackGround()
{
    if (LayerCount() < 2 || CurrentIndex <= 0) {
        BackBitmap.reset();
        return true;
    }
    if (!BackBitmap)
        BackBitmap = std::make_unique<TUnionBitmap>();
    if (!MakeBackGround()) {
        BackBitmap.reset();
        return false;
    }
    return true;
}

void VQLayerImage::ExitBackGround(uint8_t reason)
{
    if (!BackReasons)
        return;
    BackReasons &= uint8_t(~reason);
    if (!BackReasons)
        BackBitmap.reset();
}

// ---- auto repeat -------------------------------------------------------------------------

void VQLayerImage::ReplaceAutoBitmap(int index)
{
    for (auto& layer : Layers) {
        if (!layer->AutoImage)
            continue;
        std::swap(layer->Image, layer->AutoImage);
        if (layer->AutoMask)
            std::swap(layer->Mask, layer->AutoMask);
        if (layer->AutoImage->Palette && layerBitmapReady(layer->Image.get()))
            layer->Image->SetPalette(0, 256, layer->AutoImage->Palette.get());
    }
    if (index >= 0 && index < LayerCount())
        ChangeBitmap(*Layers[size_t(index)]);
    freeComposites();
    Bitmap = CurrentBitmap;
    if (!Mask)
        return;
    // Without a mask set aside the view gets one that masks nothing, at the
    // size of the bitmaps that came back.
    if (!SavedMask && !(SavedMask = zeroMaskLike(*Mask, CurrentBitmap)))
        return;
    TUnionBitmap* old = ReplaceMask(SavedMask.release());
    SavedMask.reset(old);
}

void VQLayerImage::EndAutoRepeat()
{
    bool currentGoes = false;
    for (auto& layer : Layers)
        currentGoes = currentGoes || (CurrentBitmap && layer->AutoImage.get() == CurrentBitmap);
    for (auto& layer : Layers) {
        layer->AutoImage.reset();
        layer->AutoMask.reset();
    }
    // The view must not keep showing a bitmap that is gone.
    if (currentGoes) {
        CurrentBitmap = nullptr;
        if (CurrentIndex >= 0 && CurrentIndex < LayerCount())
            ChangeBitmap(*Layers[size_t(CurrentIndex)]);
    }
    SavedMask.reset();
    MakeBeforeBitmap();
    if (layerBitmapReady(CurrentBitmap))
        CurrentBitmap->MarkAllChanged();
}

// ---- palettes ---------------------------------------------------------------------------

void VQLayerImage::RearrangeColors(const uint32_t* colors)
{
    for (size_t i = 0; i < 256; ++i) {
        RGBPalette[i].blue = uint8_t(colors[i]);
        RGBPalette[i].green = uint8_t(colors[i] >> 8);
        RGBPalette[i].red = uint8_t(colors[i] >> 16);
        RGBPalette[i].reserved = 0;
    }
    if (!CurrentBitmap || CurrentBitmap->BitsPerPixel != 8)
        return;
    applyPaletteToLayers();
    for (TUnionBitmap* composite : {BeforeBitmap, AfterBitmap, AfterMask, BackBitmap.get(), SavedMask.get()})
        applyPaletteTo(composite, RGBPalette.data());
    applyPaletteTo(ScreenBitmap.get(), RGBPalette.data());
}

void VQLayerImage::ChangeRGBColors(const RGBQUAD* palette)
{
    std::copy(palette, palette + 256, RGBPalette.begin());
    for (TUnionBitmap* bitmap :
        {BeforeBitmap, CurrentBitmap, CurrentMask, AfterBitmap, AfterMask, SubBitmap.get(), SubMask.get()})
        applyPaletteTo(bitmap, palette);
    applyPaletteTo(FullViewBitmap.get(), palette);
    applyPaletteTo(ScreenBitmap.get(), palette);
}
