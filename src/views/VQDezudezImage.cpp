/*
 * Paints a bitmap on a control in one of three layouts: from the top left at a zoom of ZoomIn /
 * ZoomOut, repeated as tiles, or stretched to the control, each with or without a mask. The first
 * two compose picture, mask, grid and event drawing off screen and then copy the result to the
 * canvas, while stretching draws on the canvas directly. RectPaint and RectEditPaint refresh one
 * rectangle through the geometry of rectGeometry and pass it to showDirect. Zoomed painting works
 * in whole groups of ZoomOut source pixels, counted from the scroll position, so partial and full
 * paints line up.
 */
#include "views/VQDezudezImage.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitRegion.h"
#include "views/ViewPaintParts.h"

#include <algorithm>
#include <cstring>

// Geometry of one rectangle repaint: the source rectangle in bitmap pixels
// (relative to the scroll position) and where it lands on the control.
struct VQDezudezImage::Extent {
    // Add PositionX and PositionY to Left and Top to get bitmap coordinates. The values are meant
    // for use only when rectGeometry returns true.
    int Left = 0, Top = 0, Width = 0, Height = 0;  // relative to (px, py)
    int X = 0, Y = 0, DstWidth = 0, DstHeight = 0;  // control pixels
};

namespace {

// Cuts a length to whole groups of zoomOut pixels, so 103 at zoomOut 4 becomes 100 and scales to
// exactly 25 screen pixels.
int lowerToMultiple(int v, int zoomOut)
{
    return zoomOut > 1 ? v - v % zoomOut : v;
}

int wrapped(int v, int side)
{
    if (side <= 0)
        return v;
    // The remainder takes the sign of v in C++, so -3 with side 10 gives -3 here and 7 after the
    // correction.
    const int m = v % side;
    return m < 0 ? m + side : m;
}

// An off-screen picture with its context.
struct MemoryPicture {
    MemoryPicture(int width, int height) : Image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32), Dc(Image)
    {
        Dc.setStretchMode(gdi::COLORONCOLOR);
    }
    // Image must stay declared before Dc: members are built in declaration order, and Dc is built
    // on Image.
    QImage Image;
    gdi::DeviceContext Dc;
};

// True-colour picture into a true-colour target: whole rows of copies by
// memcpy. False for any other pair, which the blits handle.
bool repeatRows(gdi::DeviceContext& dc, int x, int y, int width, int height, const gdi::DeviceContext& src,
    int tileW, int tileH, int startX, int startY)
{
    QImage* target = dc.image();
    const QImage* tile = src.image();
    const auto trueColour = [](const QImage* image) {
        return image && (image->format() == QImage::Format_RGB32 || image->format() == QImage::Format_ARGB32);
    };
    // Copying memory knows nothing of clipping, so a target with a clip rectangle is left to the
    // blits. The tile picture must also be at least tileW by tileH, or the rows would be read past
    // their end.
    if (!trueColour(target) || !trueColour(tile) || tile->format() != target->format() || !dc.clipRect().isEmpty()
        || tile->width() < tileW || tile->height() < tileH)
        return false;
    const QRect area = QRect(x, y, width, height) & target->rect();
    // Nothing of the area lies on the target, which counts as done, so the caller does not go on
    // to the blits.
    if (area.isEmpty())
        return true;
    // Columns cut off at the left still count towards the tile's phase. With x = -5, tileW 4 and
    // startX 0, skipX is 5 and the first visible column is tile column 1.
    const int skipX = area.left() - x;
    for (int row = area.top(); row <= area.bottom(); ++row) {
        const auto* source = reinterpret_cast<const QRgb*>(tile->constScanLine((startY + row - y) % tileH));
        auto* out = reinterpret_cast<QRgb*>(target->scanLine(row)) + area.left();
        int column = (startX + skipX) % tileW;
        for (int done = 0; done < area.width();) {
            // Only the first piece can start inside the tile: with tileW 4, column 1 and a width
            // of 10 the pieces are 3, 4 and 3.
            const int piece = std::min(tileW - column, area.width() - done);
            std::memcpy(out + done, source + column, size_t(piece) * sizeof(QRgb));
            done += piece;
            column = 0;
        }
    }
    return true;
}

} // namespace

VQDezudezImage::VQDezudezImage(QWidget* parent) : VQImage(parent), owned_(std::make_unique<TSarvikBitmap>())
{
    // Bitmap is a plain pointer to the object that owned_ keeps alive.
    Bitmap = owned_.get();
    owned_->OnChange = [this] { PropertyChange(); };
}

VQDezudezImage::~VQDezudezImage()
{
    // The callback captures this, so it is unhooked before the object goes. Clearing Bitmap keeps
    // the base destructor from seeing a pointer to a bitmap that owned_ has already deleted.
    owned_->OnChange = nullptr;
    Bitmap = nullptr;
}

kit::KitBitmap* VQDezudezImage::kitHandle() const
{
    return HasPixels(*owned_) ? &owned_->KitHandle : nullptr;
}

kit::KitBitmap* VQDezudezImage::maskHandle() const
{
    return Mask && Mask->Width > 0 && Mask->Height > 0 ? Mask->GetHandle() : nullptr;
}

void VQDezudezImage::SetBorderColor(uint32_t value)
{
    if (value == BorderColor)
        return;
    BorderColor = value;
    repaintNow();
}

void VQDezudezImage::SetRepeat(bool value)
{
    if (value == Repeat)
        return;
    Repeat = value;
    repaintNow();
}

void VQDezudezImage::SetStretch(bool value)
{
    if (value == Stretch)
        return;
    Stretch = value;
    repaintNow();
}

bool VQDezudezImage::PositionChange()
{
    return true;
}

void VQDezudezImage::PropertyChange()
{
    Invalidate();
}

void VQDezudezImage::Paint()
{
    kit::KitBitmap* kit = kitHandle();
    if (!kit || width() <= 0 || height() <= 0)
        return;
    // Stretch wins over Repeat when both are set, with or without a mask.
    if (MaskEnabled) {
        if (Stretch)
            PaintStretchMask(*kit);
        else if (Repeat)
            PaintRepeatTopMask(*kit);
        else
            PaintTopMask(*kit);
        return;
    }
    if (Stretch)
        PaintStretch(*kit);
    else if (Repeat)
        PaintRepeatTop(*kit);
    else
        PaintTop(*kit);
}

void VQDezudezImage::PaintTop(kit::KitBitmap& kit)
{
    paintTop(kit, false);
}

void VQDezudezImage::PaintTopMask(kit::KitBitmap& kit)
{
    // With the mask enabled but no usable mask, nothing is painted at all, not even the background
    // colour.
    if (maskHandle())
        paintTop(kit, true);
}

void VQDezudezImage::PaintRepeatTop(kit::KitBitmap& kit)
{
    paintRepeat(kit, false);
}

void VQDezudezImage::PaintRepeatTopMask(kit::KitBitmap& kit)
{
    if (maskHandle())
        paintRepeat(kit, true);
}

void VQDezudezImage::PaintStretch(kit::KitBitmap& kit)
{
    paintStretch(kit, false);
}

void VQDezudezImage::PaintStretchMask(kit::KitBitmap& kit)
{
    if (maskHandle())
        paintStretch(kit, true);
}

void VQDezudezImage::commonSetUp()
{
    // paintTop, paintRepeat, rectGeometry and OutlineBitmapRgn read ZoomIn and ZoomOut only after
    // this call, so it has to stay ahead of those reads.
    if (ParentImage) {
        Grid = ParentImage->Grid;
        GetZoomIn();
        GetZoomOut();
    }
}

QPointF VQDezudezImage::gridOrigin(double x, double y)
{
    if (!ParentImage)
        return QPointF(x, y);
    // The parent's grid continues under this view.
    GridColor = ParentImage->GridColor;
    GridGapX = ParentImage->GridGapX;
    GridGapY = ParentImage->GridGapY;
    GridMark = ParentImage->GridMark;
    GridMarkColor = ParentImage->GridMarkColor;
    // The distance between the two controls is in screen pixels and is turned into bitmap pixels
    // before the parent's scroll position is added. A view 40 pixels to the right at ZoomIn 2,
    // ZoomOut 1 starts 20 bitmap pixels further on.
    const int ox = int(int64_t(this->x() - ParentImage->x()) * ZoomOut / ZoomIn) + ParentImage->PositionX;
    const int oy = int(int64_t(this->y() - ParentImage->y()) * ZoomOut / ZoomIn) + ParentImage->PositionY;
    // x - PositionX is how far into the view the painted piece begins, which is 0 for a full paint
    // and can be more for RectPaint.
    return QPointF(ox + (x - PositionX), oy + (y - PositionY));
}

void VQDezudezImage::drawGrid(HDC dc, int w, int h, double x, double y, const uint32_t* border)
{
    if (!Grid)
        return;
    // gridOrigin also copies the parent's grid look into this view's fields, so it must run before
    // look is filled from them.
    const QPointF origin = gridOrigin(x, y);
    const viewpaint::GridLook look {GridGapX, GridGapY, GridMark, GridColor, GridMarkColor};
    viewpaint::DrawGrid(dc, w, h, origin.x(), origin.y(), ZoomIn, ZoomOut, look, border);
}

void VQDezudezImage::paintTop(kit::KitBitmap& kit, bool masked)
{
    commonSetUp();
    const int zi = ZoomIn, zo = ZoomOut;
    if (zi < 1 || zo < 1)
        return;
    const int px = PositionX, py = PositionY;
    // Takes what fits the control or what is left of the bitmap after px, whichever is less. With
    // width 105, zoom 1 / 4, a bitmap 300 wide and px 10, that is min(420, 290) = 290, cut to 288,
    // and 72 screen pixels.
    const int srcW = lowerToMultiple(std::min(int(int64_t(width()) * zo / zi), kit.width - px), zo);
    const int srcH = lowerToMultiple(std::min(int(int64_t(height()) * zo / zi), kit.height - py), zo);
    // A position beyond the bitmap's edge makes srcW negative. With the clamp to 0 the two fills
    // below cover the whole control before the early return.
    const int dstW = std::max(0, int(int64_t(srcW) * zi / zo));
    const int dstH = std::max(0, int(int64_t(srcH) * zi / zo));
    HDC dc = GetCanvas();
    // The right strip is only as high as the picture and the bottom strip spans the full width, so
    // together they cover the rest without overlapping.
    if (dstW < width())
        gdi::FillSolidRect(*dc, QRect(dstW, 0, width() - dstW, dstH), Color);
    if (dstH < height())
        gdi::FillSolidRect(*dc, QRect(0, dstH, width(), height() - dstH), Color);
    if (dstW <= 0 || dstH <= 0)
        return;
    MemoryPicture memory(dstW, dstH);
    const gdi::DeviceContext source(kit);
    gdi::StretchBlt(memory.Dc, 0, 0, dstW, dstH, source, px, py, srcW, srcH, gdi::SRCCOPY);
    if (masked)
        Mask->StretchPaint(&memory.Dc, 0, 0, dstW, dstH, px, py, srcW, srcH, gdi::SRCINVERT);
    drawGrid(&memory.Dc, dstW, dstH, px, py, nullptr);
    if (OnPaintZoom)
        OnPaintZoom(this, &memory.Dc);
    if (OnPaintRange)
        OnPaintRange(this, &memory.Dc, false, 0, 0);
    gdi::BitBlt(*dc, 0, 0, dstW, dstH, memory.Dc, 0, 0, gdi::SRCCOPY);
    // OnPaint gets no context and comes after the copy, so whatever it puts on the canvas is not
    // overwritten by the picture.
    if (OnPaint)
        OnPaint(this);
}

void VQDezudezImage::paintRepeat(kit::KitBitmap& kit, bool masked)
{
    commonSetUp();
    const int zi = ZoomIn, zo = ZoomOut;
    if (zi < 1 || zo < 1)
        return;
    const int px = PositionX, py = PositionY;
    const int vw = lowerToMultiple(int(int64_t(width()) * zo / zi), zo);
    const int vh = lowerToMultiple(int(int64_t(height()) * zo / zi), zo);
    // The tile is the part of the bitmap from the scroll position to its edge, not the whole
    // bitmap. At zoom 1 with a control 100 wide, a bitmap 40 wide and px 10, it is 30 wide and
    // lands at 0, 30, 60 and 90, the last one cut to 10.
    const int srcW = lowerToMultiple(std::min(vw, kit.width - px), zo);
    const int srcH = lowerToMultiple(std::min(vh, kit.height - py), zo);
    const int viewW = int(int64_t(vw) * zi / zo), viewH = int(int64_t(vh) * zi / zo);
    const int tileW = int(int64_t(srcW) * zi / zo), tileH = int(int64_t(srcH) * zi / zo);
    HDC dc = GetCanvas();
    // The view is a whole number of bitmap pixels, which may fall short of the control: width 105
    // at ZoomIn 4 gives 26 pixels, so 104 columns, and one column is filled with Color.
    if (viewW < width())
        gdi::FillSolidRect(*dc, QRect(viewW, 0, width() - viewW, viewH), Color);
    if (viewH < height())
        gdi::FillSolidRect(*dc, QRect(0, viewH, width(), height() - viewH), Color);
    if (tileW <= 0 || tileH <= 0)
        return;
    MemoryPicture tile(tileW, tileH);
    const gdi::DeviceContext source(kit);
    gdi::StretchBlt(tile.Dc, 0, 0, tileW, tileH, source, px, py, srcW, srcH, gdi::SRCCOPY);
    if (masked)
        Mask->StretchPaint(&tile.Dc, 0, 0, tileW, tileH, px, py, srcW, srcH, gdi::SRCINVERT);
    // Grid and event drawing go into the single tile, so they are repeated with it, and handlers
    // work in the tile's coordinates.
    drawGrid(&tile.Dc, tileW, tileH, px, py, &BorderColor);
    if (OnPaintZoom)
        OnPaintZoom(this, &tile.Dc);
    if (OnPaintRange)
        OnPaintRange(this, &tile.Dc, false, 0, 0);
    RepeatBitBlt(dc, 0, 0, viewW, viewH, &tile.Dc, tileW, tileH, 0, 0);
    if (OnPaint)
        OnPaint(this);
}

void VQDezudezImage::RepeatBitBlt(HDC dc, int x, int y, int width, int height, HDC src, int tileW, int tileH,
    int startX, int startY)
{
    // A start outside the tile would make the first piece zero or negative, and the loops below
    // would not move forward.
    if (!dc || !src || tileW <= 0 || tileH <= 0 || width <= 0 || height <= 0 || startX < 0 || startY < 0
        || startX >= tileW || startY >= tileH)
        return;
    // The control's canvas is already an off-screen buffer, so the copies go
    // straight into the target: nothing half drawn reaches the screen.
    if (repeatRows(*dc, x, y, width, height, *src, tileW, tileH, startX, startY))
        return;
    int row = 0, sourceRow = startY;
    while (row < height) {
        // Same division as in repeatRows, done by blits. With tileW 8, startX 5 and a width of 20
        // the pieces are 3, 8, 8 and 1.
        const int band = std::min(tileH - sourceRow, height - row);
        int column = 0, sourceColumn = startX;
        while (column < width) {
            const int piece = std::min(tileW - sourceColumn, width - column);
            gdi::BitBlt(*dc, x + column, y + row, piece, band, *src, sourceColumn, sourceRow, gdi::SRCCOPY);
            column += piece;
            sourceColumn = 0;
        }
        row += band;
        sourceRow = 0;
    }
}

void VQDezudezImage::paintStretch(kit::KitBitmap& kit, bool masked)
{
    HDC dc = GetCanvas();
    const gdi::DeviceContext source(kit);
    dc->setStretchMode(gdi::COLORONCOLOR);
    // Scroll position, zoom and grid play no part here: the whole bitmap fills the control. The
    // mask below is scaled from its own size, so it need not match the bitmap's.
    gdi::StretchBlt(*dc, 0, 0, width(), height(), source, 0, 0, kit.width, kit.height, gdi::SRCCOPY);
    if (masked)
        Mask->StretchPaint(dc, 0, 0, width(), height(), 0, 0, Mask->Width, Mask->Height, gdi::SRCINVERT);
    if (OnPaint)
        OnPaint(this);
}

bool VQDezudezImage::rectGeometry(const TileRect& rect, Extent& out)
{
    kit::KitBitmap* kit = kitHandle();
    if (!kit || (MaskEnabled && !maskHandle()))
        return false;
    if (rect.left >= kit->width || rect.right < PositionX || rect.top >= kit->height || rect.bottom < PositionY)
        return false;
    commonSetUp();
    const int zi = ZoomIn, zo = ZoomOut;
    if (zi < 1 || zo < 1)
        return false;
    const int px = PositionX, py = PositionY;
    const int visW = std::min(kit->width - px, int(int64_t(width()) * zo / zi));
    const int visH = std::min(kit->height - py, int(int64_t(height()) * zo / zi));
    // Edges are taken relative to the scroll position, limited to the visible part and cut to
    // groups of zo, as paintTop groups them. With zo 4, zi 1 and px 0, a rectangle from 5 to 14
    // gives l = 4 and r = 12, so X is 1 and DstWidth 2.
    const int l = lowerToMultiple(std::max(0, rect.left - px), zo);
    const int t = lowerToMultiple(std::max(0, rect.top - py), zo);
    const int r = lowerToMultiple(std::min(rect.right - px, visW), zo);
    const int b = lowerToMultiple(std::min(rect.bottom - py, visH), zo);
    out.Left = l;
    out.Top = t;
    out.Width = r - l;
    out.Height = b - t;
    out.X = int(int64_t(l) * zi / zo);
    out.Y = int(int64_t(t) * zi / zo);
    out.DstWidth = int(int64_t(out.Width) * zi / zo);
    out.DstHeight = int(int64_t(out.Height) * zi / zo);
    // Also rejects rectangles that only touch the view, which pass the first test but end with a
    // width or height of 0 or less.
    return out.Width > 0 && out.Height > 0 && out.DstWidth > 0 && out.DstHeight > 0;
}

void VQDezudezImage::RectPaint(const TileRect& rect)
{
    Extent e;
    if (!rectGeometry(rect, e))
        return;
    const int sx = PositionX + e.Left, sy = PositionY + e.Top;
    MemoryPicture memory(e.DstWidth, e.DstHeight);
    const gdi::DeviceContext source(*kitHandle());
    gdi::StretchBlt(memory.Dc, 0, 0, e.DstWidth, e.DstHeight, source, sx, sy, e.Width, e.Height, gdi::SRCCOPY);
    if (MaskEnabled)
        Mask->StretchPaint(&memory.Dc, 0, 0, e.DstWidth, e.DstHeight, sx, sy, e.Width, e.Height, gdi::SRCINVERT);
    drawGrid(&memory.Dc, e.DstWidth, e.DstHeight, sx, sy, nullptr);
    // The true flag and the rectangle's corner set this call apart from a full paint, which passes
    // false, 0, 0.
    if (OnPaintRange)
        OnPaintRange(this, &memory.Dc, true, rect.left, rect.top);
    // The canvas is an off-screen buffer, so the part is written there first and then handed to
    // showDirect.
    gdi::BitBlt(*GetCanvas(), e.X, e.Y, e.DstWidth, e.DstHeight, memory.Dc, 0, 0, gdi::SRCCOPY);
    showDirect(QRect(e.X, e.Y, e.DstWidth, e.DstHeight));
}

void VQDezudezImage::RectEditPaint(const TileRect& rect, const TRectEditPaintEvent& callback, void* data)
{
    Extent e;
    if (!rectGeometry(rect, e))
        return;
    const int sx = PositionX + e.Left, sy = PositionY + e.Top;
    MemoryPicture plain(e.Width, e.Height);
    const gdi::DeviceContext source(*kitHandle());
    gdi::BitBlt(plain.Dc, 0, 0, e.Width, e.Height, source, sx, sy, gdi::SRCCOPY);
    if (MaskEnabled)
        Mask->BitBltDC(&plain.Dc, 0, 0, e.Width, e.Height, sx, sy, gdi::SRCINVERT, 0);
    // The callback draws on an unzoomed copy, so its drawing is scaled with the picture and the
    // bitmap itself stays unchanged. sx and sy tell it which bitmap pixel the copy's top left
    // corner is.
    if (callback)
        callback(&plain.Dc, sx, sy, data);
    MemoryPicture zoomed(e.DstWidth, e.DstHeight);
    gdi::StretchBlt(zoomed.Dc, 0, 0, e.DstWidth, e.DstHeight, plain.Dc, 0, 0, e.Width, e.Height, gdi::SRCCOPY);
    drawGrid(&zoomed.Dc, e.DstWidth, e.DstHeight, sx, sy, nullptr);
    if (OnPaintRange)
        OnPaintRange(this, &zoomed.Dc, true, rect.left, rect.top);
    gdi::BitBlt(*GetCanvas(), e.X, e.Y, e.DstWidth, e.DstHeight, zoomed.Dc, 0, 0, gdi::SRCCOPY);
    showDirect(QRect(e.X, e.Y, e.DstWidth, e.DstHeight));
}

void VQDezudezImage::PaintImageEdit(const TViewEditPaintEvent& callback)
{
    kit::KitBitmap* kit = kitHandle();
    if (!kit || ZoomIn < 1 || ZoomOut < 1)
        return;
    const int zi = ZoomIn, zo = ZoomOut;
    const int srcW = lowerToMultiple(std::min(int(int64_t(width()) * zo / zi), kit->width - PositionX), zo);
    const int srcH = lowerToMultiple(std::min(int(int64_t(height()) * zo / zi), kit->height - PositionY), zo);
    const int w = int(int64_t(srcW) * zi / zo), h = int(int64_t(srcH) * zi / zo);
    if (w <= 0 || h <= 0)
        return;
    HDC dc = GetCanvas();
    MemoryPicture copy(w, h);
    // Starts from what the canvas already shows instead of painting the bitmap again. The callback
    // works on the copy, so half-finished drawing does not reach the canvas.
    gdi::BitBlt(copy.Dc, 0, 0, w, h, *dc, 0, 0, gdi::SRCCOPY);
    if (callback)
        callback(this, &copy.Dc);
    gdi::BitBlt(*dc, 0, 0, w, h, copy.Dc, 0, 0, gdi::SRCCOPY);
    showDirect(QRect(0, 0, w, h));
}

void VQDezudezImage::FullViewPaint(HDC dc, int zoomIn, int zoomOut)
{
    kit::KitBitmap* kit = kitHandle();
    if (!dc || !kit || zoomIn < 1 || zoomOut < 1)
        return;
    const int dstW = int(int64_t(zoomIn) * kit->width / zoomOut);
    const int dstH = int(int64_t(zoomIn) * kit->height / zoomOut);
    // The source size is worked back from the rounded screen size to keep the ratio exact: a width
    // of 10 at zoom 1 / 3 gives dstW 3 and srcW 9, leaving out the last column.
    const int srcW = int(int64_t(zoomOut) * dstW / zoomIn);
    const int srcH = int(int64_t(zoomOut) * dstH / zoomIn);
    const gdi::DeviceContext source(*kit);
    // The context belongs to the caller, so its stretch mode is put back afterwards.
    const int mode = dc->stretchMode();
    dc->setStretchMode(gdi::COLORONCOLOR);
    gdi::StretchBlt(*dc, 0, 0, dstW, dstH, source, 0, 0, srcW, srcH, gdi::SRCCOPY);
    dc->setStretchMode(mode);
}

int VQDezudezImage::OutlineBitmapRgn(bool)
{
    kit::KitBitmap* kit = kitHandle();
    if (!kit || owned_->Busy || !kit::HasRegion(*kit))
        return 0;
    commonSetUp();
    const int zi = ZoomIn, zo = ZoomOut;
    if (zi < 1 || zo < 1)
        return 0;
    // The phase runs through 0 to 7, one step per call, so repeated calls make the outline's
    // pattern move.
    FramePhase = (FramePhase + 1) % 8;
    QRegion region;
    if (kit::GetRegionHandle(*kit, region) != kit::Success || region.isEmpty())
        return 0;
    // Moves the scaled region by the scroll position: PositionX 10 at ZoomIn 2, ZoomOut 1 gives dx
    // = -20.
    const int dx = int(int64_t(zi) * -PositionX / zo), dy = int(int64_t(zi) * -PositionY / zo);
    const QRect painted =
        viewpaint::FrameRegion(GetCanvas(), viewpaint::ScaledRegion(region, zi, zo, dx, dy), FramePhase);
    if (painted.isEmpty())
        return 0;
    showDirect(painted);
    return 1;
}

int VQDezudezImage::BitmapToCanvasX(int x)
{
    return int(int64_t(GetZoomIn()) * (x - PositionX) / GetZoomOut());
}

int VQDezudezImage::BitmapToCanvasY(int y)
{
    return int(int64_t(GetZoomIn()) * (y - PositionY) / GetZoomOut());
}

int VQDezudezImage::RectBitmapToRectCanvasX(int x, int left)
{
    // Measures from the start of a partly painted rectangle, which is its left edge or the scroll
    // position, whichever is further right. With PositionX 10, left 14, x 16 and ZoomIn 2 the
    // result is 4, where BitmapToCanvasX gives 12.
    return int(int64_t(GetZoomIn()) * (x - std::max(PositionX, left)) / GetZoomOut());
}

int VQDezudezImage::RectBitmapToRectCanvasY(int y, int top)
{
    return int(int64_t(GetZoomIn()) * (y - std::max(PositionY, top)) / GetZoomOut());
}

int VQDezudezImage::CanvasToBitmapX(int x)
{
    // The minimum of 1 guards the division while no zoom is set. Without Repeat the result is not
    // limited to the bitmap.
    const int v = int(int64_t(x) * ZoomOut / std::max(ZoomIn, 1)) + PositionX;
    return Repeat ? wrapped(v, owned_->Width) : v;
}

int VQDezudezImage::CanvasToBitmapY(int y)
{
    const int v = int(int64_t(y) * ZoomOut / std::max(ZoomIn, 1)) + PositionY;
    return Repeat ? wrapped(v, owned_->Height) : v;
}

QPoint VQDezudezImage::MapMouse(int x, int y)
{
    // Control coordinates come back unchanged when the transfer is off or there is no picture to
    // map onto.
    if (!CoordinationTransfer || !kitHandle())
        return QPoint(x, y);
    return QPoint(CanvasToBitmapX(x), CanvasToBitmapY(y));
}

