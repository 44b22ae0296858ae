// Immediate repaints of a part of the view: one bitmap rectangle (after a
// tool changed it), a rectangle with a drawing step of the caller, the
// caller's drawing over the visible area, and the line-by-line refresh
// while a long operation writes the current layer.
//
// These draw straight into the control's buffer; the cache is left as it
// is (the next full paint repaints the changed tiles).
#include "views/VQLayerImage.h"
#include "views/VQLayerImageDetail.h"

#include "views/LayerPaint.h"

#include <algorithm>

// Repaints parts of the view between full paints. The rectangle paints first narrow Screen to the
// wanted area, take a plan() from it, compose the pixels in a temporary bitmap of that size, and
// then pass through rectEpilogue, which adds the overlays and copies the result to the control.
// The order matters because the plan and the temporary are both read from the narrowed Screen.
// PaintImageEdit skips all this and draws on the control's own pixels, while the line refresh
// works on the cached screen bitmap and copies the whole view from it. RememberedRow is static, so
// all instances share the pending tile row; -1 means none.
int VQLayerImage::RememberedRow = -1;

namespace {

// Expects v to be zero or more, which the clamped edges of rectpaint_init are. With step 4, 10
// becomes 12 and 8 stays 8.
int roundedUp(int v, int step)
{
    const int r = v % step;
    return r ? v + step - r : v;
}

} // namespace

// Turns a rectangle in bitmap pixels into the Screen geometry for that part alone and gives its
// place in the control. The result is false when nothing of it is visible; Screen has been changed
// even then.
bool VQLayerImage::rectpaint_init(const QRect& rect, QPoint& controlPosition)
{
    const int zoomIn = GetZoomIn();
    const int zoomOut = GetZoomOut();
    Screen.Left = PositionX;
    Screen.Top = PositionY;
    Screen.ZoomIn = zoomIn;
    Screen.ZoomOut = zoomOut;
    // The control's size in bitmap pixels, cut at the canvas edge: 800 control pixels at zoom 2:1
    // show 400. The 64-bit product avoids overflow, and the floor of 0 keeps the bounds of
    // std::clamp below in order when the view is scrolled past the canvas.
    const int visibleWidth = std::max(
        std::min(int(int64_t(width()) * zoomOut / zoomIn), GetCanvasWidth() - Screen.Left), 0);
    const int visibleHeight = std::max(
        std::min(int(int64_t(height()) * zoomOut / zoomIn), GetCanvasHeight() - Screen.Top), 0);
    // The edges are now relative to the view's corner, so a rectangle outside the view collapses
    // to zero size.
    int left = std::clamp(rect.x() - Screen.Left, 0, visibleWidth);
    int top = std::clamp(rect.y() - Screen.Top, 0, visibleHeight);
    int right = std::clamp(rect.x() + rect.width() - Screen.Left, 0, visibleWidth);
    int bottom = std::clamp(rect.y() + rect.height() - Screen.Top, 0, visibleHeight);
    if (zoomOut > 1 && zoomIn == 1) {
        // In a reduced view one screen pixel stands for a block of zoomOut bitmap pixels, so the
        // edges move to block borders. At 1:4, edges 10 and 23 become 8 and 20, which is 12 bitmap
        // pixels or exactly 3 on screen.
        left -= left % zoomOut;
        top -= top % zoomOut;
        right -= right % zoomOut;
        bottom -= bottom % zoomOut;
    } else if (zoomIn > 1 && zoomOut != 1) {
        // For fractional enlargements the rectangle grows outwards to multiples of zoomOut, so
        // that scaling leaves no remainder. At 3:2, edges 5 and 9 become 4 and 10: 6 bitmap
        // pixels, 9 screen pixels, placed at 6.
        left -= left % zoomOut;
        top -= top % zoomOut;
        right = roundedUp(right, zoomOut);
        bottom = roundedUp(bottom, zoomOut);
    }
    Screen.ViewWidth = right - left;
    Screen.ViewHeight = bottom - top;
    Screen.ScreenWidth = int(int64_t(Screen.ViewWidth) * zoomIn / zoomOut);
    Screen.ScreenHeight = int(int64_t(Screen.ViewHeight) * zoomIn / zoomOut);
    controlPosition = QPoint(int(int64_t(left) * zoomIn / zoomOut), int(int64_t(top) * zoomIn / zoomOut));
    // Moved last, since the visible size and the clamped edges above are measured from the
    // unshifted corner.
    Screen.Left += left;
    Screen.Top += top;
    return Screen.ViewWidth > 0 && Screen.ViewHeight > 0 && Screen.ScreenWidth > 0 && Screen.ScreenHeight > 0;
}

// Steps shared by the rectangle paints up to the geometry: false when there
// is nothing to paint.
bool VQLayerImage::rectPrologue(const QRect& rect, QPoint& controlPosition)
{
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    // The test is in bitmap coordinates. A rectangle that just touches the left or top of the view
    // passes here and is turned down as empty by rectpaint_init.
    if (rect.x() >= GetCanvasWidth() || right < PositionX || rect.y() >= GetCanvasHeight() || bottom < PositionY)
        return false;
    // A rectangle reaching the last two canvas columns, or beyond, has the whole view painted and
    // shown first. The rectangle's geometry is set up after that, so Screen describes the
    // rectangle when the caller takes its plan.
    if (right >= GetCanvasWidth() - 2) {
        PaintTop();
        showDirect(this->rect());
    }
    return rectpaint_init(rect, controlPosition);
}

// Takes its size from Screen, so rectpaint_init must have succeeded before. An 8-bit layer gets an
// 8-bit temporary with the palette; other depths are composed in 24 bits.
bool VQLayerImage::makeTemporary(TSarvikBitmap& temp)
{
    const bool eightBit = CurrentBitmap->BitsPerPixel == 8;
    return temp.Create(Screen.ScreenWidth, Screen.ScreenHeight, eightBit ? RGBPalette.data() : nullptr,
        eightBit ? 8 : 24);
}

// The overlays and the copy to the control that end every rectangle paint.
void VQLayerImage::rectEpilogue(HDC temp, const TScreenPlan& p, const QPoint& at, bool maskAlways,
    bool reflectionEvents, bool showOnly, bool vectorsDrawn)
{
    const double zoom = double(Screen.ZoomIn) / Screen.ZoomOut;
    // The mask is combined by XOR, so its set bits invert the picture below. With a reflection
    // active it is left out unless the caller asks for it, as the paints that start from the cache
    // do.
    if (MaskEnabled && Mask && Mask->BitsPerPixel && (maskAlways || !Reflection))
        Mask->StretchPaint(temp, 0, 0, p.ScreenWidth, p.ScreenHeight, p.Left, p.Top, p.ViewWidth, p.ViewHeight,
            gdi::SRCINVERT);
    if (reflectionEvents && Reflection) {
        if (OnReflectionRectPaint)
            OnReflectionRectPaint(ReflectionRange, temp, p.ScreenWidth, p.ScreenHeight, temp->bitsPerPixel(), zoom,
                QRect(p.Left, p.Top, p.ViewWidth, p.ViewHeight), showOnly);
        if (ReflectionGridVisible && OnReflectionGridPaint)
            OnReflectionGridPaint(temp, ReflectionRange, PositionX, PositionY, zoom);
    }
    if (OnPaintRange)
        OnPaintRange(this, temp, at.x(), at.y());
    // When the grid fails, the control keeps its former pixels, as the copy below is not reached.
    if (Grid && !Paint_GridLine(temp, p.Left, p.Top, p.ScreenWidth, p.ScreenHeight))
        return;
    // Skipped if the caller has already drawn the vector objects beneath a floating piece; a
    // second pass would put them on top of it.
    if (OnPaintVector && !vectorsDrawn)
        OnPaintVector(temp, at.x(), at.y(), p.ScreenWidth, p.ScreenHeight);
    gdi::BitBlt(*GetCanvas(), at.x(), at.y(), p.ScreenWidth, p.ScreenHeight, *temp, 0, 0, gdi::SRCCOPY);
    // The buffer no longer matches the last full copy of the view; LineRePaint sets the flag again
    // after copying all of it.
    outputValid_ = false;
    showDirect(QRect(at, QSize(p.ScreenWidth, p.ScreenHeight)));
    if (OnLayerGridRectPaint)
        OnLayerGridRectPaint(nullptr, p.Left, p.Top, p.ViewWidth, p.ViewHeight);
}

// Composes the rectangle anew from the layers without reading the cache. A rectangle with nothing
// to paint counts as success; false means that the layer has no depth or a step failed.
bool VQLayerImage::RectPaint(const QRect& rect, bool showOnly)
{
    if (!layerBitmapHasDepth(CurrentBitmap))
        return false;
    QPoint at;
    if (!rectPrologue(rect, at))
        return true;
    const TScreenPlan p = plan();
    TSarvikBitmap temp;
    if (!makeTemporary(temp))
        return false;
    HDC dc = temp.GetDC();
    if (!dc || paintLayers(dc, p, nullptr) < 0) {
        temp.ReleaseDC(dc);
        return false;
    }
    const double zoom = double(Screen.ZoomIn) / Screen.ZoomOut;
    // Raised here rather than in rectEpilogue, so that the reflection lies beneath the floating
    // piece and the upper layers.
    if (Reflection) {
        if (OnReflectionRectPaint)
            OnReflectionRectPaint(ReflectionRange, dc, p.ScreenWidth, p.ScreenHeight, dc->bitsPerPixel(), zoom,
                QRect(p.Left, p.Top, p.ViewWidth, p.ViewHeight), showOnly);
        if (ReflectionGridVisible && OnReflectionGridPaint)
            OnReflectionGridPaint(dc, ReflectionRange, PositionX, PositionY, zoom);
    }
    const bool floating = SubEnabled && SubVisible;
    if (floating) {
        // The floating piece lies above the vector objects while it floats.
        if (OnPaintVector)
            OnPaintVector(dc, at.x(), at.y(), p.ScreenWidth, p.ScreenHeight);
        SubPaint(dc, RGBPalette.data(), p.Left, p.Top, p.ViewWidth, p.ViewHeight);
    }
    if (paintUpperLayers(dc, p) < 0) {
        temp.ReleaseDC(dc);
        return false;
    }
    rectEpilogue(dc, p, at, false, false, showOnly, floating);
    temp.ReleaseDC(dc);
    return true;
}

namespace {

// The cached screen pixels under the rectangle, as the start of a repaint.
bool copyFromCache(TSarvikBitmap& cache, HDC temp, const QPoint& at, int width, int height)
{
    if (!cache.KitHandle.allocated)
        return false;
    HDC source = cache.GetRawDC();
    // The cache and the control share the view's top-left corner as origin, so the control
    // position also serves as the source position.
    const bool ok = source && gdi::BitBlt(*temp, 0, 0, width, height, *source, at.x(), at.y(), gdi::SRCCOPY);
    cache.ReleaseDC(source);
    return ok;
}

} // namespace

// Starts from the cached pixels instead of painting the layers again, then adds the upper layers
// and overlays.
void VQLayerImage::RectScreenPaint(const QRect& rect, bool showOnly)
{
    if (!layerBitmapHasDepth(CurrentBitmap))
        return;
    QPoint at;
    if (!rectPrologue(rect, at))
        return;
    const TScreenPlan p = plan();
    TSarvikBitmap temp;
    if (!makeTemporary(temp))
        return;
    HDC dc = temp.GetDC();
    // A failure at any step skips the rest, and the control keeps what it showed.
    if (dc && copyFromCache(*ScreenBitmap, dc, at, p.ScreenWidth, p.ScreenHeight) && paintUpperLayers(dc, p) >= 0)
        rectEpilogue(dc, p, at, true, true, showOnly);
    temp.ReleaseDC(dc);
}

void VQLayerImage::RectEditPaint(const QRect& rect, const TEditPaintEvent& edit, void* param)
{
    if (!layerBitmapHasDepth(CurrentBitmap))
        return;
    QPoint at;
    // One more bitmap pixel on each side: x 10 with width 5 becomes x 9 with width 7.
    if (!rectPrologue(rect.adjusted(-1, -1, 1, 1), at))
        return;
    const TScreenPlan p = plan();
    at = QPoint(BitmapToCanvasX(p.Left), BitmapToCanvasY(p.Top));
    TSarvikBitmap temp;
    if (!makeTemporary(temp))
        return;
    HDC dc = temp.GetDC();
    if (!dc || !copyFromCache(*ScreenBitmap, dc, at, p.ScreenWidth, p.ScreenHeight)) {
        temp.ReleaseDC(dc);
        return;
    }
    // Drawn before the caller's step, so the step's drawing lies above the piece.
    if (SubEnabled && SubVisible)
        SubPaint(dc, RGBPalette.data(), p.Left, p.Top, p.ViewWidth, p.ViewHeight);
    if (edit) {
        if (Screen.ZoomOut < Screen.ZoomIn) {
            // An enlarged view: the step draws in bitmap pixels on a reduced copy.
            TSarvikBitmap reduced;
            const bool eightBit = CurrentBitmap->BitsPerPixel == 8;
            // If this copy cannot be made, the step is left out but the rectangle is still
            // painted.
            if (reduced.Create(p.ViewWidth, p.ViewHeight, eightBit ? RGBPalette.data() : nullptr, eightBit ? 8 : 24)) {
                HDC small = reduced.GetDC();
                if (small) {
                    // COLORONCOLOR drops or repeats pixels without blending, so colours stay
                    // unmixed on the way down and back up. At 4:1 a 200-pixel-wide area is edited
                    // as 50 pixels and enlarged again.
                    small->setStretchMode(gdi::COLORONCOLOR);
                    dc->setStretchMode(gdi::COLORONCOLOR);
                    gdi::StretchBlt(*small, 0, 0, p.ViewWidth, p.ViewHeight, *dc, 0, 0, p.ScreenWidth, p.ScreenHeight,
                        gdi::SRCCOPY);
                    edit(small, p.Left, p.Top, param);
                    gdi::StretchBlt(*dc, 0, 0, p.ScreenWidth, p.ScreenHeight, *small, 0, 0, p.ViewWidth, p.ViewHeight,
                        gdi::SRCCOPY);
                    reduced.ReleaseDC(small);
                }
            }
        } else {
            // Here the step draws in screen pixels, though the origin it receives is still in
            // bitmap pixels.
            edit(dc, p.Left, p.Top, param);
        }
    }
    if (paintUpperLayers(dc, p) >= 0)
        rectEpilogue(dc, p, at, true, false, false);
    temp.ReleaseDC(dc);
}

void VQLayerImage::PaintImageEdit(const TImageEditEvent& edit)
{
    if (!layerBitmapHasDepth(CurrentBitmap) || !edit)
        return;
    const int zoomIn = GetZoomIn();
    const int zoomOut = GetZoomOut();
    // Control pixels to bitmap pixels, cut at the canvas edge and to whole zoom blocks, then back.
    // At 1:2, a control of 801 with 1001 canvas pixels left gives 1001, then 1000, then 500.
    auto extent = [&](int control, int canvasLeft) {
        int view = std::max(std::min(int(int64_t(control) * zoomOut / zoomIn), canvasLeft), 0);
        if (zoomOut > 1)
            view -= view % zoomOut;
        return int(int64_t(view) * zoomIn / zoomOut);
    };
    const int w = extent(width(), GetCanvasWidth() - PositionX);
    const int h = extent(height(), GetCanvasHeight() - PositionY);
    if (w <= 0 || h <= 0)
        return;
    QImage& pixels = *GetCanvas()->image();
    // Wraps the control's pixels without copying them, so the edit writes directly into the
    // buffer. The original row stride is kept because w may be narrower than the buffer.
    QImage view(pixels.bits(), w, h, pixels.bytesPerLine(), QImage::Format_RGB32);
    gdi::DeviceContext dc(view);
    edit(this, &dc);
    outputValid_ = false;
    showDirect(QRect(0, 0, w, h));
}

// ---- line-by-line refresh --------------------------------------------------------------------

void VQLayerImage::callBackPaint(int y)
{
    if (!layerBitmapHasDepth(CurrentBitmap))
        return;
    // A tile row is repainted once y moves to a different one: going from row 2 to row 3 repaints
    // row 2. The row being written stays pending until then, and the first call merely records its
    // row.
    const int row = CurrentBitmap->TileRowOf(y);
    if (row == RememberedRow)
        return;
    if (RememberedRow >= 0)
        LineRePaint(RememberedRow);
    RememberedRow = row;
}

// Refreshes one tile row of the current layer in the cache, then copies the cache to the control.
// A cache that does not fit the present view leads to a full paint instead.
void VQLayerImage::LineRePaint(int tileRow)
{
    if (!layerBitmapHasDepth(CurrentBitmap))
        return;
    HDC control = paint_init();
    const TScreenPlan p = plan();
    if (p.empty())
        return;
    // The cache must hold this very view for a repaint of a row to fit it.
    if (ScreenDirty || !ScreenBitmap->KitHandle.allocated || ScreenBitmap->Width != p.ScreenWidth
        || ScreenBitmap->Height != p.ScreenHeight || p.Left != Screen.RenderedLeft || p.Top != Screen.RenderedTop
        || Screen.ZoomIn != renderedZoomIn_ || Screen.ZoomOut != renderedZoomOut_) {
        PaintTop();
        showDirect(rect());
        return;
    }
    const std::vector<int32_t> changed = refreshCurrent(p, tileRow);
    HDC dc = ScreenBitmap->GetDC();
    if (!dc)
        return;
    // With no changed tiles the layers are left as cached, but the upper layers are still painted.
    // RectPaint passes null here because it has no tile list.
    int result = changed.empty() ? 0 : paintLayers(dc, p, &changed);
    if (result >= 0)
        result = paintUpperLayers(dc, p);
    if (result >= 0) {
        if (!changed.empty())
            FullViewUpdate(false);
        gdi::BitBlt(*control, 0, 0, p.ScreenWidth, p.ScreenHeight, *dc, 0, 0, gdi::SRCCOPY);
        // Valid again because the whole planned view was copied, not just the row; the size is
        // stored with it.
        outputValid_ = true;
        outputSize_ = QSize(control->width(), control->height());
        showDirect(QRect(0, 0, p.ScreenWidth, p.ScreenHeight));
    }
    ScreenBitmap->ReleaseDC(dc);
}
