// The marching outline of the selection: the region's border, one pixel
// wide inside the region, painted with the stripe pattern of the current
// phase. Every call moves the phase on, so the frame's one-second timer
// makes the outline march. The kit's own frame and the pattern brush draw
// the same border here.
#include "views/VQLayerImage.h"
#include "views/VQLayerImageDetail.h"

#include "platform/kit/KitRegion.h"
#include "views/ViewPaintParts.h"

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
    const QRect painted =
        viewpaint::FrameRegion(GetCanvas(), viewpaint::ScaledRegion(region, zoomIn, zoomOut, dx, dy), FramePhase);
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
    viewpaint::FrameRegion(dc, region, FramePhase);
    bitmap.ReleaseDC(dc);
}

void VQLayerImage::WAOutlineBitmapRgn(TUnionBitmap&, bool)
{
    // A tiled bitmap would be copied whole into a temporary that carries no
    // region, so the outline would show nothing; nothing uses this form, and
    // drawing into the tiles would write the frame into the design. It is
    // left without effect.
}
