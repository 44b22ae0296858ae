// The flood fills of the current layer and the palette entries the view
// hands to each of its bitmaps.
#include "views/VQLayerImage.h"

#include "imaging/VQBitmap.h"
#include "views/FloodScan.h"

namespace {

bool fillReady(const TUnionBitmap* bitmap)
{
    return bitmap && !bitmap->Tiles[0].empty();
}

void setEntryOn(TUnionBitmap* bitmap, int index, const RGBQUAD& entry)
{
    if (fillReady(bitmap) && bitmap->BitsPerPixel == 8)
        bitmap->SetPalette(index, 1, &entry);
}

void setEntryOn(TSarvikBitmap* bitmap, int index, const RGBQUAD& entry)
{
    if (bitmap && bitmap->KitHandle.allocated && bitmap->BitsPerPixel == 8)
        bitmap->SetPalette(index, 1, &entry);
}

// The marking bitmap made at the image's size, 1 bit, cleared.
bool makeMarking(VQBitmap* marking, const TUnionBitmap& image)
{
    if (!marking || !marking->Create(image.Width, image.Height, 1))
        return false;
    return marking->Lock() != nullptr;
}

// The view's test, which is not told the row.
struct RowBlindTest {
    const TFloodTest& test;
    bool operator()(const uint8_t* line, const uint8_t* maskLine, int32_t x, int32_t) const
    {
        return test(line, maskLine, x);
    }
};

floodscan::Marks marksOf(VQBitmap& marking)
{
    return floodscan::Marks {marking.Bits, marking.BytesPerLine};
}

} // namespace

// ---- palette entries ----------------------------------------------------------------------

void VQLayerImage::SetBackgroundColor(uint32_t color, const RGBQUAD* palette)
{
    BackgroundColor = color;
    if (!CurrentBitmap)
        return;
    CurrentBitmap->SetBackgroundColor(color);
    if (palette && CurrentBitmap->BitsPerPixel == 8)
        std::copy(palette, palette + 256, RGBPalette.begin());
}

void VQLayerImage::ColorChange(int index, const RGBQUAD* palette)
{
    if (index < 0 || index > 255 || !palette)
        return;
    const RGBQUAD& old = RGBPalette[1];
    if (index == 1 && old.red == 0 && old.green == 0 && old.blue == 0)
        FullViewDirty = true;
    const RGBQUAD entry = palette[index];
    RGBPalette[size_t(index)] = entry;
    if (!CurrentBitmap || CurrentBitmap->BitsPerPixel != 8)
        return;
    for (auto& layer : Layers) {
        setEntryOn(layer->Image.get(), index, entry);
        setEntryOn(layer->Mask.get(), index, entry);
        setEntryOn(layer->Preview.get(), index, entry);
    }
    setEntryOn(FullViewBitmap.get(), index, entry);
    setEntryOn(ScreenBitmap.get(), index, entry);
    // Borrowed composites are layers, served above.
    if (!BeforeBorrowed)
        setEntryOn(BeforeBitmap, index, entry);
    if (!AfterBorrowed) {
        setEntryOn(AfterBitmap, index, entry);
        setEntryOn(AfterMask, index, entry);
    }
    setEntryOn(SubBitmap.get(), index, entry);
    setEntryOn(SubMask.get(), index, entry);
}

// ---- flood fills ----------------------------------------------------------------------------

bool VQLayerImage::FloodFill(int32_t x, int32_t y, const TFloodTest& test, const TFloodFill& fill, TileRect& result,
    const TileRect* bounds)
{
    result = TileRect {x, y, x + 1, y + 1};
    if (!fillReady(CurrentBitmap) || !test || !fill)
        return false;
    TUnionBitmap* mask = fillReady(CurrentMask) ? CurrentMask : nullptr;
    return floodscan::Scan<false>(*CurrentBitmap, mask, floodscan::ClipBounds(*CurrentBitmap, bounds),
        floodscan::Point {x, y}, RowBlindTest {test}, fill, true, floodscan::Marks {}, result);
}

bool VQLayerImage::FloodFillMask(int32_t x, int32_t y, const TFloodTest& test, const TFloodFill& fill,
    TileRect& result, VQBitmap* marking, const TileRect* bounds)
{
    result = TileRect {x, y, x + 1, y + 1};
    if (!fillReady(CurrentBitmap) || !test || !makeMarking(marking, *CurrentBitmap))
        return false;
    TUnionBitmap* mask = fillReady(CurrentMask) ? CurrentMask : nullptr;
    const TileRect clipped = floodscan::ClipBounds(*CurrentBitmap, bounds);
    const floodscan::Point seed {x, y};
    if (fill)
        return floodscan::Scan<true>(*CurrentBitmap, mask, clipped, seed, RowBlindTest {test}, fill, false, marksOf(*marking), result);
    return floodscan::Scan<true>(
        *CurrentBitmap, mask, clipped, seed, RowBlindTest {test}, floodscan::NoFill {}, false, marksOf(*marking), result);
}

bool VQLayerImage::FloodFillMask3(const TileRect* area, const TFloodTest& test, const TFloodFill&, TileRect& result,
    VQBitmap* marking, const TileRect* bounds)
{
    if (!fillReady(CurrentBitmap) || !test || !makeMarking(marking, *CurrentBitmap))
        return false;
    const TileRect whole {0, 0, CurrentBitmap->Width, CurrentBitmap->Height};
    TUnionBitmap* mask = fillReady(CurrentMask) ? CurrentMask : nullptr;
    return floodscan::Select(*CurrentBitmap, mask, area ? *area : whole,
        floodscan::ClipBounds(*CurrentBitmap, bounds), RowBlindTest {test}, marksOf(*marking), result);
}
