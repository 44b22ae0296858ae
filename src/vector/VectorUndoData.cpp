/*
 * Carries out the undo steps on the object list: each Apply removes, inserts, overwrites or moves
 * an object by the positions and snapshot in its data. The shared helpers check positions and keep
 * a text linked to the path it follows. Steps that concern text also tell the host to start or
 * stop text editing. Positions are valid only for the list as it stood around the recorded edit,
 * so steps must run in the order VQVectorUndo gives them. MakeUndoStep maps a recorded kind to its
 * class.
 */
#include "vector/VectorUndoData.h"

#include "vector/VectorUndoHost.h"
#include "vector/WordList.h"

#include <algorithm>

namespace {

bool isPathText(const TVecData* object)
{
    return object && object->Kind == VecPathText;
}

// A text and its path depend on each other's shape. A restored text is laid out along its path,
// and a restored path has the text that follows it laid out again.
void layoutFollowers(TVecData& object, TVectorUndoHost& host)
{
    if (isPathText(&object) && object.Words && object.Words->Path)
        host.LayoutTextOnPath(object);
    if (object.PathOwner)
        host.LayoutTextOnPath(*object.PathOwner);
}

} // namespace

TVecData* VQVectorUndoData::objectAt(int32_t index) const
{
    if (!ObjectList || index < 0 || index >= int32_t(ObjectList->size()))
        return nullptr;
    return (*ObjectList)[size_t(index)].get();
}

void VQVectorUndoData::removeAt(int32_t index)
{
    if (objectAt(index))
        ObjectList->erase(ObjectList->begin() + index);
}

TVecData* VQVectorUndoData::insertSnapshot(int32_t index, TVectorUndoHost& host)
{
    if (!ObjectList || !Data->Snapshot)
        return nullptr;
    // The snapshot itself stays in the step, so the same step can be applied again after a redo.
    auto copy = CopyOf(*Data->Snapshot, host.CurrentLayerKey());
    TVecData* text = copy.get();
    // A text's path goes back into the list first, where it stood.
    if (isPathText(text) && text->Words && text->Words->OwnedPath && Data->PathIndex >= 0) {
        // The path goes in before the text because it shifts what lies above it. With the path at
        // 2 and the text at 3, this order restores both positions; the other way round the text
        // would end at 4.
        const int32_t pathAt = std::clamp(Data->PathIndex, 0, int32_t(ObjectList->size()));
        ObjectList->insert(ObjectList->begin() + pathAt, text->Words->TakeOwnedPath());
        host.LayoutTextOnPath(*text);
    }
    // Clamped after the path is in, so the list size already counts it. An index past the end
    // appends.
    const int32_t at = std::clamp(index, 0, int32_t(ObjectList->size()));
    ObjectList->insert(ObjectList->begin() + at, std::move(copy));
    return text;
}

TVecData* VQVectorUndoData::assignSnapshot(TVectorUndoHost& host)
{
    TVecData* object = objectAt(Data->ObjectIndex);
    if (!object || !Data->Snapshot)
        return nullptr;
    // Read before Assign overwrites the object, since the link to the list's path is needed
    // afterwards.
    TVecData* listPath = object->Words ? object->Words->Path : nullptr;
    const bool ownPath = object->Words && object->Words->OwnedPath;
    object->Assign(*Data->Snapshot);
    // The snapshot comes with its own copy of the path. Dropping that copy and pointing back at
    // the list's member keeps the text following the path the user edits; PathOwner is the link
    // the path needs to lay the text out again. A text that owned its path before is left as
    // assigned.
    if (listPath && !ownPath && object->Words) {
        object->Words->OwnedPath.reset();
        object->Words->Path = listPath;
        listPath->PathOwner = object;
    }
    return object;
}

void VQCreateUndoData::Apply(TVectorUndoHost&)
{
    removeAt(Data->ObjectIndex);
}

void VQDeleteUndoData::Apply(TVectorUndoHost& host)
{
    insertSnapshot(Data->ObjectIndex, host);
}

void VQModifyUndoData::Apply(TVectorUndoHost& host)
{
    // Locking deselects; taking a lock or an unlock back restores the
    // selection it had with the lock.
    const TVecData* before = objectAt(Data->ObjectIndex);
    // Compared before assignSnapshot, which overwrites the lock state of the object.
    const bool lockChanges = before && Data->Snapshot && before->Locked != Data->Snapshot->Locked;
    TVecData* object = assignSnapshot(host);
    if (!object)
        return;
    // Undoing the lock of a selected object finds an unlocked snapshot with Selected set and
    // selects it again. The redo finds a locked snapshot and deselects it.
    if (lockChanges)
        object->Selected = Data->Snapshot->Locked ? 0 : Data->Snapshot->Selected;
    if (isPathText(object)) {
        host.EditText(Data->ObjectIndex, Data->CaretIndex);
        host.SetTextEditing(true);
    }
    layoutFollowers(*object, host);
}

namespace {

// Takes both positions as indexes in the full list; a position off the list leaves everything
// unchanged, the selection included.
void moveObject(TVecList* list, int32_t from, int32_t to, int32_t layerKey)
{
    const int32_t size = list ? int32_t(list->size()) : 0;
    if (from < 0 || from >= size || to < 0 || to >= size)
        return;
    auto object = std::move((*list)[size_t(from)]);
    list->erase(list->begin() + from);
    // After the erase, to is the object's final index. Moving 0 to 4 in a list of 5 leaves 4
    // entries, so the insert lands at the end.
    list->insert(list->begin() + to, std::move(object));
    // Runs after the erase, because until then the list holds an emptied pointer at from. Objects
    // off the current layer keep their selection.
    for (auto& each : *list)
        if (each->IsOnLayer(layerKey))
            each->Selected = 0;
}

} // namespace

void VQORDERFUndoData::Apply(TVectorUndoHost& host)
{
    // SecondIndex is where the edit put the object and ObjectIndex where it came from.
    moveObject(ObjectList, Data->SecondIndex, Data->ObjectIndex, host.CurrentLayerKey());
}

void VQORDERBUndoData::Apply(TVectorUndoHost& host)
{
    moveObject(ObjectList, Data->SecondIndex, Data->ObjectIndex, host.CurrentLayerKey());
}

void VQTextCreateUndoData::Apply(TVectorUndoHost& host)
{
    TVecData* text = objectAt(Data->ObjectIndex);
    if (text) {
        // Fetched before removeAt, which frees the text and its Words. A path the text owns is
        // freed with it, so only a path held by the list is remembered.
        TVecData* path = text->Words && !text->Words->OwnedPath ? text->Words->Path : nullptr;
        removeAt(Data->ObjectIndex);
        // The path the text followed goes with it (it is the list member the
        // path index names).
        if (path && Data->PathIndex >= 0) {
            // Searched by pointer, because removing the text may have shifted the path; with the
            // text at 1 and the path at 3, the path is now at 2. PathIndex only tells that there
            // was a list path.
            auto at = std::find_if(ObjectList->begin(), ObjectList->end(), [&](const auto& o) { return o.get() == path; });
            if (at != ObjectList->end())
                ObjectList->erase(at);
        }
    }
    host.SetTextEditing(false);
}

void VQTextDeleteUndoData::Apply(TVectorUndoHost& host)
{
    insertSnapshot(Data->ObjectIndex, host);
    host.SetTextEditing(false);
}

void VQTextModifyUndoData::Apply(TVectorUndoHost& host)
{
    TVecData* object = assignSnapshot(host);
    if (!object)
        return;
    // Laid out before the caret is placed, so the host gets the text in its restored form.
    layoutFollowers(*object, host);
    host.EditText(Data->ObjectIndex, Data->CaretIndex);
    host.SetTextEditing(true);
}

void VQMotiveCreateUndoData::Apply(TVectorUndoHost& host)
{
    // Removes only the object itself; unlike a text creation, it takes no path out of the list.
    removeAt(Data->ObjectIndex);
    host.SetTextEditing(false);
}

void VQMotiveDeleteUndoData::Apply(TVectorUndoHost& host)
{
    insertSnapshot(Data->ObjectIndex, host);
    host.SetTextEditing(false);
}

// Picks the class from the kind passed in, not from data->Action, which differs for a motif
// creation: there Action says UndoTextCreate.
std::unique_ptr<VQVectorUndoData> MakeUndoStep(int32_t kind, TVecList* list, std::unique_ptr<TVUndoData> data)
{
    switch (kind) {
    case UndoNothing:
        // The base step changes nothing when applied, yet it takes a place in its bundle and
        // counts in DropUndoData.
        return std::make_unique<VQVectorUndoData>(list, std::move(data));
    case UndoCreate:
        return std::make_unique<VQCreateUndoData>(list, std::move(data));
    case UndoDelete:
        return std::make_unique<VQDeleteUndoData>(list, std::move(data));
    case UndoModify:
        return std::make_unique<VQModifyUndoData>(list, std::move(data));
    case UndoOrderForward:
        return std::make_unique<VQORDERFUndoData>(list, std::move(data));
    case UndoOrderBack:
        return std::make_unique<VQORDERBUndoData>(list, std::move(data));
    case UndoTextCreate:
        return std::make_unique<VQTextCreateUndoData>(list, std::move(data));
    case UndoTextDelete:
        return std::make_unique<VQTextDeleteUndoData>(list, std::move(data));
    case UndoTextModify:
        return std::make_unique<VQTextModifyUndoData>(list, std::move(data));
    case UndoMotiveCreate:
        return std::make_unique<VQMotiveCreateUndoData>(list, std::move(data));
    case UndoMotiveDelete:
        return std::make_unique<VQMotiveDeleteUndoData>(list, std::move(data));
    // Kinds outside the enum, such as 7 or 11, give null and their data is freed; Record then adds
    // no step.
    default:
        return nullptr;
    }
}
