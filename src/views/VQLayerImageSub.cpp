// The sub view: a floating image (SubBitmap) laid over the view through its
// mask (SubMask), by the classic mask method - the destination is ANDed with
// the mask, then ORed with the image ANDed with the inverted mask - so mask
// value 0 shows the sub image and all ones keeps what lies below.
#include "views/VQLayerImage.h"

#include <algorithm>

namespace {

bool ready(const TUnionBitmap* bitmap)
{
    return bitmap && !bitmap->Tiles[0].empty();
}

// A temporary of the destination's depth (with the palette on 8 bits).
bool makeLike(TSarvikBitmap& temp, HDC dc, const RGBQUAD* palette, int width, int height)
{
    const int depth = dc->bitsPerPixel() == 8 ? 8 : 24;
    if (width <= 0 || height <= 0 || !temp.Create(width, height, depth == 8 ? palette : nullptr, uint16_t(depth)))
        return false;
    return true;
}

void invert(HDC dc, int width, int height)
{
    gdi::BitBlt(*dc, 0, 0, width, height, *dc, 0, 0, gdi::NOTSRCCOPY);
}

} // namespace

void VQLayerImage::setSubPaintRatio(double x, double y)
{
    SubRatioX = x;
    SubRatioY = y;
}

void VQLayerImage::SubPaint(HDC dc, const RGBQUAD* palette, int left, int top, int viewWidth, int viewHeight)
{
    if (!dc || !ready(SubBitmap.get()) || !ready(SubMask.get()))
        return;
    const int zoomIn = GetZoomIn();
    const int zoomOut = GetZoomOut();
    auto toScreen = [&](int v) { return int(int64_t(v) * zoomIn / zoomOut); };
    dc->setStretchMode(gdi::COLORONCOLOR);
    const int subRight = SubRect.x() + SubRect.width();
    const int subBottom = SubRect.y() + SubRect.height();

    if (SubCanvasSized) {
        // The sub bitmaps have the canvas's geometry: the part of SubRect in
        // the view, taken from the rendered area of the cache.
        const int sx = std::max(SubRect.x(), left), sy = std::max(SubRect.y(), top);
        const int offX = sx - left, offY = sy - top;
        const int w = std::min({subRight - sx, viewWidth - offX, GetCanvasWidth() - sx});
        const int h = std::min({subBottom - sy, viewHeight - offY, GetCanvasHeight() - sy});
        TSarvikBitmap temp;
        const int tw = ScreenBitmap->Width, th = ScreenBitmap->Height;
        if (w <= 0 || h <= 0 || !makeLike(temp, dc, palette, tw, th))
            return;
        HDC t = temp.GetDC();
        if (!t)
            return;
        const int rw = int(int64_t(tw) * zoomOut / zoomIn), rh = int(int64_t(th) * zoomOut / zoomIn);
        const int cx = toScreen(sx - Screen.RenderedLeft), cy = toScreen(sy - Screen.RenderedTop);
        const int dx = toScreen(offX), dy = toScreen(offY);
        const int dw = toScreen(offX + w) - dx, dh = toScreen(offY + h) - dy;
        SubMask->StretchPaint(t, 0, 0, tw, th, Screen.RenderedLeft, Screen.RenderedTop, rw, rh, gdi::SRCCOPY);
        gdi::BitBlt(*dc, dx, dy, dw, dh, *t, cx, cy, gdi::SRCAND);
        invert(t, tw, th);
        SubBitmap->StretchPaint(t, 0, 0, tw, th, Screen.RenderedLeft, Screen.RenderedTop, rw, rh, gdi::SRCAND);
        gdi::BitBlt(*dc, dx, dy, dw, dh, *t, cx, cy, gdi::SRCPAINT);
        temp.ReleaseDC(t);
        return;
    }

    if (SubPaintStyle != 0 && SubPaintStyle != 1)
        return;
    const bool scaled = SubPaintStyle == 1;
    if (scaled && !(SubRatioX > 0 && SubRatioY > 0))
        return;
    // The piece lies at SubRect's top-left, at bitmap scale or scaled by the ratios.
    const int extentWidth = scaled ? int(SubBitmap->Width * SubRatioX) : SubBitmap->Width;
    const int extentHeight = scaled ? int(SubBitmap->Height * SubRatioY) : SubBitmap->Height;
    const int srcX = SubRect.x() < left ? left - SubRect.x() : 0;
    const int dstX = SubRect.x() < left ? 0 : SubRect.x() - left;
    const int srcY = SubRect.y() < top ? top - SubRect.y() : 0;
    const int dstY = SubRect.y() < top ? 0 : SubRect.y() - top;
    const int w = std::min({extentWidth - srcX, viewWidth - dstX, GetCanvasWidth() - srcX});
    const int h = std::min({extentHeight - srcY, viewHeight - dstY, GetCanvasHeight() - srcY});
    if (w <= 0 || h <= 0)
        return;
    const QRect source = scaled ? QRect(int(srcX / SubRatioX), int(srcY / SubRatioY), int(w / SubRatioX),
                                      int(h / SubRatioY))
                                : QRect(srcX, srcY, w, h);
    const int dx = toScreen(dstX), dy = toScreen(dstY), dw = toScreen(w), dh = toScreen(h);
    if (dw <= 0 || dh <= 0 || source.width() <= 0 || source.height() <= 0)
        return;

    if (scaled && zoomIn > zoomOut) {
        // Enlarged: the piece is first brought to its size in bitmap pixels.
        TSarvikBitmap mask, image;
        if (!makeLike(mask, dc, palette, w, h) || !makeLike(image, dc, palette, w, h))
            return;
        HDC m = mask.GetDC();
        HDC i = image.GetDC();
        if (m && i) {
            SubMask->StretchPaint(m, 0, 0, w, h, source.x(), source.y(), source.width(), source.height(),
                gdi::SRCCOPY);
            SubBitmap->StretchPaint(i, 0, 0, w, h, source.x(), source.y(), source.width(), source.height(),
                gdi::SRCCOPY);
            gdi::StretchBlt(*dc, dx, dy, dw, dh, *m, 0, 0, w, h, gdi::SRCAND);
            invert(m, w, h);
            gdi::BitBlt(*i, 0, 0, w, h, *m, 0, 0, gdi::SRCAND);
            gdi::StretchBlt(*dc, dx, dy, dw, dh, *i, 0, 0, w, h, gdi::SRCPAINT);
        }
        image.ReleaseDC(i);
        mask.ReleaseDC(m);
        return;
    }
    SubMask->StretchPaint(dc, dx, dy, dw, dh, source.x(), source.y(), source.width(), source.height(), gdi::SRCAND);
    TSarvikBitmap temp;
    if (!makeLike(temp, dc, palette, dx + dw, dy + dh))
        return;
    HDC t = temp.GetDC();
    if (!t)
        return;
    SubMask->StretchPaint(t, dx, dy, dw, dh, source.x(), source.y(), source.width(), source.height(),
        gdi::NOTSRCCOPY);
    SubBitmap->StretchPaint(t, dx, dy, dw, dh, source.x(), source.y(), source.width(), source.height(),
        gdi::SRCAND);
    gdi::BitBlt(*dc, dx, dy, dw, dh, *t, dx, dy, gdi::SRCPAINT);
    temp.ReleaseDC(t);
}
