/*
 * Fills a repeat window's margins in place, row by row, asking UnitPixelFor for the source of each
 * pixel outside the unit. Unit pixels are only read, so the order of the rows does not matter.
 * Line slot 0 holds the row being filled, slot 1 the unit row it copies from.
 */
#include "repeat/RepeatMargins.h"

#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cstring>

namespace {

void copyMarginPixel(const uint8_t* from, int32_t fx, uint8_t* to, int32_t tx, int bpp)
{
    if (bpp == 8) {
        to[tx] = from[fx];
    } else if (bpp == 24) {
        std::memcpy(to + 3 * tx, from + 3 * fx, 3);
    } else {
        // One-bit pixels are packed with the leftmost in the highest bit; the target byte's other
        // seven bits are kept.
        const bool set = (from[fx >> 3] >> (7 - (fx & 7))) & 1;
        const uint8_t bit = uint8_t(0x80u >> (tx & 7));
        to[tx >> 3] = set ? uint8_t(to[tx >> 3] | bit) : uint8_t(to[tx >> 3] & ~bit);
    }
}

} // namespace

TMessageCode FillRepeatMargins(
    TUnionBitmap& bitmap, const TRepeatGeometry& g, const std::function<void(int32_t done, int32_t rows)>& rowsDone)
{
    if (g.Width() < 1 || g.Height() < 1)
        return 0;
    if (!bitmap.BeginLineAccessN(2))
        return ErrNoMemory;
    const TileRect window = RepeatWindow(g.Unit);
    const int32_t left = std::max(window.left, 0), right = std::min(window.right, bitmap.Width);
    const int32_t top = std::max(window.top, 0), bottom = std::min(window.bottom, bitmap.Height);
    const int bpp = bitmap.BitsPerPixel;
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* row = bitmap.ReadLineTo(y, 0);
        if (!row)
            continue;
        int32_t sourceRow = -1;
        const uint8_t* source = nullptr;
        for (int32_t x = left; x < right; ++x) {
            if (x >= g.Unit.left && x < g.Unit.right && y >= g.Unit.top && y < g.Unit.bottom)
                continue;
            const QPoint unit = UnitPixelFor(g, x, y);
            if (unit.y() == y) {
                copyMarginPixel(row, unit.x(), row, x, bpp);
                continue;
            }
            // A source row is read again only when it changes along x, as it can between the two
            // side columns of a vertical half drop.
            if (unit.y() != sourceRow) {
                source = bitmap.ReadLineTo(unit.y(), 1);
                sourceRow = unit.y();
            }
            if (source)
                copyMarginPixel(source, unit.x(), row, x, bpp);
        }
        bitmap.WriteLineFrom(y, 0);
        // Reports after 64 rows, 128 and so on: 100 rows give one call, with 64 done.
        if (rowsDone && (y - top) % 64 == 63)
            rowsDone(y + 1 - top, bottom - top);
    }
    bitmap.EndLineAccess();
    return 0;
}
