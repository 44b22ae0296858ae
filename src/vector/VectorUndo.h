// The vector undo of one document window: bundles of steps, one bundle per
// user action, oldest first. `current` is the bundle the next undo reverts;
// undo is possible only above the floor `savedIndex` and, while a repeat
// runs, above the bundles made before it. A bundle's redo steps are made
// once, at its first undo, from the state at that moment.
#pragma once

#include "vector/VecData.h"
#include "vector/VectorUndoData.h"
#include "vector/VectorUndoHost.h"

#include <memory>
#include <vector>

class VQAbstractUndo {
public:
    virtual ~VQAbstractUndo() = default;
    virtual void Record(int32_t kind, int32_t index, TVecList* list, int32_t target, bool newBundle) = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
};

// One command's steps as one bundle, however many calls the command makes
// to record them: the first step opens the bundle, the rest join it.
class VQOneBundle : public VQAbstractUndo {
public:
    explicit VQOneBundle(VQAbstractUndo* undo) : undo_(undo) {}
    void Record(int32_t kind, int32_t index, TVecList* list, int32_t target, bool) override
    {
        if (!undo_)
            return;
        undo_->Record(kind, index, list, target, !open_);
        open_ = true;
    }
    void Undo() override
    {
        if (undo_)
            undo_->Undo();
    }
    void Redo() override
    {
        if (undo_)
            undo_->Redo();
    }
    // Null when there is no undo to record into.
    VQAbstractUndo* Target() { return undo_ ? this : nullptr; }

private:
    VQAbstractUndo* undo_;
    bool open_ = false;
};

struct VQVectorUndoBundle {
    // Never reused in the run: a command that keeps this bundle with a step
    // of another history tells it from a newer one made at the same address.
    inline static uint64_t SerialCounter = 0;
    const uint64_t Serial = ++SerialCounter;
    TVecList* ObjectList = nullptr;
    std::vector<std::unique_ptr<VQVectorUndoData>> UndoSteps;
    std::vector<std::unique_ptr<VQVectorUndoData>> RedoSteps;
    bool RedoPending = true;
};

class VQVectorUndo : public VQAbstractUndo {
public:
    // host: the engine's text state; none gives a host that does nothing.
    explicit VQVectorUndo(TVectorUndoHost* host = nullptr);
    void SetHost(TVectorUndoHost* host);

    void Record(int32_t kind, int32_t index, TVecList* list, int32_t target, bool newBundle) override;
    void Undo() override;
    void Redo() override;
    bool CanUndo() const;
    bool CanRedo() const;
    // -2: the floor becomes current.
    void SetSavedIndex(int32_t index);
    // The bundles now above current cannot be redone until ReleaseRedo or
    // a new bundle (which frees them): an edit that stands on its own (the
    // mirror edit) does not take back in steps from before it.
    void HoldRedo() { redoHeld_ = BundleCount(); }
    void ReleaseRedo() { redoHeld_ = 0; }
    // Frees the bundles above index (-2: the floor); current becomes the floor.
    void TrimAfter(int32_t index);
    // Frees the n newest steps, whole bundles first.
    void DropUndoData(int32_t n);
    void DropLastBundle();
    // A repeat moves the objects into the frame of its window and home
    // again; a bundle holds them in the frame it was made in. As the image
    // history does at these edges: the start frees the redo bundles and
    // keeps the earlier bundles out of reach until the end, and the end
    // frees the bundles made since the start.
    void BeginRepeat();
    void DropToRepeatEnd();

    int32_t BundleCount() const { return int32_t(bundles_.size()); }
    int32_t Current() const { return current_; }
    int32_t SavedIndex() const { return savedIndex_; }
    const VQVectorUndoBundle* Bundle(int32_t index) const { return bundles_[size_t(index)].get(); }
    // The serial of the bundle the next undo reverts / the next redo
    // re-applies; 0 when there is none.
    uint64_t UndoSerial() const;
    uint64_t RedoSerial() const;
    // The design was saved with the objects as they stand now; AtSavedState
    // while the history is back at that point (a bundle freed since, the
    // point cannot come back). A text being typed starts a new step at its
    // next key, so what is typed after the save can be told from it.
    void MarkSaved()
    {
        savedSerial_ = serialAtCurrent();
        host_->ClearTextUndoRecorded();
    }
    bool AtSavedState() const { return serialAtCurrent() == savedSerial_; }

private:
    std::unique_ptr<TVUndoData> snapshotData(int32_t kind, int32_t index, TVecList* list, int32_t target) const;
    std::unique_ptr<VQVectorUndoData> inverseOf(const VQVectorUndoData& step) const;
    void freeFrom(int32_t index);
    void clampCurrent();
    // The bundle the objects stand at (0: before every bundle).
    uint64_t serialAtCurrent() const;

    TVectorUndoHost defaultHost_;
    TVectorUndoHost* host_;
    std::vector<std::unique_ptr<VQVectorUndoBundle>> bundles_;
    int32_t current_ = -1;
    int32_t savedIndex_ = -1;
    int32_t redoHeld_ = 0;  // bundles below this count are not redone
    int32_t repeatStart_ = -1;
    uint64_t savedSerial_ = 0;
    VQVectorUndoBundle* openBundle_ = nullptr;
    VQVectorUndoBundle* undoneBundle_ = nullptr;
};
