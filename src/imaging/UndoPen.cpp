// Pen-undo mode (the undo window's brush paints pixels back from the
// before-state of older steps) and the look-ups of the view's layers.
#include "imaging/Undo.h"

#include "imaging/DocumentHost.h"
#include "imaging/UnionBitmap.h"
#include "imaging/VQLayer.h"

namespace {

// Entries of these kinds can carry tile steps of a layer image and its mask. hkRepeat and hkAll
// may move the view mask as well, so PenStepBack tests for that separately.
bool isImageKind(THistoryKind kind)
{
    return kind == hkImage || kind == hkRepeat || kind == hkAll;
}

// These kinds have no tile copies to paint from, so the pen passes over them without checking
// which layer they belong to.
bool isSkippedByPen(THistoryKind kind)
{
    return kind == hkRegion || kind == hkPalette;
}

// Moves the bitmap's undo-line view back over the entry's steps there.
void selectPrevious(TUnionBitmap* bitmap, int32_t steps, const RGBQUAD* palette)
{
    for (int32_t n = 0; n < steps; ++n)
        bitmap->UndoManager->PenSelectPrevious(palette);
}

} // namespace

void TUndo::ResetPenMarkers(TUndoManager* undo)
{
    if (undo)
        undo->ResetPenMarkers();
}

// Without a current bitmap no entry matches, which stops the pen at the first entry that is not
// skipped.
bool TUndo::isCurrentLayer(const THistoryData& entry) const
{
    const TUnionBitmap* bitmap = currentBitmap();
    return bitmap && entry.LayerKey == uint32_t(bitmap->LayerKey);
}

void TUndo::BeginPenUndo()
{
    DropStaleEntries();
    // PenStart is also the floor of Undo, which runs only while Current is above it. Entries that
    // exist now therefore stay out of Undo's reach until EndPenUndo lowers the floor to -1.
    PenPosition = PenStart = Current;
    PendingPenEntry = nullptr;
    // Looks back for the newest entry with tile steps and resets the markers of its bitmaps.
    // Entries of other kinds are passed over, but a layer set ends the search.
    for (int32_t i = Current; i >= 0; --i) {
        THistoryData& entry = *Entries[size_t(i)];
        if (entry.Kind == hkLayerSet)
            return;
        if (entry.Kind == hkViewMask) {
            // The entry's pointer may outlive its mask, so it is compared with the view's present
            // mask before it is followed.
            if (entry.ViewMask && View && entry.ViewMask == View->ViewMask()) {
                ResetPenMarkers(entry.ViewMask->UndoManager.get());
                MaskMarkersSet = 1;
            }
            return;
        }
        if (isImageKind(entry.Kind)) {
            if (IsLayerImage(entry.Image)) {
                ResetPenMarkers(entry.Image->UndoManager.get());
                ImageMarkersSet = 1;
            }
            if (entry.LayerMask && IsLayerMask(entry.LayerMask))
                ResetPenMarkers(entry.LayerMask->UndoManager.get());
            // The search ends here even when the image has left the view. ImageMarkersSet then
            // stays 0, and PenStepBack makes up for the reset at the first image it can use.
            return;
        }
    }
}

// Moves the pen one entry back; the loop repeats only for skipped kinds. With entries image,
// region, image and the position at 2, the first call selects entry 2 and leaves 1; the second
// passes the region, selects entry 0 and leaves -1.
bool TUndo::PenStepBack()
{
    while (!Entries.empty()) {
        if (PenPosition > Count() - 1)
            PenPosition = Count() - 1;
        bool last = false;
        // From -1, entry 0 is checked once more for its kind and layer. If it passes, the position
        // returns to -1 and nothing further is selected.
        if (PenPosition < 0) {
            PenPosition = 0;
            last = true;
        }
        THistoryData& entry = *Entries[size_t(PenPosition)];
        const THistoryKind kind = entry.Kind;
        // The pen paints back within one set of layers only.
        if (kind == hkLayerSet || (!isSkippedByPen(kind) && !isCurrentLayer(entry)))
            return false;
        if (kind == hkRepeat && ActiveDocument() && ActiveDocument()->RepeatViewShown())
            return false;
        if (last) {
            PenPosition = -1;
            return true;
        }
        if (isSkippedByPen(kind)) {
            if (--PenPosition < 0)
                return false;
            continue;
        }
        if (kind != hkViewMask && !isImageKind(kind))
            return true;
        const RGBQUAD* palette = entry.PaletteBefore->data();
        if ((kind == hkViewMask || kind == hkRepeat || kind == hkAll) && entry.ViewMask && View
            && entry.ViewMask == View->ViewMask()) {
            // The markers are reset once per pen session. Another reset would lose the place that
            // earlier calls have reached.
            if (!MaskMarkersSet) {
                ResetPenMarkers(entry.ViewMask->UndoManager.get());
                MaskMarkersSet = 1;
            }
            selectPrevious(entry.ViewMask, stepsOn(entry, entry.ViewMask), palette);
            // The last entry handled is kept so that EndPenUndo knows which kind of bitmap has
            // markers to clear.
            PendingPenEntry = &entry;
        }
        if (isImageKind(kind)) {
            PendingPenEntry = &entry;
            if (IsLayerImage(entry.Image)) {
                if (!ImageMarkersSet && IsLayerImage(entry.LayerBitmap)) {
                    ResetPenMarkers(entry.LayerBitmap->UndoManager.get());
                    ImageMarkersSet = 1;
                }
                selectPrevious(entry.Image, stepsOn(entry, entry.Image), palette);
                if (entry.LayerMask && IsLayerMask(entry.LayerMask))
                    selectPrevious(entry.LayerMask, stepsOn(entry, entry.LayerMask), palette);
            }
        }
        --PenPosition;
        return true;
    }
    return false;
}

// Answers for the pen position, not for Current: the first entry at or before it that is not
// skipped decides.
bool TUndo::CanUndo()
{
    // The list may have become shorter since the last call. With no entries the position becomes
    // -1 and the answer is false.
    if (PenPosition > Count() - 1)
        PenPosition = Count() - 1;
    for (int32_t i = PenPosition; i >= 0; --i) {
        const THistoryData& entry = *Entries[size_t(i)];
        if (!isSkippedByPen(entry.Kind))
            return entry.Kind != hkLayerSet && isCurrentLayer(entry);
    }
    return false;
}

void TUndo::EndPenUndo()
{
    PenPosition = PenStart = -1;
    if (PendingPenEntry && View) {
        TUnionBitmap* bitmap = nullptr;
        if (PendingPenEntry->Kind == hkViewMask)
            bitmap = View->ViewMask();
        else if (isImageKind(PendingPenEntry->Kind))
            bitmap = View->ActiveImage();
        // The bitmap comes from the view and not from the entry, whose own pointers may no longer
        // be valid.
        if (bitmap && bitmap->UndoManager) {
            bitmap->UndoManager->LowPenMarker = -1;
            bitmap->UndoManager->HighPenMarker = -1;
        }
    }
    PendingPenEntry = nullptr;
    ImageMarkersSet = 0;
    MaskMarkersSet = 0;
}

// ---- layers of the view -----------------------------------------------------

void TUndo::SelectLayerByKey(uint32_t key)
{
    if (!View)
        return;
    for (int i = 0; i < View->LayerCount(); ++i) {
        const TUnionBitmap* image = View->LayerList()[size_t(i)]->Image.get();
        if (!image || uint32_t(image->LayerKey) != key)
            continue;
        // The first layer with the key wins, and the document is told after the view has switched.
        // An unknown key leaves the selection as it was.
        View->SelectLayer(i);
        if (IDocumentHost* document = ActiveDocument())
            document->LayerSelected(i);
        return;
    }
}

// Only addresses are compared and the bitmap is never read, so a pointer that has outlived its
// bitmap may be passed in.
bool TUndo::IsLayerImage(const TUnionBitmap* bitmap) const
{
    if (!bitmap || !View)
        return false;
    for (const auto& layer : View->LayerList())
        if (layer->Image.get() == bitmap || layer->AutoImage.get() == bitmap)
            return true;
    return false;
}

bool TUndo::IsLayerMask(const TUnionBitmap* bitmap) const
{
    if (!bitmap || !View)
        return false;
    for (const auto& layer : View->LayerList())
        if (layer->Mask.get() == bitmap || layer->AutoMask.get() == bitmap)
            return true;
    return false;
}

bool TUndo::LayerKeyExists(uint32_t key) const
{
    if (!View)
        return false;
    // Only a layer's Image counts here; its AutoImage is not asked, unlike in IsLayerImage.
    for (const auto& layer : View->LayerList())
        if (layer->Image && uint32_t(layer->Image->LayerKey) == key)
            return true;
    return false;
}
