/*
 * Replaces a view's layers with copies and keeps the originals, so that a later exchange can bring
 * them back. SetAside builds every copy first and calls ExchangeLayers only once all have
 * succeeded. Swap repeats that exchange, trading what the view shows for what is held here.
 */
#include "views/VQLayerSet.h"

#include "views/VQLayerImage.h"

#include <algorithm>

namespace {

// Only an 8-bit source passes its palette on. A source with Tiles[0] empty counts as copied once
// the size, background and key are set.
bool copyBitmap(TUnionBitmap& to, TUnionBitmap& from)
{
    const RGBQUAD* palette = from.BitsPerPixel == 8 ? from.Palette.get() : nullptr;
    if (!to.Create(from.Width, from.Height, palette, from.BitsPerPixel))
        return false;
    to.SetBackgroundColor(from.BackgroundColor);
    to.LayerKey = from.LayerKey;
    return from.Tiles[0].empty() || to.CopyTilesFrom(from, gdi::SRCCOPY);
}

std::unique_ptr<VQLayer> copyLayer(VQLayer& from, const RGBQUAD* palette)
{
    if (from.AutoImage || from.AutoMask || !from.Image)
        return nullptr;
    auto layer = std::make_unique<VQLayer>(from.Name, MakeLayerTempName(), from.Mask != nullptr);
    layer->HasMask = from.HasMask;
    layer->Visible = from.Visible;
    if (!copyBitmap(*layer->Image, *from.Image) || (from.Mask && !copyBitmap(*layer->Mask, *from.Mask)))
        return nullptr;
    layer->MakeThumbnail(palette, true);
    return layer;
}

} // namespace

std::unique_ptr<VQLayerSet> VQLayerSet::SetAside(VQLayerImage& view, bool withViewMask)
{
    if (view.Layers.empty())
        return nullptr;
    std::unique_ptr<VQLayerSet> set(new VQLayerSet(view));
    const RGBQUAD* palette = view.RGBPalette.data();
    for (const auto& layer : view.Layers) {
        std::unique_ptr<VQLayer> copy = copyLayer(*layer, palette);
        // Returning here drops the copies made so far, while the view still owns its own layers.
        if (!copy)
            return nullptr;
        set->layers_.push_back(std::move(copy));
    }
    set->index_ = view.CurrentIndex;
    set->withViewMask_ = withViewMask;
    // A view without a mask leaves viewMask_ null, yet its address still goes to ExchangeLayers
    // when withViewMask is set.
    if (withViewMask && view.Mask) {
        set->viewMask_ = std::make_unique<TUnionBitmap>();
        if (!copyBitmap(*set->viewMask_, *view.Mask))
            return nullptr;
    }
    // The copies go into the view; the originals, with their tile undo,
    // stay here.
    view.ExchangeLayers(set->layers_, set->index_, withViewMask ? &set->viewMask_ : nullptr);
    return set;
}

void VQLayerSet::Swap()
{
    view_.ExchangeLayers(layers_, index_, withViewMask_ ? &viewMask_ : nullptr);
    if (AfterSwap)
        AfterSwap();
}

bool VQLayerSet::Holds(const TUnionBitmap* bitmap) const
{
    if (!bitmap)
        return false;
    if (bitmap == viewMask_.get())
        return true;
    return std::any_of(layers_.begin(), layers_.end(),
        [bitmap](const auto& layer) { return layer->Image.get() == bitmap || layer->Mask.get() == bitmap; });
}
