/*
 * Turns a dragged band into a pixel rectangle and adds the indices found there to a colour pool,
 * or removes them.
 */
#include "combo/PoolPick.h"

#include "colour_controls/ColorSelector.h"

#include <algorithm>

QRect PoolBand(const QPoint& a, const QPoint& b)
{
    // QRect's corner constructor counts both corners as inside, hence the - 1.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
        QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
}

void PickPoolColours(TColorSelector& pool, const QImage& image, const QRect& r, bool remove, int maxBefore)
{
    const QRect inside = r.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // Looked up afresh for each pixel, so a repeated index is not added or deleted twice.
            const bool present = pool.GetNumber(row[x]) != 255;
            if (remove && present)
                pool.DeleteColor(row[x]);
            else if (!remove && !present && pool.GetCount() <= maxBefore)
                pool.AddColor(row[x]);
        }
    }
}
