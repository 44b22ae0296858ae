// Undo and redo of the image history. Every tile-undo call goes to a bitmap
// that is still part of the view: an entry's bitmap pointers are not owned
// and may outlive their bitmaps.
#include "imaging/Undo.h"

#include "colour/Palette.h"
#include "imaging/DocumentHost.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitRegion.h"

namespace {

// Undoes or redoes `count` steps of the bitmap's tile undo.
void stepTileUndo(TUnionBitmap* bitmap, bool redo, int32_t count)
{
    // Null is an expected argument: applyEntry passes it for a bitmap that has left the view, and
    // the rest of the entry is still applied.
    if (!bitmap || !bitmap->UndoManager)
        return;
    for (int32_t n = 0; n < count; ++n) {
        if (redo)
            bitmap->UndoManager->Redo();
        else
            bitmap->UndoManager->Undo();
    }
}

} // namespace

void TUndo::restorePalette(const THistoryData& entry, bool after, TUnionBitmap* bitmap)
{
    const std::unique_ptr<TPalette>& copy = after ? entry.PaletteCopyAfter : entry.PaletteCopyBefore;
    // The quads are read even when the palette copy is used, because the view takes its colours
    // from them. The PaletteBefore or PaletteAfter asked for must therefore exist.
    const TPaletteQuads& quads = after ? *entry.PaletteAfter : *entry.PaletteBefore;
    // The shared palette object takes precedence. The bitmap is written directly only when there
    // is no such object or the entry kept no copy for it.
    if (copy && Palette)
        Palette->Assign(*copy);
    else if (bitmap)
        bitmap->SetPalette(0, 256, quads.data());
    if (View) {
        uint32_t colors[256];
        for (size_t i = 0; i < quads.size(); ++i)
            colors[i] = ColorFromQuad(quads[i]);
        View->RearrangeColors(colors);
    }
}

void TUndo::restorePenColors(const THistoryData& entry, uint16_t useColor)
{
    if (PenColours && PenColours->PaintsTwoColours())
        PenColours->RestorePenColours(entry.FirstColor, entry.SecondColor, useColor);
}

void TUndo::restoreRegion(const QRegion* region, TUnionBitmap* layerBitmap)
{
    if (!region) {
        if (WorkArea)
            WorkArea->Clear(false);
        return;
    }
    // UseRegionBitmap makes the region bitmap when it is first needed and returns null for an
    // image without tiles.
    if (TSarvikBitmap* carrier = layerBitmap ? layerBitmap->UseRegionBitmap() : nullptr)
        carrier->SetRegionHandle(*region, kit::RegionSet);
    if (WorkArea)
        WorkArea->SetRegion(region);
}

// A rearrangement steps the image and mask of every layer it captured; a
// layer added since has no step of it.
void TUndo::stepRecordedLayers(THistoryData& entry, bool redo)
{
    // Membership in the view is tested before the generation is asked for, as the pointer may be
    // stale. The generation then rules out a bitmap whose undo manager was replaced, for instance
    // by Create: the steps counted here belonged to the old manager.
    for (const TTileSteps& steps : entry.TileSteps)
        if ((IsLayerImage(steps.Bitmap) || IsLayerMask(steps.Bitmap))
            && TileUndoGeneration(steps.Bitmap) == steps.Generation)
            stepTileUndo(steps.Bitmap, redo, steps.Count);
}

void TUndo::restoreOrphanPalette(THistoryData& entry, bool after)
{
    if (entry.ToolState)
        entry.ToolState->Swap();
    // The entry's layer is gone: only its palette side is restored.
    if (!after && rearrangesLayers(entry, entry.Kind)) {
        restorePalette(entry, false, currentBitmap());
        stepRecordedLayers(entry, false);
        return;
    }
    const THistoryKind kind = after ? entry.UndoneKind : entry.Kind;
    const std::unique_ptr<TPalette>& copy = after ? entry.PaletteCopyAfter : entry.PaletteCopyBefore;
    // An hkImage entry needs ImageEightBit and an hkPalette entry needs LayerBitmapEightBit, while
    // hkAll passes with either flag. An hkRegion entry restores nothing here.
    const bool imagePalette = (kind == hkImage || kind == hkRepeat || kind == hkAll) && entry.ImageEightBit;
    const bool layerPalette = (kind == hkPalette || kind == hkAll) && entry.LayerBitmapEightBit;
    if ((imagePalette || layerPalette) && copy && Palette)
        Palette->Assign(*copy);
}

void TUndo::leaveRepeatView(IDocumentHost& document)
{
    DropToRepeatEnd();
    document.LeaveRepeatView();
}

// Steps `entry` back (or forward): the tool data it keeps, then the parts
// its kind names, in the order image, region, view mask, palette.
void TUndo::applyEntry(THistoryData& entry, bool redo)
{
    // Swap exchanges the kept state with the live one, so the same call serves undo and redo.
    if (entry.ToolState)
        entry.ToolState->Swap();
    const THistoryKind kind = redo ? entry.UndoneKind : entry.Kind;
    if (entry.LayerSet) {
        // A layer set entry is finished after its swap. The current layer may now be a different
        // one, so its key is read again.
        entry.LayerSet->Swap();
        if (TUnionBitmap* bitmap = currentBitmap())
            CurrentLayerKey = uint32_t(bitmap->LayerKey);
        return;
    }
    if (rearrangesLayers(entry, kind)) {
        restorePalette(entry, redo, currentBitmap());
        stepRecordedLayers(entry, redo);
        View->MakeBeforeBitmap();
        return;
    }
    IDocumentHost* document = ActiveDocument();
    if (!redo && kind == hkRepeat && document && document->RepeatViewShown())
        leaveRepeatView(*document);
    if (TakesImage(kind, false)) {
        TUnionBitmap* image = IsLayerImage(entry.Image) ? entry.Image : nullptr;
        TUnionBitmap* layerMask = IsLayerMask(entry.LayerMask) ? entry.LayerMask : nullptr;
        stepTileUndo(image, redo, stepsOn(entry, image));
        stepTileUndo(layerMask, redo, stepsOn(entry, layerMask));
        if (image && entry.ImageEightBit) {
            // Read before restorePalette, which may overwrite the palette object this value comes
            // from.
            const uint16_t useColor = Palette ? Palette->GetUseColor() : 0;
            restorePalette(entry, redo, image);
            restorePenColors(entry, useColor);
        }
        // An hkImage entry ends here. hkRepeat can go on as far as the view mask and hkAll as far
        // as the palette.
        if (kind == hkImage)
            return;
    }
    if (TakesRegion(kind, false)) {
        TUnionBitmap* layerBitmap = IsLayerImage(entry.LayerBitmap) ? entry.LayerBitmap : nullptr;
        restoreRegion(redo ? entry.RegionAfter.get() : entry.RegionBefore.get(), layerBitmap);
        if (kind == hkRegion)
            return;
    }
    if (TakesViewMask(kind, false)) {
        TUnionBitmap* viewMask = View->ViewMask() == entry.ViewMask ? entry.ViewMask : nullptr;
        stepTileUndo(viewMask, redo, stepsOn(entry, viewMask));
        if (kind == hkViewMask || kind == hkRepeat)
            return;
    }
    if (TakesPalette(kind, false)) {
        const std::unique_ptr<TPalette>& copy = redo ? entry.PaletteCopyAfter : entry.PaletteCopyBefore;
        // When the layer image is gone, null is passed; restorePalette can still update the
        // palette object and the view.
        if (entry.LayerBitmapEightBit)
            restorePalette(entry, redo, IsLayerImage(entry.LayerBitmap) ? entry.LayerBitmap : nullptr);
        else if (Palette && copy)
            Palette->Assign(*copy);
    }
}

// Current is the newest entry still in effect. With three entries, Current at 2 and drop set,
// entry 2 is stepped back, Current becomes 1 and two entries remain.
bool TUndo::Undo(bool drop)
{
    DropStaleEntries();
    // PenStart is -1 outside pen mode, so that entry 0 can be undone too.
    while (Current > PenStart && Current < Count()) {
        THistoryData* entry = Entries[size_t(Current)].get();
        if (entry->LayerSet) {
            applyEntry(*entry, false);
            --Current;
            if (drop)
                DropNewest();
            return true;
        }
        CurrentLayerKey = entry->LayerKey;
        if (!LayerKeyExists(entry->LayerKey)) {
            restoreOrphanPalette(*entry, false);
            --Current;
            if (drop)
                DropNewest();
            // An entry whose layer is gone does not count as the step asked for, so the loop goes
            // on to an older one.
            continue;
        }
        // Copied because DropNewest may destroy the entry before the kind is tested below.
        const THistoryKind kind = entry->Kind;
        // The after-state has to be recorded while it is still in place; Redo reads it back from
        // the entry.
        RecordAfter(kind);
        SelectLayerByKey(entry->LayerKey);
        applyEntry(*entry, false);
        --Current;
        if (drop)
            DropNewest();
        // When dropping, region and palette entries are taken along with the step before them. For
        // image, region, region, one call undoes all three.
        if (drop && Current > PenStart && (kind == hkRegion || kind == hkPalette))
            continue;
        return true;
    }
    return false;
}

void TUndo::CancelNewest()
{
    if (Entries.empty())
        return;
    // The address is kept only for comparison. If the newest entry was itself stale and has been
    // dropped, the one before it must not be cancelled in its place.
    const THistoryData* newest = Entries.back().get();
    DropStaleEntries();
    if (Entries.empty() || Entries.back().get() != newest)
        return;
    // An entry that was already undone is only dropped; applying it again would step the tiles
    // back twice. No after-state is recorded, since the entry cannot be redone.
    if (Current == Count() - 1 && Current > PenStart) {
        THistoryData& entry = *Entries.back();
        CurrentLayerKey = entry.PreviousLayerKey;
        // A failed operation's layer is still the current one.
        if (LayerKeyExists(entry.LayerKey))
            applyEntry(entry, false);
        --Current;
    }
    DropNewest();
}

bool TUndo::Redo()
{
    DropStaleEntries();
    // At the newest entry there is nothing to redo; the newest entry was
    // never undone and has no after-state.
    while (Current < Count() - 1) {
        // Undo applies an entry and then moves down; Redo moves up first. With three entries and
        // Current at 1, entry 2 is redone and Current becomes 2.
        ++Current;
        THistoryData* entry = Entries[size_t(Current)].get();
        if (entry->LayerSet) {
            applyEntry(*entry, true);
            return true;
        }
        CurrentLayerKey = entry->LayerKey;
        if (!LayerKeyExists(entry->LayerKey)) {
            restoreOrphanPalette(*entry, true);
            // No later entry is left to redo, so the call ends here and counts as done.
            if (Current == Count() - 1)
                return true;
            continue;
        }
        SelectLayerByKey(entry->LayerKey);
        applyEntry(*entry, true);
        return true;
    }
    return false;
}
