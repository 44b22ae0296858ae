// Stamping a tile over a canvas-size sub image and sub mask: a normal repeat,
// or a half drop that moves each next row (horizontal) or column (vertical)
// of tiles along by the drop. The tile's cells hold the objects' colours and
// coverage; the gaps right of and below each tile, and everything the tile
// does not cover, stay see-through in the mask (255 on 8 bits, a set bit on
// 1 bit), so the view shows the design there.
#pragma once

#include "imaging/TileRect.h"

#include <cstdint>
#include <vector>

class TUnionBitmap;

enum TVecRepeatMode : int32_t { vrmNormal = 0, vrmHalfDropHorz = 1, vrmHalfDropVert = 2 };

struct TRepeatTile {
    int32_t Width = 0;  // the objects alone, without the gaps
    int32_t Height = 0;
    int Bytes = 3;  // per pixel: 1 (palette indices) or 3 (B, G, R)
    std::vector<uint8_t> Pixels;  // Width x Height x Bytes, rows top first
    std::vector<uint8_t> Covered;  // Width x Height, 1 where an object is
};

struct TRepeatLayout {
    // The tile's place on the canvas, gaps included: the first stamp lands
    // at (left, top); stamps stand width() and height() apart.
    TileRect Rect;
    int32_t Mode = vrmNormal;
    double DropShift = 0;
    // Stamps left out. With CountX and CountY above 0 only that many columns
    // and rows of stamps are made, starting at the objects' own stamp and
    // going right and down; with WholeOnly a stamp whose objects the canvas
    // edge would cut is left out.
    int32_t CountX = 0;
    int32_t CountY = 0;
    bool WholeOnly = false;
    bool Limited() const { return (CountX > 0 && CountY > 0) || WholeOnly; }
};

// The first grid position at or before 0 that is congruent to v modulo step.
int32_t NormaliseToStep(int32_t v, int32_t step);

// Writes every row of sub (8 or 24 bits) and subMask (8 or 1 bits), both of
// the canvas's size. False when their line access fails or the layout does
// not fit the tile.
bool StampRepeat(const TRepeatTile& tile, const TRepeatLayout& layout, TUnionBitmap& sub, TUnionBitmap& subMask);
