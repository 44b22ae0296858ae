// The snapshot record of one vector undo step.
#pragma once

#include "vector/VecData.h"

#include <QString>
#include <cstdint>
#include <memory>

class TVUndoData {
public:
    explicit TVUndoData(int32_t layerKey) : UndoLayerKey(layerKey) {}
    void FreeChildSnapshots() { ChildSnapshots.clear(); }

    int32_t UndoLayerKey = 0;
    QString UndoText;
    int32_t Action = 0;  // the step kind
    int32_t ObjectIndex = 0;
    int32_t SecondIndex = 0;  // the other position of an order change
    int32_t PathIndex = -1;  // position of a path text's path; -1 none
    int32_t CaretIndex = 0;
    std::unique_ptr<TVecData> Snapshot;  // the object before the action
    uint8_t StartsStep = 1;
    TVecList ChildSnapshots;
};
