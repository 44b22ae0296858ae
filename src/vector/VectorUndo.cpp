/*
 * Records edits to an object list as bundles of steps and plays them backward and forward. Record
 * builds a step from the list as it stands and adds it to the open bundle. Undo applies a bundle's
 * steps newest first and, the first time, derives the redo steps on the way; Redo applies those.
 * The methods share current_, which Undo lowers and Redo and Record raise, and the floors that
 * CanUndo compares it with. Bundles are removed through freeFrom, which also clears the pointers
 * to them.
 */
#include "vector/VectorUndo.h"

#include "vector/WordList.h"

#include <algorithm>

namespace {

TVecData* objectAt(TVecList* list, int32_t index)
{
    if (!list || index < 0 || index >= int32_t(list->size()))
        return nullptr;
    return (*list)[size_t(index)].get();
}

int32_t positionOf(const TVecList& list, const TVecData* object)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object)
            return int32_t(i);
    return -1;
}

// These kinds put old content back, so the object has to be copied before the edit happens.
// Creations and order moves are undone from positions alone.
bool keepsSnapshot(int32_t kind)
{
    return kind == UndoDelete || kind == UndoModify || kind == UndoTextDelete || kind == UndoTextModify
        || kind == UndoMotiveDelete;
}

bool keepsPathIndex(int32_t kind)
{
    return kind == UndoTextCreate || kind == UndoTextDelete || kind == UndoTextModify || kind == UndoMotiveCreate;
}

// Step picks what Apply does, while kind is only stored as the Action. A step class is named for
// the edit it takes back, so redoing a creation uses VQDeleteUndoData, which inserts the snapshot.
template <typename Step>
std::unique_ptr<VQVectorUndoData> stepOf(int32_t kind, TVecList* list, std::unique_ptr<TVUndoData> data)
{
    data->Action = kind;
    return std::make_unique<Step>(list, std::move(data));
}

} // namespace

VQVectorUndo::VQVectorUndo(TVectorUndoHost* host) : host_(host ? host : &defaultHost_) {}

void VQVectorUndo::SetHost(TVectorUndoHost* host)
{
    host_ = host ? host : &defaultHost_;
}

// Reads the list as it is at the call: a delete or modify must be recorded before the edit, and a
// text creation once the text is in the list, or its path index is not found.
std::unique_ptr<TVUndoData> VQVectorUndo::snapshotData(int32_t kind, int32_t index, TVecList* list,
    int32_t target) const
{
    const int32_t layerKey = host_->CurrentLayerKey();
    auto data = std::make_unique<TVUndoData>(layerKey);
    // A motif creation is undone like a text creation.
    data->Action = kind == UndoMotiveCreate ? UndoTextCreate : kind;
    data->ObjectIndex = index;
    TVecData* object = objectAt(list, index);
    if (object && keepsSnapshot(kind)) {
        data->Snapshot = CopyOf(*object, layerKey);
        // A copy is not selected; the step keeps whether the object was.
        data->Snapshot->Selected = object->Selected;
    }
    // Target 0 stands for the end of the list: with 5 objects SecondIndex becomes 4. Other targets
    // are taken as they are.
    if (kind == UndoOrderForward)
        data->SecondIndex = target == 0 && list ? int32_t(list->size()) - 1 : target;
    if (kind == UndoOrderBack)
        data->SecondIndex = target;
    // Only a path that is itself a list member has a position; a path the text owns gives -1,
    // which tells the steps to leave the list's paths alone.
    if (object && keepsPathIndex(kind) && object->Words)
        data->PathIndex = object->Words->Path && !object->Words->OwnedPath ? positionOf(*list, object->Words->Path) : -1;
    if (kind == UndoTextModify || (kind == UndoModify && object && object->Kind == VecPathText))
        data->CaretIndex = host_->CaretIndex();
    return data;
}

uint64_t VQVectorUndo::UndoSerial() const
{
    if (!CanUndo())
        return 0;
    const size_t index = std::min(size_t(current_), bundles_.size() - 1);
    return bundles_[index]->Serial;
}

// Unlike UndoSerial this ignores the undo floors, so the saved state is still recognised where
// undo is barred. Before the first bundle it gives 0, the initial savedSerial_, so a new history
// counts as saved.
uint64_t VQVectorUndo::serialAtCurrent() const
{
    if (current_ < 0 || bundles_.empty())
        return 0;
    return bundles_[std::min(size_t(current_), bundles_.size() - 1)]->Serial;
}

uint64_t VQVectorUndo::RedoSerial() const
{
    return CanRedo() ? bundles_[size_t(current_ + 1)]->Serial : 0;
}

void VQVectorUndo::Record(int32_t kind, int32_t index, TVecList* list, int32_t target, bool newBundle)
{
    if (newBundle) {
        ++current_;
        // Bundles from current_ up were undone and can no longer be redone after a new edit.
        // Freeing them first makes current_ the index of the bundle pushed below.
        freeFrom(current_);
        redoHeld_ = 0;
        auto bundle = std::make_unique<VQVectorUndoBundle>();
        bundle->ObjectList = list;
        openBundle_ = bundle.get();
        bundles_.push_back(std::move(bundle));
    }
    // A step that asks to join is dropped when no bundle is open, as after BeginRepeat.
    if (!openBundle_)
        return;
    std::unique_ptr<VQVectorUndoData> step = MakeUndoStep(kind, list, snapshotData(kind, index, list, target));
    if (!step)
        return;
    step->Data->StartsStep = openBundle_->UndoSteps.empty();
    openBundle_->UndoSteps.push_back(std::move(step));
}

// Builds the step that redoes the given one. It has to run before that step is applied, because
// the snapshot must show the object as the edit left it.
std::unique_ptr<VQVectorUndoData> VQVectorUndo::inverseOf(const VQVectorUndoData& step) const
{
    const TVUndoData& done = *step.Data;
    TVecList* list = step.ObjectList;
    TVecData* object = objectAt(list, done.ObjectIndex);
    auto data = std::make_unique<TVUndoData>(host_->CurrentLayerKey());
    data->ObjectIndex = done.ObjectIndex;
    data->SecondIndex = done.SecondIndex;
    data->PathIndex = done.PathIndex;
    data->CaretIndex = done.CaretIndex;
    auto snapshotNow = [&] {
        if (object) {
            data->Snapshot = CopyOf(*object, data->UndoLayerKey);
            data->Snapshot->Selected = object->Selected;
        }
    };
    switch (done.Action) {
    case UndoCreate:
        snapshotNow();
        return stepOf<VQDeleteUndoData>(UndoDelete, list, std::move(data));
    case UndoDelete:
        // No snapshot is needed: redoing a deletion only removes the object at ObjectIndex again.
        return stepOf<VQCreateUndoData>(UndoCreate, list, std::move(data));
    case UndoModify:
        snapshotNow();
        return stepOf<VQModifyUndoData>(UndoModify, list, std::move(data));
    case UndoOrderForward:
        // Both order steps move from SecondIndex to ObjectIndex. A move from 1 to 4 is undone as 4
        // to 1; with the indexes swapped, the redo goes from 1 to 4.
        std::swap(data->ObjectIndex, data->SecondIndex);
        return stepOf<VQORDERFUndoData>(UndoOrderBack, list, std::move(data));
    case UndoOrderBack:
        std::swap(data->ObjectIndex, data->SecondIndex);
        return stepOf<VQORDERBUndoData>(UndoOrderForward, list, std::move(data));
    case UndoTextCreate:
        snapshotNow();
        return stepOf<VQTextDeleteUndoData>(UndoTextDelete, list, std::move(data));
    case UndoTextDelete:
        return stepOf<VQTextCreateUndoData>(UndoTextCreate, list, std::move(data));
    case UndoTextModify:
        snapshotNow();
        return stepOf<VQTextModifyUndoData>(UndoTextModify, list, std::move(data));
    default:
        return stepOf<VQVectorUndoData>(done.Action, list, std::move(data));
    }
}

void VQVectorUndo::Undo()
{
    if (!CanUndo())
        return;
    // TrimAfter sets current_ to the floor whatever bundles are left, so the index is held to the
    // newest bundle.
    const int32_t index = std::min(current_, BundleCount() - 1);
    VQVectorUndoBundle& bundle = *bundles_[size_t(index)];
    --current_;
    for (auto step = bundle.UndoSteps.rbegin(); step != bundle.UndoSteps.rend(); ++step) {
        // Each inverse is taken just before its own step runs, when the later steps are already
        // reverted. Later undos of this bundle reuse the redo steps made here.
        if (bundle.RedoPending)
            bundle.RedoSteps.push_back(inverseOf(**step));
        (*step)->Apply(*host_);
    }
    bundle.RedoPending = false;
    undoneBundle_ = &bundle;
    host_->ClearTextUndoRecorded();
}

void VQVectorUndo::Redo()
{
    if (!CanRedo())
        return;
    ++current_;
    VQVectorUndoBundle& bundle = *bundles_[size_t(current_)];
    // Redo steps were stored newest first, so walking them backward restores the recorded order:
    // steps A, B are stored as B', A' and run as A', B'.
    for (auto step = bundle.RedoSteps.rbegin(); step != bundle.RedoSteps.rend(); ++step)
        (*step)->Apply(*host_);
    undoneBundle_ = &bundle;
    host_->ClearTextUndoRecorded();
}

bool VQVectorUndo::CanUndo() const
{
    // The higher floor wins: with savedIndex_ 1 and repeatStart_ 3, undo needs current_ to be at
    // least 4.
    return !bundles_.empty() && current_ > std::max(savedIndex_, repeatStart_);
}

bool VQVectorUndo::CanRedo() const
{
    // The next bundle is current_ + 1. With 4 bundles held and current_ at 1, bundle 2 is below
    // redoHeld_ 4, so redo is refused.
    return current_ < BundleCount() - 1 && current_ + 1 >= redoHeld_;
}

void VQVectorUndo::SetSavedIndex(int32_t index)
{
    // -1 is a real floor (every bundle can be undone), which is why -2 is the value for "current".
    savedIndex_ = index == -2 ? current_ : index;
}

void VQVectorUndo::TrimAfter(int32_t index)
{
    if (index == -2)
        index = savedIndex_;
    freeFrom(std::max(index + 1, 0));
    current_ = savedIndex_;
}

// Works from the newest bundle down. With bundles of 2 and 3 steps and n = 4, the bundle of 3 is
// freed, n becomes 1, and the older bundle keeps its first step.
void VQVectorUndo::DropUndoData(int32_t n)
{
    while (n > 0 && !bundles_.empty()) {
        VQVectorUndoBundle& bundle = *bundles_.back();
        // The redo steps mirror the full set of undo steps. Once some are dropped they no longer
        // fit, so the next undo has to make them anew.
        if (!bundle.RedoSteps.empty()) {
            bundle.RedoSteps.clear();
            bundle.RedoPending = true;
        }
        const int32_t held = int32_t(bundle.UndoSteps.size());
        if (held > n) {
            bundle.UndoSteps.resize(size_t(held - n));
            break;
        }
        freeFrom(BundleCount() - 1);
        n -= held;
    }
    clampCurrent();
}

void VQVectorUndo::DropLastBundle()
{
    if (bundles_.empty())
        return;
    freeFrom(BundleCount() - 1);
    clampCurrent();
}

void VQVectorUndo::BeginRepeat()
{
    clampCurrent();
    freeFrom(current_ + 1);
    repeatStart_ = current_;
    // Steps of the repeat's frame join no bundle of the frame before.
    openBundle_ = nullptr;
}

void VQVectorUndo::DropToRepeatEnd()
{
    // With repeatStart_ at 2, bundles 3 and up go and current_ falls back to 2. The clamp must
    // come before savedIndex_ is lowered to current_.
    freeFrom(repeatStart_ + 1);
    clampCurrent();
    // A floor raised inside the repeat (a mirror edit kept) stays on the
    // newest bundle left, not above it where it would bar the next one.
    savedIndex_ = std::min(savedIndex_, current_);
    repeatStart_ = -1;
    openBundle_ = nullptr;
}

// Pops from the back until index bundles are left; a negative index empties the history. It leaves
// current_ alone, so callers set or clamp it themselves.
void VQVectorUndo::freeFrom(int32_t index)
{
    while (BundleCount() > std::max(index, 0)) {
        // Cleared before the bundle is destroyed, so that Record cannot add a step to freed
        // memory.
        if (openBundle_ == bundles_.back().get())
            openBundle_ = nullptr;
        if (undoneBundle_ == bundles_.back().get())
            undoneBundle_ = nullptr;
        bundles_.pop_back();
    }
    // A repeat floor above the newest bundle would keep the next recorded bundles from being
    // undone.
    repeatStart_ = std::min(repeatStart_, BundleCount() - 1);
}

void VQVectorUndo::clampCurrent()
{
    current_ = std::min(current_, BundleCount() - 1);
}
