// Drawing the floating overlay over the document window's canvas.
#include "viewer/FloatingImage.h"

#include "imaging/UnionBitmap.h"
#include "viewer/MainImage.h"
#include "viewer/MainImageHooks.h"
#include "views/VQLayerImage.h"

#include <QImage>
#include <QPointer>
#include <QVariant>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

int floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return int(q);
}

// The piece's pixel at column x of a row as 0xAARRGGBB.
QRgb pixelOf(const TUnionBitmap& image, const uint8_t* row, int x, const std::vector<QRgb>& palette)
{
    if (image.BitsPerPixel == 8)
        return palette[row[x]];
    const uint8_t* p = row + 3 * x;
    return qRgb(p[2], p[1], p[0]);
}

// A layer pixel that shows the design's background: indices 0 and 1 on 8
// bits, the background colour (0x00BBGGRR) on 24.
bool isBackground(const TUnionBitmap& layer, const uint8_t* row, int x, uint32_t background)
{
    if (layer.BitsPerPixel == 8)
        return row[x] <= 1;
    const uint8_t* p = row + 3 * x;
    return (uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16)) == background;
}

// What the view showed of the overlay at its last paint: the part of the
// image, how, and the view's position and zoom then.
struct TShownOverlay {
    QRect rect;
    int mode = -1;
    QPoint position;
    QPoint zoom;
};

const char* const PainterProperty = "lumoraFloatingPainter";

} // namespace

QRect FloatingImageRect(const TMainImageForm& form)
{
    const TileRect& r = form.FloatRect;
    if (r.width() <= 0 || r.height() <= 0)
        return QRect();
    QRect rect(r.left, r.top, r.width(), r.height());
    if (form.iMainImage && form.iMainImage->Reflection && form.Reflection)
        rect = Hooks::Reflections().MirrorRect(form.Reflection, rect);
    return rect.width() > 0 && rect.height() > 0 ? rect : QRect();
}

void ShowFloatingImage(TMainImageForm& form)
{
    VQLayerImage* view = form.iMainImage;
    if (!view)
        return;
    if (!view->property(PainterProperty).toBool()) {
        // Drawn after the view's own output, onto the control only: the
        // screen cache never holds the overlay.
        view->setProperty(PainterProperty, true);
        auto shown = std::make_shared<TShownOverlay>();
        QPointer<TMainImageForm> owner(&form);
        TNotifyEvent previous = view->OnPaint;
        view->OnPaint = [previous, shown, owner](VQImage* sender) {
            if (previous)
                previous(sender);
            if (!owner || !owner->iMainImage)
                return;
            VQLayerImage& canvas = *owner->iMainImage;
            TShownOverlay now;
            now.mode = Hooks::Overview().FloatingShowMode();
            now.position = QPoint(canvas.PositionX, canvas.PositionY);
            now.zoom = QPoint(canvas.GetZoomIn(), canvas.GetZoomOut());
            if (!PaintFloatingImage(*owner, *canvas.GetCanvas()->image(), now.mode).isEmpty())
                now.rect = FloatingImageRect(*owner);
            const TShownOverlay before = *shown;
            *shown = now;
            // A scroll or zoom renders the whole view anew; otherwise what
            // was drawn before stays on the control where this paint did not
            // reach, and the next paint renders everything.
            if (!before.rect.isEmpty() && before.position == now.position && before.zoom == now.zoom
                && (before.rect != now.rect || before.mode != now.mode)) {
                canvas.ScreenDirty = true;
                canvas.Invalidate();
            }
        };
    }
    view->ScreenDirty = true;
    view->Invalidate();
}

QRect PaintFloatingImage(TMainImageForm& form, QImage& control, int mode)
{
    VQLayerImage* view = form.iMainImage;
    TUnionBitmap* piece = form.FloatImage.get();
    TUnionBitmap* layer = view ? view->CurrentBitmap : nullptr;
    if (!view || !piece || !layer || (mode != 0 && mode != 1 && mode != 2) || control.isNull()
        || control.format() != QImage::Format_RGB32 || (piece->BitsPerPixel != 8 && piece->BitsPerPixel != 24))
        return QRect();
    const QRect rect = FloatingImageRect(form);
    if (rect.isEmpty())
        return QRect();
    const int zoomIn = view->GetZoomIn(), zoomOut = view->GetZoomOut();
    if (zoomIn <= 0 || zoomOut <= 0)
        return QRect();
    const int px = view->PositionX, py = view->PositionY;
    auto screenX = [&](int x) { return floorDiv(int64_t(x - px) * zoomIn, zoomOut); };
    auto screenY = [&](int y) { return floorDiv(int64_t(y - py) * zoomIn, zoomOut); };
    // The overlay's columns and rows that lie on the canvas, on screen.
    const int right = std::min(rect.x() + std::min(rect.width(), piece->Width), view->GetCanvasWidth());
    const int bottom = std::min(rect.y() + std::min(rect.height(), piece->Height), view->GetCanvasHeight());
    const QRect area = QRect(QPoint(screenX(std::max(rect.x(), 0)), screenY(std::max(rect.y(), 0))),
        QPoint(screenX(right) - 1, screenY(bottom) - 1))
                           .intersected(control.rect());
    if (area.isEmpty())
        return QRect();

    std::vector<QRgb> palette(256, qRgb(0, 0, 0));
    if (piece->BitsPerPixel == 8) {
        RGBQUAD quads[256] {};
        piece->GetPalette(0, 256, quads);
        for (int i = 0; i < 256; ++i)
            palette[size_t(i)] = qRgb(quads[i].red, quads[i].green, quads[i].blue);
    }
    const bool gauze = mode == 2;
    if (!piece->BeginLineAccess())
        return QRect();
    const bool layerOpen = gauze && layer->BeginLineAccess();
    if (gauze && !layerOpen) {
        piece->EndLineAccess();
        return QRect();
    }
    const uint32_t background = form.BackgroundColorFor(24);
    // The image column under each screen column of the area, -1 off the piece.
    std::vector<int> columns(size_t(area.width()), -1);
    for (int cx = area.left(); cx <= area.right(); ++cx) {
        const int x = px + floorDiv(int64_t(cx) * zoomOut, zoomIn);
        if (x >= 0 && x < layer->Width && x - rect.x() >= 0 && x - rect.x() < piece->Width)
            columns[size_t(cx - area.left())] = x;
    }
    int rowOf = -1;
    const uint8_t* pieceRow = nullptr;
    const uint8_t* layerRow = nullptr;
    for (int cy = area.top(); cy <= area.bottom(); ++cy) {
        const int y = py + floorDiv(int64_t(cy) * zoomOut, zoomIn);
        const int j = y - rect.y();
        if (j < 0 || j >= piece->Height || y < 0 || y >= layer->Height)
            continue;
        if (y != rowOf) {
            rowOf = y;
            pieceRow = piece->ReadLine(j);
            layerRow = layerOpen ? layer->ReadLine(y) : nullptr;
        }
        if (!pieceRow || (gauze && !layerRow))
            continue;
        auto* out = reinterpret_cast<QRgb*>(control.scanLine(cy));
        for (int cx = area.left(); cx <= area.right(); ++cx) {
            const int x = columns[size_t(cx - area.left())];
            if (x < 0)
                continue;
            const int i = x - rect.x();
            // Gauze: the piece alone over background, a checkerboard of
            // piece and design over drawn pixels (the piece on odd cells).
            if (gauze && ((i + j) & 1) == 0 && !isBackground(*layer, layerRow, x, background))
                continue;
            out[cx] = pixelOf(*piece, pieceRow, i, palette);
        }
    }
    if (layerOpen)
        layer->EndLineAccess();
    piece->EndLineAccess();
    return area;
}
