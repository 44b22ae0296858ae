/*
 * Keeps the undo and redo history of a tiled bitmap as a list of steps, each holding copies of
 * tiles as they were before that step changed them. BeginStep opens a step, captures then record a
 * tile's first before-state in it, and Undo, Redo and RestoreCurrentStep copy recorded bytes back
 * over the live tiles. Copies go to the in-memory store first and are spilled, oldest first, to
 * numbered undo files when the budget runs short; both are addressed by file number and offset. A
 * second group of methods selects the before-copies of one or more steps, so that tools can read
 * rows as they were while the live tiles change. The steps, the pending slots and the Captured
 * flags of level 0 depend on one another, so their order of update matters.
 */
#include "imaging/UndoManager.h"

#include "imaging/SarvikBitmap.h"
#include "platform/PositionalIO.h"
#include "platform/kit/KitBitmapOps.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "undo-file offsets need a 64-bit off_t");

namespace {

constexpr int MaxNameClashes = 1000;
constexpr QFileDevice::Permissions UndoFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool readAt(QFile& file, int64_t offset, uint8_t* data, size_t size)
{
    return platform::readFullyAt(file.handle(), data, size, offset);
}

bool writeAt(QFile& file, int64_t offset, const uint8_t* data, size_t size)
{
    return platform::writeFullyAt(file.handle(), data, size, offset);
}

// 512 MB, the ceiling for the default budget however much memory the machine has.
constexpr int64_t MostCopyBudget = int64_t(512) << 20;

} // namespace

// An eighth of physical memory, capped: 2 GB of memory gives 256 MB, and from 4 GB up the cap of
// 512 MB holds. Dividing before multiplying keeps the product small. When sysconf cannot tell, the
// cap itself is used.
int64_t TUndoManager::DefaultCopyBudget()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return MostCopyBudget;
    return std::min(MostCopyBudget, int64_t(pages) / 8 * int64_t(pageSize));
}

TUndoManager::TUndoManager(int32_t levelCount, int32_t tileColumns, const QByteArray& pageFileName,
    const std::vector<TileRect>* tileRects, std::vector<TileState>* tileStates, TileList* tiles, int32_t tileRows)
    : LevelCount(levelCount), TileColumns(tileColumns), TileRows(tileRows), PageFileName(pageFileName),
      TileRects(tileRects), TileStates(tileStates), Tiles(tiles)
{
    Init();
}

TUndoManager::~TUndoManager()
{
    FreeAll();
}

// Puts every per-tile table back to one empty entry per tile and drops all steps. CurrentStep of
// -1 means that no step is applied, so Undo has nothing to do until BeginStep has run.
void TUndoManager::Init()
{
    const size_t n = size_t(std::max(tileCount(), 0));
    pendingSlots_.assign(n, Slot {});
    afterSlots_.assign(n, Slot {});
    selected_.assign(n, SelectedCopy {});
    selectedTiles_.clear();
    capturedTiles_.clear();
    // No step has captured a tile yet; from here on the list knows every flag.
    if (TileStates)
        for (TileState& state : TileStates[0])
            state.Captured = 0;
    SavedCopies.clear();
    SavedCopies.reserve(n);
    for (size_t i = 0; i < n; ++i)
        SavedCopies.push_back(std::make_unique<TSarvikBitmap>());
    LoadedCopies.clear();
    Steps.clear();
    store_.Clear();
    CurrentStep = -1;
    StepOpen = 1;
    ReadStep = 0;
    LowPenMarker = -1;
    HighPenMarker = -1;
    UndoLineAccessCount = 0;
    // files_ is left alone here, so a file already open under a number goes on being used for it.
    FileNumber = 0;
    // The undo file of number 0 is made by the first copy written into it.
}

// Ends with empty per-tile tables, so methods that index them by tile must not run again before
// Init has refilled them. The undo files are removed from disk as well as closed.
void TUndoManager::FreeAll()
{
    Steps.clear();
    store_.Clear();  // nothing is left to read them: they are not written
    for (auto& [number, file] : files_) {
        file->close();
        file->remove();
    }
    files_.clear();
    LoadedCopies.clear();
    SavedCopies.clear();
    selected_.clear();
    selectedTiles_.clear();
    capturedTiles_.clear();
    pendingSlots_.clear();
    afterSlots_.clear();
    undoLineMemory_.clear();
    undoLineMemory_.shrink_to_fit();
    undoLineBufferCount_ = 0;
    std::fill(std::begin(UndoLineBuffers), std::end(UndoLineBuffers), nullptr);
    UndoLineAccessCount = 0;
}

uint32_t TUndoManager::byteSize(int32_t tile) const
{
    return TileStates[0][size_t(tile)].ByteSize;
}

QString TUndoManager::UndoFilePath(uint32_t number) const
{
    auto it = files_.find(number);
    return it == files_.end() ? QString() : it->second->fileName();
}

// Gives the open file of a number, or makes one when create is set. With page file name p and
// number 0 the first name tried is p0_0.undo, then p0_0_1.undo and so on. FileError is set only
// when making a file fails, not when a file is merely absent.
QFile* TUndoManager::fileFor(uint32_t number, bool create)
{
    auto it = files_.find(number);
    if (it != files_.end())
        return it->second.get();
    if (!create)
        return nullptr;
    // Named after the page file; never opens a file this manager did not make.
    const QString base = QFile::decodeName(PageFileName) + QStringLiteral("0_") + QString::number(number);
    for (int clash = 0; clash < MaxNameClashes; ++clash) {
        const QString path = base + (clash ? QStringLiteral("_%1").arg(clash) : QString()) + QStringLiteral(".undo");
        auto file = std::make_unique<QFile>(path);
        // NewOnly makes the open fail on an existing file, so another owner's file is never
        // truncated or shared. Unbuffered matters because reads and writes go through the handle,
        // past any buffer QFile would keep.
        if (file->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered, UndoFilePermissions)) {
            QFile* result = file.get();
            files_[number] = std::move(file);
            return result;
        }
        // A name that does not exist yet still failed to open, so the cause is not a clash and
        // further names would fail alike.
        if (!QFile::exists(path))
            break;
    }
    FileError = true;
    return nullptr;
}

void TUndoManager::deleteFile(uint32_t number)
{
    // Held copies go first: one left behind would later be spilled, and the spill would create the
    // file again.
    store_.ReleaseFile(number);
    auto it = files_.find(number);
    if (it == files_.end())
        return;
    it->second->close();
    it->second->remove();
    files_.erase(it);
}

void TUndoManager::clearPending()
{
    std::fill(pendingSlots_.begin(), pendingSlots_.end(), Slot {});
}

// ---- steps -------------------------------------------------------------

void TUndoManager::BeginStep(int tail)
{
    StepOpen = tail == 0 ? 1 : 0;
    bool reuse = false;
    // Leaves at most one step beyond the current one. forgetStep has to come before the pop, since
    // the selection holds plain pointers to steps.
    while (int32_t(Steps.size()) - 2 > CurrentStep) {
        forgetStep(Steps.back().get());
        Steps.pop_back();
        reuse = true;
    }
    if (!Steps.empty() && int32_t(Steps.size()) - 2 == CurrentStep)
        reuse = true;
    ++CurrentStep;

    if (!reuse || tail != 0) {
        // A new step goes on writing where the previous one stopped, in the same file, until
        // reserveSlots moves it to the next.
        auto step = std::make_unique<TUndoBundle>();
        if (Steps.empty()) {
            clearPending();  // no step is left to fill a pending slot
            step->FileNumber = FileNumber;
        } else {
            step->WritePosition = Steps.back()->WritePosition;
            step->FileNumber = Steps.back()->FileNumber;
        }
        Steps.push_back(std::move(step));
        reserveSlots(*Steps.back());
    } else {
        // The step after the current one is taken again: its copies and the
        // space they held go back to it.
        TUndoBundle& step = *Steps.back();
        // PendingList is the state of the slots when the step began, so restoring it undoes the
        // slots its captures used up.
        clearPending();
        for (const SlotRecord& slot : step.PendingList)
            pendingSlots_[size_t(slot.Tile)] = Slot {1, slot.Offset};
        // Captures that filled a pending slot took no new space, so only the others are given
        // back. If WritePosition is 5000 and the step put tile 5 in its slot at 3000 and tile 7 in
        // fresh space at 4000, 1000 bytes each, the position returns to 4000.
        for (auto it = step.BeforeList.rbegin(); it != step.BeforeList.rend(); ++it)
            if (!pendingSlots_[size_t(it->Tile)].Flag)
                step.WritePosition -= byteSize(it->Tile);
        forgetStep(&step);
        step.BeforeList.clear();
        step.AfterList.clear();
        // This step began a new file, so its PendingList offsets belong to the file before and
        // must not be used here. It starts again at offset 0 with no slots.
        if (Steps.size() >= 2 && step.FileNumber != Steps[Steps.size() - 2]->FileNumber) {
            step.WritePosition = 0;
            clearPending();
        }
        FileNumber = step.FileNumber;
    }
    // Cleared only now, because reserveSlots reads these flags to learn which tiles the previous
    // step captured.
    for (int32_t t : capturedTiles_)
        TileStates[0][size_t(t)].Captured = 0;
    capturedTiles_.clear();
    if (reuse)
        releaseUnreachableCopies();
}

// Sets aside a place for the after-state of every tile the previous step captured. The next step
// to capture such a tile fills that place with its before-state, which is the same picture, so one
// copy serves both steps. Say step 0 put tiles 2 and 5, 1000 bytes each, at 0 and 1000: their
// slots become 2000 and 3000, and WritePosition becomes 4000. Step 1 then captures tile 5 at 3000
// without using new space.
void TUndoManager::reserveSlots(TUndoBundle& step)
{
    int64_t position = step.WritePosition;
    const int32_t tiles = tileCount();
    for (int32_t t = 0; t < tiles; ++t) {
        Slot& pending = pendingSlots_[size_t(t)];
        // A tile whose slot is still unfilled keeps it, since no step has changed the tile since
        // the slot was reserved.
        if (!TileStates[0][size_t(t)].Captured || pending.Flag)
            continue;
        pending = Slot {1, position};
        step.ReservedList.push_back(SlotRecord {position, t});
        position += byteSize(t);
    }
    // Lists old and new slots alike, while ReservedList has just the new ones. BeginStep needs the
    // full list to take the step again, and saveAfterState to see which slots stayed unfilled.
    for (int32_t t = 0; t < tiles; ++t)
        if (pendingSlots_[size_t(t)].Flag)
            step.PendingList.push_back(SlotRecord {pendingSlots_[size_t(t)].Offset, t});
    step.WritePosition = position;
    // The limit is tested between steps, not per copy, so a file may grow past FileLimit by what
    // one step captures.
    if (step.WritePosition > FileLimit) {
        // The reserved slots stay in the old file, with the step before.
        step.FileNumber += 1;
        step.WritePosition = 0;
        clearPending();
    }
    FileNumber = step.FileNumber;
}

// ---- capture -----------------------------------------------------------

bool TUndoManager::CaptureTile(int32_t tile)
{
    return captureTile(tile, nullptr);
}

// For callers that already hold the before-state in a buffer, usually one from TakeTileBuffer. The
// buffer is used up either way: the store keeps it, or it joins the spare ones, as when the tile
// was captured before.
bool TUndoManager::CaptureTileBuffer(int32_t tile, kit::PixelBuffer&& before)
{
    const bool ok = captureTile(tile, &before);
    store_.GiveSpare(std::move(before));  // none when the store took it
    trimSpare();
    return ok;
}

bool TUndoManager::TakeTileBuffer(int32_t tile, kit::PixelBuffer& buffer)
{
    if (tile < 0 || tile >= tileCount())
        return false;
    return store_.TakeSpare(byteSize(tile), buffer);
}

void TUndoManager::GiveBackBuffer(kit::PixelBuffer&& buffer)
{
    store_.GiveSpare(std::move(buffer));
    trimSpare();
}

// Records the before-state of a tile once per step; later calls for the same tile return true
// without work. It has to run before the tile's pixels change, unless before carries the old
// pixels.
bool TUndoManager::captureTile(int32_t tile, kit::PixelBuffer* before)
{
    if (tile < 0 || tile >= tileCount() || Steps.empty())
        return true;
    TileState& state = TileStates[0][size_t(tile)];
    if (state.Captured)
        return true;
    TUndoBundle& step = *Steps.back();
    // The live tile has to be in memory before it can be copied; with a buffer its pixels are not
    // read at all.
    if (LoadTile && !before)
        LoadTile(tile, 0);
    TileCopyRecord record;
    record.Tile = tile;
    record.BitsPerPixel = (*Tiles)[size_t(tile)]->BitsPerPixel;
    Slot& pending = pendingSlots_[size_t(tile)];
    if (pending.Flag) {
        // This step's before-state is the previous step's after-state.
        record.Offset = pending.Offset;
        pending.Flag = 0;
    } else {
        record.Offset = step.WritePosition;
        step.WritePosition += byteSize(tile);
    }
    // A failed copy is still recorded and the tile still counts as captured. It is not tried again
    // in this step, and restoring it later fails and leaves the live tile alone.
    record.Saved = writeTileCopy(record, step.FileNumber, before) ? 1 : 0;
    step.BeforeList.push_back(record);
    state.Captured = 1;
    capturedTiles_.push_back(tile);
    return record.Saved != 0;
}

// Tiles are numbered row by row, so the tiles under one horizontal run are consecutive. A failure
// does not stop the loop: the remaining tiles are still captured.
bool TUndoManager::CaptureSpan(int32_t x, int32_t y, int32_t length)
{
    if (tileCount() <= 0 || length <= 0)
        return true;
    const int32_t first = tileAt(x, y);
    const int32_t last = tileAt(x + length - 1, y);
    bool ok = true;
    for (int32_t t = first; t <= last; ++t)
        if (!TileStates[0][size_t(t)].Captured)
            ok = CaptureTile(t) && ok;
    return ok;
}

// Takes two opposite corners in any order and captures the block of tiles between them. Right and
// bottom are looked up as points: with tiles 256 wide, a right of 256 takes in the second column.
bool TUndoManager::CaptureTileRange(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (tileCount() <= 0)
        return true;
    const int32_t first = tileAt(left, top);
    const int32_t last = tileAt(right, bottom);
    // A tile number splits into column and row: with 5 columns, tile 13 is column 3, row 2.
    const int32_t c0 = first % TileColumns, r0 = first / TileColumns;
    const int32_t c1 = last % TileColumns, r1 = last / TileColumns;
    bool ok = true;
    for (int32_t r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
        for (int32_t c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
            ok = CaptureTile(r * TileColumns + c) && ok;
    return ok;
}

bool TUndoManager::CaptureRect(const TileRect& rect)
{
    return CaptureTileRange(rect.left, rect.top, rect.right, rect.bottom);
}

// Searches the first row of tiles for the column and the first column for the row, which relies on
// the tiles forming a regular grid. A point outside every range gives the last column or row, so
// the result can index the tables as long as there is a tile.
int32_t TUndoManager::tileAt(int32_t x, int32_t y) const
{
    if (FindTileAt)
        return std::clamp(FindTileAt(x, y), 0, tileCount() - 1);
    const std::vector<TileRect>& rects = TileRects[0];
    int32_t column = TileColumns - 1;
    for (int32_t c = 0; c < TileColumns; ++c)
        if (rects[size_t(c)].left <= x && x < rects[size_t(c)].right) {
            column = c;
            break;
        }
    int32_t row = TileRows - 1;
    for (int32_t r = 0; r < TileRows; ++r)
        if (rects[size_t(r * TileColumns)].top <= y && y < rects[size_t(r * TileColumns)].bottom) {
            row = r;
            break;
        }
    return row * TileColumns + column;
}

// The part of the budget the stores of other managers leave to this one.
int64_t TUndoManager::ownBudget() const
{
    // The shared total includes this store, so its own bytes are taken out first. With a budget of
    // 512 MB and 200 MB in other stores, 312 MB are left; when the others exceed the budget, the
    // result is 0 and this store spills all it can.
    const int64_t others = TUndoCopyStore::AllBytes() - store_.HeldBytes() - store_.SpareBytes();
    return std::max<int64_t>(CopyBudget - others, 0);
}

void TUndoManager::trimSpare()
{
    // Spare buffers may use only what held copies leave of the budget, so they are the first
    // memory given up.
    store_.TrimSpare(std::max<int64_t>(ownBudget() - store_.HeldBytes(), 0));
}

// The copy goes to the store; only when no memory can be had for it is it
// written to the undo file at once. A before buffer is the copy itself: the
// store takes it whole instead of copying the live tile.
bool TUndoManager::writeTileCopy(const TileCopyRecord& record, uint32_t fileNumber, kit::PixelBuffer* before)
{
    const TSarvikBitmap& tile = *(*Tiles)[size_t(record.Tile)];
    const size_t size = byteSize(record.Tile);
    // Offsets were planned with byteSize, so a copy of any other length would run into its
    // neighbour or leave a gap.
    if (before ? before->size() != size : (!HasPixels(tile) || tile.KitHandle.pixels.size() != size)) {
        FileError = true;
        return false;
    }
    const uint8_t* data = before ? before->data() : tile.KitHandle.pixels.data();
    makeFileReady(fileNumber);
    // Room is made first, so the new copy takes the buffer of a spilled one
    // instead of fresh memory.
    if (store_.HeldBytes() + int64_t(size) > ownBudget())
        spillOldest(ownBudget() - int64_t(size));
    const TUndoCopyStore::Key key {fileNumber, record.Offset};
    if (before ? store_.PutBuffer(key, *before) : store_.Put(key, data, size)) {
        // Catches a tile that alone exceeds the budget, in which case the new copy itself is
        // written out, and growth of other stores in the meantime.
        if (store_.HeldBytes() > ownBudget())
            spillOldest(ownBudget());
        trimSpare();
        return true;
    }
    // With nothing held at this key, the file's bytes are the ones that count. The source data is
    // still valid, because PutBuffer leaves the buffer as it was when it fails.
    QFile* file = fileFor(fileNumber, true);
    const bool ok = file && writeAt(*file, record.Offset, data, size);
    if (!ok)
        FileError = true;
    return ok;
}

// The undo file of a step is made with its first copy, so a spill finds it;
// one that cannot be made yet is tried again when a copy has to go to it.
void TUndoManager::makeFileReady(uint32_t number)
{
    if (files_.count(number))
        return;
    // The copy is about to be held in memory, so failing to make the file is no loss yet; the
    // earlier error state is put back.
    const bool error = FileError;
    fileFor(number, true);
    FileError = error;
}

// Looks in the store before the file, since the file may hold older bytes or none at that place
// while a copy is held. The file is not created for a read.
bool TUndoManager::readCopy(const TileCopyRecord& record, uint32_t fileNumber, uint8_t* data, size_t size)
{
    if (!record.Saved)
        return false;
    if (const uint8_t* held = store_.Find(TUndoCopyStore::Key {fileNumber, record.Offset}, size)) {
        std::memcpy(data, held, size);
        return true;
    }
    QFile* file = fileFor(fileNumber, false);
    return file && readAt(*file, record.Offset, data, size);
}

// Writes held copies out until at most keepBytes are left; 0 puts them all in the files.
bool TUndoManager::SpillCopies(int64_t keepBytes)
{
    const bool ok = spillOldest(keepBytes);
    trimSpare();
    return ok;
}

// The buffers of spilled copies stay spare; the caller trims them.
bool TUndoManager::spillOldest(int64_t keepBytes)
{
    TUndoCopyStore::Key key;
    const kit::PixelBuffer* pixels = nullptr;
    while (store_.HeldBytes() > keepBytes && store_.Oldest(key, pixels)) {
        // The copy is released only after its write succeeded. On failure it stays held and the
        // loop ends, so no before-state is lost.
        QFile* file = fileFor(key.File, true);
        if (!file || !writeAt(*file, key.Offset, pixels->data(), pixels->size())) {
            FileError = true;
            return false;
        }
        store_.Release(key);
    }
    return true;
}

// Copies no step can read any more (those of dropped steps, and those a
// reused step's space held) go back to the spare buffers.
void TUndoManager::releaseUnreachableCopies()
{
    // Collects every place a step or pending slot may still refer to; whatever the store holds
    // beyond that is let go. Naming too many places only keeps a copy longer, while missing one
    // would lose an undo state.
    std::vector<TUndoCopyStore::Key> live;
    for (size_t i = 0; i < Steps.size(); ++i) {
        const TUndoBundle& step = *Steps[i];
        for (const std::vector<TileCopyRecord>* list : {&step.BeforeList, &step.AfterList})
            for (const TileCopyRecord& record : *list)
                live.push_back({step.FileNumber, record.Offset});
        // Slots lie in the file of the step before when a step starts a file.
        const uint32_t previous = i > 0 ? Steps[i - 1]->FileNumber : step.FileNumber;
        for (const std::vector<SlotRecord>* list : {&step.ReservedList, &step.PendingList})
            for (const SlotRecord& slot : *list) {
                // A slot does not say which of the two files it lies in, so both are listed.
                live.push_back({step.FileNumber, slot.Offset});
                live.push_back({previous, slot.Offset});
            }
    }
    for (const Slot& slot : pendingSlots_)
        if (slot.Flag)
            live.push_back({FileNumber, slot.Offset});
    std::sort(live.begin(), live.end());
    live.erase(std::unique(live.begin(), live.end()), live.end());
    store_.ReleaseAllBut(live);
    trimSpare();
}

// ---- undo and redo -----------------------------------------------------

bool TUndoManager::saveAfterState()
{
    // The step is still open, so nothing follows it. BeginStep(1) adds the closing step and sets
    // StepOpen to 0, and CurrentStep then goes back to the real step. afterSlots_ keeps the slots
    // still unfilled at the end of the history, for this undo and the ones after it.
    if (StepOpen == 1) {
        BeginStep(1);
        std::fill(afterSlots_.begin(), afterSlots_.end(), Slot {});
        for (const SlotRecord& slot : Steps.back()->PendingList)
            afterSlots_[size_t(slot.Tile)] = Slot {1, slot.Offset};
        --CurrentStep;
    }
    TUndoBundle& step = *Steps[size_t(CurrentStep)];
    if (!step.AfterList.empty())
        return true;
    const TUndoBundle& next = *Steps[size_t(CurrentStep) + 1];
    // The next step began a new file, so its captures filled none of the slots reserved in this
    // step's file. All of its PendingList is therefore still unfilled, and that list replaces the
    // slots of the newer file for this step and the older ones.
    if (next.FileNumber != step.FileNumber) {
        std::fill(afterSlots_.begin(), afterSlots_.end(), Slot {});
        for (const SlotRecord& slot : next.PendingList)
            afterSlots_[size_t(slot.Tile)] = Slot {1, slot.Offset};
    }
    bool ok = true;
    for (const SlotRecord& slot : next.ReservedList) {
        TileCopyRecord record;
        record.Offset = slot.Offset;
        record.Tile = slot.Tile;
        record.BitsPerPixel = (*Tiles)[size_t(slot.Tile)]->BitsPerPixel;
        // Offsets are compared because a tile can have a newer slot. If step 0's slot for tile 5
        // was 3000 and the slot now is 5000, step 1's capture filled 3000, and writing the live
        // tile there is not needed.
        const Slot& after = afterSlots_[size_t(slot.Tile)];
        // A slot no later capture filled gets the live tile, which holds
        // this step's after-state because every newer step is undone.
        if (after.Flag && after.Offset == slot.Offset) {
            if (LoadTile)
                LoadTile(slot.Tile, 0);
            record.Saved = writeTileCopy(record, step.FileNumber, nullptr) ? 1 : 0;
            ok = ok && record.Saved;
        }
        step.AfterList.push_back(record);
    }
    return ok;
}

bool TUndoManager::Undo()
{
    if (CurrentStep == -1 || Steps.empty())
        return true;
    // Must come before the restore, which overwrites the pixels that redo needs. A failure here
    // does not stop the undo, but is reported in the result.
    bool ok = saveAfterState();
    TUndoBundle& step = *Steps[size_t(CurrentStep)];
    --CurrentStep;
    return restoreList(step.BeforeList, step.FileNumber) && ok;
}

bool TUndoManager::Redo()
{
    // The last step in the list is the closing one or the one still open, neither of which can be
    // redone, hence the 2.
    if (CurrentStep >= int32_t(Steps.size()) - 2)
        return true;
    ++CurrentStep;
    TUndoBundle& step = *Steps[size_t(CurrentStep)];
    return restoreList(step.AfterList, step.FileNumber);
}

// Puts back the tiles of the current step without leaving it: CurrentStep and the step's lists
// stay, and no after-state is saved.
bool TUndoManager::RestoreCurrentStep()
{
    if (CurrentStep < 0 || CurrentStep >= int32_t(Steps.size()))
        return true;
    TUndoBundle& step = *Steps[size_t(CurrentStep)];
    return restoreList(step.BeforeList, step.FileNumber);
}

// Goes on after a tile fails, so as many tiles as possible are restored.
bool TUndoManager::restoreList(const std::vector<TileCopyRecord>& records, uint32_t fileNumber)
{
    bool ok = true;
    for (const TileCopyRecord& record : records)
        ok = restoreTile(record, fileNumber) && ok;
    return ok;
}

bool TUndoManager::restoreTile(const TileCopyRecord& record, uint32_t fileNumber)
{
    const size_t size = byteSize(record.Tile);
    // The copy is read whole before the live tile is touched, so a failed
    // read leaves the tile as it was.
    const uint8_t* copy = record.Saved ? store_.Find(TUndoCopyStore::Key {fileNumber, record.Offset}, size) : nullptr;
    // Not held in memory, so the bytes come from the file by way of scratch_. A held copy is used
    // in place, which means the tile callbacks below must not add or release copies in this store.
    if (!copy) {
        scratch_.resize(size);
        if (!readCopy(record, fileNumber, scratch_.data(), size)) {
            FileError = true;
            return false;
        }
        copy = scratch_.data();
    }
    if (IsTileAllocated && AllocateTile && !IsTileAllocated(record.Tile, 0)
        && !AllocateTile(record.Tile, 0, nullptr))
        return false;
    TSarvikBitmap& tile = *(*Tiles)[size_t(record.Tile)];
    if (!HasPixels(tile) || tile.KitHandle.pixels.size() != size)
        return false;
    std::memcpy(tile.KitHandle.pixels.data(), copy, size);
    // Only level 0 gets its pixels back. The other levels are marked too, as their contents derive
    // from a picture that has changed.
    for (int32_t level = 0; level < LevelCount; ++level) {
        TileState& state = TileStates[level][size_t(record.Tile)];
        state.Changed = 1;
        state.Fresh = 0;
    }
    TileStates[0][size_t(record.Tile)].Blank = 0;
    TileStates[0][size_t(record.Tile)].MarkEdited();
    return true;
}

// Forgets the oldest step to shorten the history; with everything undone it does nothing. The file
// goes too once the second step uses another one, because file numbers never decrease along the
// list.
void TUndoManager::DropOldest()
{
    if (Steps.empty() || CurrentStep < 0)
        return;
    TUndoBundle* first = Steps.front().get();
    if (Steps.size() > 1 && Steps[1]->FileNumber != first->FileNumber)
        deleteFile(first->FileNumber);
    forgetStep(first);
    Steps.erase(Steps.begin());
    // All steps moved down by one place, so the index follows to stay on the same step.
    --CurrentStep;
    releaseUnreachableCopies();
}

// ---- reading the before-state ------------------------------------------

void TUndoManager::freeCopy(int32_t tile)
{
    TSarvikBitmap& copy = *SavedCopies[size_t(tile)];
    if (HasPixels(copy)) {
        copy.Free();
        auto it = std::find(LoadedCopies.begin(), LoadedCopies.end(), tile);
        if (it != LoadedCopies.end())
            LoadedCopies.erase(it);
    }
    copy.Busy = 0;
}

void TUndoManager::deselect(int32_t tile)
{
    freeCopy(tile);
    SavedCopies[size_t(tile)]->Vacant = 1;
    selected_[size_t(tile)] = SelectedCopy {};
}

void TUndoManager::clearSelection()
{
    for (int32_t t : selectedTiles_) {
        // LoadedCopies goes whole below: no look-up in it per tile.
        TSarvikBitmap& copy = *SavedCopies[size_t(t)];
        copy.Free();
        copy.Busy = 0;
        copy.Vacant = 1;
        selected_[size_t(t)] = SelectedCopy {};
    }
    selectedTiles_.clear();
    LoadedCopies.clear();
}

// Removes the tiles selected from this step. It must run before the step is destroyed or its
// BeforeList is emptied, or selected_ would point to a step that no longer matches. The list is
// compacted in place, keeping its order.
void TUndoManager::forgetStep(const TUndoBundle* step)
{
    size_t kept = 0;
    for (int32_t t : selectedTiles_) {
        if (selected_[size_t(t)].Step == step)
            deselect(t);
        else
            selectedTiles_[kept++] = t;
    }
    selectedTiles_.resize(kept);
}

// Marks the step's tiles as readable without loading pixels; those come with the first read. A
// tile selected from another step switches to this one, and the test on Step keeps it from being
// listed twice.
void TUndoManager::selectRecords(TUndoBundle& step)
{
    for (const TileCopyRecord& record : step.BeforeList) {
        if (!selected_[size_t(record.Tile)].Step)
            selectedTiles_.push_back(record.Tile);
        freeCopy(record.Tile);
        SavedCopies[size_t(record.Tile)]->Vacant = 0;
        selected_[size_t(record.Tile)] = SelectedCopy {record, &step};
    }
}

// Makes the before-state of the current step the one tools read. The palette is kept because 8-bit
// copies are created later, on demand.
void TUndoManager::BeginUndoRead(const RGBQUAD* palette)
{
    if (CurrentStep < 0 || CurrentStep >= int32_t(Steps.size()))
        return;
    if (palette)
        std::memcpy(Palette, palette, sizeof Palette);
    clearSelection();
    selectRecords(*Steps[size_t(CurrentStep)]);
    ReadStep = CurrentStep;
}

void TUndoManager::ResetPenMarkers()
{
    LowPenMarker = CurrentStep;
    HighPenMarker = CurrentStep;
    clearSelection();
}

// Adds one older step to the selection with each call. With both markers reset to 4, the first
// call selects step 4 and leaves LowPenMarker at 3, the second selects step 3 and leaves 2.
// SelectMarkedRange then selects steps 4 and 3 again.
void TUndoManager::PenSelectPrevious(const RGBQUAD* palette)
{
    if (LowPenMarker < 0 || LowPenMarker >= int32_t(Steps.size()))
        return;
    if (palette)
        std::memcpy(Palette, palette, sizeof Palette);
    ReadStep = LowPenMarker;
    TUndoBundle& step = *Steps[size_t(LowPenMarker)];
    --LowPenMarker;
    selectRecords(step);
}

void TUndoManager::SelectMarkedRange()
{
    if (LowPenMarker < -1 || HighPenMarker < 0)
        return;
    clearSelection();
    HighPenMarker = std::min(HighPenMarker, int32_t(Steps.size()) - 1);
    // Newest first, so that an older step's copy of a tile wins.
    for (int32_t s = HighPenMarker; s > LowPenMarker; --s)
        selectRecords(*Steps[size_t(s)]);
}

// True also means that there was nothing to load, so callers test the copy for pixels afterwards.
bool TUndoManager::LoadSavedTile(int32_t tile)
{
    if (tile < 0 || tile >= tileCount())
        return false;
    if (HasPixels(*SavedCopies[size_t(tile)]) || ReadStep < 0 || !selected_[size_t(tile)].Step)
        return true;
    return loadSavedCopy(tile);
}

bool TUndoManager::loadSavedCopy(int32_t tile)
{
    const SelectedCopy& selected = selected_[size_t(tile)];
    TSarvikBitmap& copy = *SavedCopies[size_t(tile)];
    const TileRect& rect = TileRects[0][size_t(tile)];
    const size_t size = byteSize(tile);
    trackLoadedCopy(tile);
    // Vacant records the selection, which creating the bitmap must not alter, so it is carried
    // across the call.
    const uint8_t vacant = copy.Vacant;
    // Left uncleared: the copy's bytes are read over it.
    const bool created = copy.CreateWithResolution(rect.width(), rect.height(), -1,
        selected.Record.BitsPerPixel == 8 ? Palette : nullptr, kit::MemoryNoClear, uint16_t(BitsPerPixel));
    copy.Vacant = vacant;
    if (!created || copy.KitHandle.pixels.size() != size) {
        FileError = true;
        copy.Free();
        return false;
    }
    if (readCopy(selected.Record, selected.Step->FileNumber, copy.KitHandle.pixels.data(), size))
        return true;
    // An unreadable copy reads as the live tile: the tool then sees no change
    // there rather than stray bytes.
    FileError = true;
    if (LoadTile)
        LoadTile(tile, 0);
    const TSarvikBitmap& live = *(*Tiles)[size_t(tile)];
    if (HasPixels(live) && live.KitHandle.pixels.size() == size)
        std::memcpy(copy.KitHandle.pixels.data(), live.KitHandle.pixels.data(), size);
    return false;
}

// Limits the loaded copies to about three rows of tiles: 30 with 10 columns. The limit gives way
// when the oldest copy is busy, since eviction stops there.
void TUndoManager::trackLoadedCopy(int32_t tile)
{
    while (int64_t(LoadedCopies.size()) >= int64_t(3) * TileColumns)
        if (!evictOldestCopy())
            break;
    LoadedCopies.push_back(tile);
}

bool TUndoManager::evictOldestCopy()
{
    if (LoadedCopies.empty())
        return false;
    TSarvikBitmap& copy = *SavedCopies[size_t(LoadedCopies.front())];
    if (copy.Busy)
        return false;
    LoadedCopies.erase(LoadedCopies.begin());
    // It stays selected and is read again on demand.
    copy.Free();
    return true;
}

// ---- undo-line buffers ---------------------------------------------------

bool TUndoManager::LockUndoLineBuffer()
{
    return LockUndoLineBuffers(1);
}

// Locks nest: the first one allocates, later ones only count and get the buffers already there,
// even when they ask for more. Each successful lock needs its own unlock.
bool TUndoManager::LockUndoLineBuffers(int n)
{
    ++UndoLineAccessCount;
    if (undoLineBufferCount_ > 0)
        return true;
    n = std::clamp(n, 1, MaxLineBuffers);
    try {
        undoLineMemory_.assign(size_t(n) * size_t(std::max(BytesPerLine, 0)), 0);
    } catch (const std::bad_alloc&) {
        // Takes back the count made above, so a caller that got false does not unlock.
        UnlockUndoLineBuffers();
        return false;
    }
    undoLineBufferCount_ = n;
    for (int i = 0; i < n; ++i)
        UndoLineBuffers[i] = undoLineMemory_.data() + size_t(i) * size_t(BytesPerLine);
    return true;
}

// The memory goes with the last lock. Surplus calls leave the count at 0 rather than below it.
void TUndoManager::UnlockUndoLineBuffers()
{
    --UndoLineAccessCount;
    if (UndoLineAccessCount > 0)
        return;
    UndoLineAccessCount = 0;
    undoLineMemory_.clear();
    undoLineMemory_.shrink_to_fit();
    undoLineBufferCount_ = 0;
    std::fill(std::begin(UndoLineBuffers), std::end(UndoLineBuffers), nullptr);
}

uint8_t* TUndoManager::ReadUndoLinePart(int32_t y, int32_t tile)
{
    return ReadUndoLinePartTo(y, tile, 0);
}

// Finds the selected copy's bytes in the store, remembering the answer per tile so that reading
// row after row does not repeat the look-up. A miss is remembered too.
const uint8_t* TUndoManager::heldSelectedCopy(int32_t tile)
{
    const SelectedCopy& selected = selected_[size_t(tile)];
    if (!selected.Step || !selected.Record.Saved)
        return nullptr;
    const TUndoCopyStore::Key key {selected.Step->FileNumber, selected.Record.Offset};
    if (heldLooks_.size() != selected_.size())
        heldLooks_.assign(selected_.size(), HeldLook {});
    HeldLook& look = heldLooks_[size_t(tile)];
    // Both tests are needed: the selection can change while the store does not, and a change in
    // the store can make the remembered pointer stale.
    if (look.Changes != store_.Changes() || look.Key != key) {
        const TileRect& rect = TileRects[0][size_t(tile)];
        const size_t size = byteSize(tile);
        // Rows are addressed by a computed line length, so the copy must have exactly that layout.
        const bool rowsFit = size == size_t(kit::bytesPerLineFor(rect.width(), BitsPerPixel)) * size_t(rect.height());
        look = HeldLook {key, rowsFit ? store_.Find(key, size) : nullptr, store_.Changes()};
    }
    return look.Data;
}

// Gives a pointer to the before-state of one tile row without copying it: from the loaded copy,
// else the store, else the undo file, and from the live tile when none is selected. For y 300 in a
// tile whose top is 256, that is row 44. The pointer is short-lived: a change in the store, an
// eviction or a new selection can end it.
const uint8_t* TUndoManager::BeforeRowInPlace(int32_t y, int32_t tile)
{
    if (tile < 0 || tile >= tileCount() || size_t(tile) >= selected_.size())
        return nullptr;
    const TileRect& rect = TileRects[0][size_t(tile)];
    const int32_t row = y - rect.top;
    if (row < 0 || row >= rect.height())
        return nullptr;
    TSarvikBitmap& copy = *SavedCopies[size_t(tile)];
    if (!copy.Vacant && !HasPixels(copy)) {
        if (const uint8_t* held = heldSelectedCopy(tile))
            return held + size_t(row) * size_t(kit::bytesPerLineFor(rect.width(), BitsPerPixel));
        LoadSavedTile(tile);
    }
    const bool fromCopy = !copy.Vacant && HasPixels(copy);
    const TSarvikBitmap& source = fromCopy ? copy : *(*Tiles)[size_t(tile)];
    if (!fromCopy && LoadTile)
        LoadTile(tile, 0);
    if (!HasPixels(source) || row >= source.KitHandle.height)
        return nullptr;
    return source.KitHandle.row(row);
}

// Copies one tile's part of line y to its place in line buffer n and returns the start of the
// whole buffer, so calling it for each tile of a row assembles the line. It needs locked buffers.
// When there is no such row or no pixels, the buffer keeps its former contents.
uint8_t* TUndoManager::ReadUndoLinePartTo(int32_t y, int32_t tile, int n)
{
    if (n < 0 || n >= undoLineBufferCount_ || tile < 0 || tile >= tileCount())
        return nullptr;
    uint8_t* buffer = UndoLineBuffers[n];
    const TileRect& rect = TileRects[0][size_t(tile)];
    const int32_t row = y - rect.top;
    if (row < 0 || row >= rect.height())
        return buffer;
    const TSarvikBitmap* source = (*Tiles)[size_t(tile)].get();
    TSarvikBitmap& copy = *SavedCopies[size_t(tile)];
    if (!copy.Vacant) {
        LoadSavedTile(tile);
        if (HasPixels(copy))
            source = &copy;
    }
    if (source != &copy && LoadTile)
        LoadTile(tile, 0);
    if (!HasPixels(*source) || row >= source->KitHandle.height)
        return buffer;
    // At 24 bits per pixel a tile with left 256 starts at byte 768. The minimum keeps the last
    // tile's row inside the buffer.
    const int64_t offset = int64_t(rect.left) * BitsPerPixel / 8;
    const int64_t bytes = std::min<int64_t>(source->KitHandle.bytesPerLine, BytesPerLine - offset);
    if (bytes > 0)
        std::memcpy(buffer + offset, source->KitHandle.row(row), size_t(bytes));
    return buffer;
}

// ---- changed tiles -----------------------------------------------------

bool TUndoManager::tileHasSavedCopy(int32_t tile) const
{
    return !SavedCopies[size_t(tile)]->Vacant;
}

// Answers by whole tiles: true when any tile in the row is selected or was captured by the latest
// step, even if line y itself is unchanged.
bool TUndoManager::RowChanged(int32_t y) const
{
    if (tileCount() <= 0)
        return false;
    // Rounds down to the first tile of the row: with 5 columns, tile 13 gives 10, and tiles 10 to
    // 14 are tested.
    const int32_t first = tileAt(0, y) / TileColumns * TileColumns;
    for (int32_t t = first; t < first + TileColumns; ++t)
        if (tileHasSavedCopy(t) || TileStates[0][size_t(t)].Captured)
            return true;
    return false;
}

bool TUndoManager::SpanChanged(int32_t y, int32_t x, int32_t length) const
{
    if (tileCount() <= 0)
        return false;
    const int32_t last = tileAt(x + length - 1, y);
    for (int32_t t = tileAt(x, y); t <= last; ++t)
        if (tileHasSavedCopy(t) || TileStates[0][size_t(t)].Captured)
            return true;
    return false;
}

// How many more rows all four lines can advance before one of them leaves its tile. Bottom is
// exclusive, so y 250 in a tile with bottom 256 gives 5; the least of the four counts.
int32_t TUndoManager::RowsToTileEdge(int32_t y1, int32_t y2, int32_t y3, int32_t y4) const
{
    if (tileCount() <= 0)
        return -1;
    int32_t least = INT32_MAX;
    for (int32_t y : {y1, y2, y3, y4})
        least = std::min(least, TileRects[0][size_t(tileAt(0, y))].bottom - y);
    return least - 1;
}

TileRect TUndoManager::ChangedBounds() const
{
    if (tileCount() <= 0)
        return TileRect {};
    const TileRect& last = TileRects[0].back();
    // Starts inside out so that the first tile sets all four sides. With no tile selected or
    // captured it is returned that way, left and top beyond right and bottom, which callers have
    // to take as empty.
    TileRect bounds {last.right, last.bottom, 0, 0};
    for (const std::vector<int32_t>* tiles : {&selectedTiles_, &capturedTiles_})
        for (int32_t t : *tiles) {
            const TileRect& r = TileRects[0][size_t(t)];
            bounds.left = std::min(bounds.left, r.left);
            bounds.top = std::min(bounds.top, r.top);
            bounds.right = std::max(bounds.right, r.right);
            bounds.bottom = std::max(bounds.bottom, r.bottom);
        }
    return bounds;
}
