// The screen cache and the full paint.
//
// ScreenBitmap holds the visible composite at the view's zoom, 8-bit with
// the design palette for 8-bit designs (so layers through masks combine on
// exact palette indices) or 24-bit. A paint renders it completely when the
// geometry changed or it was marked dirty, otherwise only the tiles whose
// current layer changed; then overlays go on it (or on a working copy when
// the sub view or the mask overlay is shown, so the cache never holds them)
// and the result reaches the control's true-colour buffer.
//
// Invariant: while outputValid_ is set, the control's buffer shows the
// cache exactly, so an incremental paint with no overlay drawn copies only
// the rectangle of the tiles it repainted.
#include "views/VQLayerImage.h"

#include "views/LayerPaint.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t White = 0xFFFFFF;

int combined(int a, int b)
{
    return a < 0 || b < 0 ? -1 : std::max(a, b);
}

bool hasDepth(const TUnionBitmap* bitmap)
{
    return bitmap && bitmap->BitsPerPixel != 0 && !bitmap->Tiles[0].empty();
}

} // namespace

// Where the paint draws: the cache's own context, or a working copy of it.
class VQLayerImagePainter {
public:
    explicit VQLayerImagePainter(TSarvikBitmap& cache) : cache_(cache), dc_(cache.GetDC()) {}
    ~VQLayerImagePainter()
    {
        if (working_)
            working_->ReleaseDC(dc_);
        else
            cache_.ReleaseDC(dc_);
    }

    HDC dc() const { return dc_; }
    bool onCopy() const { return working_ != nullptr; }

    // From here on everything is drawn on a copy of the cache.
    bool useWorkingCopy()
    {
        if (working_)
            return dc_ != nullptr;
        cache_.ReleaseDC(dc_);
        dc_ = nullptr;
        working_ = std::make_unique<TSarvikBitmap>();
        if (!working_->CopyFrom(cache_, gdi::SRCCOPY))
            return false;
        dc_ = working_->GetDC();
        return dc_ != nullptr;
    }

private:
    TSarvikBitmap& cache_;
    std::unique_ptr<TSarvikBitmap> working_;
    HDC dc_ = nullptr;
};

// ---- geometry ------------------------------------------------------------------------

TScreenPlan VQLayerImage::plan() const
{
    return TScreenPlan {Screen.Left, Screen.Top, Screen.ViewWidth, Screen.ViewHeight, Screen.ScreenWidth,
        Screen.ScreenHeight};
}

void VQLayerImage::screen_init()
{
    const int zoomIn = GetZoomIn();
    const int zoomOut = GetZoomOut();
    Screen.ControlWidth = width();
    Screen.ControlHeight = height();
    Screen.Left = PositionX;
    Screen.Top = PositionY;
    Screen.ZoomIn = zoomIn;
    Screen.ZoomOut = zoomOut;
    auto extent = [&](int control, int canvasLeft) {
        int view = int(int64_t(control) * zoomOut / zoomIn);
        view = std::max(std::min(view, canvasLeft), 0);
        if (zoomOut >= 2)
            view -= view % zoomOut;
        return view;
    };
    Screen.ViewWidth = extent(Screen.ControlWidth, GetCanvasWidth() - Screen.Left);
    Screen.ViewHeight = extent(Screen.ControlHeight, GetCanvasHeight() - Screen.Top);
    Screen.ScreenWidth = int(int64_t(Screen.ViewWidth) * zoomIn / zoomOut);
    Screen.ScreenHeight = int(int64_t(Screen.ViewHeight) * zoomIn / zoomOut);
}

HDC VQLayerImage::paint_init()
{
    screen_init();
    HDC control = GetCanvas();
    const QRect all(0, 0, control->width(), control->height());
    gdi::FillSolidRect(*control, QRect(Screen.ScreenWidth, 0, all.width() - Screen.ScreenWidth, all.height()), Color);
    gdi::FillSolidRect(*control, QRect(0, Screen.ScreenHeight, Screen.ScreenWidth, all.height() - Screen.ScreenHeight),
        Color);
    return control;
}

bool VQLayerImage::bmScreenResize(int width, int height)
{
    if (!CurrentBitmap)
        return false;
    const bool eightBit = CurrentBitmap->BitsPerPixel == 8;
    if (!ScreenBitmap->Create(width, height, eightBit ? RGBPalette.data() : nullptr, eightBit ? 8 : 24))
        return false;
    ScreenDirty = true;
    return true;
}

// ---- painting the layers -------------------------------------------------------------------

// The current layer's tiles under the view edited since the cache last
// showed them, known by their edit serials: whatever other reader refreshed
// the preview levels meanwhile (the overview, a thumbnail) cannot hide an
// edit from the screen. The listed tiles count as shown from here on; their
// levels are rebuilt when they are painted.
std::vector<int32_t> VQLayerImage::refreshCurrent(const TScreenPlan& p, int32_t tileRow)
{
    std::vector<int32_t> changed;
    if (!hasDepth(CurrentBitmap) || p.empty())
        return changed;
    ObserveEditSerials();
    const std::vector<TileState>& states = CurrentBitmap->TileStates[0];
    if (screenSeenOf_ != CurrentBitmap || screenSeen_.size() != states.size()) {
        // Another layer became current: nothing of it counts as shown.
        screenSeenOf_ = CurrentBitmap;
        screenSeen_.assign(states.size(), 0);
    }
    for (int32_t tile : layerpaint::TilesUnder(*CurrentBitmap, p)) {
        if (tileRow >= 0 && tile / CurrentBitmap->TileColumns != tileRow)
            continue;
        const uint64_t edit = states[size_t(tile)].Edit;
        if (edit <= screenSeen_[size_t(tile)])
            continue;
        screenSeen_[size_t(tile)] = edit;
        changed.push_back(tile);
    }
    return changed;
}

int VQLayerImage::paintLayers(HDC dc, const TScreenPlan& p, const std::vector<int32_t>* tiles)
{
    if (BeforeBitmap) {
        int result = layerpaint::PaintCopy(*BeforeBitmap, dc, p, tiles);
        if (result >= 0 && CurrentVisible && hasDepth(CurrentBitmap))
            result = combined(result, CurrentMask ? layerpaint::PaintMasked(*CurrentBitmap, *CurrentMask, dc, p, tiles)
                                                  : layerpaint::PaintCopy(*CurrentBitmap, dc, p, tiles));
        return result;
    }
    if (CurrentVisible && hasDepth(CurrentBitmap))
        return layerpaint::PaintCopy(*CurrentBitmap, dc, p, tiles);
    if (!AfterBitmap) {
        const QRect area = tiles && CurrentBitmap ? layerpaint::ScreenRectOf(*CurrentBitmap, p, *tiles)
                                                   : QRect(0, 0, p.ScreenWidth, p.ScreenHeight);
        gdi::FillSolidRect(*dc, area, White);
    }
    return 0;
}

int VQLayerImage::paintUpperLayers(HDC dc, const TScreenPlan& p, const std::vector<int32_t>* tiles)
{
    if (!AfterBitmap)
        return 0;
    if (AfterMask && (BeforeBitmap || CurrentVisible))
        return layerpaint::PaintMasked(*AfterBitmap, *AfterMask, dc, p, tiles);
    return layerpaint::PaintCopy(*AfterBitmap, dc, p, tiles);
}

// ---- the full paint --------------------------------------------------------------------------

void VQLayerImage::Paint()
{
    if (width() <= 0 || height() <= 0)
        return;
    if (!LivePaint && LayerCount() >= 2) {
        // An inactive document shows its last image; its composites are gone.
        if (ScreenBitmap->KitHandle.allocated) {
            HDC cache = ScreenBitmap->GetRawDC();
            gdi::BitBlt(*GetCanvas(), 0, 0, ScreenBitmap->Width, ScreenBitmap->Height, *cache, 0, 0, gdi::SRCCOPY);
            ScreenBitmap->ReleaseDC(cache);
        }
        return;
    }
    if (hasDepth(CurrentBitmap))
        PaintTop();
}

void VQLayerImage::PaintTop()
{
    HDC control = paint_init();
    const TScreenPlan p = plan();
    if (p.empty()) {
        gdi::FillSolidRect(*control, QRect(0, 0, control->width(), control->height()), Color);
        outputValid_ = false;
        return;
    }
    const uint16_t depth = CurrentBitmap->BitsPerPixel == 8 ? 8 : 24;
    if ((ScreenBitmap->Width != p.ScreenWidth || ScreenBitmap->Height != p.ScreenHeight
            || ScreenBitmap->BitsPerPixel != depth || !ScreenBitmap->KitHandle.allocated)
        && !bmScreenResize(p.ScreenWidth, p.ScreenHeight))
        return;
    HDC controlNow = GetCanvas();
    if (outputSize_ != QSize(controlNow->width(), controlNow->height()))
        outputValid_ = false;
    const std::vector<int32_t> changed = refreshCurrent(p);
    const bool full = ScreenDirty || Screen.Left != Screen.RenderedLeft || Screen.Top != Screen.RenderedTop
        || FullViewDirty || ZoomChanged || renderedZoomIn_ != Screen.ZoomIn || renderedZoomOut_ != Screen.ZoomOut;
    VQLayerImagePainter painter(*ScreenBitmap);
    if (!painter.dc())
        return;
    const double zoom = double(Screen.ZoomIn) / Screen.ZoomOut;
    bool wholeOutput = full || !outputValid_;
    if (full) {
        Screen.RenderedLeft = Screen.Left;
        Screen.RenderedTop = Screen.Top;
        renderedZoomIn_ = Screen.ZoomIn;
        renderedZoomOut_ = Screen.ZoomOut;
        if (paintLayers(painter.dc(), p, nullptr) < 0)
            return;
    } else if (!changed.empty() && paintLayers(painter.dc(), p, &changed) < 0) {
        return;
    }
    if (Reflection && OnReflectionPaint) {
        OnReflectionPaint(ReflectionRange, ScreenBitmap.get(), PositionX, PositionY, zoom);
        wholeOutput = true;
    }
    if (SubEnabled && SubVisible) {
        if (!painter.useWorkingCopy())
            return;
        SubPaint(painter.dc(), RGBPalette.data(), Screen.Left, Screen.Top, Screen.ViewWidth, Screen.ViewHeight);
        wholeOutput = true;
    }
    if (AfterBitmap) {
        if (paintUpperLayers(painter.dc(), p) < 0)
            return;
        wholeOutput = true;
    }
    if (full) {
        if (FullViewDirty)
            FullViewUpdate(true);
        FullViewDirty = false;
        ZoomChanged = false;
    } else if (SkipFullViewUpdate) {
        SkipFullViewUpdate = false;
    } else if (!changed.empty()) {
        FullViewUpdate(false);
    }
    ScreenDirty = false;
    const QRect area = wholeOutput ? QRect(0, 0, p.ScreenWidth, p.ScreenHeight)
                                   : layerpaint::ScreenRectOf(*CurrentBitmap, p, changed);
    drawOverlaysAndOutput(painter, p, area, wholeOutput);
}

void VQLayerImage::drawOverlaysAndOutput(VQLayerImagePainter& painter, const TScreenPlan& p, QRect area,
    bool wholeOutput)
{
    const double zoom = double(Screen.ZoomIn) / Screen.ZoomOut;
    if (Reflection) {
        if (ReflectionGridVisible && OnReflectionGridPaint) {
            OnReflectionGridPaint(painter.dc(), ReflectionRange, PositionX, PositionY, zoom);
            wholeOutput = true;
        }
    } else if (MaskEnabled && Mask && Mask->BitsPerPixel) {
        if (!painter.useWorkingCopy())
            return;
        Mask->StretchPaint(painter.dc(), 0, 0, p.ScreenWidth, p.ScreenHeight, p.Left, p.Top, p.ViewWidth,
            p.ViewHeight, gdi::SRCINVERT);
        wholeOutput = true;
    }
    if (OnPaintRange) {
        OnPaintRange(this, painter.dc(), 0, 0);
        wholeOutput = true;
    }
    if (Grid && !Paint_GridLine(painter.dc(), p.Left, p.Top, p.ScreenWidth, p.ScreenHeight))
        return;
    if (OnPaintLowerVector || OnPaintVector || OnPaintUpperVector || OnPaintDirectly)
        wholeOutput = true;
    if (OnPaintLowerVector)
        OnPaintLowerVector(painter.dc(), 0, 0, 0, 0);
    if (OnPaintVector)
        OnPaintVector(painter.dc(), 0, 0, -1, -1);
    if (OnPaintUpperVector)
        OnPaintUpperVector(painter.dc(), 0, 0, 0, 0);
    if (wholeOutput)
        area = QRect(0, 0, p.ScreenWidth, p.ScreenHeight);
    HDC control = GetCanvas();
    if (!area.isEmpty())
        layerpaint::CopyToControl(*painter.dc()->bitmap(), *control, area);
    if (OnPaintDirectly) {
        // Drawn on the control's pixels only: never on the cache.
        QImage& pixels = *control->image();
        QImage view(pixels.bits(), p.ScreenWidth, p.ScreenHeight, pixels.bytesPerLine(), QImage::Format_RGB32);
        gdi::DeviceContext direct(view);
        OnPaintDirectly(&direct, 0, 0, p.ScreenWidth, p.ScreenHeight);
    }
    // The control shows the cache as it is unless something went only onto
    // the control or a working copy.
    outputValid_ = !painter.onCopy() && !OnPaintDirectly;
    outputSize_ = QSize(control->width(), control->height());
    if (OnPaint)
        OnPaint(this);
}

// ---- grid -----------------------------------------------------------------------------------

namespace {

// Lines every `step` screen pixels across `extent`, the first where the
// grid of spacing `gap` (bitmap pixels) meets the origin coordinate.
template <class Line>
void gridLines(double origin, double gap, double step, int zoomIn, int zoomOut, int extent, Line line)
{
    if (!(gap > 0) || !(step > 0))
        return;
    const double r = origin - gap * std::floor(origin / gap);
    double position = r > 0 ? (gap - r) * zoomIn / zoomOut : 0;
    for (; position < extent; position += step)
        line(int(position));
}

} // namespace

bool VQLayerImage::Paint_GridLine(HDC dc, double originX, double originY, int width, int height)
{
    if (!dc)
        return false;
    const int zoomIn = GetZoomIn(), zoomOut = GetZoomOut();
    const double stepX = zoomIn * GridGapX / zoomOut;
    if (stepX < 5)
        return true;
    const double stepY = zoomIn * GridGapY / zoomOut;
    if (stepY < 5)
        return true;
    auto draw = [&](double gapX, double gapY, double sx, double sy, uint32_t colour) {
        gridLines(originX, gapX, sx, zoomIn, zoomOut, width,
            [&](int x) { gdi::FillSolidRect(*dc, QRect(x, 0, 1, height), colour); });
        gridLines(originY, gapY, sy, zoomIn, zoomOut, height,
            [&](int y) { gdi::FillSolidRect(*dc, QRect(0, y, width, 1), colour); });
    };
    draw(GridGapX, GridGapY, stepX, stepY, GridColor);
    if (GridMark > 0)
        draw(GridMark * GridGapX, GridMark * GridGapY, stepX * GridMark, stepY * GridMark, GridMarkColor);
    return true;
}
