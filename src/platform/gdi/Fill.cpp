/*
 * Fills rectangles by writing straight into the rows of a Surface. FillSolidRect() clips the
 * rectangle first and then picks a writer by depth; the helpers check no bounds and rely on that
 * clipped, non-empty area.
 */
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/PaletteMatcher.h"
#include "platform/gdi/Surface.h"

#include <algorithm>
#include <cstring>

namespace gdi {
namespace {

// A palette-index colour is masked to the depth: index 5 on a 1-bit target becomes 5 & 1 = 1. Any
// other colour is split into blue, green and red, in that order, for the nearest-entry search.
uint8_t indexFor(uint32_t color, const Surface& s)
{
    if (kit::isPaletteIndexColor(color))
        return uint8_t((color & 0xFF) & ((1u << s.bpp) - 1));
    return PaletteMatcher::nearestIn(s.palette.data(), s.paletteCount, uint8_t(color >> 16), uint8_t(color >> 8),
        uint8_t(color));
}

void fillBits(const Surface& s, const QRect& r, bool set)
{
    const int left = r.left();
    const int right = r.left() + r.width();  // exclusive
    for (int y = r.top(); y <= r.bottom(); ++y) {
        uint8_t* row = s.row(y);
        for (int x = left; x < right; ++x) {
            // The leftmost pixel is the highest bit: x = 10 lands in byte 1 with mask 0x20.
            const uint8_t mask = uint8_t(0x80u >> (x & 7));
            row[x >> 3] = set ? (row[x >> 3] | mask) : (row[x >> 3] & uint8_t(~mask));
        }
    }
}

void fillColour(const Surface& s, const QRect& r, uint32_t color)
{
    const int bytes = s.bpp / 8;
    // Blue comes first in memory. A 24-bit target copies only three bytes, so the 0xFF reaches
    // 32-bit pixels alone, as their alpha.
    const uint8_t pixel[4] = { uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), 0xFF };
    // Build one run, then copy it into every row.
    std::vector<uint8_t> run(size_t(r.width()) * size_t(bytes));
    for (size_t i = 0; i < run.size(); i += size_t(bytes))
        std::memcpy(run.data() + i, pixel, size_t(bytes));
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(s.row(y) + ptrdiff_t(r.left()) * bytes, run.data(), run.size());
}

} // namespace

void FillSolidRect(DeviceContext& dc, const QRect& r, uint32_t color)
{
    const Surface s = surfaceOf(dc, true);
    if (!s.valid())
        return;
    QRect area = r.normalized().intersected(QRect(0, 0, s.width, s.height));
    if (!dc.clipRect().isEmpty())
        area = area.intersected(dc.clipRect());
    if (area.isEmpty())
        return;
    switch (s.bpp) {
    case 1:
        fillBits(s, area, indexFor(color, s) != 0);
        break;
    case 8: {
        const uint8_t index = indexFor(color, s);
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memset(s.row(y) + area.left(), index, size_t(area.width()));
        break;
    }
    default:
        fillColour(s, area, color);
        break;
    }
}

} // namespace gdi
