// A piece a tool window made (a stripe repeat) for the design window to
// float under the pointer until the designer stamps it.
#pragma once

#include <QPoint>
#include <memory>

class TUnionBitmap;

struct TToolPiece {
    std::unique_ptr<TUnionBitmap> Image;  // 8 bits on a palette design, else 24
    std::unique_ptr<TUnionBitmap> Mask;   // 8 bits, non-zero see-through
    QPoint HotSpot;  // the piece's pixel that hangs under the pointer
    // Palette designs: the use colour and colour count without the colours
    // the piece brings (the palette its history step keeps, and the one a
    // discarded piece leaves), and the use colour with them. -1: the palette
    // as it is.
    int UseBefore = -1;
    int CountBefore = -1;
    int UseWith = -1;
};
