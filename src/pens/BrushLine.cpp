/*
 * Turns one segment of a tapering stroke into a series of dabs, passed to a callback in order from
 * start to end. BrushLineEnds works out the sizes and colour values at a segment's two ends,
 * DrawBrushSegment interpolates between such values, and BrushSegmentRect gives the area to
 * repaint. No state is kept between calls.
 */
#include "pens/BrushLine.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Per-pixel step of a quantity that changes by `change` over `distance` pixels.
double stepOf(double change, int32_t distance)
{
    // The sign stays with the change, because callers multiply by an unsigned step count.
    return distance != 0 ? change / std::abs(distance) : change;
}

int32_t rounded(double start, double step, int32_t steps)
{
    // From size 2 to 5 over 4 pixels the step is 0.75, giving 2, 3, 4, 4, 5.
    return int32_t(start + step * steps + 0.5);
}

} // namespace

void DrawBrushSegment(const TBrushSegment& seg, int32_t a, uint32_t b, TDabCallback dab, void* context)
{
    const int32_t dx = seg.X2 - seg.X1;
    const int32_t dy = seg.Y2 - seg.Y1;
    const double s = seg.Size;
    const double v = seg.Value;
    const double sizeX = stepOf(a - s, dx), sizeY = stepOf(a - s, dy);
    const double valueX = stepOf(double(b) - v, dx), valueY = stepOf(double(b) - v, dy);

    if (dx == 0 && dy == 0) {
        if (seg.Size < a)
            dab(context, seg.X1, seg.Y1, b, a);
        return;
    }
    const int32_t stepX = dx > 0 ? 1 : -1;
    const int32_t stepY = dy > 0 ? 1 : -1;
    const double slope = dx != 0 ? double(dy) / dx : 0.0;
    // An exact diagonal fails this test and is stepped along y. From (0, 0) to (4, 2) the rows are
    // 0, 0, 1, 1, 2.
    if (dx != 0 && (dy == 0 || std::abs(slope) < 1.0)) {
        for (int32_t x = seg.X1;; x += stepX) {
            const int32_t d = std::abs(x - seg.X1);
            const int32_t y = dy == 0 ? seg.Y1 : int32_t(seg.Y1 + slope * (x - seg.X1));
            dab(context, x, y, uint32_t(rounded(v, valueX, d)), rounded(s, sizeX, d));
            if (x == seg.X2)
                break;
        }
        return;
    }
    // dy cannot be 0 here: points and horizontal segments have returned already.
    const double inverse = double(dx) / dy;
    for (int32_t y = seg.Y1;; y += stepY) {
        const int32_t d = std::abs(y - seg.Y1);
        const int32_t x = dx == 0 ? seg.X1 : int32_t(seg.X1 + inverse * (y - seg.Y1));
        dab(context, x, y, uint32_t(rounded(v, valueY, d)), rounded(s, sizeY, d));
        if (y == seg.Y2)
            break;
    }
}

TBrushRect BrushSegmentRect(const TBrushSegment& seg, int32_t a)
{
    // For end size 7, h is 3, and a segment (10, 10) to (20, 10) gives 6, 6, 25, 15.
    const int32_t h = a >> 1;
    return { std::min(seg.X1, seg.X2) - h - 1, std::min(seg.Y1, seg.Y2) - h - 1,
        std::max(seg.X1, seg.X2) + (a - h) + 1, std::max(seg.Y1, seg.Y2) + (a - h) + 1 };
}

TBrushLineEnds BrushLineEnds(double s0, double s1, double t1, double t2, uint32_t index, bool colourSpread,
    int bitsPerPixel, uint8_t first, uint8_t second, bool hasTablet, uint32_t maxPressure)
{
    TBrushLineEnds ends;
    // Sizes truncate: from 2 to 10, positions 0.25 and 0.5 give 4 and 6.
    ends.StartSize = int32_t(s0 + (s1 - s0) * t1);
    ends.EndSize = int32_t(s0 + (s1 - s0) * t2);
    ends.StartValue = ends.EndValue = index;
    if (colourSpread && bitsPerPixel == 8) {
        // Doubles let the run go downwards: from 20 to 10 at 0.25 the index is 18.
        const double f = first, d = double(second) - double(first);
        ends.StartValue = uint32_t(int32_t(f + d * t1 + 0.5));
        ends.EndValue = uint32_t(int32_t(f + d * t2 + 0.5));
    } else if (colourSpread && hasTablet) {
        ends.StartValue = uint32_t(maxPressure * t1);
        ends.EndValue = uint32_t(maxPressure * t2);
    }
    return ends;
}
