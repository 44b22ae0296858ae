// The overview bitmap: the whole composed design at the overview's zoom,
// drawn from the coarse preview levels and kept up to date tile by tile.
//
// Invariant: the overview shows every edit of the current layer up to
// fullViewSerial_. It finds the tiles edited since by their edit serials,
// never by the Changed flags or the levels' freshness, which the screen,
// the thumbnails and the level rebuilds share and clear; so the overview and
// the screen may repaint in either order and neither misses an edit. A
// change of the layer structure (FullViewDirty), another current bitmap or
// a new overview bitmap draws every tile.
#include "views/VQLayerImage.h"
#include "views/VQLayerImageDetail.h"

#include "views/LayerPaint.h"

#include <algorithm>

namespace {

// x scaled from a length of `from` to one of `to`, whole-number division
// toward zero; 0 without a length to scale from.
int scaled(int x, int to, int from)
{
    return from > 0 ? int(int64_t(x) * to / from) : 0;
}

// The part of the preview over an image rectangle, redrawn from the image.
// The rectangle is widened to whole preview pixels so no seam is left.
void refreshPreviewPart(VQLayer& layer, const RGBQUAD* palette, const QRect& part)
{
    TUnionBitmap& image = *layer.Image;
    if (!layer.Preview->KitHandle.allocated || image.Width <= 0 || image.Height <= 0) {
        layer.MakeThumbnail(palette, true);
        return;
    }
    const int pw = layer.Preview->Width, ph = layer.Preview->Height;
    const int qx = scaled(part.x(), pw, image.Width);
    const int qy = scaled(part.y(), ph, image.Height);
    const int qr = std::min(pw, int((int64_t(part.x() + part.width()) * pw + image.Width - 1) / image.Width));
    const int qb = std::min(ph, int((int64_t(part.y() + part.height()) * ph + image.Height - 1) / image.Height));
    if (qr <= qx || qb <= qy)
        return;
    const int sx = scaled(qx, image.Width, pw), sy = scaled(qy, image.Height, ph);
    const int sr = std::min(image.Width, int((int64_t(qr) * image.Width + pw - 1) / pw));
    const int sb = std::min(image.Height, int((int64_t(qb) * image.Height + ph - 1) / ph));
    if (image.BitsPerPixel == 8 && palette)
        layer.Preview->SetPalette(0, 256, palette);
    HDC dc = layer.Preview->GetDC();
    if (!dc)
        return;
    image.StretchPaint(dc, qx, qy, qr - qx, qb - qy, sx, sy, sr - sx, sb - sy, gdi::SRCCOPY);
    layer.Preview->ReleaseDC(dc);
}

} // namespace

void VQLayerImage::InitbmFullView(int zoomIn, int zoomOut, uint32_t color, const RGBQUAD* palette)
{
    FullViewBitmap->Free();
    fullViewOf_ = nullptr;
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
    return fullViewUpdate(allTiles, true);
}

int VQLayerImage::FullViewLineUpdate(int)
{
    return fullViewUpdate(false, false);
}

int VQLayerImage::fullViewUpdate(bool allTiles, bool withPreview)
{
    if (!FullViewBitmap->KitHandle.allocated || !layerBitmapHasDepth(CurrentBitmap))
        return 0;
    TUnionBitmap& image = *CurrentBitmap;
    const uint64_t serial = ObserveEditSerials();
    const bool whole = allTiles || FullViewDirty || fullViewOf_ != &image;
    std::vector<int32_t> edited;
    if (!whole) {
        const std::vector<TileState>& states = image.TileStates[0];
        for (size_t tile = 0; tile < states.size(); ++tile)
            if (states[tile].Edit > fullViewSerial_)
                edited.push_back(int32_t(tile));
        if (edited.empty()) {
            fullViewSerial_ = serial;
            return 0;
        }
    }
    const std::vector<int32_t>* tiles = whole ? nullptr : &edited;
    HDC dc = FullViewBitmap->GetDC();
    if (!dc)
        return -1;
    const TScreenPlan p {0, 0, image.Width, image.Height, FullViewBitmap->Width, FullViewBitmap->Height};
    int result = paintLayers(dc, p, tiles);
    if (result >= 0) {
        const int upper = paintUpperLayers(dc, p, tiles);
        result = upper < 0 ? -1 : std::max(result, upper);
    }
    FullViewBitmap->ReleaseDC(dc);
    if (result < 0)
        return -1;  // the edits stay pending for the next update
    fullViewOf_ = &image;
    fullViewSerial_ = serial;
    if (result > 0 && withPreview && CurrentIndex >= 0 && CurrentIndex < LayerCount()) {
        VQLayer& layer = *Layers[size_t(CurrentIndex)];
        if (whole) {
            layer.MakeThumbnail(RGBPalette.data(), true);
        } else {
            QRect part;
            for (int32_t tile : edited) {
                const TileRect& r = image.TileRects[0][size_t(tile)];
                part = part.united(QRect(r.left, r.top, r.width(), r.height()));
            }
            refreshPreviewPart(layer, RGBPalette.data(), part);
        }
    }
    raiseFullViewRect(whole ? QRect(0, 0, p.ScreenWidth, p.ScreenHeight) : layerpaint::ScreenRectOf(image, p, edited));
    return result;
}

// The overview's part in overview pixels, raised on a copy of the overview
// with the vector objects of that part drawn on it.
void VQLayerImage::raiseFullViewRect(const QRect& area)
{
    if (!OnFullViewRectPaint || area.isEmpty() || !FullViewBitmap->KitHandle.allocated)
        return;
    withVectorOverview(-area.x() - 1, -area.y() - 1, area.width(), area.height(),
        [&](HDC dc) { OnFullViewRectPaint(dc, area.x(), area.y(), area.width(), area.height()); });
}

void VQLayerImage::withVectorOverview(int vectorX, int vectorY, int vectorWidth, int vectorHeight,
    const std::function<void(HDC)>& use)
{
    TSarvikBitmap temp;
    if (!temp.CopyFrom(*FullViewBitmap, gdi::SRCCOPY))
        return;
    HDC dc = temp.GetDC();
    if (!dc)
        return;
    if (OnPaintVector)
        OnPaintVector(dc, vectorX, vectorY, vectorWidth, vectorHeight);
    use(dc);
    temp.ReleaseDC(dc);
}

void VQLayerImage::FullViewPaint(HDC dc, int, int)
{
    if (!dc || !FullViewBitmap->KitHandle.allocated)
        return;
    if (CurrentBitmap)
        FullViewUpdate(false);
    const int width = FullViewBitmap->Width, height = FullViewBitmap->Height;
    withVectorOverview(
        -1, -1, width, height, [&](HDC copy) { gdi::BitBlt(*dc, 0, 0, width, height, *copy, 0, 0, gdi::SRCCOPY); });
}

void VQLayerImage::FullViewUpdateRect(int x, int y, int width, int height)
{
    const int canvasWidth = GetCanvasWidth(), canvasHeight = GetCanvasHeight();
    if (!FullViewBitmap->KitHandle.allocated || canvasWidth <= 0 || canvasHeight <= 0)
        return;
    const int ow = FullViewBitmap->Width, oh = FullViewBitmap->Height;
    const int left = scaled(x, ow, canvasWidth), right = scaled(x + width, ow, canvasWidth);
    const int top = scaled(y, oh, canvasHeight), bottom = scaled(y + height, oh, canvasHeight);
    FullViewUpdate(false);
    raiseFullViewRect(QRect(left, top, right - left + 1, bottom - top + 1));
}

void VQLayerImage::FbmFullViewUdate(HDC dc, int x, int y, int width, int height, int sourceWidth,
    int sourceHeight)
{
    const int canvasWidth = GetCanvasWidth(), canvasHeight = GetCanvasHeight();
    if (!dc || !FullViewBitmap->KitHandle.allocated || canvasWidth <= 0 || canvasHeight <= 0)
        return;
    const int ow = FullViewBitmap->Width, oh = FullViewBitmap->Height;
    const int left = scaled(x, ow, canvasWidth), right = scaled(x + width, ow, canvasWidth);
    const int top = scaled(y, oh, canvasHeight), bottom = scaled(y + height, oh, canvasHeight);
    HDC overview = FullViewBitmap->GetDC();
    if (!overview)
        return;
    overview->setStretchMode(gdi::COLORONCOLOR);
    gdi::StretchBlt(*overview, left, top, right - left, bottom - top, *dc, 0, 0, sourceWidth, sourceHeight,
        gdi::SRCCOPY);
    FullViewBitmap->ReleaseDC(overview);
    if (!OnFullViewRectPaint)
        return;
    withVectorOverview(
        -1, -1, ow, oh, [&](HDC copy) { OnFullViewRectPaint(copy, left, top, right - left, bottom - top); });
}
