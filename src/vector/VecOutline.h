// Outline copies: enlarged copies of the first selected shape that surround
// it at a constant margin, each made from the one before, stacked behind it
// and grouped with the rest of the selection.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"

#include <cstdint>

class VQAbstractUndo;

enum TOutlineResult { OutlineNothing, OutlineMade, OutlineBeyondReach };

// Makes count outlines margin pixels apart around the first selected
// object of the layer that is not a text; keepRatio scales each copy by the
// smaller of its two factors. The copies and the grouping form one undo
// bundle. Nothing happens without such an object, with a margin below 1 or
// for a shape of no width or no height; nor when a copy would reach beyond
// what a design holds (OutlineBeyondReach). The area to repaint grows in
// dirty.
TOutlineResult OutlineSelected(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, int32_t& groupCounter, int count,
    int margin, bool keepRatio, TileRect& dirty);
