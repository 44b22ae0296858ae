// Merging and cutting two selected closed paths by their areas: the union
// (merge), the lower one's area without the upper's (cut bottom), the
// upper's without the lower's (cut front) and the common area (make
// intersection). The outlines are split at their crossings, the pieces
// sorted by whether they lie inside the other area and joined into new
// closed paths that take the originals' place in the list, in one undo
// bundle.
#pragma once

#include "imaging/TileRect.h"
#include "vector/VecData.h"
#include "vector/VecPathRegion.h"

#include <QRegion>
#include <climits>
#include <cstdint>

class VQAbstractUndo;

enum class TCutCode { Merge = 0, CutBottom = 1, CutFront = 2, Intersection = 3 };

enum class TCutResult {
    Done,
    // Not exactly two selected closed paths (texts and paths with a text
    // do not count).
    NeedTwoClosedPaths,
    // The outlines do not cross at two points or more.
    TooFewCrossings,
    // The crossings could not be placed or joined: nothing changed.
    Failed,
};

class TVecCutter {
public:
    TVecCutter(TVecList& list, int32_t layerKey, VQAbstractUndo* undo);

    TCutResult CutObjects(TCutCode code);
    // The paths of the code built from the two paths and their crossings;
    // empty when the split failed.
    TVecList SplitAndAssemble(const TMeetingPoints& points, TCutCode code, const TVecData& top,
        const TVecData& bottom, bool* failed = nullptr) const;

    TileRect Dirty { INT_MAX, INT_MAX, 0, 0 };

private:
    struct Pieces {
        TVecList bottomIn, bottomOut, topIn, topOut, shared;
    };
    void assembleResult(TVecList& results, const TMeetingPoints& points, TCutCode code, TVecList& shared,
        TVecList& second, TVecList& first) const;
    void applyCutResult(TVecList& results, TCutCode code, int topPos, int bottomPos);
    void mergeResults(TVecList& results) const;
    void insertResults(TVecList& results, int at);
    void record(int32_t kind, int32_t index, int32_t target = 0);

    TVecList& list_;
    int32_t layerKey_;
    VQAbstractUndo* undo_;
    bool bundleOpen_ = false;
};
