// Vector objects on printed pages, at the printer's resolution: once over
// the printed design, or repeated over a grid of repeat cells (normal, or
// with half drops by rows or by columns), each copy clipped to its cell.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"
#include "vector/VecPaintSettings.h"

#include <QRect>
#include <vector>

class QPainter;

// A document point (x, y) prints at (trunc(Mx (x - OriginX) / Divisor),
// trunc(My (y - OriginY) / Divisor)); the print jobs pass the printer's
// dots per inch as Mx and My and the design's pixels per inch as Divisor.
struct TPrintMapping {
    int32_t OriginX = 0;
    int32_t OriginY = 0;
    int32_t Mx = 1;
    int32_t My = 1;
    double Divisor = 1;
};

QPoint PrintPoint(const TPrintMapping& mapping, const QPointF& point);
// The object painter's settings for the mapping along x (a different My is
// applied by the painter's transform): solid pens print as a {10, 0} dash.
TVecPaintSettings PrintPaintSettings(const TPrintMapping& mapping);

// One copy of the repeated print: the document point CopyX, CopyY lands
// on the device origin of its mapping, and the copy is clipped to Clip
// (device pixels, the frame of X0, Y0).
struct TPrintCell {
    int32_t CopyX = 0;
    int32_t CopyY = 0;
    QRect Clip;
};
// Repeat modes: 0 normal; 1 odd rows half a cell further left, with one
// more column whose copy is cut to half (even rows draw none there); 2 odd
// columns half a cell higher, likewise by rows. originX, originY are the
// mapping origin already moved to the repeat cell's corner; X0, Y0 as the
// caller passed it.
std::vector<TPrintCell> RepeatPrintCells(const TPrintMapping& mapping, int32_t X0, int32_t Y0, int32_t W, int32_t H,
    int32_t columns, int32_t rows, int mode);

// The objects of the layer, in list order, repeated over the cells (one
// cell prints them once), each copy clipped to its cell; motif paths print
// their copies.
struct TRepeatPrint {
    int32_t Columns = 1;
    int32_t Rows = 1;
    int Mode = 0;
    // The repeat cell: the selection's bounds, or the whole design.
    TileRect Cell;
    bool CellIsSelection = false;
    uint32_t Background = 0xFFFFFF;  // COLORREF
};
void PrintObjectsRepeated(QPainter& painter, TVecList& list, int32_t layerKey, TPrintMapping mapping,
    const TRepeatPrint& repeat);
