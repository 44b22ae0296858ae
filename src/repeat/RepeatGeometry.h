// The geometry of a repeat canvas: the unit, the window of twice its size
// around it, the drops, where the unit goes on the canvas, and which unit
// pixel each window pixel shows.
//
// Invariant: with w2 = w / 2, wo = w % 2 (h likewise) the window runs from
// L - w2 - wo to R + w2 and from T - h2 - ho to B + h2, so every unit pixel
// has exactly four copies in it.
#pragma once

#include "imaging/TileRect.h"

#include <QPoint>
#include <QSize>
#include <cstdint>

// The repeat kinds.
enum TRepeatMode : int8_t { rmNormal = 0, rmHalfDropVertical = 1, rmHalfDropHorizontal = 2 };

struct TRepeatGeometry {
    int8_t Mode = rmNormal;
    TileRect Unit;  // right and bottom excluded
    int32_t HorzDrop = 0;
    int32_t VertDrop = 0;

    int32_t Width() const { return Unit.right - Unit.left; }
    int32_t Height() const { return Unit.bottom - Unit.top; }
    int32_t W2() const { return Width() / 2; }
    int32_t H2() const { return Height() / 2; }
    int32_t Wo() const { return Width() % 2; }
    int32_t Ho() const { return Height() % 2; }
};

// Remainder in [0, m) for m > 0.
inline int32_t FloorMod(int32_t a, int32_t m)
{
    const int32_t r = a % m;
    return r < 0 ? r + m : r;
}

// The repeat window of a unit.
TileRect RepeatWindow(const TileRect& unit);

// The drop of the fraction list's item (0 "1/8" .. 4 "7/8") on a unit side;
// 0 for another item.
int32_t FractionDrop(int32_t side, int item);

// A typed drop held to what the propagation can take: 0 .. side - 1.
int32_t ClampDrop(int64_t drop, int32_t side);

// Where a repeat puts the unit: the canvas size (the image's, or 2w x 2h
// when the image is narrower than 2w or lower than 2h) and the unit's new
// top-left. The unit stays where its whole window lies inside the canvas,
// else it is centred.
struct TUnitPlacement {
    QSize Canvas;
    QPoint TopLeft;
};
TUnitPlacement PlaceUnit(int32_t imageWidth, int32_t imageHeight, const TileRect& unit);

// The unit pixel that the window pixel (x, y) shows in a repeat.
QPoint UnitPixelFor(const TRepeatGeometry& geometry, int32_t x, int32_t y);

// The copy whose value all four copies of a group take (1 .. 4), or -1 for
// none, from the current values c0 .. c3 and copy 0's value before the step.
int ChooseChangedCopy(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t b0);
