// Motifs put to use on a document's object list: a copy of a motif placed as
// floating objects, and a motif laid along the selected paths.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"

class TVecMotive;
class VQAbstractUndo;

// Deselects the objects of the layer and appends selected copies of the
// motif's paths (kinds 0 and 1 that carry no text), moved so that the frame
// of the motif (its objects' bounds widened by twice their pen widths) starts
// at (0, 0), with one undo bundle of create steps. The frame comes back in
// frame; the result is the number of copies, or -1, nothing changed, when a
// copy would have a point beyond what the design's reader takes back.
int InsertMotive(TVecList& list, const TVecMotive& motive, int32_t layerKey, VQAbstractUndo* undo, TileRect& frame);

// Gives every selected object of the layer copies of the motif's objects to
// repeat along its path, all in one undo bundle; a rich text is left as it is.
// The result is the number of rich texts left out.
int FillSelectionWithMotive(TVecList& list, const TVecMotive& motive, int32_t layerKey, VQAbstractUndo* undo);

// The centre and size of the object's motif children, their bounds refreshed.
void UpdateMotifFrame(TVecData& object);
