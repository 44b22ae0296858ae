// The steps of the vector undo: one class per step kind, each overriding only
// Apply, which acts on the step's object list. A step owns its TVUndoData and
// the snapshot inside it.
#pragma once

#include "vector/VUndoData.h"
#include "vector/VecData.h"

#include <memory>

class TVectorUndoHost;

// Step kinds, as callers pass them to the undo.
enum TVectorUndoKind : int32_t {
    UndoNothing = 1,
    UndoCreate = 2,
    UndoDelete = 3,
    UndoModify = 4,
    UndoOrderForward = 5,
    UndoOrderBack = 6,
    UndoTextCreate = 8,
    UndoTextDelete = 9,
    UndoTextModify = 10,
    UndoMotiveCreate = 12,
    UndoMotiveDelete = 13,
};

class VQVectorUndoData {
public:
    VQVectorUndoData(TVecList* list, std::unique_ptr<TVUndoData> data) : ObjectList(list), Data(std::move(data)) {}
    virtual ~VQVectorUndoData() = default;
    virtual void Apply(TVectorUndoHost& host) {}

    TVecList* ObjectList;
    std::unique_ptr<TVUndoData> Data;

protected:
    TVecData* objectAt(int32_t index) const;
    // Removes and frees the object at index; nothing for a position off the list.
    void removeAt(int32_t index);
    // Puts a copy of the snapshot (with its own path, when it has one) at index.
    TVecData* insertSnapshot(int32_t index, TVectorUndoHost& host);
    // Copies the snapshot onto the object at index; a text keeps following
    // the list's path it followed.
    TVecData* assignSnapshot(TVectorUndoHost& host);
};

#define LUMORA_UNDO_STEP(Name)                                                                                         \
    class Name : public VQVectorUndoData {                                                                             \
    public:                                                                                                            \
        using VQVectorUndoData::VQVectorUndoData;                                                                      \
        void Apply(TVectorUndoHost& host) override;                                                                    \
    };

LUMORA_UNDO_STEP(VQCreateUndoData)
LUMORA_UNDO_STEP(VQDeleteUndoData)
LUMORA_UNDO_STEP(VQModifyUndoData)
LUMORA_UNDO_STEP(VQORDERFUndoData)
LUMORA_UNDO_STEP(VQORDERBUndoData)
LUMORA_UNDO_STEP(VQTextCreateUndoData)
LUMORA_UNDO_STEP(VQTextDeleteUndoData)
LUMORA_UNDO_STEP(VQTextModifyUndoData)
LUMORA_UNDO_STEP(VQMotiveCreateUndoData)
LUMORA_UNDO_STEP(VQMotiveDeleteUndoData)

#undef LUMORA_UNDO_STEP

// The step of a kind; none for a kind that records nothing.
std::unique_ptr<VQVectorUndoData> MakeUndoStep(int32_t kind, TVecList* list, std::unique_ptr<TVUndoData> data);
