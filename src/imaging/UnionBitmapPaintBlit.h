// The screen case of painting a tile: a plain copy of 8- or 24-bit tile
// pixels onto a 32-bit context, with the nearest sampling of gdi::StretchBlt
// (target pixel k of a run of n takes source pixel floor(k x m / n)) and its
// clipping, so both give the same pixels. Used by the union bitmap's paints
// only; every other case goes through gdi::StretchBlt.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmap.h"

#include <QRect>

namespace imaging {

// True when the copy was made here (also when nothing was left to copy);
// false when the case is not one this path takes.
bool copyTileToScreen(gdi::DeviceContext& target, const QRect& destination, const kit::KitBitmap& tile,
    const QRect& source, gdi::RasterOp rasterOp);

} // namespace imaging
