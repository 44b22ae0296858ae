/*
 * Works out repeat geometry in whole pixels and keeps no state between calls. PlaceUnit tests a
 * position against the window from RepeatWindow, and UnitPixelFor folds a window pixel back into
 * the unit. ChooseChangedCopy looks at pixel values alone.
 */
#include "repeat/RepeatGeometry.h"

#include <algorithm>

TileRect RepeatWindow(const TileRect& unit)
{
    // An odd side gives its extra pixel to the left or top: a unit from 10 to 15 gets a window
    // from 7 to 17, exactly twice 5.
    const int32_t w = unit.right - unit.left, h = unit.bottom - unit.top;
    return TileRect { unit.left - w / 2 - w % 2, unit.top - h / 2 - h % 2, unit.right + w / 2, unit.bottom + h / 2 };
}

int32_t FractionDrop(int32_t side, int item)
{
    switch (item) {
    case 0: return side / 8;
    case 1: return side / 4;
    case 2: return side / 2;
    case 3: return int32_t(int64_t(side) * 3 / 4);
    case 4: return int32_t(int64_t(side) * 7 / 8);
    default: return 0;
    }
}

int32_t ClampDrop(int64_t drop, int32_t side)
{
    return int32_t(std::clamp<int64_t>(drop, 0, std::max(side - 1, 0)));
}

TUnitPlacement PlaceUnit(int32_t imageWidth, int32_t imageHeight, const TileRect& unit)
{
    const int32_t w = unit.right - unit.left, h = unit.bottom - unit.top;
    // One side being too small replaces both: a 100 x 10 image with a 20 x 8 unit gets a 40 x 16
    // canvas.
    const bool grows = imageWidth < 2 * w || imageHeight < 2 * h;
    const int32_t width = grows ? 2 * w : imageWidth, height = grows ? 2 * h : imageHeight;
    const TileRect window = RepeatWindow(unit);
    const bool fits = window.left >= 0 && window.top >= 0 && window.right <= width && window.bottom <= height;
    if (fits)
        return TUnitPlacement { QSize(width, height), QPoint(unit.left, unit.top) };
    return TUnitPlacement { QSize(width, height), QPoint(width / 2 - w / 2, height / 2 - h / 2) };
}

QPoint UnitPixelFor(const TRepeatGeometry& g, int32_t x, int32_t y)
{
    const TileRect& u = g.Unit;
    const int32_t w = g.Width(), h = g.Height();
    const auto column = [&](int32_t cx) { return u.left + FloorMod(cx - u.left, w); };
    const auto row = [&](int32_t cy) { return u.top + FloorMod(cy - u.top, h); };
    if (g.Mode == rmHalfDropVertical) {
        if (x >= u.left && x < u.right)
            return QPoint(x, row(y));
        // One unit width is enough to get back from the window's margin. With an 8 x 8 unit at the
        // origin and drop 2, pixel (9, 1) shows (1, 7).
        if (x >= u.right)
            return QPoint(x - w, row(y - g.VertDrop));
        // With the drop at half the unit both neighbour columns stand lower.
        const int32_t shift = g.VertDrop == g.H2() ? -g.H2() : g.VertDrop;
        return QPoint(x + w, row(y + shift));
    }
    if (g.Mode == rmHalfDropHorizontal) {
        if (y >= u.top && y < u.bottom)
            return QPoint(column(x), y);
        if (y >= u.bottom)
            return QPoint(column(x - g.HorzDrop), y - h);
        const int32_t shift = g.HorzDrop == g.W2() ? -g.W2() : g.HorzDrop;
        return QPoint(column(x + shift), y + h);
    }
    return QPoint(column(x), row(y));
}

int ChooseChangedCopy(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t b0)
{
    if (c1 == c2 && c2 == c3 && c0 != c1)
        return 1;
    if (c0 == c2 && c2 == c3 && c1 != c0)
        return 2;
    if (c0 == c1 && c1 == c3 && c2 != c0)
        return 3;
    if (c0 == c1 && c1 == c2 && c3 != c0)
        return 4;
    // Two equal pairs are told apart by b0: for values 5, 5, 9, 9, b0 = 5 means copy 0 is
    // unchanged, so 3 picks the 9, while b0 = 9 gives 1. Four equal values also end here, where
    // either answer yields the same value.
    if (c0 == c1)
        return c2 == c3 ? (b0 == c0 ? 3 : 1) : 3;
    if (c0 == c2)
        return c1 == c3 ? (b0 == c0 ? 2 : 1) : 2;
    if (c0 == c3)
        return c1 == c2 ? (b0 == c0 ? 2 : 1) : 2;
    if (c1 == c2 || c1 == c3 || c2 == c3)
        return 1;
    return -1;
}
