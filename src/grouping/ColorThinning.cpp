/*
 * Reduces the map of one colour to its thin lines. MarkColor fills the map from a filter area,
 * ColorThinning peels it from the edges inward in alternating sub-passes, and ClearInterior drops
 * pixels that lie inside solid colour. The map must already hold Width x Height bytes, since
 * nothing here sizes it.
 */
#include "grouping/ColorThinning.h"

#include "grouping/FilterArea.h"

namespace {

// The ring around a pixel: E, NE, N, NW, W, SW, S, SE.
struct TRing {
    uint8_t E, NE, N, NW, W, SW, S, SE;
};

// p needs a neighbour on each side and a row above and below. subPass ensures this by skipping the
// border, whose pixels thinning therefore never clears.
TRing ringAt(const uint8_t* p, size_t stride)
{
    const uint8_t* up = p - stride;
    const uint8_t* down = p + stride;
    return { uint8_t(p[1] != 0), uint8_t(up[1] != 0), uint8_t(up[0] != 0), uint8_t(up[-1] != 0),
        uint8_t(p[-1] != 0), uint8_t(down[-1] != 0), uint8_t(down[0] != 0), uint8_t(down[1] != 0) };
}

int setNeighbours(const TRing& r)
{
    return r.E + r.NE + r.N + r.NW + r.W + r.SW + r.S + r.SE;
}

// How often a set neighbour is followed by a clear one going round.
int ringTransitions(const TRing& r)
{
    // E is repeated at the end to close the circle, so a step from a set SE to a clear E counts
    // too.
    const uint8_t ring[9] = { r.E, r.NE, r.N, r.NW, r.W, r.SW, r.S, r.SE, r.E };
    int count = 0;
    for (int i = 0; i < 8; ++i)
        count += ring[i] && !ring[i + 1];
    return count;
}

// Fewer than 2 neighbours means a line end or a lone dot, more than 6 an almost enclosed pixel,
// and a transition count other than 1 a pixel that may join separate parts. The direction tests
// favour opposite sides: with N, NW, W, SW and S set, the right edge of a shape, the first
// sub-pass keeps the pixel and the second clears it.
bool removable(const TRing& r, bool first)
{
    const int b = setNeighbours(r);
    if (b < 2 || b > 6 || ringTransitions(r) != 1)
        return false;
    if (first)
        return !(r.N && r.E && r.W) && !(r.N && r.S && r.W);
    return !(r.N && r.E && r.S) && !(r.E && r.S && r.W);
}

// Marks, then clears; the number of pixels cleared.
size_t subPass(std::vector<uint8_t>& map, int32_t width, int32_t height, bool first, std::vector<int32_t>& marked)
{
    marked.clear();
    const size_t stride = size_t(width);
    for (int32_t y = 1; y < height - 1; ++y) {
        const uint8_t* row = map.data() + size_t(y) * stride;
        for (int32_t x = 1; x < width - 1; ++x)
            if (row[x] && removable(ringAt(row + x, stride), first))
                marked.push_back(y * width + x);
    }
    // Clearing waits until the scan is over, so no decision depends on the scan order.
    for (int32_t i : marked)
        map[size_t(i)] = 0;
    return marked.size();
}

} // namespace

void MarkColor(const TFilterArea& area, uint32_t colour, std::vector<uint8_t>& map)
{
    for (int32_t y = 0; y < area.Height; ++y) {
        const uint8_t* p = area.Pixel(0, y);
        uint8_t* out = map.data() + size_t(y) * size_t(area.Width);
        for (int32_t x = 0; x < area.Width; ++x, p += 3)
            out[x] = ColorAt(p) == colour && area.Inside(x, y);
    }
}

bool ColorThinning(std::vector<uint8_t>& map, int32_t width, int32_t height, int iterations)
{
    std::vector<int32_t> marked;
    try {
        for (int i = 0; i < iterations; ++i) {
            if (subPass(map, width, height, true, marked) == 0)
                break;
            subPass(map, width, height, false, marked);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ClearInterior(const TFilterArea& area, uint32_t colour, std::vector<uint8_t>& map)
{
    for (int32_t y = 1; y < area.Height - 1; ++y) {
        uint8_t* row = map.data() + size_t(y) * size_t(area.Width);
        for (int32_t x = 2; x < area.Width - 2; ++x) {
            if (!row[x])
                continue;
            // The block is tested on the area's colours and not on the map, so pixels cleared
            // earlier in this loop do not affect their neighbours. The loop limits leave room for
            // 2 columns and 1 row around the pixel.
            bool interior = true;
            for (int32_t dy = -1; dy <= 1 && interior; ++dy) {
                const uint8_t* p = area.Pixel(x - 2, y + dy);
                for (int k = 0; k < 5 && interior; ++k, p += 3)
                    interior = ColorAt(p) == colour;
            }
            if (interior)
                row[x] = 0;
        }
    }
}
