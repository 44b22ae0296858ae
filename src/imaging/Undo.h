// The image history of one document window: THistoryData entries, oldest
// first, with undo, redo, a bounded depth and the pen-undo mode in which the
// undo window paints older pixels back.
//
// Invariant: the steps of a bitmap's tile undo belong, in order, to the
// entries that opened them (TTileSteps; one each from Push); Undo, Redo and
// DropOldest move an entry's steps with the entry. An operation that
// re-creates an image resets its tile undo: before the history next moves
// (DropStaleEntries) every entry of that image is dropped, and the steps such
// an entry holds in other bitmaps (a view mask, a layer mask) go to the
// neighbouring entry of that bitmap on the same side of the current entry,
// or leave the bottom of that tile undo, so every remaining entry still
// drives its own steps.
//
// Split by concern:
//   Undo.cpp         push, snapshots, dropping entries, stale entries
//   UndoRestore.cpp  undo and redo
//   UndoPen.cpp      pen-undo mode and the layer look-ups
#pragma once

#include "imaging/HistoryData.h"

#include <cstdint>
#include <memory>
#include <vector>

class TPalette;
class TUnionBitmap;
class IDocumentHost;
class ILayeredImage;
class TUndoManager;
class VQWorkArea;

class TUndo {
public:
    TUndo();
    ~TUndo();
    TUndo(const TUndo&) = delete;
    TUndo& operator=(const TUndo&) = delete;

    void Bind(ILayeredImage* view, TPalette* palette, VQWorkArea* workArea);
    void SetDepth(int32_t n) { Depth = n; }
    int32_t GetDepth() const { return Depth < 2 ? 1 : Depth; }

    // False only when a palette copy cannot be made; the entry is gone then.
    bool Push(THistoryKind kind, const TileRect& rect);
    bool PushWhole(THistoryKind kind);
    // An entry of kind hkLayerSet that keeps `set`, the layers as they were
    // before the command that is about to be recorded re-made them. Run
    // DropStaleEntries before the layers are set aside.
    bool PushLayerSet(std::unique_ptr<TLayerSetSwap> set);
    // Gives the newest entry, pushed for the command that is being
    // recorded, the tool data that command changed beside the images;
    // false (the state let go) when there is no such entry.
    bool KeepToolState(std::unique_ptr<TToolStateSwap> state);
    // With drop the entry is also removed, and a region or palette entry
    // below it is undone and removed with it.
    bool Undo(bool drop);
    bool Redo();
    void RecordAfter(THistoryKind kind);

    // Drops the newest entry and nothing else: its steps must not be in
    // effect (an entry above the current one, or a history being emptied).
    void DropNewest();
    // Takes back the newest entry of an operation that failed: while it is in
    // effect it is undone first, so whatever was written before the failure
    // is restored and the entries below undo their own steps again.
    void CancelNewest();
    void DropOldest();
    void DropToRepeatEnd();
    // Drops the entries of a layer about to be deleted outside the history,
    // and every entry that would put that layer back.
    void DropLayerEntries(uint32_t layerKey);
    void DropActiveLayerEntries();
    // Drops every entry whose layer image or whose captured bitmaps had their
    // tile undo reset since the push. Push, Undo, Redo and the pen-undo mode
    // run it first.
    void DropStaleEntries();

    // The design as the history stands: the state the newest entry in
    // effect leaves, or the bottom's. A save marks it; the design is as
    // saved whenever the history is back at that state.
    uint64_t State() const;
    void MarkSaved() { SavedState = State(); }
    bool AtSavedState() const { return State() == SavedState; }

    int32_t UndoCount() const;
    int32_t CountActiveLayerEntries() const;
    THistoryData* CurrentLayerEntry() const;
    int32_t Count() const { return int32_t(Entries.size()); }

    void BeginPenUndo();
    bool PenStepBack();
    bool CanUndo();
    void EndPenUndo();
    void ResetPenMarkers(TUndoManager* undo);

    void SelectLayerByKey(uint32_t key);
    bool IsLayerImage(const TUnionBitmap* bitmap) const;
    bool IsLayerMask(const TUnionBitmap* bitmap) const;
    bool LayerKeyExists(uint32_t key) const;

    std::vector<std::unique_ptr<THistoryData>> Entries;
    int32_t Current = -1;
    int32_t PenPosition = -1;
    int32_t PenStart = -1;
    int32_t Depth = 0;
    uint32_t CurrentLayerKey = 0;
    ILayeredImage* View = nullptr;
    TPalette* Palette = nullptr;
    VQWorkArea* WorkArea = nullptr;
    THistoryData* PendingPenEntry = nullptr;
    uint8_t ImageMarkersSet = 0;
    uint8_t MaskMarkersSet = 0;
    // The state below the oldest entry, and the state the design was saved
    // in (none of the history's once that state can no longer be reached).
    uint64_t BaseState = ++THistoryData::SerialCounter;
    uint64_t SavedState = BaseState;

private:
    TUnionBitmap* currentBitmap() const;
    bool isEightBit(const TUnionBitmap* bitmap) const;
    bool rearrangesLayers(const THistoryData& entry, THistoryKind kind) const;
    void snapshotPalette(TPaletteQuads& quads, TUnionBitmap* bitmap) const;
    bool copyPalette(std::unique_ptr<TPalette>& copy) const;
    void capture(THistoryData& entry, TUnionBitmap* bitmap, const TileRect& rect, bool captureRect);
    bool isViewBitmap(const TUnionBitmap* bitmap) const;
    int32_t stepsOn(THistoryData& entry, TUnionBitmap* bitmap) const;
    void handOverSteps(int32_t index, const TTileSteps& steps);
    void takePenColors(THistoryData& entry) const;
    void pushRearrange(THistoryData& entry);
    void pushImage(THistoryData& entry);
    void pushRegion(THistoryData& entry);
    void pushViewMask(THistoryData& entry);
    bool pushSnapshots(THistoryData& entry);
    bool isStale(const THistoryData& entry) const;
    bool isSetAside(const TUnionBitmap* bitmap) const;
    void removeEntry(int32_t index);
    void forgetState(int32_t index);

    void restorePalette(const THistoryData& entry, bool after, TUnionBitmap* bitmap);
    void restorePenColors(const THistoryData& entry, uint16_t useColor);
    void restoreRegion(const QRegion* region, TUnionBitmap* layerBitmap);
    void stepRecordedLayers(THistoryData& entry, bool redo);
    void restoreOrphanPalette(THistoryData& entry, bool after);
    void leaveRepeatView(IDocumentHost& document);
    void applyEntry(THistoryData& entry, bool redo);
    bool isCurrentLayer(const THistoryData& entry) const;
};
