// Pieces the whole-bitmap views (dezudez and select) share: the grid they
// lay over a zoomed picture, and the marching outline of a region framed
// with the view's stripe patterns. All of it works on device contexts in
// whole rows and columns; nothing here knows a control.
#pragma once

#include "imaging/LumoraBitmap.h"

#include <QRect>
#include <QRegion>
#include <cstdint>

namespace viewpaint {

// The grid settings of one paint, in bitmap pixels and 0x00BBGGRR colours.
struct GridLook {
    double GapX = 1.0;
    double GapY = 1.0;
    int Mark = 0;  // every Mark-th line again in MarkColor; 0 for none
    uint32_t Color = 0;
    uint32_t MarkColor = 0;
};

// Whether a grid of these gaps shows at zoomIn : zoomOut: both screen gaps
// must be at least 5 pixels.
bool GridShows(const GridLook& look, int zoomIn, int zoomOut);

// Lines over a picture of width x height screen pixels whose top-left shows
// bitmap point (originX, originY). With border (repeat copies) a line that
// falls on the picture's own edge is drawn in *border when the origin is 0
// on that axis, and the marked lines leave that edge line as it is.
void DrawGrid(HDC dc, int width, int height, double originX, double originY, int zoomIn, int zoomOut,
    const GridLook& look, const uint32_t* border = nullptr);

// Grid rows counted upward from the picture's bottom row: `below` bitmap
// rows lie under the picture's last row. Vertical lines as DrawGrid.
void DrawGridFromBottom(HDC dc, int width, int height, double originX, double below, int zoomIn, int zoomOut,
    const GridLook& look);

// The region scaled by zoomIn / zoomOut and moved by (dx, dy); a rectangle
// that would shrink to nothing keeps one pixel.
QRegion ScaledRegion(const QRegion& region, int zoomIn, int zoomOut, int dx, int dy);

// Frames the region (its pixels with a neighbour outside it) on dc with the
// stripe pattern of the phase; returns the painted bounds.
QRect FrameRegion(HDC dc, const QRegion& region, int phase);

} // namespace viewpaint
