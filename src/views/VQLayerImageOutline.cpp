// The marching outline of the selection: the region's border, one pixel
// wide inside the region, painted with the stripe pattern of the current
// phase. Every call moves the phase on, so the frame's one-second timer
// makes the outline march. The kit's own frame and the pattern brush draw
// the same border here.
#include "views/VQLayerImage.h"
#include "views/VQLayerImageDetail.h"

#include "platform/kit/KitRegion.h"

#include <algorithm>
#include <vector>

namespace {

// The region's pixels that have a neighbour (left, right, above or below)
// outside it.
QRegion borderOf(const QRegion& region)
{
    QRegion inner = region;
    for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
        inner &= region.translated(step);
    return region - inner;
}

// The region scaled by zoomIn / zoomOut and moved by (dx, dy); a rectangle
// that would shrink to nothing keeps one pixel. The scaled rectangles are
// joined in one pass over their rows (adding them one by one to a region
// costs time by the square of their number).
QRegion transformed(const QRegion& region, int zoomIn, int zoomOut, int dx, int dy)
{
    if (zoomIn == zoomOut)
        return region.translated(dx, dy);
    std::vector<QRect> scaled;
    scaled.reserve(size_t(region.rectCount()));
    for (const QRect& r : region) {
        const int left = int(int64_t(r.x()) * zoomIn / zoomOut);
        const int top = int(int64_t(r.y()) * zoomIn / zoomOut);
        const int right = std::max(left + 1, int(int64_t(r.x() + r.width()) * zoomIn / zoomOut));
        const int bottom = std::max(top + 1, int(int64_t(r.y() + r.height()) * zoomIn / zoomOut));
        scaled.emplace_back(left + dx, top + dy, right - left, bottom - top);
    }
    return kit::RegionFromRects(scaled);
}

bool patternWhite(const TSarvikBitmap* pattern, int phase, int x, int y)
{
    if (pattern && pattern->KitHandle.allocated)
        return (pattern->KitHandle.row(y & 7)[0] >> (7 - (x & 7))) & 1;
    return (x + y + phase) % 8 >= 4;
}

// The border painted with the phase's pattern (brush origin at the dc's
// (0, 0)), in runs of one colour. Returns the painted bounds.
QRect frameRegion(HDC dc, const QRegion& region, int phase)
{
    const QRegion border = borderOf(region) & QRect(0, 0, dc->width(), dc->height());
    const TSarvikBitmap* pattern = VQImage::FrameRgnPattern(phase);
    for (const QRect& r : border)
        for (int y = r.top(); y <= r.bottom(); ++y) {
            int x = r.left();
            while (x <= r.right()) {
                const bool white = patternWhite(pattern, phase, x, y);
                int end = x + 1;
                while (end <= r.right() && patternWhite(pattern, phase, end, y) == white)
                    ++end;
                gdi::FillSolidRect(*dc, QRect(x, y, end - x, 1), white ? ColorRefWhite : ColorRefBlack);
                x = end;
            }
        }
    return border.boundingRect();
}

} // namespace

void VQLayerImage::OutlineBitmapRgn(bool)
{
    if (!CurrentBitmap || !CurrentBitmap->RegionBitmap)
        return;
    TSarvikBitmap& carrier = *CurrentBitmap->RegionBitmap;
    if (carrier.Busy || !carrier.KitHandle.allocated || !kit::HasRegion(carrier.KitHandle))
        return;
    FramePhase = (FramePhase + 1) % 8;
    QRegion region;
    if (kit::GetRegionHandle(carrier.KitHandle, region) != kit::Success)
        return;
    const int zoomIn = GetZoomIn(), zoomOut = GetZoomOut();
    if (zoomIn < 1 || zoomOut < 1)
        return;
    // Only the part the control shows is outlined, with a margin wide
    // enough that the cut edge lies outside the control.
    const int margin = zoomOut / zoomIn + 2;
    const QRect shown(PositionX - margin, PositionY - margin,
        int(int64_t(width()) * zoomOut / zoomIn) + 2 * margin, int(int64_t(height()) * zoomOut / zoomIn) + 2 * margin);
    region = region.intersected(shown);
    const int dx = -int(int64_t(PositionX) * zoomIn / zoomOut);
    const int dy = -int(int64_t(PositionY) * zoomIn / zoomOut);
    const QRect painted = frameRegion(GetCanvas(), transformed(region, zoomIn, zoomOut, dx, dy), FramePhase);
    if (!painted.isEmpty()) {
        // Drawn over the control's pixels only: the next paint puts the
        // whole cache back.
        outputValid_ = false;
        showDirect(painted);
    }
}

void VQLayerImage::WAOutlineBitmapRgn(TSarvikBitmap& bitmap, bool)
{
    if (bitmap.Busy || !bitmap.KitHandle.allocated || !kit::HasRegion(bitmap.KitHandle))
        return;
    FramePhase = (FramePhase + 1) % 8;
    QRegion region;
    if (kit::GetRegionHandle(bitmap.KitHandle, region) != kit::Success)
        return;
    HDC dc = bitmap.GetDC();
    if (!dc)
        return;
    frameRegion(dc, region, FramePhase);
    bitmap.ReleaseDC(dc);
}

void VQLayerImage::WAOutlineBitmapRgn(TUnionBitmap&, bool)
{
    // A tiled bitmap would be copied whole into a temporary that carries no
    // region, so the outline would show nothing; nothing uses this form, and
    // drawing into the tiles would write the frame into the design. It is
    // left without effect.
}
