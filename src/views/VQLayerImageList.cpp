// Operations that change the layer list: adding, inserting, copying,
// deleting and exchanging layers, their visibility, merging, flattening and
// resizing. Every change ends with the composites rebuilt.
//
// Invariant: before a layer is destroyed the view lets go of it (current
// pointers, borrowed composites), so nothing points into a freed layer.
#include "views/VQLayerImage.h"

#include "platform/kit/KitRegion.h"
#include "views/LayerCompose.h"

#include <algorithm>

namespace {

// The selection region of a bitmap, taken off it (false when it has none).
bool takeRegion(TUnionBitmap* bitmap, QRegion& region)
{
    return bitmap && bitmap->RegionBitmap && bitmap->RegionBitmap->GetRegionHandle(region, true);
}

void putRegion(TUnionBitmap* bitmap, const QRegion& region)
{
    if (TSarvikBitmap* carrier = bitmap ? bitmap->UseRegionBitmap() : nullptr)
        carrier->SetRegionHandle(region, kit::RegionSet);
}

bool validIndex(int index, int count)
{
    return index >= 0 && index < count;
}

} // namespace

std::unique_ptr<VQLayer> VQLayerImage::newLayer(const QString& name, bool hasMask, int32_t width, int32_t height,
    int32_t bpp, uint32_t backgroundColor, const RGBQUAD* palette)
{
    auto layer = std::make_unique<VQLayer>(name, MakeLayerTempName(), hasMask);
    const bool eightBit = bpp == 8 && palette;
    if (!layer->Image->Create(width, height, eightBit ? palette : nullptr, eightBit ? 8 : 24))
        return nullptr;
    // A full-colour layer is white whatever colour is asked for.
    layer->Image->SetBackgroundColor(eightBit ? backgroundColor : 0xFFFFFF);
    if (layer->Mask) {
        if (!layer->Mask->Create(width, height, eightBit ? palette : nullptr, eightBit ? 8 : 1))
            return nullptr;
        layer->Mask->SetBackgroundColor(compose::TransparentValue(eightBit));
    }
    return layer;
}

void VQLayerImage::dropCurrent()
{
    if (CurrentBitmap)
        CurrentBitmap->OnChange = nullptr;
    CurrentBitmap = nullptr;
    CurrentMask = nullptr;
    Bitmap = nullptr;
    freeComposites();
}

bool VQLayerImage::AddLayer(const QString& name, int32_t width, int32_t height, int32_t bpp,
    uint32_t backgroundColor, const RGBQUAD* palette)
{
    if (LayerCount() >= MaxLayers)
        return false;
    std::unique_ptr<VQLayer> layer = newLayer(name, !Layers.empty(), width, height, bpp, backgroundColor, palette);
    if (!layer)
        return false;
    if (bpp == 8 && palette)
        std::copy(palette, palette + 256, RGBPalette.begin());
    layer->Image->LayerKey = LayerCounter++;
    Layers.push_back(std::move(layer));
    SetIndex(LayerCount() - 1);
    ChangeBitmap(*Layers.back());
    if (BackReasons)
        InitBackGround();
    return true;
}

bool VQLayerImage::InsertLayer(const QString& name, int32_t width, int32_t height, int32_t bpp,
    uint32_t backgroundColor, const RGBQUAD* palette)
{
    // Below the bottom layer nothing may go: the bottom layer is the one
    // without a mask. Past 99 layers the design could not be read back.
    if (CurrentIndex < 1 || LayerCount() >= MaxLayers)
        return false;
    std::unique_ptr<VQLayer> layer = newLayer(name, true, width, height, bpp, backgroundColor, palette);
    if (!layer)
        return false;
    if (bpp == 8 && palette)
        std::copy(palette, palette + 256, RGBPalette.begin());
    VQLayer& inserted = *layer;
    Layers.insert(Layers.begin() + CurrentIndex, std::move(layer));
    CopyRGN(inserted);
    inserted.Image->LayerKey = LayerCounter++;
    ChangeBitmap(inserted);
    rebuild();
    return true;
}

bool VQLayerImage::CopyLayer(const QString& name)
{
    if (!CurrentBitmap || CurrentBitmap->Tiles[0].empty() || LayerCount() >= MaxLayers)
        return false;
    TUnionBitmap& current = *CurrentBitmap;
    const bool eightBit = current.BitsPerPixel == 8;
    auto layer = std::make_unique<VQLayer>(name, MakeLayerTempName(), true);
    const RGBQUAD* palette = eightBit ? current.Palette.get() : nullptr;
    if (!layer->Image->Create(current.Width, current.Height, palette, current.BitsPerPixel)
        || !layer->Mask->Create(current.Width, current.Height, palette, eightBit ? 8 : 1))
        return false;
    layer->Mask->SetBackgroundColor(compose::TransparentValue(eightBit));
    layer->Image->SetBackgroundColor(current.BackgroundColor);
    if (!layer->Image->CopyTilesFrom(current, gdi::SRCCOPY))
        return false;
    if (CurrentMask) {
        if (!layer->Mask->CopyTilesFrom(*CurrentMask, gdi::SRCCOPY))
            return false;
    } else {
        layer->Mask->FillRect(eightBit ? 0x01000000 : 0, 0, 0, current.Width, current.Height);
    }
    // The copy is a layer of its own: history entries must find it apart
    // from the layer it was copied from.
    layer->Image->LayerKey = LayerCounter++;
    Layers.push_back(std::move(layer));
    SetIndex(LayerCount() - 1);
    ChangeBitmap(*Layers.back());
    if (BackReasons)
        InitBackGround();
    return true;
}

bool VQLayerImage::DeleteLayer()
{
    if (CurrentIndex < 1 || CurrentIndex >= LayerCount())
        return false;
    const int next = CurrentIndex < 2 ? 0 : CurrentIndex - 1;
    CopyRGN(*Layers[size_t(next)]);
    const int gone = CurrentIndex;
    dropCurrent();
    Layers.erase(Layers.begin() + gone);
    CurrentIndex = next;
    VQLayer& layer = *Layers[size_t(next)];
    if (next == 0 && layer.Mask)
        layer.Mask->FillRect(layer.Mask->BitsPerPixel == 8 ? 0x01000000 : 0, 0, 0, layer.Mask->Width,
            layer.Mask->Height);
    ChangeBitmap(layer);
    rebuild();
    FullViewDirty = true;
    return true;
}

bool VQLayerImage::ExchangeLayer(int a, int b)
{
    if (!validIndex(a, LayerCount()) || !validIndex(b, LayerCount()))
        return false;
    std::swap(Layers[size_t(a)], Layers[size_t(b)]);
    if (b == CurrentIndex)
        CurrentIndex = a;
    else if (a == CurrentIndex)
        CurrentIndex = b;
    rebuild();
    FullViewDirty = true;
    return true;
}

// ---- visibility ---------------------------------------------------------------------

bool VQLayerImage::LayerVisibleChange(int index, bool visible)
{
    if (!validIndex(index, LayerCount()))
        return false;
    if (index == CurrentIndex)
        CurrentVisible = visible;
    rebuild();
    FullViewDirty = true;
    return true;
}

VQLayer* VQLayerImage::StartLayerVisibleChange(int index, bool visible)
{
    if (!validIndex(index, LayerCount()))
        return nullptr;
    Layers[size_t(index)]->Visible = visible ? 1 : 0;
    return Layers[size_t(index)].get();
}

bool VQLayerImage::EndOfLayerVisibleChange(int index, bool visible)
{
    if (!validIndex(index, LayerCount()))
        return false;
    if (index != CurrentIndex) {
        VQLayer& layer = *Layers[size_t(index)];
        CopyRGN(layer);
        CurrentIndex = index;
        layer.Visible = visible ? 1 : 0;
        ChangeBitmap(layer);
    }
    CurrentVisible = visible;
    rebuild();
    FullViewDirty = true;
    return true;
}

// ---- merging and flattening -------------------------------------------------------------

bool VQLayerImage::mergeLayersInto(int target, bool visibleOnly, bool andMasks)
{
    VQLayer& into = *Layers[size_t(target)];
    bool ok = true;
    for (int i = target + 1; ok && i < LayerCount(); ++i) {
        VQLayer& layer = *Layers[size_t(i)];
        if (visibleOnly && !layer.Visible)
            continue;
        ok = compose::MergeLayer(*into.Image, *layer.Image, layer.Mask.get());
        if (ok && andMasks && layer.Mask && into.Mask)
            ok = compose::AndMask(*into.Mask, *layer.Mask);
    }
    return ok;
}

// Destroys the layers above index (only the visible ones with visibleOnly),
// from the top down; the current layer pointers must be let go first.
void VQLayerImage::removeLayersAbove(int index, bool visibleOnly)
{
    for (int i = LayerCount() - 1; i > index; --i)
        if (!visibleOnly || Layers[size_t(i)]->Visible)
            Layers.erase(Layers.begin() + i);
}

bool VQLayerImage::MergeVisibleLayer()
{
    int visible = 0, lowest = -1;
    for (int i = 0; i < LayerCount(); ++i)
        if (Layers[size_t(i)]->Visible) {
            if (lowest < 0)
                lowest = i;
            ++visible;
        }
    if (visible <= 1)
        return true;
    TUnionBitmap working;
    const bool eightBit = CurrentBitmap && CurrentBitmap->BitsPerPixel == 8;
    if (!CurrentBitmap
        || !working.Create(CurrentBitmap->Width, CurrentBitmap->Height, eightBit ? CurrentBitmap->Palette.get() : nullptr,
            CurrentBitmap->BitsPerPixel))
        return false;
    working.SetBackgroundColor(0);
    QRegion region;
    const bool hadRegion = takeRegion(CurrentBitmap, region);
    // A merge that fails part-way destroys nothing: every layer stays for
    // the undo step the caller took.
    const bool merged = mergeLayersInto(lowest, true, true);
    if (merged)
        MergeVisibleList(lowest);
    if (hadRegion)
        putRegion(CurrentBitmap, region);
    if (BackReasons)
        InitBackGround();
    return merged;
}

bool VQLayerImage::MergeVisibleList(int index)
{
    if (!validIndex(index, LayerCount()))
        return false;
    CopyRGN(*Layers[size_t(index)]);
    dropCurrent();
    removeLayersAbove(index, true);
    ChangeBitmap(*Layers[size_t(index)]);
    CurrentIndex = index;
    return MakeBeforeBitmap();
}

bool VQLayerImage::FlattenLayer(bool visibleOnly)
{
    return flattenIntoBase(visibleOnly, visibleOnly);
}

bool VQLayerImage::FlattenVisibleLayer()
{
    return flattenIntoBase(true, false);
}

bool VQLayerImage::flattenIntoBase(bool visibleOnly, bool clearHiddenBase)
{
    QRegion region;
    const bool hadRegion = takeRegion(CurrentBitmap, region);
    VQLayer& bottom = *Layers[0];
    if (clearHiddenBase && !bottom.Visible)
        bottom.Image->FillRect(bottom.Image->BackgroundColor, 0, 0, bottom.Image->Width, bottom.Image->Height);
    bottom.Visible = 1;
    const bool merged = mergeLayersInto(0, visibleOnly, false);
    FlattenList();
    if (hadRegion)
        putRegion(CurrentBitmap, region);
    if (BackReasons)
        InitBackGround();
    FullViewDirty = true;
    return merged;
}

bool VQLayerImage::FlattenList()
{
    CopyRGN(*Layers[0]);
    dropCurrent();
    removeLayersAbove(0, false);
    ChangeBitmap(*Layers[0]);
    CurrentIndex = 0;
    return MakeBeforeBitmap();
}

void VQLayerImage::ExchangeLayers(std::vector<std::unique_ptr<VQLayer>>& layers, int& index,
    std::unique_ptr<TUnionBitmap>* viewMask)
{
    if (layers.empty())
        return;
    CopyRGN(*layers[size_t(std::clamp(index, 0, int(layers.size()) - 1))]);
    dropCurrent();
    Layers.swap(layers);
    std::swap(CurrentIndex, index);
    CurrentIndex = std::clamp(CurrentIndex, 0, LayerCount() - 1);
    if (viewMask)
        Mask.swap(*viewMask);
    ChangeBitmap(*Layers[size_t(CurrentIndex)]);
    MakeBeforeBitmap();
    if (BackReasons)
        InitBackGround();
    FullViewDirty = true;
    ScreenDirty = true;
}

bool VQLayerImage::ArrangeLayers(
    const std::vector<VQLayer*>& order, int index, std::vector<std::unique_ptr<VQLayer>>& spare)
{
    const auto held = [](std::vector<std::unique_ptr<VQLayer>>& list, const VQLayer* layer) {
        return std::find_if(list.begin(), list.end(), [layer](const auto& l) { return l.get() == layer; });
    };
    if (order.empty()
        || !std::all_of(order.begin(), order.end(),
            [&](const VQLayer* layer) { return held(Layers, layer) != Layers.end() || held(spare, layer) != spare.end(); }))
        return false;
    index = std::clamp(index, 0, int(order.size()) - 1);
    CopyRGN(*order[size_t(index)]);
    dropCurrent();
    for (auto& layer : Layers)
        spare.push_back(std::move(layer));
    Layers.clear();
    for (VQLayer* layer : order) {
        const auto it = held(spare, layer);
        Layers.push_back(std::move(*it));
        spare.erase(it);
    }
    CurrentIndex = index;
    ChangeBitmap(*Layers[size_t(index)]);
    rebuild();
    FullViewDirty = true;
    ScreenDirty = true;
    return true;
}

// ---- resizing ----------------------------------------------------------------------------

void VQLayerImage::ResizeLayer(int32_t width, int32_t height, uint32_t color)
{
    for (auto& layer : Layers) {
        layer->Image->ResizeCanvas(width, height, color);
        if (layer->Mask)
            layer->Mask->ResizeCanvas(width, height, compose::TransparentValue(layer->Mask->BitsPerPixel == 8));
    }
    if (BeforeBitmap && !BeforeBorrowed)
        BeforeBitmap->ResizeCanvas(width, height, color);
    if (AfterBitmap && !AfterBorrowed) {
        AfterBitmap->ResizeCanvas(width, height, color);
        AfterMask->ResizeCanvas(width, height, compose::TransparentValue(AfterMask->BitsPerPixel == 8));
    }
    FullViewDirty = true;
    ScreenDirty = true;
}

void VQLayerImage::ResizeStretchLayer(int32_t width, int32_t height)
{
    for (auto& layer : Layers) {
        layer->Image->Resize(width, height, false);
        if (layer->Mask)
            layer->Mask->Resize(width, height, false);
    }
    if (BeforeBitmap && !BeforeBorrowed)
        BeforeBitmap->Resize(width, height, false);
    if (AfterBitmap && !AfterBorrowed) {
        AfterBitmap->Resize(width, height, false);
        AfterMask->Resize(width, height, false);
    }
    FullViewDirty = true;
    ScreenDirty = true;
}
