// The tile undo of one union bitmap: steps of level-0 tile copies, held in
// memory up to a budget and spilled, oldest first, to undo files beside the
// page file.
//
// Invariant: within one step a tile's before-state is saved once, at its
// first write (the level-0 Captured flag), and every copy a step owns (before
// and after states alike) has its place in that step's own undo file, at an
// offset that only the records in memory know. The copy store holds the
// copies of such places until they are spilled; a place the store holds is
// read from the store, any other from the file. A copy that cannot be
// spilled stays held.
//
// The tiles whose level-0 Captured flag is set, and those with a selected
// before-state copy (the only ones whose copy holds pixels), are also kept
// in lists, so that what a step touched costs that much and no more.
#pragma once

#include "imaging/LumoraBitmap.h"
#include "imaging/TileRect.h"
#include "imaging/UndoCopyStore.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QFile;
class TSarvikBitmap;

// Line buffers an undo manager lends to line access at most.
constexpr int MaxLineBuffers = 11;

struct TileCopyRecord {
    int64_t Offset = 0;  // position of the copy in its step's undo file
    int32_t Tile = 0;
    int32_t BitsPerPixel = 0;  // of the live tile when the record was made
    uint8_t Saved = 1;  // 0: keeping the copy failed; it must not be restored
};

struct SlotRecord {
    int64_t Offset = 0;
    int32_t Tile = 0;
};

struct TUndoBundle {
    int64_t WritePosition = 0;  // next free byte of the step's undo file
    std::vector<TileCopyRecord> BeforeList;
    std::vector<TileCopyRecord> AfterList;  // filled when the step is undone first
    std::vector<SlotRecord> ReservedList;  // slots for the previous step's after-state
    std::vector<SlotRecord> PendingList;  // every slot pending when the step began
    uint32_t FileNumber = 0;
};

using TileList = std::vector<std::unique_ptr<TSarvikBitmap>>;

class TUndoManager {
public:
    // tileRects and tileStates point at levelCount tables; tiles at the level-0
    // tile table. None of them is owned.
    TUndoManager(int32_t levelCount, int32_t tileColumns, const QByteArray& pageFileName,
        const std::vector<TileRect>* tileRects, std::vector<TileState>* tileStates, TileList* tiles,
        int32_t tileRows);
    ~TUndoManager();
    TUndoManager(const TUndoManager&) = delete;
    TUndoManager& operator=(const TUndoManager&) = delete;

    void Init();
    // Drops every step and deletes the undo files this manager made.
    void FreeAll();

    void BeginStep(int tail);
    // False when the copy could not be kept; the tile then counts as
    // captured, but its step cannot restore it.
    bool CaptureTile(int32_t tile);
    // For a caller that rewrites a tile whole out of its old pixels without
    // copying them first: a buffer of the tile's byte size, its bytes
    // undefined, to put in place of the tile's pixels (GiveBackBuffer when it
    // goes unused). False when no memory can be had.
    bool TakeTileBuffer(int32_t tile, kit::PixelBuffer& buffer);
    void GiveBackBuffer(kit::PixelBuffer&& buffer);
    // CaptureTile with before, the pixels the tile held until the open step
    // changed it, taken as the copy itself. A tile captured already (or no
    // step) lets the buffer go.
    bool CaptureTileBuffer(int32_t tile, kit::PixelBuffer&& before);
    bool CaptureSpan(int32_t x, int32_t y, int32_t length);
    bool CaptureTileRange(int32_t left, int32_t top, int32_t right, int32_t bottom);
    bool CaptureRect(const TileRect& rect);

    // False when a copy could not be read back; such a tile keeps its pixels.
    bool Undo();
    bool Redo();
    bool RestoreCurrentStep();
    void DropOldest();

    void BeginUndoRead(const RGBQUAD* palette);
    void ResetPenMarkers();
    void PenSelectPrevious(const RGBQUAD* palette);
    void SelectMarkedRange();

    bool LockUndoLineBuffer();
    bool LockUndoLineBuffers(int n);
    void UnlockUndoLineBuffers();
    uint8_t* ReadUndoLinePart(int32_t y, int32_t tile);
    uint8_t* ReadUndoLinePartTo(int32_t y, int32_t tile, int n);
    // False when the copy could not be read (it then holds the live tile).
    bool LoadSavedTile(int32_t tile);
    // Row y (image rows) of the tile's before-state as the last selection
    // chose it, read where it lies instead of copied: the selected copy held
    // in memory or brought in from its file, else the live tile, as
    // ReadUndoLinePartTo reads it. None for a row outside the tile or a tile
    // without pixels. Good until the copies or the tile next change.
    const uint8_t* BeforeRowInPlace(int32_t y, int32_t tile);

    bool RowChanged(int32_t y) const;
    bool SpanChanged(int32_t y, int32_t x, int32_t length) const;
    int32_t RowsToTileEdge(int32_t y1, int32_t y2, int32_t y3, int32_t y4) const;
    TileRect ChangedBounds() const;

    // Path of the undo file of a number, empty when this manager made none.
    QString UndoFilePath(uint32_t number) const;

    // Writes held copies to their undo files, oldest first, until at most
    // keepBytes stay held. False when a copy could not be written; it stays
    // held and FileError is set.
    bool SpillCopies(int64_t keepBytes);
    int64_t HeldCopyBytes() const { return store_.HeldBytes(); }
    // Half a gigabyte, or an eighth of the machine's memory when that is less.
    static int64_t DefaultCopyBudget();

    int32_t LevelCount = 0;
    int32_t TileColumns = 0;
    int32_t TileRows = 0;
    QByteArray PageFileName;
    const std::vector<TileRect>* TileRects = nullptr;
    std::vector<TileState>* TileStates = nullptr;
    TileList* Tiles = nullptr;
    int32_t BytesPerLine = 0;
    int32_t BitsPerPixel = 0;

    std::vector<std::unique_ptr<TUndoBundle>> Steps;
    int32_t CurrentStep = -1;
    uint8_t StepOpen = 1;
    uint32_t FileNumber = 0;
    // A step that starts beyond this many bytes starts a new undo file.
    int64_t FileLimit = int64_t(1) << 31;
    // Bytes of copies (and spare copy buffers) held in memory, by every
    // manager of the process together, before this one spills its oldest to
    // its undo files.
    int64_t CopyBudget = DefaultCopyBudget();

    std::vector<std::unique_ptr<TSarvikBitmap>> SavedCopies;
    std::vector<int32_t> LoadedCopies;  // least recently loaded first
    RGBQUAD Palette[256] {};
    int32_t LowPenMarker = -1;
    int32_t ReadStep = 0;
    int32_t HighPenMarker = -1;
    int32_t UndoLineAccessCount = 0;
    uint8_t* UndoLineBuffers[MaxLineBuffers] {};

    std::function<bool(int32_t tile, int32_t level)> LoadTile;
    std::function<bool(int32_t tile, int32_t level)> IsTileAllocated;
    std::function<bool(int32_t tile, int32_t level, const RGBQUAD* palette)> AllocateTile;
    std::function<int32_t(int32_t x, int32_t y)> FindTileAt;

    // Set when an undo file could not be made, written or read back.
    bool FileError = false;

    // Image operations: every manager gets a number of its own, never reused
    // in the run, so a history entry can tell whether the steps it opened
    // still live in the image's current manager.
    inline static uint64_t GenerationCounter = 0;
    const uint64_t Generation = ++GenerationCounter;

private:
    struct Slot {
        uint8_t Flag = 0;
        int64_t Offset = 0;
    };
    struct SelectedCopy {
        TileCopyRecord Record;
        TUndoBundle* Step = nullptr;
    };

    int32_t tileCount() const { return TileColumns * TileRows; }
    uint32_t byteSize(int32_t tile) const;
    QFile* fileFor(uint32_t number, bool create);
    int32_t tileAt(int32_t x, int32_t y) const;
    void deleteFile(uint32_t number);
    void reserveSlots(TUndoBundle& step);
    void clearPending();
    void forgetStep(const TUndoBundle* step);
    bool saveAfterState();
    bool captureTile(int32_t tile, kit::PixelBuffer* before);
    bool writeTileCopy(const TileCopyRecord& record, uint32_t fileNumber, kit::PixelBuffer* before);
    bool readCopy(const TileCopyRecord& record, uint32_t fileNumber, uint8_t* data, size_t size);
    void makeFileReady(uint32_t number);
    bool spillOldest(int64_t keepBytes);
    int64_t ownBudget() const;
    void trimSpare();
    void releaseUnreachableCopies();
    bool restoreTile(const TileCopyRecord& record, uint32_t fileNumber);
    bool restoreList(const std::vector<TileCopyRecord>& records, uint32_t fileNumber);
    void clearSelection();
    void deselect(int32_t tile);
    void selectRecords(TUndoBundle& step);
    void freeCopy(int32_t tile);
    bool loadSavedCopy(int32_t tile);
    void trackLoadedCopy(int32_t tile);
    bool evictOldestCopy();
    bool tileHasSavedCopy(int32_t tile) const;
    const uint8_t* heldSelectedCopy(int32_t tile);

    std::vector<Slot> pendingSlots_;
    std::vector<Slot> afterSlots_;
    std::vector<SelectedCopy> selected_;
    std::vector<int32_t> selectedTiles_;  // each tile selected_ gives a step, once
    std::vector<int32_t> capturedTiles_;  // each tile with its Captured flag set, once
    // Where the store held each tile's selected copy when last asked, and
    // the store's change count then: a store map look-up per row is dear.
    struct HeldLook {
        TUndoCopyStore::Key Key;
        const uint8_t* Data = nullptr;
        uint64_t Changes = ~uint64_t(0);
    };
    std::vector<HeldLook> heldLooks_;
    std::map<uint32_t, std::unique_ptr<QFile>> files_;
    std::vector<uint8_t> undoLineMemory_;
    int32_t undoLineBufferCount_ = 0;
    kit::PixelBuffer scratch_;
    TUndoCopyStore store_;
};
