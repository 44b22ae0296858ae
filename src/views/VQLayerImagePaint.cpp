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
#include "views/VQLayerImageDetail.h"

#include "views/LayerPaint.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

int combined(int a, int b)
{
    return a < 0 || b < 0 ? -1 : std::max(a, b);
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
    if (!layerBitmapHasDepth(CurrentBitmap) || p.empty())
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
    ensureComposites();
    if (BeforeBitmap) {
        int result = layerpaint::PaintCopy(*BeforeBitmap, dc, p, tiles);
        if (result >= 0 && CurrentVisible && layerBitmapHasDepth(CurrentBitmap))
            result = combined(result, CurrentMask ? layerpaint::PaintMasked(*CurrentBitmap, *CurrentMask, dc, p, tiles)
                                                  : layerpaint::PaintCopy(*CurrentBitmap, dc, p, tiles));
        return result;
    }
    if (CurrentVisible && layerBitmapHasDepth(CurrentBitmap))
        return layerpaint::PaintCopy(*CurrentBitmap, dc, p, tiles);
    if (!AfterBitmap) {
        const QRect area = tiles && CurrentBitmap ? layerpaint::ScreenRectOf(*CurrentBitmap, p, *tiles)
                                                   : QRect(0, 0, p.ScreenWidth, p.ScreenHeight);
        gdi::FillSolidRect(*dc, area, ColorRefWhite);
    }
    return 0;
}

int VQLayerImage::paintUpperLayers(HDC dc, const TScreenPlan& p, const std::vector<int32_t>* tiles)
{
    ensureComposites();
    if (!AfterBitmap)
        return 0;
    if (AfterMask && (BeforeBitmap || CurrentVisible))
        return layerpaint::PaintMasked(*AfterBitmap, *AfterMask, dc, p, tiles);
    return layerpaint::PaintCopy(*AfterBitmap, dc, p, tiles);
}

// ---- scrolling -------------------------------------------------------------------------------

namespace {

// Moves the pixels of the top-left width x height of a buffer so that the
// pixel at (x + dx, y + dy) lands on (x, y); what has no source stays.
void shiftPixels(uint8_t* pixels, size_t bytesPerLine, int bytesPerPixel, int width, int height, int dx, int dy)
{
    const int rows = height - std::abs(dy);
    const size_t rowBytes = size_t(width - std::abs(dx)) * size_t(bytesPerPixel);
    const size_t from = size_t(std::max(dx, 0)) * size_t(bytesPerPixel);
    const size_t to = size_t(std::max(-dx, 0)) * size_t(bytesPerPixel);
    if (dx == 0 && bytesPerLine == rowBytes) {
        std::memmove(pixels + size_t(std::max(-dy, 0)) * bytesPerLine, pixels + size_t(std::max(dy, 0)) * bytesPerLine,
            bytesPerLine * size_t(rows));
        return;
    }
    auto move = [&](int y) {
        std::memmove(pixels + size_t(y) * bytesPerLine + to, pixels + size_t(y + dy) * bytesPerLine + from, rowBytes);
    };
    if (dy > 0) {
        for (int y = 0; y < rows; ++y)
            move(y);
    } else {
        for (int y = height - 1; y >= height - rows; --y)
            move(y);
    }
}

} // namespace

// A scroll at an unchanged zoom and size moves what the cache holds and
// renders only the strips the move exposes, each through a plan of its own
// at the same scale, so every pixel comes out as a full render would have
// drawn it. False (the caller renders everything) when the cache holds more
// than layer pixels, the move is not a whole number of screen pixels or
// leaves nothing to keep.
VQLayerImage::CacheSources VQLayerImage::cacheSourcesNow(uint64_t serial) const
{
    return CacheSources {BeforeBitmap, CurrentBitmap, CurrentMask, AfterBitmap, AfterMask, CurrentVisible, serial};
}

namespace {

bool editedSince(const TUnionBitmap* bitmap, uint64_t serial)
{
    if (!bitmap)
        return false;
    for (const TileState& state : bitmap->TileStates[0])
        if (state.Edit > serial)
            return true;
    return false;
}

} // namespace

bool VQLayerImage::scrollCache(const TScreenPlan& p, QRect& exposed)
{
    if (!cacheLayersOnly_ || Reflection || !ScreenBitmap || !ScreenBitmap->KitHandle.allocated)
        return false;
    // The current layer's own edits are repainted by their tiles; any other
    // change of what the cache shows needs the whole render.
    const uint64_t serial = cacheSources_.Serial;
    if (!(cacheSourcesNow(serial) == cacheSources_) || editedSince(BeforeBitmap, serial)
        || editedSince(CurrentMask, serial) || editedSince(AfterBitmap, serial) || editedSince(AfterMask, serial))
        return false;
    const int zoomIn = Screen.ZoomIn, zoomOut = Screen.ZoomOut;
    const int64_t dxBitmap = int64_t(Screen.Left) - Screen.RenderedLeft;
    const int64_t dyBitmap = int64_t(Screen.Top) - Screen.RenderedTop;
    if ((dxBitmap * zoomIn) % zoomOut != 0 || (dyBitmap * zoomIn) % zoomOut != 0)
        return false;
    const int64_t dx = dxBitmap * zoomIn / zoomOut, dy = dyBitmap * zoomIn / zoomOut;
    if (std::abs(dx) >= p.ScreenWidth || std::abs(dy) >= p.ScreenHeight)
        return false;
    // The strips in screen pixels; their bitmap rectangles must be whole.
    std::vector<QRect> strips;
    if (dx != 0)
        strips.push_back(dx > 0 ? QRect(p.ScreenWidth - int(dx), 0, int(dx), p.ScreenHeight)
                                : QRect(0, 0, int(-dx), p.ScreenHeight));
    if (dy != 0)
        strips.push_back(dy > 0 ? QRect(0, p.ScreenHeight - int(dy), p.ScreenWidth, int(dy))
                                : QRect(0, 0, p.ScreenWidth, int(-dy)));
    auto whole = [&](int screen) { return (int64_t(screen) * zoomOut) % zoomIn == 0; };
    for (const QRect& strip : strips)
        if (!whole(strip.x()) || !whole(strip.y()) || !whole(strip.width()) || !whole(strip.height()))
            return false;

    kit::KitBitmap& cache = ScreenBitmap->KitHandle;
    const int bytesPerPixel = cache.bitsPerPixel / 8;
    if (bytesPerPixel != 1 && bytesPerPixel != 3)
        return false;
    const bool eightBit = bytesPerPixel == 1;
    // Everything that can fail comes before the cache is touched.
    std::vector<std::unique_ptr<TSarvikBitmap>> rendered;
    for (const QRect& strip : strips) {
        auto piece = std::make_unique<TSarvikBitmap>();
        if (!piece->Create(strip.width(), strip.height(), eightBit ? RGBPalette.data() : nullptr, cache.bitsPerPixel))
            return false;
        const auto toBitmap = [&](int screen) { return int(int64_t(screen) * zoomOut / zoomIn); };
        const TScreenPlan part {p.Left + toBitmap(strip.x()), p.Top + toBitmap(strip.y()), toBitmap(strip.width()),
            toBitmap(strip.height()), strip.width(), strip.height()};
        HDC dc = piece->GetDC();
        const int result = dc ? paintLayers(dc, part, nullptr) : -1;
        piece->ReleaseDC(dc);
        if (result < 0)
            return false;
        rendered.push_back(std::move(piece));
    }
    shiftPixels(cache.pixels.data(), size_t(cache.bytesPerLine), bytesPerPixel, p.ScreenWidth, p.ScreenHeight,
        int(dx), int(dy));
    for (size_t i = 0; i < strips.size(); ++i) {
        const QRect& strip = strips[i];
        const kit::KitBitmap& piece = rendered[i]->KitHandle;
        for (int y = 0; y < strip.height(); ++y)
            std::memcpy(cache.row(strip.y() + y) + size_t(strip.x()) * size_t(bytesPerPixel), piece.row(y),
                size_t(strip.width()) * size_t(bytesPerPixel));
        exposed |= strip;
    }
    Screen.RenderedLeft = Screen.Left;
    Screen.RenderedTop = Screen.Top;
    scrollShift_ = QPoint(int(dx), int(dy));
    return true;
}

// While the control shows the cache as it was, the same move of the
// control's pixels leaves only the exposed strips to put on it.
bool VQLayerImage::scrollOutput(const QRect& exposed)
{
    QImage* pixels = GetCanvas()->image();
    const kit::KitBitmap& cache = ScreenBitmap->KitHandle;
    if (!pixels || pixels->format() != QImage::Format_RGB32 || exposed.isEmpty()
        || outputPalette_.size() != sizeof(cache.palette)
        || std::memcmp(outputPalette_.data(), cache.palette, sizeof(cache.palette)) != 0)
        return false;
    const int width = std::min(Screen.ScreenWidth, pixels->width());
    const int height = std::min(Screen.ScreenHeight, pixels->height());
    if (std::abs(scrollShift_.x()) >= width || std::abs(scrollShift_.y()) >= height)
        return false;
    shiftPixels(pixels->bits(), size_t(pixels->bytesPerLine()), 4, width, height, scrollShift_.x(),
        scrollShift_.y());
    return true;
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
    if (layerBitmapHasDepth(CurrentBitmap))
        PaintTop();
}

void VQLayerImage::PaintTop()
{
    ensureComposites();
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
    const uint64_t serial = ObserveEditSerials();
    bool full = ScreenDirty || FullViewDirty || ZoomChanged || renderedZoomIn_ != Screen.ZoomIn
        || renderedZoomOut_ != Screen.ZoomOut;
    QRect exposed;
    bool scrolled = false;
    if (!full && (Screen.Left != Screen.RenderedLeft || Screen.Top != Screen.RenderedTop)) {
        scrolled = scrollCache(p, exposed);
        full = !scrolled;
    }
    cacheLayersOnly_ = false;
    VQLayerImagePainter painter(*ScreenBitmap);
    if (!painter.dc())
        return;
    const double zoom = double(Screen.ZoomIn) / Screen.ZoomOut;
    bool wholeOutput = full || !outputValid_;
    if (scrolled && !wholeOutput && !scrollOutput(exposed))
        wholeOutput = true;
    // The mirrored view paints the whole screen itself: the layers would
    // only be painted over.
    const bool mirrored = Reflection && OnReflectionPaint;
    if (full) {
        Screen.RenderedLeft = Screen.Left;
        Screen.RenderedTop = Screen.Top;
        renderedZoomIn_ = Screen.ZoomIn;
        renderedZoomOut_ = Screen.ZoomOut;
        if (!mirrored && paintLayers(painter.dc(), p, nullptr) < 0)
            return;
    } else if (!mirrored && !changed.empty() && paintLayers(painter.dc(), p, &changed) < 0) {
        return;
    }
    if (mirrored) {
        // At a zoom of whole screen pixels per bitmap pixel the halves cover
        // the screen; at others what they leave shows the border colour.
        if (Screen.ZoomIn % Screen.ZoomOut != 0)
            gdi::FillSolidRect(*painter.dc(), QRect(0, 0, p.ScreenWidth, p.ScreenHeight), Color);
        OnReflectionPaint(ReflectionRange, ScreenBitmap.get(), PositionX, PositionY, zoom);
        wholeOutput = true;
    }
    if (SubEnabled && SubVisible) {
        if (!painter.useWorkingCopy())
            return;
        // The floating piece lies above the vector objects while it floats.
        if (OnPaintVector)
            OnPaintVector(painter.dc(), 0, 0, -1, -1);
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
                                   : layerpaint::ScreenRectOf(*CurrentBitmap, p, changed).united(exposed);
    // Whatever lands on the cache from here on is not layer pixels: the
    // cache cannot be moved by the next scroll then.
    cacheLayersOnly_ = !Reflection;
    cacheSources_ = cacheSourcesNow(serial);
    drawOverlaysAndOutput(painter, p, area, wholeOutput);
}

void VQLayerImage::drawOverlaysAndOutput(VQLayerImagePainter& painter, const TScreenPlan& p, QRect area,
    bool wholeOutput)
{
    const double zoom = double(Screen.ZoomIn) / Screen.ZoomOut;
    const bool overlays = (Reflection && ReflectionGridVisible && OnReflectionGridPaint) || OnPaintRange || Grid
        || OnPaintLowerVector || OnPaintVector || OnPaintUpperVector;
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
    if (overlays && !painter.onCopy())
        cacheLayersOnly_ = false;
    if (Grid && !Paint_GridLine(painter.dc(), p.Left, p.Top, p.ScreenWidth, p.ScreenHeight))
        return;
    if (OnPaintLowerVector || OnPaintVector || OnPaintUpperVector || OnPaintDirectly)
        wholeOutput = true;
    if (OnPaintLowerVector)
        OnPaintLowerVector(painter.dc(), 0, 0, 0, 0);
    if (OnPaintVector && !(SubEnabled && SubVisible))
        OnPaintVector(painter.dc(), 0, 0, -1, -1);
    if (OnPaintUpperVector)
        OnPaintUpperVector(painter.dc(), 0, 0, 0, 0);
    if (wholeOutput)
        area = QRect(0, 0, p.ScreenWidth, p.ScreenHeight);
    HDC control = GetCanvas();
    if (!area.isEmpty()) {
        const kit::KitBitmap& shown = *painter.dc()->bitmap();
        layerpaint::CopyToControl(shown, *control, area);
        if (wholeOutput) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(shown.palette);
            outputPalette_.assign(bytes, bytes + sizeof(shown.palette));
        }
    }
    if (OnPaintDirectly) {
        // Drawn on the control's pixels only: never on the cache.
        QImage& pixels = *control->image();
        QImage view(pixels.bits(), p.ScreenWidth, p.ScreenHeight, pixels.bytesPerLine(), QImage::Format_RGB32);
        gdi::DeviceContext direct(view);
        OnPaintDirectly(&direct, 0, 0, p.ScreenWidth, p.ScreenHeight);
    }
    // The control was drawn anew: the cursor goes on top again.
    cursorShown_ = false;
    if (OnPaintCursor && underMouse() && rect().contains(LastRawMouse)) {
        paintCursor(LastRawMouse);
        cursorAt_ = LastRawMouse;
        cursorShown_ = true;
    }
    // The control shows the cache as it is unless something went only onto
    // the control or a working copy.
    outputValid_ = !painter.onCopy() && !OnPaintDirectly && !cursorShown_;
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
