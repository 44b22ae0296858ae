/*
 * Shows a bitmap it owns at a zoom of ZoomIn over ZoomOut, laid out from the top or, when the
 * bitmap is flipped, from the bottom. A change to the bitmap reaches PropertyChange, which has
 * PositionChange recompute OffsetY and SourceY before asking for a repaint; Paint then picks a
 * variant that ends in paint. The outline and the vertical coordinate conversions use the same
 * OffsetY and SourceY, so PositionChange must have run before them.
 */
#include "views/VQSelectImage.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitRegion.h"
#include "views/ViewPaintParts.h"

#include <QResizeEvent>
#include <algorithm>

namespace {

// Rounds down to a multiple of zoomOut so that each target pixel stands for a full group of source
// pixels: 603 at 1:4 becomes 600, shown as 150.
int selectLowered(int v, int zoomOut)
{
    return zoomOut > 1 ? v - v % zoomOut : v;
}

void invertSpan(QImage& image, QRect r)
{
    r &= image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            row[x] ^= 0x00FFFFFFu;
    }
}

} // namespace

VQSelectImage::VQSelectImage(QWidget* parent) : VQImage(parent), owned_(std::make_unique<TSarvikBitmap>())
{
    Bitmap = owned_.get();
    owned_->OnChange = [this] { PropertyChange(); };
}

VQSelectImage::~VQSelectImage()
{
    // The callback captures this and Bitmap points at what owned_ holds, so both are cut before
    // owned_ is destroyed.
    owned_->OnChange = nullptr;
    Bitmap = nullptr;
}

kit::KitBitmap* VQSelectImage::kitHandle() const
{
    return HasPixels(*owned_) ? &owned_->KitHandle : nullptr;
}

bool VQSelectImage::maskReady() const
{
    return Mask && Mask->Width > 0 && Mask->Height > 0 && Mask->GetHandle();
}

void VQSelectImage::SetColorEnable(bool value)
{
    if (value == ColorEnable)
        return;
    ColorEnable = value;
    repaintNow();
}

bool VQSelectImage::PositionChange()
{
    kit::KitBitmap* kit = kitHandle();
    if (!kit || ZoomIn < 1 || ZoomOut < 1)
        return false;
    const int zi = ZoomIn, zo = ZoomOut;
    // The number of bitmap rows that fit. For a flipped bitmap PositionY counts from the bottom:
    // with height 300 at zoom 1, 500 rows and PositionY 50, SourceY is 150; with only 200 rows the
    // picture sits at the bottom, with OffsetY 100 and SourceY 0.
    const int vh = int(int64_t(height()) * zo / zi);
    int offset = 0, source = PositionY;
    if (owned_->Flipped && vh > kit->height) {
        offset = height() - int(int64_t(kit->height) * zi / zo);
        source = 0;
    } else if (owned_->Flipped) {
        offset = zi > 1 ? height() - int(int64_t(vh) * zi / zo) : 0;
        source = kit->height - PositionY - vh;
    }
    if (offset == OffsetY && source == SourceY)
        return false;
    OffsetY = offset;
    SourceY = source;
    return true;
}

void VQSelectImage::PropertyChange()
{
    if (PositionChange() && OnPositionChange)
        OnPositionChange(this);
    Invalidate();
}

void VQSelectImage::resizeEvent(QResizeEvent* event)
{
    VQImage::resizeEvent(event);
    PositionChange();
}

void VQSelectImage::Paint()
{
    kit::KitBitmap* kit = kitHandle();
    if (!kit || width() <= 0 || height() <= 0)
        return;
    const bool flipped = owned_->Flipped != 0;
    if (MaskEnabled) {
        if (flipped)
            PaintBottomMask(*kit);
        else
            PaintTopMask(*kit);
    } else if (flipped) {
        PaintBottom(*kit);
    } else {
        PaintTop(*kit);
    }
}

void VQSelectImage::PaintTop(kit::KitBitmap& kit)
{
    paint(kit, false, false);
}

// Without a usable Mask nothing is drawn, not even the plain picture.
void VQSelectImage::PaintTopMask(kit::KitBitmap& kit)
{
    if (maskReady())
        paint(kit, false, true);
}

void VQSelectImage::PaintBottom(kit::KitBitmap& kit)
{
    paint(kit, true, false);
}

void VQSelectImage::PaintBottomMask(kit::KitBitmap& kit)
{
    if (maskReady())
        paint(kit, true, true);
}

// The pixel where the two lines meet is inverted twice and so keeps its colour.
void VQSelectImage::InvertCrossLine(HDC dc, const QPoint& at, int w, int h)
{
    if (!dc || !dc->image())
        return;
    QImage& image = *dc->image();
    invertSpan(image, QRect(at.x(), 0, 1, h));
    invertSpan(image, QRect(0, at.y(), w, 1));
}

void VQSelectImage::paint(kit::KitBitmap& kit, bool bottom, bool masked)
{
    if (ParentImage) {
        Grid = ParentImage->Grid;
        GetZoomIn();
        GetZoomOut();
    }
    const int zi = ZoomIn, zo = ZoomOut;
    if (zi < 1 || zo < 1)
        return;
    const int px = PositionX, sy = SourceY;
    const int srcW = selectLowered(std::min(int(int64_t(width()) * zo / zi), kit.width - px), zo);
    const int srcH = selectLowered(std::min(int(int64_t(height()) * zo / zi), kit.height - sy), zo);
    const int dstW = std::max(0, int(int64_t(srcW) * zi / zo));
    const int dstH = std::max(0, int(int64_t(srcH) * zi / zo));
    HDC dc = GetCanvas();
    // The free area is filled before the empty-size return below, so a view scrolled past the
    // bitmap still gets its background.
    if (ColorEnable && !bottom) {
        if (dstW < width())
            gdi::FillSolidRect(*dc, QRect(dstW, 0, width() - dstW, dstH), Color);
        if (dstH < height())
            gdi::FillSolidRect(*dc, QRect(0, dstH, width(), height() - dstH), Color);
    } else if (ColorEnable) {
        // The free area lies right of and above the picture.
        if (dstW < width())
            gdi::FillSolidRect(*dc, QRect(dstW, height() - dstH, width() - dstW, dstH), Color);
        if (dstH < height())
            gdi::FillSolidRect(*dc, QRect(0, 0, width(), height() - dstH), Color);
    }
    if (dstW <= 0 || dstH <= 0)
        return;
    QImage memoryImage(dstW, dstH, QImage::Format_RGB32);
    gdi::DeviceContext memory(memoryImage);
    memory.setStretchMode(gdi::COLORONCOLOR);
    const gdi::DeviceContext source(kit);
    // The picture is composed in memory and reaches the canvas in one blit. Order matters: the
    // mask is XORed onto the bare picture, the grid goes over both, and the cross lines come last
    // to invert what is there.
    gdi::StretchBlt(memory, 0, 0, dstW, dstH, source, px, sy, srcW, srcH, gdi::SRCCOPY);
    if (masked)
        Mask->StretchPaint(&memory, 0, 0, dstW, dstH, px, sy, srcW, srcH, gdi::SRCINVERT);
    if (Grid) {
        const viewpaint::GridLook look {GridGapX, GridGapY, GridMark, GridColor, GridMarkColor};
        // The bottom grid needs the number of rows hidden below the view: 500 rows with 300 shown
        // from row 150 leave 50.
        if (bottom)
            viewpaint::DrawGridFromBottom(&memory, dstW, dstH, px, (kit.height - srcH) - sy, zi, zo, look);
        else
            viewpaint::DrawGrid(&memory, dstW, dstH, px, sy, zi, zo, look);
    }
    if (OnPaintZoom)
        OnPaintZoom(this, &memory);
    if (!bottom && CrossLineActive && CrossLine)
        InvertCrossLine(&memory, CrossPos, dstW, dstH);
    gdi::BitBlt(*dc, 0, bottom ? OffsetY : 0, dstW, dstH, memory, 0, 0, gdi::SRCCOPY);
    if (OnPaint)
        OnPaint(this);
}

int VQSelectImage::OutlineBitmapRgn()
{
    kit::KitBitmap* kit = kitHandle();
    if (!kit || owned_->Busy || !kit::HasRegion(*kit))
        return 0;
    const int zi = GetZoomIn(), zo = GetZoomOut();
    if (zi < 1 || zo < 1)
        return 0;
    // Runs through 0 to 7, so successive calls draw the frame at a different phase.
    FramePhase = (FramePhase + 1) % 8;
    QRegion region;
    if (kit::GetRegionHandle(*kit, region) != kit::Success || region.isEmpty())
        return 0;
    const int dx = int(int64_t(zi) * -PositionX / zo);
    int dy = OffsetY - int(int64_t(SourceY - 1) * zi / zo);
    // With SourceY 10, OffsetY 0 and zoom 4 this turns -36 into -40, the canvas position of bitmap
    // row 0; at zoom 1 dy stays at -9.
    if (zi >= 2)
        dy -= zi;
    const QRect painted =
        viewpaint::FrameRegion(GetCanvas(), viewpaint::ScaledRegion(region, zi, zo, dx, dy), FramePhase);
    if (painted.isEmpty())
        return 0;
    showDirect(painted);
    return 1;
}

int VQSelectImage::BitmapToCanvasX(int x)
{
    return int(int64_t(GetZoomIn()) * (x - PositionX) / GetZoomOut());
}

int VQSelectImage::BitmapToCanvasY(int y)
{
    return int(int64_t(GetZoomIn()) * (y - SourceY) / GetZoomOut()) + OffsetY;
}

int VQSelectImage::CanvasToBitmapX(int x)
{
    // The division truncates, so a magnified pixel's whole width maps to one bitmap column: at
    // zoom 4 and PositionX 100, canvas 12 to 15 give 103. The lower bound of 1 prevents a division
    // by zero.
    return int(int64_t(x) * ZoomOut / std::max(ZoomIn, 1)) + PositionX;
}

int VQSelectImage::CanvasToBitmapY(int y)
{
    return int(int64_t(y - OffsetY) * ZoomOut / std::max(ZoomIn, 1)) + SourceY;
}

QPoint VQSelectImage::MapMouse(int x, int y)
{
    if (!CoordinationTransfer || !kitHandle())
        return QPoint(x, y);
    return QPoint(CanvasToBitmapX(x), CanvasToBitmapY(y));
}

