// The overview bitmap: the whole composed design at the overview's zoom,
// which the paints keep up to date. It is repainted whole from the coarse
// preview levels; that is cheap at overview sizes.
#include "views/VQLayerImage.h"

#include "views/LayerPaint.h"

#include <algorithm>

void VQLayerImage::InitbmFullView(int zoomIn, int zoomOut, uint32_t color, const RGBQUAD* palette)
{
    FullViewBitmap->Free();
    if (!CurrentBitmap || zoomIn < 1 || zoomOut < 1)
        return;
    const int width = int(int64_t(GetCanvasWidth()) * zoomIn / zoomOut);
    const int height = int(int64_t(GetCanvasHeight()) * zoomIn / zoomOut);
    const bool eightBit = CurrentBitmap->BitsPerPixel == 8;
    if (width <= 0 || height <= 0
        || !FullViewBitmap->Create(width, height, eightBit ? palette : nullptr, eightBit ? 8 : 24))
        return;
    FullViewBitmap->FillRect(color, 0, 0, width, height);
}

int VQLayerImage::FullViewUpdate(bool allTiles)
{
    if (!FullViewBitmap->KitHandle.allocated || !CurrentBitmap || CurrentBitmap->Tiles[0].empty())
        return 0;
    HDC dc = FullViewBitmap->GetDC();
    if (!dc)
        return -1;
    const TScreenPlan whole {0, 0, CurrentBitmap->Width, CurrentBitmap->Height, FullViewBitmap->Width,
        FullViewBitmap->Height};
    int result = paintLayers(dc, whole, nullptr);
    if (result >= 0) {
        const int upper = paintUpperLayers(dc, whole);
        result = upper < 0 ? -1 : std::max(result, upper);
    }
    FullViewBitmap->ReleaseDC(dc);
    if (result > 0 && allTiles && CurrentIndex >= 0 && CurrentIndex < LayerCount())
        Layers[size_t(CurrentIndex)]->MakeThumbnail(RGBPalette.data(), true);
    return result;
}
