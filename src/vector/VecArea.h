// Area tests of vector objects: which objects touch or lie inside a
// rectangle (Windows rule: left and top inside, right and bottom outside;
// coordinates truncated to integers), how many large objects an area holds,
// and whether any object is drawn anti-aliased.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"

// Object-choice flags of the block writers and the area tests.
constexpr int VecFlagTouchArea = 0x02;
constexpr int VecFlagInsideArea = 0x04;
constexpr int VecFlagSelectedOnly = 0x08;
constexpr int VecFlagAllLayers = 0x10;
constexpr int VecFlagStripFills = 0x20;

// A path of more segments than this is a large object, which the older
// design-file versions cannot hold.
constexpr int32_t LargeObjectSegments = 1024;

// Flag 2: the object touches the rectangle; flag 4: it lies wholly inside;
// true without useRect or without either flag. A path that carries motif
// copies also touches when the rectangle's centre is on its path, nearer
// than the motif's larger side; it lies inside by its own points only.
bool IsObjectInRect(const TileRect& rect, const TVecData& object, bool useRect, int flags);

// The large objects of the layer (of every layer with 0x10; selected ones
// only with 8) that pass the area test, area being the work-area rectangle
// (none: no selection; ignored with 8 or 0x10). With mark they are selected,
// and *selected (when given) is set when one was.
int CountObjectsInArea(TVecList& list, int32_t layerKey, const TileRect* area, int flags, bool mark = false,
    bool* selected = nullptr);

// Some object of the layer (a selected one with selectedOnly) is drawn
// anti-aliased.
bool HasAntialiasedObjects(const TVecList& list, int32_t layerKey, bool selectedOnly);
