// The screen case of painting a tile: a plain copy of 8- or 24-bit tile
// pixels onto a 32-bit context, with the nearest sampling of gdi::StretchBlt
// (target pixel k of a run of n takes source pixel floor(k x m / n)) and its
// clipping, so both give the same pixels. Used by the union bitmap's paints
// only; every other case goes through gdi::StretchBlt.
#pragma once

#include "platform/gdi/DeviceContext.h"
#include "platform/kit/KitBitmap.h"

#include <QRect>
#include <vector>

namespace imaging {

// Target positions first .. first + count - 1 of one axis and the source
// position of each; positions run as floor(k x m / n) from the first.
struct Span {
    int first = 0;
    std::vector<int> source;
};

// As gdi::StretchBlt maps an axis with positive extents (d, n: target start
// and extent; s, m: source start and extent): the target pixels inside
// [clipLow, clipHigh) whose source lies inside [0, sourceSize). The source
// positions only grow, so the usable ones form one block.
void mapSpan(Span& span, int d, int n, int s, int m, int clipLow, int clipHigh, int sourceSize);

// True when the copy was made here (also when nothing was left to copy);
// false when the case is not one this path takes.
bool copyTileToScreen(gdi::DeviceContext& target, const QRect& destination, const kit::KitBitmap& tile,
    const QRect& source, gdi::RasterOp rasterOp);

} // namespace imaging
