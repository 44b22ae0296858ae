// Writing a combo slot into the design when the tool closes: the slot's
// colours go into the free entries above the design's highest used index m
// and the shown region's pixels move up by m to reach them, so the earlier
// colours stay in the palette beside the new ones.
#pragma once

#include "foundation/MessageCode.h"

#include <QImage>
#include <QPoint>

class TPalette;
class TUnionBitmap;

constexpr TMessageCode ComboPaletteFull = 0xC0000001u;

// The highest index in an 8-bit bitmap; -1 when its lines cannot be read.
int HighestUsedIndex(TUnionBitmap& design);

// True when a pixel of an 8-bit bitmap holds an index in first .. last, or
// when its lines cannot be read.
bool UsesIndexIn(TUnionBitmap& bitmap, int first, int last);

// Entries m + 1 .. 2m of designPalette take slot's entries 1 .. m, every
// pixel p of slotImage is written at at as p + m, the use colour becomes 2m.
// 2m >= 252 gives ComboPaletteFull and changes nothing; m = 0 changes
// nothing. ErrNoMemory when the design's lines cannot be reached.
TMessageCode WriteSlotIntoDesign(TUnionBitmap& design, const QPoint& at, const QImage& slotImage,
    const TPalette& slot, TPalette& designPalette);
