// Floating copies of the selection: copies of the selected objects, placed
// relative to the selection's top-left corner (mirrored when flipped), that
// follow the pointer until a click puts them down.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"

#include <cstdint>
#include <vector>

class VQAbstractUndo;

// Copies of the selected objects of the layer (flip: 0 none, 1 left-right,
// 2 top-bottom, 3 both) appended to the list selected, in place of the
// selection, with one undo bundle of create steps. A path that carries a
// text is copied with its text, laid along the copied path. Copies of one
// group form one new group; ungrouped copies stay ungrouped. The frame of
// the copies comes back in frame. False, changing nothing, without a
// selection.
bool MakeFloatingCopy(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, int32_t& groupCounter, int flip,
    TileRect& frame);

// Left-right mirrored copies of the selected paths of the layer (a path
// that carries a text brings the text along the mirrored path; other texts
// stay behind), relative to the selection's box grown by twice the pen
// width, appended selected in place of the selection with one undo bundle.
// Motif children turn top to bottom; a pattern turns to 360 - angle with a
// mirrored tile. frame is the grown box (from 0, 0), margin the widest pen.
// False, changing nothing, without a selected path.
bool ReverseCopySelected(TVecList& list, int32_t layerKey, VQAbstractUndo* undo, int32_t& groupCounter,
    TileRect& frame, int32_t& margin);

// Whether the layer has a selected path for ReverseCopySelected to mirror.
bool HasPathToReverseCopy(const TVecList& list, int32_t layerKey);

// The motif children of a path turned top to bottom about the middle of
// their points' y range, as a left-right mirrored path shows them.
void FlipMotifChildren(TVecData& object);

// The selected objects of the layer themselves become floating, placed
// relative to the selection's top-left corner, with one undo bundle of
// modify steps (a text on a path records its text step) so that undoing the
// bundle puts them back. The frame of the objects comes back in frame, and
// in origin the offset they were moved back by (moving them by it puts them
// where they were). False, changing nothing, without a selection.
bool MakeFloatingMove(
    TVecList& list, int32_t layerKey, VQAbstractUndo* undo, TileRect& frame, QPoint& origin);

// Gives copies new groups that keep their sources' grouping: the distinct
// group bases, numbered in order of first appearance, become new groups
// above the counter, which grows past them.
void RenumberGroups(const std::vector<TVecData*>& copies, int32_t& groupCounter);

// Moves the selected objects of the layer without an undo step (the
// floating copies following the pointer).
void ShiftSelected(TVecList& list, int32_t layerKey, int dx, int dy);
// Moves one object without an undo step.
void ShiftObject(TVecData& object, int dx, int dy);
