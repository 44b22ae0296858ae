/*
 * Keeps a view's pixels in an off-screen image and copies them to the widget when Qt asks for a
 * paint. Setters for grid, mask, scroll position and zoom store their value and then either paint
 * at once through repaintNow or only mark the view through Invalidate, leaving the paint to the
 * next paint event. Descendants take part through the virtual Paint, PositionChange, GridChanged
 * and MapMouse, which do nothing or give a neutral answer here. Scroll positions are held in
 * bitmap pixels and depend on the zoom pair, which a view with a ParentImage copies from that
 * parent. The outline patterns are shared by all views and live as long as at least one view does.
 */
#include "views/VQImage.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

// Counts the living views; the constructor and destructor use it to load and free the shared
// patterns.
int VQImage::FInstance = 0;
std::array<std::unique_ptr<TSarvikBitmap>, 8> VQImage::bmFrameRgn;

namespace {

constexpr int PatternSide = 8;

// Pattern n: diagonal stripes four pixels wide; pixel (x, y) is white (a set
// bit) when (x + y + n) mod 8 >= 4, so pattern n + 1 is pattern n moved by a row.
std::unique_ptr<TSarvikBitmap> makeFramePattern(int n)
{
    auto pattern = std::make_unique<TSarvikBitmap>();
    const RGBQUAD blackWhite[2] = {RGBQUAD {0, 0, 0, 0}, RGBQUAD {255, 255, 255, 0}};
    if (!pattern->Create(PatternSide, PatternSide, blackWhite, 1))
        return nullptr;
    kit::KitBitmap& bits = pattern->KitHandle;
    for (int y = 0; y < PatternSide; ++y) {
        uint8_t byte = 0;
        // The leftmost pixel is the highest bit. For n = 0 the row y = 0 sets x = 4 to 7, giving
        // 0x0F; for n = 1 it sets x = 3 to 6, giving 0x1E.
        for (int x = 0; x < PatternSide; ++x)
            if ((x + y + n) % 8 >= 4)
                byte |= uint8_t(0x80u >> x);
        bits.row(y)[0] = byte;
    }
    return pattern;
}

// Packs the palette colour with red in the lowest byte, the 0x00BBGGRR order of the colour fields.
uint32_t buttonFace()
{
    const QColor c = QPalette().color(QPalette::Button);
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}

// Unpacks 0x00BBGGRR into Qt's own order, so 0x000000FF becomes pure red.
QRgb rgbOf(uint32_t bgr)
{
    return qRgb(int(bgr & 0xFF), int(bgr >> 8) & 0xFF, int(bgr >> 16) & 0xFF);
}

} // namespace

VQImage::VQImage(QWidget* parent) : QWidget(parent), Color(buttonFace())
{
    // Qt then skips erasing the background, which paintEvent covers anyway by copying the buffer
    // over the whole requested rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Only the first view builds the patterns. One that could not be created stays null, so
    // callers of FrameRgnPattern must be ready for null even with n in range.
    if (FInstance == 0)
        for (int n = 0; n < 8; ++n)
            bmFrameRgn[size_t(n)] = makeFramePattern(n);
    ++FInstance;
    resize(105, 105);
}

VQImage::~VQImage()
{
    if (--FInstance == 0)
        for (auto& pattern : bmFrameRgn)
            pattern.reset();
}

TSarvikBitmap* VQImage::FrameRgnPattern(int n)
{
    return n >= 0 && n < 8 ? bmFrameRgn[size_t(n)].get() : nullptr;
}

void VQImage::Paint() {}

bool VQImage::PositionChange()
{
    return true;
}

void VQImage::PropertyChange() {}

// Hands out the buffer, renewing it when the control's size has changed; the old pixels are lost
// and the new ones start in Color. A control without width or height still gets a 1 x 1 image.
QImage& VQImage::controlImage()
{
    const QSize size(std::max(width(), 1), std::max(height(), 1));
    if (control_.size() != size) {
        // The context was made on the old image, so it must go before that image is replaced.
        canvas_.reset();
        control_ = QImage(size, QImage::Format_RGB32);
        control_.fill(rgbOf(Color));
    }
    return control_;
}

// The view keeps ownership of the context. Fetch it anew after a resize, since controlImage drops
// it together with the old buffer.
HDC VQImage::GetCanvas()
{
    QImage& image = controlImage();
    if (!canvas_)
        canvas_ = std::make_unique<gdi::DeviceContext>(image);
    return canvas_.get();
}

void VQImage::paintEvent(QPaintEvent* event)
{
    // An area drawn straight into the buffer is shown as it is; any other
    // request (an invalidation, an uncovered window) paints anew.
    const bool direct = !invalidated_ && !directOnly_.isEmpty() && (event->region() - directOnly_).isEmpty();
    // Both marks are cleared before Paint runs, so an Invalidate or showDirect made during Paint
    // survives for the next event.
    directOnly_ = QRegion();
    invalidated_ = false;
    if (!direct)
        Paint();
    QPainter painter(this);
    painter.drawImage(event->rect(), controlImage(), event->rect());
}

void VQImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    controlImage();
}

void VQImage::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void VQImage::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void VQImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void VQImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseMove(event->modifiers(), p.x(), p.y());
}

void VQImage::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void VQImage::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (OnMouseDown) {
        const QPoint p = MapMouse(x, y);
        OnMouseDown(this, button, shift, p.x(), p.y());
    }
}

void VQImage::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    if (OnMouseMove) {
        const QPoint p = MapMouse(x, y);
        OnMouseMove(this, shift, p.x(), p.y());
    }
}

void VQImage::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (OnMouseUp) {
        const QPoint p = MapMouse(x, y);
        OnMouseUp(this, button, shift, p.x(), p.y());
    }
}

void VQImage::Invalidate()
{
    invalidated_ = true;
    update();
}

// The buffer is up to date as soon as this returns; the paint event that follows runs Paint once
// more because the view is marked invalidated.
void VQImage::repaintNow()
{
    Paint();
    Invalidate();
}

// Areas add up until the next paint event. If that event reaches outside their sum, paintEvent
// falls back to a full Paint.
void VQImage::showDirect(const QRect& area)
{
    directOnly_ += area;
    update(area);
}

// ---- zoom and canvas size -----------------------------------------------------

int VQImage::GetZoomIn()
{
    // The parent's answer is stored in the own field too, so code reading ZoomIn directly sees the
    // value of the latest call. A parent with a parent of its own asks further up.
    if (ParentImage)
        ZoomIn = ParentImage->GetZoomIn();
    return ZoomIn;
}

int VQImage::GetZoomOut()
{
    if (ParentImage)
        ZoomOut = ParentImage->GetZoomOut();
    return ZoomOut;
}

int VQImage::GetCanvasWidth() const
{
    if (!Reflection)
        return Bitmap ? Bitmap->Width : 0;
    // A 200 x 100 range gives a 200 x 200 canvas for kind 1 and 400 x 100 for any other kind.
    return ReflectionKind == 1 ? ReflectionRange.width() : 2 * ReflectionRange.width();
}

int VQImage::GetCanvasHeight() const
{
    if (!Reflection)
        return Bitmap ? Bitmap->Height : 0;
    return ReflectionKind == 1 ? 2 * ReflectionRange.height() : ReflectionRange.height();
}

// ---- grid -----------------------------------------------------------------------

void VQImage::SetGrid(bool value)
{
    if (ParentImage || value == Grid)
        return;
    Grid = value;
    // Must come before repaintNow, which paints at once and would otherwise draw from a
    // descendant's outdated grid cache. The other grid setters keep the same order.
    GridChanged();
    repaintNow();
}

void VQImage::SetGridColor(uint32_t value)
{
    if (ParentImage || value == GridColor)
        return;
    GridColor = value;
    GridChanged();
    repaintNow();
}

void VQImage::SetGridGapX(double value)
{
    if (ParentImage || value == GridGapX)
        return;
    GridGapX = value;
    GridChanged();
    repaintNow();
}

void VQImage::SetGridGapY(double value)
{
    if (ParentImage || value == GridGapY)
        return;
    GridGapY = value;
    GridChanged();
    repaintNow();
}

void VQImage::SetGridMark(int value)
{
    if (ParentImage || value == GridMark)
        return;
    GridMark = value;
    GridChanged();
    repaintNow();
}

void VQImage::SetGridMarkColor(uint32_t value)
{
    if (ParentImage || value == GridMarkColor)
        return;
    GridMarkColor = value;
    GridChanged();
    repaintNow();
}

void VQImage::GridChanged() {}

// ---- mask, sub view, cross line ---------------------------------------------------

void VQImage::SetMask(TUnionBitmap* mask)
{
    // Handing in the mask already held must stop here: resetting to the same pointer would free it
    // and keep a dangling one.
    if (mask == Mask.get())
        return;
    Mask.reset(mask);
    if (!mask)
        MaskEnabled = false;
    repaintNow();
}

TUnionBitmap* VQImage::ReplaceMask(TUnionBitmap* mask)
{
    if (!Mask)
        return nullptr;
    // Releasing first keeps the old mask alive for the caller, who now owns it. Nothing is
    // repainted and MaskEnabled stays as it was.
    TUnionBitmap* old = Mask.release();
    Mask.reset(mask);
    return old;
}

void VQImage::SetMaskEnabled(bool enabled)
{
    if (enabled == MaskEnabled)
        return;
    // Turning the overlay on without a mask leaves it off.
    MaskEnabled = enabled && Mask;
    repaintNow();
}

void VQImage::SetSubEnabled(bool enabled)
{
    if (enabled == SubEnabled)
        return;
    SubEnabled = enabled;
    SubBitmap.reset();
    SubMask.reset();
    if (enabled) {
        // The floating pair comes and goes with each piece: no page files
        // unless it ever pages a tile out.
        SubBitmap = std::make_unique<TUnionBitmap>();
        SubMask = std::make_unique<TUnionBitmap>();
        SubBitmap->PageFileOnDemand = true;
        SubMask->PageFileOnDemand = true;
    }
}

void VQImage::SetSubVisible(bool visible)
{
    if (visible == SubVisible)
        return;
    SubVisible = visible;
    Invalidate();
}

void VQImage::SetCrossLine(bool value)
{
    if (value == CrossLine)
        return;
    CrossLine = value;
    // Turning the line off invalidates, so that Paint can draw the view without it; turning it on
    // requests no paint here.
    if (!value)
        Invalidate();
}

// ---- scroll position ------------------------------------------------------------

namespace {

// Lowers a position to a multiple of zoomOut, so 7 at zoomOut 3 becomes 6.
int snapped(int v, int zoomOut)
{
    return zoomOut > 1 ? v - v % zoomOut : v;
}

// Limits v so the view does not scroll past the canvas. A control side of 100 at 1 : 2 shows 200
// pixels; on a canvas of 250 the maximum is 50, so 70 becomes 50. A canvas that fits entirely
// gives a maximum of 0. zoomIn must not be zero.
int clampedTo(int v, int controlSide, int canvasSide, int zoomIn, int zoomOut)
{
    int visible = int(int64_t(controlSide) * zoomOut / zoomIn);
    if (visible > canvasSide)
        visible = canvasSide;
    const int maximum = canvasSide - visible;
    if (v < 0)
        return 0;
    return v > maximum ? maximum : v;
}

} // namespace

// With a parent the position is not bounded, only snapped to the parent's zoom. Snapping comes
// after the bounds because it only lowers a positive value and so cannot break the upper one.
int VQImage::clampX(int x)
{
    if (ParentImage) {
        ZoomIn = ParentImage->GetZoomIn();
        ZoomOut = ParentImage->GetZoomOut();
    } else {
        x = clampedTo(x, width(), GetCanvasWidth(), ZoomIn, ZoomOut);
    }
    return snapped(x, ZoomOut);
}

int VQImage::clampY(int y)
{
    if (ParentImage) {
        ZoomIn = ParentImage->GetZoomIn();
        ZoomOut = ParentImage->GetZoomOut();
    } else {
        y = clampedTo(y, height(), GetCanvasHeight(), ZoomIn, ZoomOut);
    }
    return snapped(y, ZoomOut);
}

void VQImage::firePositionChange()
{
    if (OnPositionChange)
        OnPositionChange(this);
}

// After a stored change: optionally asks PositionChange (its answer does not
// matter then), fires the event and repaints.
void VQImage::positionChanged(bool askPositionChange)
{
    if (askPositionChange)
        PositionChange();
    firePositionChange();
    repaintNow();
}

void VQImage::SetPositionX(int x)
{
    x = clampX(x);
    if (x == PositionX)
        return;
    PositionX = x;
    positionChanged(false);
}

void VQImage::SetPositionY(int y)
{
    y = clampY(y);
    if (y != PositionY) {
        PositionY = y;
        positionChanged(true);
    } else if (PositionChange()) {
        // Unlike SetPositionX, an unchanged y still asks PositionChange, whose answer then decides
        // whether the event fires and the view repaints.
        positionChanged(false);
    }
}

void VQImage::SetPosition(int x, int y)
{
    x = clampX(x);
    y = clampY(y);
    if (y != PositionY) {
        // Both coordinates are stored before anything is called, so PositionChange and the event
        // handler see the complete new position.
        PositionY = y;
        PositionX = x;
        positionChanged(true);
    } else if (x != PositionX) {
        PositionX = x;
        positionChanged(false);
    } else if (PositionChange()) {
        positionChanged(false);
    }
}

void VQImage::SetPosition()
{
    const int visibleWidth = int(int64_t(width()) * ZoomOut / ZoomIn);
    const int canvasWidth = GetCanvasWidth();
    // When the control shows more than the canvas holds, a positive position returns to 0.
    // Otherwise it is pulled back just far enough for the canvas edge to meet the control edge.
    if (visibleWidth > canvasWidth) {
        if (PositionX > 0)
            PositionX = 0;
    } else if (PositionX > canvasWidth - visibleWidth) {
        PositionX = canvasWidth - visibleWidth;
    }
    const int visibleHeight = int(int64_t(height()) * ZoomOut / ZoomIn);
    const int canvasHeight = GetCanvasHeight();
    if (visibleHeight > canvasHeight) {
        if (PositionY > 0)
            PositionY = 0;
    } else if (PositionY > canvasHeight - visibleHeight) {
        PositionY = canvasHeight - visibleHeight;
    }
    if (PositionChange()) {
        firePositionChange();
        Invalidate();
    }
}

void VQImage::SetZoom(int zoomIn, int zoomOut, const QPoint* point)
{
    // A zoom of no pixels has no scale: refused like an unchanged one.
    if (ParentImage || zoomIn < 1 || zoomOut < 1 || (zoomIn == ZoomIn && zoomOut == ZoomOut))
        return;
    // The distance from the scroll position to the fixed point, in bitmap pixels at the old zoom.
    int64_t dx, dy;
    if (point) {
        dx = int64_t(point->x()) * ZoomOut / ZoomIn;
        dy = int64_t(point->y()) * ZoomOut / ZoomIn;
    } else {
        dx = int64_t(width() / 2) * ZoomOut / ZoomIn;
        dy = int64_t(height() / 2) * ZoomOut / ZoomIn;
    }
    const int canvasWidth = GetCanvasWidth();
    const int canvasHeight = GetCanvasHeight();
    // A point beyond the canvas counts as lying on its far edge.
    dx = std::min<int64_t>(dx, canvasWidth);
    dy = std::min<int64_t>(dy, canvasHeight);
    // a / b is the old zoom divided by the new one. Going from 1 : 1 to 2 : 1 with the point at
    // 100 gives dx = 100, a = 1 and b = 2, so the position moves by 100 - 50 = 50, and (100 - 50)
    // x 2 is again 100 on the control.
    const int32_t a = ZoomIn * zoomOut;
    const int32_t b = ZoomOut * zoomIn;
    PositionX += int(dx - dx * a / b);
    PositionY += int(dy - dy * a / b);
    ZoomIn = zoomIn;
    ZoomOut = zoomOut;
    const int maxX = canvasWidth - int(int64_t(width()) * zoomOut / zoomIn);
    const int maxY = canvasHeight - int(int64_t(height()) * zoomOut / zoomIn);
    // The upper bound comes first: for a canvas smaller than the control maxX is negative, and the
    // check against zero then brings the position back to 0.
    if (PositionX > maxX)
        PositionX = maxX;
    if (PositionX < 0)
        PositionX = 0;
    if (PositionY > maxY)
        PositionY = maxY;
    if (PositionY < 0)
        PositionY = 0;
    PositionX = snapped(PositionX, zoomOut);
    PositionY = snapped(PositionY, zoomOut);
    // The answer decides only about the event; the new zoom is painted either way.
    if (PositionChange())
        firePositionChange();
    repaintNow();
}

// ---- loading ----------------------------------------------------------------------

bool VQImage::LoadFromFile(const QString& path)
{
    if (!Bitmap)
        return true;
    Bitmap->LoadFromFile(path);
    // The control's back buffer is true colour: it needs no colour table.
    if (PositionChange()) {
        // The setters paint at once, but here Paint waits for the paint event.
        firePositionChange();
        Invalidate();
    }
    return true;
}
