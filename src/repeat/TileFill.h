// Repeat print images and the framed cells of mosaic prints.
//
// TileFill lays one tile (a rectangle of a source image) out in columns and
// rows of a destination the caller made (columns x f by rows x g pixels).
// Kind 1 shifts row i right by (drop x i) mod f, kind 2 shifts column i down
// by (drop x i) mod g; a shifted row or column starts with the tail of the
// tile and ends with its head, so every row or column is exactly as long as
// the unshifted ones. With a selection every placed piece keeps only the
// pixels whose source pixel is selected.
#pragma once

#include "imaging/TileRect.h"

#include <cstdint>

class TUnionBitmap;
class VQWorkArea;

enum TTileFillKind : int { tfNormal = 0, tfRowsShifted = 1, tfColumnsShifted = 2 };

// False when a piece could not be copied or masked.
bool TileFill(TUnionBitmap& destination, int32_t drop, TUnionBitmap& source, int kind, const TileRect& rect,
    int32_t f, int32_t g, int32_t columns, int32_t rows, const VQWorkArea* workArea);

// Pixels of the destination rectangle whose source pixel (same offset inside
// `sourceRect`) lies outside the selection become index 255, or white on a
// full-colour image. False when line access cannot begin.
bool MaskByWorkArea(TUnionBitmap& destination, const TileRect& destinationRect, const TileRect& sourceRect,
    const VQWorkArea& workArea);

// Cell (column, row) of a cw x ch grid: a one-pixel frame of index 0 (black)
// around the fill. Neighbouring cells share their dividing line: the cell
// runs from cw x column - 1 (0 for the first column) to cw x (column + 1) - 1.
void DrawTileFrame8(TUnionBitmap& bitmap, int32_t column, int32_t row, int32_t cw, int32_t ch, uint8_t index);
// `color` is a COLORREF (red in the low byte).
void DrawTileFrame24(TUnionBitmap& bitmap, int32_t column, int32_t row, int32_t cw, int32_t ch, uint32_t color);
