#include "imaging/Undo.h"

#include "colour/Palette.h"
#include "imaging/DocumentHost.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQLayer.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <new>

TUndo::TUndo() = default;

TUndo::~TUndo() = default;

void TUndo::Bind(ILayeredImage* view, TPalette* palette, VQWorkArea* workArea)
{
    View = view;
    Palette = palette;
    WorkArea = workArea;
    if (TUnionBitmap* bitmap = currentBitmap())
        CurrentLayerKey = uint32_t(bitmap->LayerKey);
}

TUnionBitmap* TUndo::currentBitmap() const
{
    return View ? View->ActiveImage() : nullptr;
}

bool TUndo::isEightBit(const TUnionBitmap* bitmap) const
{
    return bitmap && bitmap->BitsPerPixel == 8;
}

bool TUndo::rearrangesLayers(const THistoryData&, THistoryKind kind) const
{
    return kind == hkRearrange && isEightBit(currentBitmap());
}

// ---- snapshots ----------------------------------------------------------

void TUndo::snapshotPalette(TPaletteQuads& quads, TUnionBitmap* bitmap) const
{
    if (Palette) {
        uint32_t colors[TPalette::EntryCount];
        Palette->GetRGBQuads(colors, TPalette::EntryCount);
        for (int i = 0; i < TPalette::EntryCount; ++i)
            quads[size_t(i)] = QuadFromColor(colors[i]);
    } else if (bitmap) {
        bitmap->GetPalette(0, 256, quads.data());
    }
}

bool TUndo::copyPalette(std::unique_ptr<TPalette>& copy) const
{
    if (!Palette)
        return true;
    if (!copy) {
        copy.reset(new (std::nothrow) TPalette);
        if (!copy)
            return false;
    }
    copy->Assign(*Palette);
    return true;
}

void TUndo::capture(THistoryData& entry, TUnionBitmap* bitmap, const TileRect& rect, bool captureRect)
{
    TUndoManager* undo = bitmap ? bitmap->UndoManager.get() : nullptr;
    if (!undo)
        return;
    undo->BeginStep(0);
    entry.TileSteps.push_back(TTileSteps { bitmap, bitmap->UndoGeneration(), 1 });
    if (captureRect)
        undo->CaptureRect(rect);
}

bool TUndo::isViewBitmap(const TUnionBitmap* bitmap) const
{
    return bitmap && (IsLayerImage(bitmap) || IsLayerMask(bitmap) || (View && bitmap == View->ViewMask()));
}

int32_t TUndo::stepsOn(THistoryData& entry, TUnionBitmap* bitmap) const
{
    const TTileSteps* steps = bitmap ? entry.StepsOn(bitmap, bitmap->UndoGeneration()) : nullptr;
    return steps ? steps->Count : 0;
}

void TUndo::takePenColors(THistoryData& entry) const
{
    if (PenColours && PenColours->PaintsTwoColours()) {
        entry.FirstColor = PenColours->FirstPenColour();
        entry.SecondColor = PenColours->SecondPenColour();
    }
}

void TUndo::pushRearrange(THistoryData& entry)
{
    TUnionBitmap* bitmap = currentBitmap();
    const TileRect whole { 0, 0, bitmap->Width, bitmap->Height };
    for (const auto& layer : View->LayerList()) {
        for (TUnionBitmap* b : { layer->Image.get(), layer->Mask.get() })
            if (b)
                capture(entry, b, whole, true);
    }
    snapshotPalette(*entry.PaletteBefore, bitmap);
    copyPalette(entry.PaletteCopyBefore);
}

void TUndo::pushImage(THistoryData& entry)
{
    TUnionBitmap* bitmap = currentBitmap();
    const bool captureRect = !IsEmptyRect(entry.Rect);
    entry.Image = bitmap;
    entry.ImageEightBit = isEightBit(bitmap);
    capture(entry, bitmap, entry.Rect, false);
    if (TUnionBitmap* layerMask = View->ActiveLayerMask()) {
        entry.LayerMask = layerMask;
        capture(entry, entry.LayerMask, entry.Rect, false);
    }
    if (captureRect) {
        for (TUnionBitmap* b : { bitmap, entry.LayerMask })
            if (b && b->UndoManager)
                b->UndoManager->CaptureRect(entry.Rect);
    }
    if (entry.ImageEightBit) {
        snapshotPalette(*entry.PaletteBefore, bitmap);
        takePenColors(entry);
    }
    copyPalette(entry.PaletteCopyBefore);
}

void TUndo::pushRegion(THistoryData& entry)
{
    TUnionBitmap* bitmap = currentBitmap();
    QRegion region;
    if (bitmap->RegionBitmap && bitmap->RegionBitmap->GetRegionHandle(region, false))
        entry.RegionBefore = std::make_unique<QRegion>(region);
}

void TUndo::pushViewMask(THistoryData& entry)
{
    TUnionBitmap* mask = View->ViewMask();
    if (!mask)
        return;
    entry.ViewMask = mask;
    capture(entry, mask, entry.Rect, !IsEmptyRect(entry.Rect));
}

bool TUndo::pushSnapshots(THistoryData& entry)
{
    const THistoryKind kind = THistoryKind(entry.Kind);
    // The palette copy is the only thing that can fail: it is made before
    // any tile-undo step opens, so a failed push leaves no step behind.
    if (Palette && TakesPaletteCopy(kind)) {
        entry.PaletteCopyBefore.reset(new (std::nothrow) TPalette);
        if (!entry.PaletteCopyBefore)
            return false;
    }
    if (rearrangesLayers(entry, kind)) {
        pushRearrange(entry);
        return true;
    }
    if (TakesImage(kind, false))
        pushImage(entry);
    if (kind == hkImage)
        return true;
    if (TakesRegion(kind, false))
        pushRegion(entry);
    if (kind == hkRegion)
        return true;
    if (TakesViewMask(kind, false))
        pushViewMask(entry);
    if (kind == hkViewMask || kind == hkRepeat)
        return true;
    if (TakesPalette(kind, false)) {
        if (isEightBit(currentBitmap()))
            snapshotPalette(*entry.PaletteBefore, currentBitmap());
        copyPalette(entry.PaletteCopyBefore);
    }
    return true;
}

bool TUndo::Push(THistoryKind kind, const TileRect& rect)
{
    DropStaleEntries();
    TUnionBitmap* bitmap = currentBitmap();
    if (!bitmap)
        return false;
    auto entry = std::make_unique<THistoryData>(kind, bitmap, rect);
    entry->PreviousLayerKey = CurrentLayerKey;
    CurrentLayerKey = entry->LayerKey;
    const int32_t index = Current + 1;
    while (Count() > index)
        DropNewest();
    Entries.push_back(std::move(entry));
    Current = index;
    if (!pushSnapshots(*Entries.back())) {
        Entries.pop_back();
        Current = std::min(Current, Count() - 1);
        return false;
    }
    if (PenStart == -1)
        while (Count() > GetDepth())
            DropOldest();
    return true;
}

bool TUndo::PushLayerSet(std::unique_ptr<TLayerSetSwap> set)
{
    // No stale entries are looked for: the layers are set aside already,
    // and until this entry holds them the entries of theirs would seem so.
    TUnionBitmap* bitmap = currentBitmap();
    if (!bitmap || !set)
        return false;
    auto entry = std::make_unique<THistoryData>(hkLayerSet, nullptr, TileRect { 0, 0, bitmap->Width, bitmap->Height });
    entry->LayerKey = entry->PreviousLayerKey = CurrentLayerKey = uint32_t(bitmap->LayerKey);
    entry->LayerSet = std::move(set);
    const int32_t index = Current + 1;
    while (Count() > index)
        DropNewest();
    Entries.push_back(std::move(entry));
    Current = index;
    if (PenStart == -1)
        while (Count() > GetDepth())
            DropOldest();
    return true;
}

bool TUndo::KeepToolState(std::unique_ptr<TToolStateSwap> state)
{
    if (!state || Entries.empty() || Current != Count() - 1)
        return false;
    Entries.back()->ToolState = std::move(state);
    return true;
}

bool TUndo::PushWhole(THistoryKind kind)
{
    TUnionBitmap* bitmap = currentBitmap();
    if (!bitmap)
        return false;
    return Push(kind, TileRect { 0, 0, bitmap->Width, bitmap->Height });
}

void TUndo::RecordAfter(THistoryKind kind)
{
    if (Current < 0 || Current >= Count())
        return;
    THistoryData& entry = *Entries[size_t(Current)];
    entry.UndoLayerKey = CurrentLayerKey;
    entry.UndoneKind = kind;
    const bool rearrange = rearrangesLayers(entry, kind);
    if (rearrange)
        snapshotPalette(*entry.PaletteAfter, currentBitmap());
    if (TakesImage(kind, rearrange) && entry.ImageEightBit && IsLayerImage(entry.Image)) {
        snapshotPalette(*entry.PaletteAfter, entry.Image);
        takePenColors(entry);
    }
    if (TakesRegion(kind, rearrange)) {
        QRegion region;
        TUnionBitmap* layer = IsLayerImage(entry.LayerBitmap) ? entry.LayerBitmap : nullptr;
        if (layer && layer->RegionBitmap && layer->RegionBitmap->GetRegionHandle(region, false))
            entry.RegionAfter = std::make_unique<QRegion>(region);
        else
            entry.RegionAfter.reset();
    }
    if (TakesPalette(kind, rearrange) && entry.LayerBitmapEightBit)
        snapshotPalette(*entry.PaletteAfter, IsLayerImage(entry.LayerBitmap) ? entry.LayerBitmap : nullptr);
    if (TakesPaletteCopy(kind) && Palette && !entry.PaletteCopyAfter)
        copyPalette(entry.PaletteCopyAfter);
}

// ---- dropping entries -----------------------------------------------------

// An entry leaves the history. Taken out while in effect, its change stays
// in the design: the entry below it (or the bottom) now leaves what it left,
// and the states further down, which still hold its change, are no longer
// the ones that had their names. Taken out as a redo entry, the states above
// it can no longer be reached.
void TUndo::forgetState(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    const auto stateAt = [this](int32_t i) -> uint64_t& { return i < 0 ? BaseState : Entries[size_t(i)]->State; };
    const bool inEffect = index <= Current;
    const int32_t from = inEffect ? -1 : index, to = inEffect ? index - 1 : Count() - 1;
    for (int32_t i = from; i <= to; ++i)
        if (stateAt(i) == SavedState)
            SavedState = 0;
    if (inEffect)
        stateAt(index - 1) = Entries[size_t(index)]->State;
}

void TUndo::removeEntry(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    forgetState(index);
    if (PendingPenEntry == Entries[size_t(index)].get())
        PendingPenEntry = nullptr;
    Entries.erase(Entries.begin() + index);
    // The entries below the current one stay in effect, those above stay
    // redo entries: the current index moves with the removed entry.
    if (index <= Current)
        --Current;
    if (PenStart != -1 && index <= PenStart)
        --PenStart;
    if (PenPosition != -1 && index <= PenPosition)
        --PenPosition;
}

void TUndo::DropNewest()
{
    if (Entries.empty())
        return;
    forgetState(Count() - 1);
    if (PendingPenEntry == Entries.back().get())
        PendingPenEntry = nullptr;
    Entries.pop_back();
    Current = std::min(Current, Count() - 1);
}

void TUndo::DropOldest()
{
    if (Count() <= GetDepth() || PenStart != -1 || Entries.empty())
        return;
    THistoryData& entry = *Entries.front();
    // The oldest entry's steps are the oldest of each tile undo it names; a
    // rearrangement's go from every layer it stepped.
    for (const TTileSteps& steps : entry.TileSteps)
        if (isViewBitmap(steps.Bitmap) && TileUndoGeneration(steps.Bitmap) == steps.Generation)
            for (int32_t n = 0; n < steps.Count; ++n)
                steps.Bitmap->UndoManager->DropOldest();
    if (PendingPenEntry == &entry)
        PendingPenEntry = nullptr;
    forgetState(0);
    Entries.erase(Entries.begin());
    --Current;
}

void TUndo::DropToRepeatEnd()
{
    int32_t repeat = Count() - 1;
    while (repeat >= 0 && Entries[size_t(repeat)]->Kind != hkRepeat)
        --repeat;
    while (Count() - 1 > repeat)
        DropNewest();
}

void TUndo::DropLayerEntries(uint32_t layerKey)
{
    for (int32_t i = Count() - 1; i >= 0; --i) {
        const THistoryData& entry = *Entries[size_t(i)];
        if (entry.LayerKey == layerKey || (entry.LayerSet && entry.LayerSet->NeedsLayer(layerKey)))
            removeEntry(i);
    }
    Current = std::min(Current, Count() - 1);
}

void TUndo::DropActiveLayerEntries()
{
    for (int32_t i = Count() - 1; i >= 0; --i) {
        THistoryData& entry = *Entries[size_t(i)];
        if (entry.LayerKey != CurrentLayerKey)
            continue;
        for (TUnionBitmap* bitmap : { entry.Image, entry.LayerMask, entry.ViewMask }) {
            const bool live = bitmap
                && (IsLayerImage(bitmap) || IsLayerMask(bitmap) || (View && bitmap == View->ViewMask()));
            if (live && bitmap->UndoManager)
                bitmap->UndoManager->DropOldest();
        }
        removeEntry(i);
    }
    Current = std::min(Current, Count() - 1);
}

bool TUndo::isSetAside(const TUnionBitmap* bitmap) const
{
    return bitmap && std::any_of(Entries.begin(), Entries.end(), [bitmap](const auto& entry) {
        return entry->LayerSet && entry->LayerSet->Holds(bitmap);
    });
}

bool TUndo::isStale(const THistoryData& entry) const
{
    // Layers set aside by a layer-set entry come back with it, their steps
    // intact.
    if (entry.LayerSet || isSetAside(entry.Image) || isSetAside(entry.LayerBitmap))
        return false;
    // An entry whose layer is gone is left to Undo, which restores only its
    // palette. A layer still there under a replaced image lost this step.
    if (entry.Image && !IsLayerImage(entry.Image) && LayerKeyExists(entry.LayerKey))
        return true;
    // A re-created layer image has another size or depth: the entry's region
    // and palette no longer fit it either. A view-mask entry names the layer
    // only; its pixels are the view mask's.
    if (entry.Kind != hkViewMask && IsLayerImage(entry.LayerBitmap)
        && TileUndoGeneration(entry.LayerBitmap) != entry.LayerBitmapGeneration)
        return true;
    for (const TTileSteps& steps : entry.TileSteps)
        if (isViewBitmap(steps.Bitmap) && TileUndoGeneration(steps.Bitmap) != steps.Generation)
            return true;
    return false;
}

// The steps a dropped entry still holds in a live tile undo go to the nearest
// entry of that bitmap that is in effect below it (or, for a redo entry, to
// the nearest redo entry above it), which then undoes and redoes them with
// its own. With no such entry below, they are the oldest of that tile undo
// and are dropped; with none above, the next step that bitmap opens drops
// them as redo steps.
void TUndo::handOverSteps(int32_t index, const TTileSteps& steps)
{
    const bool inEffect = index <= Current;
    const int32_t direction = inEffect ? -1 : 1;
    for (int32_t i = index + direction; i >= 0 && i < Count(); i += direction)
        if (TTileSteps* receiver = Entries[size_t(i)]->StepsOn(steps.Bitmap, steps.Generation)) {
            receiver->Count += steps.Count;
            return;
        }
    if (inEffect)
        for (int32_t n = 0; n < steps.Count; ++n)
            steps.Bitmap->UndoManager->DropOldest();
}

void TUndo::DropStaleEntries()
{
    if (!View)
        return;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        THistoryData& entry = *Entries[size_t(i)];
        if (!isStale(entry))
            continue;
        for (const TTileSteps& steps : entry.TileSteps)
            if (isViewBitmap(steps.Bitmap) && TileUndoGeneration(steps.Bitmap) == steps.Generation)
                handOverSteps(i, steps);
        removeEntry(i);
    }
}

// ---- counting -------------------------------------------------------------

uint64_t TUndo::State() const
{
    return Current >= 0 && Current < Count() ? Entries[size_t(Current)]->State : BaseState;
}

int32_t TUndo::UndoCount() const
{
    return PenStart == -1 ? Current : PenPosition + 1;
}

int32_t TUndo::CountActiveLayerEntries() const
{
    const TUnionBitmap* bitmap = currentBitmap();
    if (!bitmap)
        return 0;
    return int32_t(std::count_if(Entries.begin(), Entries.end(),
        [key = uint32_t(bitmap->LayerKey)](const auto& entry) { return entry->LayerKey == key; }));
}

THistoryData* TUndo::CurrentLayerEntry() const
{
    if (Entries.empty())
        return nullptr;
    if (const TUnionBitmap* bitmap = currentBitmap()) {
        const uint32_t key = uint32_t(bitmap->LayerKey);
        for (auto it = Entries.rbegin(); it != Entries.rend(); ++it)
            if ((*it)->LayerKey == key && ((*it)->Kind & 5) != 0)
                return it->get();
    }
    return Entries.back().get();
}
