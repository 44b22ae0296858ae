// The mirrored view switch, the cross-line and reflection markers, and the
// mouse handlers that report bitmap positions to the tools.
#include "views/VQLayerImage.h"

#include "platform/gdi/DeviceContext.h"
#include "views/VQLayerImageDetail.h"

// Mouse events arrive in control pixels and go on to the VQImage handlers as bitmap positions, or
// unchanged when no conversion is possible. A move also redraws the pen cursor, which works on raw
// control pixels and so comes before the conversion. LastRawMouse is static, so all views share
// it; the paint code reads it to put the cursor back after a redraw. The mirrored view switch
// settles the mirrored range and keeps the region bitmap at the canvas size.
QPoint VQLayerImage::LastRawMouse(-1, -1);

QPoint VQLayerImage::LastMousePosition()
{
    return LastRawMouse;
}

void VQLayerImage::ResetLastMousePosition()
{
    // Forgets the last position, so the next move gets through MouseMove even if the pointer has
    // stayed where it was.
    LastRawMouse = QPoint(-1, -1);
}

// ---- mirrored view -------------------------------------------------------------------

void VQLayerImage::SetReflection(bool on)
{
    Reflection = on;
    if (!on) {
        // Both callbacks are dropped here, so they must be set again for the next mirrored view.
        OnReflectionPaint = nullptr;
        OnReflectionGridPaint = nullptr;
        if (CurrentBitmap && CurrentBitmap->RegionBitmap
            && (CurrentBitmap->RegionBitmap->Width != GetCanvasWidth()
                || CurrentBitmap->RegionBitmap->Height != GetCanvasHeight()))
            CurrentBitmap->CreateRegionBitmap(GetCanvasWidth(), GetCanvasHeight());
        return;
    }
    if (!CurrentBitmap)
        return;
    const int width = CurrentBitmap->Width, height = CurrentBitmap->Height;
    // Each edge is checked on its own and falls back to the bitmap's edge. With a width of 100, x
    // = 30 and width 100 give right = 130, cut to 100, so the range becomes 70 wide; an empty
    // range at 0, 0 becomes the whole bitmap.
    int left = ReflectionRange.x(), top = ReflectionRange.y();
    int right = left + ReflectionRange.width(), bottom = top + ReflectionRange.height();
    if (left <= 0 || left > width)
        left = 0;
    if (top <= 0 || top > height)
        top = 0;
    if (right <= 0 || right > width)
        right = width;
    if (bottom <= 0 || bottom > height)
        bottom = height;
    ReflectionRange = QRect(left, top, right - left, bottom - top);
    // The region carrier spans the mirrored canvas while the mirrored view lasts.
    if (!CurrentBitmap->RegionBitmap
        || (CurrentBitmap->RegionBitmap->Width != GetCanvasWidth()
            || CurrentBitmap->RegionBitmap->Height != GetCanvasHeight()))
        CurrentBitmap->CreateRegionBitmap(GetCanvasWidth(), GetCanvasHeight());
}

void VQLayerImage::SetReflectionGridVisible(bool visible)
{
    // Ignored while the mirrored view is off, so SetReflection(true) has to come first.
    if (Reflection)
        ReflectionGridVisible = visible;
}

void VQLayerImage::SetCrossPos(const QPoint& point)
{
    CrossPos = QPoint(BitmapToCanvasX(point.x()), BitmapToCanvasY(point.y()));
}

void VQLayerImage::SetReflectionPos(const QPoint& point)
{
    ReflectionPos = QPoint(BitmapToCanvasX(point.x()), BitmapToCanvasY(point.y()));
}

// ---- mouse -----------------------------------------------------------------------------

bool VQLayerImage::transferCoordinates() const
{
    // toBitmap divides by ZoomIn, so it may run only after this test has passed.
    return CoordinationTransfer && CurrentBitmap && CurrentBitmap->BitsPerPixel != 0 && ZoomIn > 0 && ZoomOut > 0;
}

// Control (x, y) as a bitmap point; the exact position goes to ExactMouseX/Y.
QPoint VQLayerImage::toBitmap(int x, int y)
{
    // The cast comes first to keep the fraction: x = 5 at zoom 2:1 with PositionX = 10 gives 12.5.
    ExactMouseX = double(x) * ZoomOut / ZoomIn + PositionX;
    ExactMouseY = double(y) * ZoomOut / ZoomIn + PositionY;
    return QPoint(CanvasToBitmapX(x), CanvasToBitmapY(y));
}

void VQLayerImage::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (transferCoordinates()) {
        const QPoint p = toBitmap(x, y);
        x = p.x();
        y = p.y();
    }
    VQImage::MouseDown(button, shift, x, y);
}

void VQLayerImage::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    const QPoint raw(x, y);
    // A repeated position ends here and never reaches the base handler.
    if (raw == LastRawMouse)
        return;
    LastRawMouse = raw;
    if (OnPaintCursor)
        moveCursor(raw);
    if (transferCoordinates()) {
        const QPoint p = toBitmap(x, y);
        x = p.x();
        y = p.y();
    }
    VQImage::MouseMove(shift, x, y);
}

void VQLayerImage::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (transferCoordinates()) {
        const QPoint p = toBitmap(x, y);
        x = p.x();
        y = p.y();
    }
    VQImage::MouseUp(button, shift, x, y);
}

// ---- the pen cursor -------------------------------------------------------------------------

void VQLayerImage::paintCursor(QPoint at)
{
    HDC control = GetCanvas();
    QImage& pixels = *control->image();
    // Wraps the control's own pixels without copying them, so the callback draws straight into the
    // buffer.
    QImage view(pixels.bits(), pixels.width(), pixels.height(), pixels.bytesPerLine(), QImage::Format_RGB32);
    gdi::DeviceContext direct(view);
    OnPaintCursor(this, &direct, at.x(), at.y());
    outputValid_ = false;
}

// The cursor leaves its old place and is drawn at the new one; only the
// control's pixels change, so the widget shows them without a repaint.
void VQLayerImage::moveCursor(QPoint to)
{
    if (!layerBitmapHasDepth(CurrentBitmap) || controlImage().isNull())
        return;
    // Painting again at the old place is what removes the cursor, so the callback's drawing must
    // cancel itself when repeated.
    if (cursorShown_)
        paintCursor(cursorAt_);
    paintCursor(to);
    cursorAt_ = to;
    cursorShown_ = true;
    showDirect(rect());
}

void VQLayerImage::hideCursor()
{
    // Without this test the paint below would draw a cursor instead of removing one.
    if (!cursorShown_)
        return;
    paintCursor(cursorAt_);
    cursorShown_ = false;
    showDirect(rect());
}

void VQLayerImage::leaveEvent(QEvent* event)
{
    hideCursor();
    VQImage::leaveEvent(event);
}
