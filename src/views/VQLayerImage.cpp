/*
 * Keeps one layer of a stack current for editing and holds what lies below and above it as
 * ready-made composites, so a paint need not merge the whole stack. A switch of layer runs through
 * SetIndex, which carries the selection over, repoints the current bitmap and mask, and then has
 * MakeBeforeBitmap rebuild both composites from CurrentIndex. The composites are raw pointers,
 * either owned or borrowed from a layer, so the borrowed flags must change together with them.
 * Activate builds these bitmaps and Deactivate releases them. The coordinate helpers at the end
 * convert between bitmap and canvas pixels.
 */
#include "views/VQLayerImage.h"
#include "views/VQLayerImageDetail.h"

#include "platform/kit/KitRegion.h"
#include "views/LayerCompose.h"

#include <algorithm>

namespace {

// Deletes a bitmap the view owns; null is fine. A borrowed composite must not come here, because
// its layer would delete it a second time.
void freeOwned(TUnionBitmap* bitmap)
{
    std::unique_ptr<TUnionBitmap> owned(bitmap);
}

} // namespace

// A view starts with one maskless layer, so there is a current bitmap from the start. CurrentIndex
// is still -1 when SetIndex(0) runs, which is why the call is not dismissed as a switch to the
// same layer.
VQLayerImage::VQLayerImage(QWidget* parent)
    : VQImage(parent), ScreenBitmap(std::make_unique<TSarvikBitmap>()),
      FullViewBitmap(std::make_unique<TSarvikBitmap>())
{
    auto layer = std::make_unique<VQLayer>(QStringLiteral("Background"), MakeLayerTempName(), false);
    layer->Image->LayerKey = LayerCounter++;
    Layers.push_back(std::move(layer));
    SetIndex(0);
    ChangeBitmap(*Layers[0]);
}

VQLayerImage::~VQLayerImage()
{
    // The bitmaps must not call back into a view that is going.
    if (CurrentBitmap)
        CurrentBitmap->OnChange = nullptr;
    while (!Layers.empty())
        Layers.pop_back();
    SavedMask.reset();
    // Borrowed composites point at layers that are already destroyed here. Only the borrowed flags
    // are looked at for them, and just the owned bitmaps are deleted.
    freeComposites();
}

// ---- slots -------------------------------------------------------------------------

bool VQLayerImage::PositionChange()
{
    return true;
}

void VQLayerImage::PropertyChange()
{
    Invalidate();
}

void VQLayerImage::SetBorderColor(uint32_t color)
{
    if (color == BorderColor)
        return;
    BorderColor = color;
    repaintNow();
}

void VQLayerImage::OverlayChanged()
{
    ScreenDirty = true;
    Invalidate();
}

void VQLayerImage::GridChanged()
{
    // The grid is drawn into the cache: old lines must not stay behind.
    ScreenDirty = true;
}

// ---- the current layer ------------------------------------------------------------

void VQLayerImage::ChangeBitmap(VQLayer& layer)
{
    // Only the current bitmap reports changes to the view. The old one is written to here, so it
    // must still exist or CurrentBitmap must have been set to null before.
    if (CurrentBitmap && CurrentBitmap != layer.Image.get())
        CurrentBitmap->OnChange = nullptr;
    CurrentBitmap = layer.Image.get();
    CurrentBitmap->OnChange = [this] { PropertyChange(); };
    CurrentMask = layer.Mask.get();
    CurrentVisible = layer.Visible != 0;
    Bitmap = CurrentBitmap;
}

// Swaps the two image pointers alone: the change callback, CurrentMask, CurrentVisible and
// CurrentIndex stay as they were.
void VQLayerImage::setCurrentBitmap(TUnionBitmap* bitmap)
{
    CurrentBitmap = bitmap;
    Bitmap = bitmap;
}

// Makes the selection of the given layer equal to the current one's. With nothing selected, a
// region left on the target is freed, so an old selection cannot reappear on a switch.
void VQLayerImage::CopyRGN(VQLayer& layer)
{
    if (!CurrentBitmap || !layer.Image || layer.Image.get() == CurrentBitmap)
        return;
    kit::KitBitmap* from = CurrentBitmap->RegionBitmap ? CurrentBitmap->RegionBitmap->GetHandle() : nullptr;
    QRegion region;
    const bool selected = from && kit::HasRegion(*from) && kit::GetRegionHandle(*from, region) == kit::Success;
    // A layer gets a region carrier only when there is a region to carry.
    TSarvikBitmap* carrier = selected ? layer.Image->UseRegionBitmap() : layer.Image->RegionBitmap.get();
    kit::KitBitmap* to = carrier ? carrier->GetHandle() : nullptr;
    if (!to || to == from)
        return;
    if (kit::HasRegion(*to))
        kit::FreeRegion(*to);
    if (selected)
        kit::SetRegionHandle(*to, region, kit::RegionSet);
}

void VQLayerImage::SetIndex(int index)
{
    if (index == CurrentIndex || index < 0 || index >= LayerCount())
        return;
    // Must come before ChangeBitmap, since CopyRGN reads the selection from the bitmap that is
    // still current.
    CopyRGN(*Layers[size_t(index)]);
    CurrentIndex = index;
    ChangeBitmap(*Layers[size_t(index)]);
    MakeBeforeBitmap();
}

// The layer keeps ownership of both bitmaps. An index out of range gives null for the image and,
// if asked for, the mask.
TUnionBitmap* VQLayerImage::GetLayerBitmap(int index, TUnionBitmap** mask)
{
    if (index < 0 || index >= LayerCount()) {
        if (mask)
            *mask = nullptr;
        return nullptr;
    }
    VQLayer& layer = *Layers[size_t(index)];
    if (mask)
        *mask = layer.Mask.get();
    return layer.Image.get();
}

bool VQLayerImage::Create(int32_t width, int32_t height, int32_t bpp, uint32_t backgroundColor,
    const RGBQUAD* palette)
{
    if (!CurrentBitmap)
        return false;
    const bool eightBit = bpp == 8;
    if (!CurrentBitmap->Create(width, height, nullptr, uint16_t(bpp)))
        return false;
    CurrentBitmap->SetBackgroundColor(backgroundColor);
    if (CurrentMask) {
        // A mask has 8 bits per pixel beside an 8-bit image and 1 bit beside any other depth.
        if (!CurrentMask->Create(width, height, nullptr, eightBit ? 8 : 1))
            return false;
        CurrentMask->SetBackgroundColor(compose::TransparentValue(eightBit));
    }
    if (eightBit && palette)
        ChangeRGBColors(palette);
    BackgroundColor = backgroundColor;
    ScreenDirty = true;
    return MakeBeforeBitmap();
}

// ---- composites ----------------------------------------------------------------------

void VQLayerImage::applyPaletteToLayers()
{
    for (auto& layer : Layers) {
        if (layerBitmapReady(layer->Image.get()))
            layer->Image->SetPalette(0, 256, RGBPalette.data());
        if (layerBitmapReady(layer->Mask.get()))
            layer->Mask->SetPalette(0, 256, RGBPalette.data());
    }
}

bool VQLayerImage::CreateBefore()
{
    // A borrowed bitmap is let go before anything is written; otherwise the reset below would wipe
    // the layer's own pixels.
    if (BeforeBorrowed) {
        BeforeBitmap = nullptr;
        BeforeBorrowed = false;
    }
    const bool eightBit = CurrentBitmap->BitsPerPixel == 8;
    if (!BeforeBitmap) {
        auto made = std::make_unique<TUnionBitmap>();
        if (!made->Create(CurrentBitmap->Width, CurrentBitmap->Height, eightBit ? RGBPalette.data() : nullptr,
                eightBit ? 8 : 24))
            return false;
        BeforeBitmap = made.release();
    }
    compose::ResetToBackground(*BeforeBitmap, eightBit ? compose::DesignBackground : BackgroundColor);
    return true;
}

bool VQLayerImage::CreateAfter()
{
    if (AfterBorrowed) {
        AfterBitmap = nullptr;
        AfterMask = nullptr;
        AfterBorrowed = false;
    }
    const bool eightBit = CurrentBitmap->BitsPerPixel == 8;
    if (!AfterBitmap) {
        // Both bitmaps stay in local owners until both are created, so a failure leaves neither
        // member set and frees whatever was made.
        auto image = std::make_unique<TUnionBitmap>();
        auto mask = std::make_unique<TUnionBitmap>();
        const int32_t w = CurrentBitmap->Width;
        const int32_t h = CurrentBitmap->Height;
        if (!image->Create(w, h, eightBit ? RGBPalette.data() : nullptr, eightBit ? 8 : 24)
            || !mask->Create(w, h, eightBit ? RGBPalette.data() : nullptr, eightBit ? 8 : 1))
            return false;
        AfterBitmap = image.release();
        AfterMask = mask.release();
    }
    compose::ResetToBackground(*AfterBitmap, eightBit ? compose::DesignBackground : BackgroundColor);
    // The mask starts out transparent everywhere, and the masks of the merged layers are then
    // combined into it.
    compose::ResetToBackground(*AfterMask, compose::TransparentValue(eightBit));
    return true;
}

void VQLayerImage::DeleteBefore()
{
    if (!BeforeBorrowed)
        freeOwned(BeforeBitmap);
    BeforeBitmap = nullptr;
    BeforeBorrowed = false;
}

void VQLayerImage::DeleteAfter()
{
    if (!AfterBorrowed) {
        freeOwned(AfterBitmap);
        freeOwned(AfterMask);
    }
    AfterBitmap = nullptr;
    AfterMask = nullptr;
    AfterBorrowed = false;
}

void VQLayerImage::freeComposites()
{
    DeleteBefore();
    DeleteAfter();
}

// Rebuilds both composites around CurrentIndex. With five layers and index 2, layers 0 and 1 are
// merged below, 3 and 4 above. With four layers and index 2, the only one above, layer 3, is
// borrowed instead. Index 0 has nothing below and the top index nothing above. A single layer
// needs no composites, which counts as success.
bool VQLayerImage::MakeBeforeBitmap()
{
    // Cleared before the work, so a failed build is not tried again by each ensureComposites call.
    compositesPending_ = false;
    if (CurrentBitmap && CurrentBitmap->BitsPerPixel == 8)
        applyPaletteToLayers();
    const int n = LayerCount();
    const int c = CurrentIndex;
    if (n < 2 || !layerBitmapReady(CurrentBitmap)) {
        freeComposites();
        return true;
    }
    bool ok = true;
    if (c == 1) {
        // Frees an owned composite before its pointer is overwritten. If layer 0 is hidden,
        // BeforeBitmap stays null.
        DeleteBefore();
        if (Layers[0]->Visible) {
            BeforeBitmap = Layers[0]->Image.get();
            BeforeBorrowed = true;
        }
    } else if (c == 0) {
        DeleteBefore();
    } else {
        ok = CreateBefore();
        for (int i = 0; ok && i < c; ++i) {
            VQLayer& layer = *Layers[size_t(i)];
            // The bottom layer is copied without a mask and the others are merged through theirs.
            // When it is hidden, the background set by CreateBefore shows in its place.
            if (layer.Visible)
                ok = i == 0 ? compose::CopyLayer(*BeforeBitmap, *layer.Image)
                            : compose::MergeLayer(*BeforeBitmap, *layer.Image, layer.Mask.get());
        }
    }
    if (ok && n == c + 2) {
        DeleteAfter();
        if (Layers.back()->Visible) {
            AfterBitmap = Layers.back()->Image.get();
            AfterMask = Layers.back()->Mask.get();
            AfterBorrowed = true;
        }
    } else if (ok && c < n - 2) {
        ok = CreateAfter();
        for (int i = c + 1; ok && i < n; ++i) {
            VQLayer& layer = *Layers[size_t(i)];
            if (!layer.Visible)
                continue;
            ok = compose::MergeLayer(*AfterBitmap, *layer.Image, layer.Mask.get())
                && (!layer.Mask || compose::AndMask(*AfterMask, *layer.Mask));
        }
    } else if (ok) {
        DeleteAfter();
    }
    // One failed step drops both composites, so no half-merged picture is left to paint from.
    if (!ok) {
        freeComposites();
        return false;
    }
    return true;
}

void VQLayerImage::ensureComposites()
{
    if (compositesPending_)
        MakeBeforeBitmap();
}

void VQLayerImage::rebuild()
{
    MakeBeforeBitmap();
    if (BackReasons)
        InitBackGround();
}

// ---- activation ------------------------------------------------------------------------

bool VQLayerImage::Activate()
{
    // A lone layer needs no composites and only gets LivePaint switched on. When the background
    // cannot be made, the method returns before that, leaving LivePaint unchanged.
    if (LayerCount() >= 2) {
        BackBitmap.reset();
        MakeBeforeBitmap();
        if (BackReasons) {
            BackBitmap = std::make_unique<TUnionBitmap>();
            if (!MakeBackGround()) {
                BackBitmap.reset();
                return false;
            }
        }
    }
    LivePaint = true;
    return true;
}

bool VQLayerImage::Deactivate()
{
    LivePaint = false;
    SubEnabled = false;
    SubVisible = false;
    if (LayerCount() >= 2) {
        if (BackReasons)
            BackBitmap.reset();
        freeComposites();
    }
    return true;
}

void VQLayerImage::UnLoadAllBitmap()
{
    for (auto& layer : Layers)
        layer->PageOut();
}

// ---- coordinates -------------------------------------------------------------------------

int VQLayerImage::BitmapToCanvasX(int x) const
{
    // The product is formed in 64 bits so that large positions do not overflow. Division truncates
    // toward zero: at zoom 1/2, an offset of 5 gives 2.
    return int(int64_t(x - PositionX) * ZoomIn / ZoomOut);
}

int VQLayerImage::BitmapToCanvasY(int y) const
{
    return int(int64_t(y - PositionY) * ZoomIn / ZoomOut);
}

QRect VQLayerImage::BitmapToCanvasRect(const QRect& rect) const
{
    // The size is the distance between the converted edges, so neighbouring rectangles meet
    // without a gap. At zoom 1/2 and position 0, x 1 with width 3 gives edges 0 and 2, so width 2,
    // where scaling the width alone would give 1.
    const int left = BitmapToCanvasX(rect.x());
    const int top = BitmapToCanvasY(rect.y());
    return QRect(left, top, BitmapToCanvasX(rect.x() + rect.width()) - left,
        BitmapToCanvasY(rect.y() + rect.height()) - top);
}

int VQLayerImage::CanvasToBitmapX(int x) const
{
    // The position is added after scaling because it is in bitmap pixels. At zoom 3/1, canvas 6 to
    // 8 all give 2 plus PositionX. ZoomIn must not be zero.
    return int(int64_t(x) * ZoomOut / ZoomIn) + PositionX;
}

int VQLayerImage::CanvasToBitmapY(int y) const
{
    return int(int64_t(y) * ZoomOut / ZoomIn) + PositionY;
}
