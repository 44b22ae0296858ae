// Line and span access, and the undo lines.
//
// Invariant: a line write captures each tile into the current undo step before
// its first write in the step (the tile's level-0 Captured flag) and marks it
// changed; a line touches each tile of its row once, with one copy of the
// tile's whole padded row. At most KeepCount + 1 tile row accesses are held.
#include "imaging/UnionBitmap.h"

#include "platform/kit/KitBitmapOps.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// True when the tile's states are what a write leaves them: level 0 not
// Blank and Changed, no level Fresh, and an edit serial no reader has seen.
bool markedChanged(const TUnionBitmap& image, int32_t tile)
{
    // Only level 0 carries Changed and Edit for a write, so these are read once here; Fresh is
    // kept per level and needs the loop below.
    const TileState& state = image.TileStates[0][size_t(tile)];
    // When a reader has already observed this tile's serial, Edit is no longer above
    // ObservedEditSerial() and the tile must be marked again, even though its flags still look
    // right.
    if (state.Blank || !state.Changed || state.Edit <= ObservedEditSerial())
        return false;
    // A level left Fresh with Changed at 0 makes RefreshLevelTile return early, so one stale Fresh
    // flag would keep an outdated preview on show.
    for (int32_t level = 0; level < image.LevelCount; ++level)
        if (image.TileStates[level][size_t(tile)].Fresh)
            return false;
    return true;
}

} // namespace

void TUnionBitmap::endRowAccess(TSarvikBitmap& bitmap)
{
    // The kit's own count decides, so a bitmap with no row access open is not ended once too
    // often.
    if (bitmap.KitHandle.rowAccess > 0)
        kit::EndRowAccess(bitmap.KitHandle);
}

// ---- opening and closing -------------------------------------------------

bool TUnionBitmap::BeginLineAccess()
{
    return BeginLineAccessN(1);
}

// Calls nest, and only the outermost one allocates. A nested call asking for more buffers does not
// get them: after BeginLineAccessN(1), an inner BeginLineAccessN(3) returns true but lineBuffer(1)
// is still null.
bool TUnionBitmap::BeginLineAccessN(int n)
{
    // Counted before anything can fail, so the failing paths below take the count back through
    // EndLineAccess.
    ++LineAccessCount;
    if (lineBufferCount_ > 0)
        return true;
    if (Tiles[0].empty() || BytesPerLine <= 0) {
        EndLineAccess();
        return false;
    }
    // A request for 0 or fewer buffers still gets one, and LineBuffers has no room beyond
    // MaxLineBuffers.
    n = std::clamp(n, 1, MaxLineBuffers);
    try {
        LineBufferMemory.assign(size_t(n) * size_t(BytesPerLine), 0);
    } catch (const std::bad_alloc&) {
        EndLineAccess();
        return false;
    }
    lineBufferCount_ = n;
    // All buffers share one block, buffer i starting at i * BytesPerLine: with 300 bytes a line,
    // buffer 2 starts at byte 600.
    for (int i = 0; i < n; ++i)
        LineBuffers[i] = LineBufferMemory.data() + size_t(i) * size_t(BytesPerLine);
    return true;
}

void TUnionBitmap::EndLineAccess()
{
    // An End without a Begin leaves the count at 0 instead of driving it negative, which would
    // upset the nesting of later calls.
    if (LineAccessCount > 0)
        --LineAccessCount;
    if (LineAccessCount > 0)
        return;
    if (ActiveList)
        ReleaseTiles(0);
    resetLineAccess();
}

void TUnionBitmap::resetLineAccess()
{
    LineAccessCount = 0;
    LineBufferMemory.clear();
    // clear() alone keeps the capacity, and line buffers of a wide image are worth handing back.
    LineBufferMemory.shrink_to_fit();
    lineBufferCount_ = 0;
    std::fill(std::begin(LineBuffers), std::end(LineBuffers), nullptr);
    // Tile indices start at 0, so -1 matches no range and the next holdTiles really holds its
    // tiles.
    heldFirst_ = heldLast_ = -1;
}

uint8_t* TUnionBitmap::lineBuffer(int n)
{
    return (n >= 0 && n < lineBufferCount_) ? LineBuffers[n] : nullptr;
}

// ---- holding tiles -------------------------------------------------------

void TUnionBitmap::ReleaseTiles(int32_t count)
{
    for (int32_t tile; (tile = ActiveList->NextTileToRelease(count)) != -1;) {
        TSarvikBitmap& bitmap = *Tiles[0][size_t(tile)];
        // A live tile that is also the held undo source stays held for it.
        const bool undoSource = ActiveList->IsUndoHeld(tile) && UndoManager
            && UndoManager->SavedCopies[size_t(tile)]->Vacant;
        // Busy may already be 0 here, as a page-out can let a listed tile go; ending its row
        // access again would be wrong.
        if (bitmap.Busy && !undoSource) {
            endRowAccess(bitmap);
            bitmap.Busy = 0;
        }
    }
}

// Busy stands for one open row access, whoever opened it, so a tile already Busy as an undo source
// is only added to the line list. The pixels are brought in before access begins on them.
void TUnionBitmap::LockTile(int32_t tile)
{
    TSarvikBitmap& bitmap = *Tiles[0][size_t(tile)];
    if (!bitmap.Busy) {
        LoadTile(tile, 0);
        kit::BeginRowAccess(bitmap.KitHandle);
        bitmap.Busy = 1;
    }
    ActiveList->MarkTile(tile);
}

// The counterpart of ReleaseTiles for the undo side. A live tile serving both sides is let go only
// by whichever release finds the other no longer holding it.
void TUnionBitmap::ReleaseUndoSources(int32_t count)
{
    if (!ActiveList || !UndoManager)
        return;
    for (int32_t tile; (tile = ActiveList->NextUndoToRelease(count)) != -1;) {
        TSarvikBitmap& live = *Tiles[0][size_t(tile)];
        if (live.Busy && !ActiveList->IsTileHeld(tile)) {
            endRowAccess(live);
            live.Busy = 0;
        }
        // Which bitmap was the source when the tile was locked is not recorded, so the copy is
        // looked at as well as the live tile.
        TSarvikBitmap& copy = *UndoManager->SavedCopies[size_t(tile)];
        if (copy.Busy) {
            endRowAccess(copy);
            copy.Busy = 0;
        }
    }
}

void TUnionBitmap::LockUndoSource(int32_t tile)
{
    TSarvikBitmap& copy = *UndoManager->SavedCopies[size_t(tile)];
    // Without a before-state copy the live tile is the before-state.
    TSarvikBitmap& source = copy.Vacant ? *Tiles[0][size_t(tile)] : copy;
    if (!source.Busy) {
        if (copy.Vacant)
            LoadTile(tile, 0);
        else
            UndoManager->LoadSavedTile(tile);
        // Loading can leave the source without pixels; it then stays not Busy, and the next lock
        // tries to load it again.
        if (HasPixels(source)) {
            kit::BeginRowAccess(source.KitHandle);
            source.Busy = 1;
        }
    }
    ActiveList->MarkUndo(tile);
}

// ---- reading and writing lines ----------------------------------------

int32_t TUnionBitmap::spanLastTile(int32_t y, int32_t x, int32_t length) const
{
    // The tile of the last pixel, not the one after it: x 100 and length 50 look up pixel 149. A
    // length of 0 would look up x - 1, possibly a tile before the first, which is why the span
    // writers turn it away.
    return TileIndexOf(x + length - 1, y);
}

void TUnionBitmap::holdTile(int32_t tile)
{
    // Room is made before the tile joins the list. With KeepCount 4 and different tiles, the fifth
    // joins without a release and the sixth causes one first.
    if (ActiveList->OrderCount() > ActiveList->KeepCount)
        ReleaseTiles(-1);
    if (Tiles[0][size_t(tile)]->Busy)
        ActiveList->MarkTile(tile);
    else
        LockTile(tile);
}

// A walk down the rows of one tile row holds the same tiles line after line:
// when the list has not changed since they were last held, in this order,
// holding them again would leave it as it is.
void TUnionBitmap::holdTiles(int32_t firstTile, int32_t lastTile)
{
    // The change counter catches holds and releases made for other tiles in between, which the two
    // tile indices alone would not show.
    bool held = firstTile == heldFirst_ && lastTile == heldLast_ && ActiveList->Changes() == heldChanges_;
    for (int32_t tile = firstTile; held && tile <= lastTile; ++tile)
        held = Tiles[0][size_t(tile)]->Busy != 0;  // a page-out may have let one go
    if (held)
        return;
    for (int32_t tile = firstTile; tile <= lastTile; ++tile)
        holdTile(tile);
    heldFirst_ = firstTile;
    heldLast_ = lastTile;
    // Read after the loop, because holding the tiles may itself change the list; an earlier value
    // would never match on the next line.
    heldChanges_ = ActiveList->Changes();
}

// Tiles land at their full-line offsets even for a span, so a pixel has the same place in the
// buffer whichever read brought it. Whole tile rows are copied, also left and right of the span.
uint8_t* TUnionBitmap::readTiles(int32_t y, int32_t firstTile, int32_t lastTile, int n)
{
    uint8_t* buffer = lineBuffer(n);
    if (!buffer || !ActiveList)
        return nullptr;
    // columnOffsets_ is indexed by column within the tile row: with 6 columns, tile 14 has
    // rowStart 12 and takes entry 2.
    const int32_t rowStart = firstTile - firstTile % TileColumns;
    holdTiles(firstTile, lastTile);
    for (int32_t tile = firstTile; tile <= lastTile; ++tile) {
        const kit::KitBitmap& bmp = Tiles[0][size_t(tile)]->KitHandle;
        const int32_t row = y - TileRects[0][size_t(tile)].top;
        // A skipped tile leaves its stretch of the buffer as it was, so earlier contents can
        // remain there.
        if (row < 0 || row >= bmp.height || !bmp.allocated)
            continue;
        const int64_t offset = columnOffsets_[size_t(tile - rowStart)];
        // The last tile's padded row may reach past the line: with 1000 bytes a line and offset
        // 900, a tile row of 104 bytes is cut to 100.
        std::memcpy(buffer + offset, bmp.row(row), size_t(std::min<int64_t>(bmp.bytesPerLine, BytesPerLine - offset)));
    }
    return buffer;
}

void TUnionBitmap::writeTiles(int32_t y, int32_t firstTile, int32_t lastTile, const uint8_t* data, bool onlyChanged)
{
    if (!data || !ActiveList)
        return;
    const int32_t rowStart = firstTile - firstTile % TileColumns;
    holdTiles(firstTile, lastTile);
    for (int32_t tile = firstTile; tile <= lastTile; ++tile) {
        kit::KitBitmap& bmp = Tiles[0][size_t(tile)]->KitHandle;
        const int32_t row = y - TileRects[0][size_t(tile)].top;
        const bool inside = row >= 0 && row < bmp.height && bmp.allocated;
        const int64_t offset = columnOffsets_[size_t(tile - rowStart)];
        const size_t bytes = size_t(std::min<int64_t>(bmp.bytesPerLine, BytesPerLine - offset));
        // Equal bytes spare the tile both its capture and its changed mark. Once the tile is
        // captured in this step the saving is mostly gone, so the row is written without
        // comparing.
        if (onlyChanged && !TileStates[0][size_t(tile)].Captured && inside
            && std::memcmp(bmp.row(row), data + offset, bytes) == 0)
            continue;
        // Must come before the copy below: a capture made afterwards would save the new pixels as
        // the before-state.
        tileWritten(tile);
        if (inside)
            std::memcpy(bmp.row(row), data + offset, bytes);
    }
}

void TUnionBitmap::tileWritten(int32_t tile)
{
    // With no undo step open there is nothing to capture into, and the write goes ahead without
    // undo.
    if (!TileStates[0][size_t(tile)].Captured && UndoManager && !UndoManager->Steps.empty())
        UndoManager->CaptureTile(tile);
    // Later lines of a tile find it marked already.
    if (!markedChanged(*this, tile))
        MarkTileChanged(tile);
}

// The tile counts as written from this call on, whatever the caller then does with it. It is not
// put on the line list, so loading another tile may send it out; finish with the pointer before
// that.
kit::KitBitmap* TUnionBitmap::WriteTile(int32_t tile)
{
    if (!LoadTile(tile, 0))
        return nullptr;
    tileWritten(tile);
    return &Tiles[0][size_t(tile)]->KitHandle;
}

// On true, the tiles hold spare buffers and their old pixels sit in before, so the caller must
// fill every pixel and then call EndTileRewrite or CancelTileRewrite with the same corners. On
// false, before is empty and no tile has been swapped.
bool TUnionBitmap::BeginTileRewrite(int32_t firstTile, int32_t lastTile, std::vector<kit::PixelBuffer>& before)
{
    before.clear();
    if (!UndoManager || UndoManager->Steps.empty() || !validTile(firstTile, 0) || !validTile(lastTile, 0))
        return false;
    // The two tiles are opposite corners of a rectangle: with 6 columns, tiles 8 and 21 span
    // columns 2 to 3 and rows 1 to 3, six tiles in all.
    const int32_t c0 = firstTile % TileColumns, c1 = lastTile % TileColumns;
    const int32_t r0 = firstTile / TileColumns, r1 = lastTile / TileColumns;
    if (c1 < c0 || r1 < r0)
        return false;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            if (!LoadTile(r * TileColumns + c, 0))
                return false;
    // Bringing one tile in may have sent an earlier one out.
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            if (!HasPixels(*Tiles[0][size_t(r * TileColumns + c)]))
                return false;
    before.resize(size_t(r1 - r0 + 1) * size_t(c1 - c0 + 1));
    size_t i = 0;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c, ++i) {
            const int32_t tile = r * TileColumns + c;
            // The sizes must match exactly, since the buffer is about to become the tile's own
            // pixel storage.
            if (!UndoManager->TakeTileBuffer(tile, before[i])
                || before[i].size() != Tiles[0][size_t(tile)]->KitHandle.pixels.size()) {
                for (kit::PixelBuffer& buffer : before)
                    UndoManager->GiveBackBuffer(std::move(buffer));
                before.clear();
                return false;
            }
        }
    // Swapping waits until every buffer has been obtained, so a shortage halfway needs no tile
    // restored.
    i = 0;
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c, ++i)
            std::swap(Tiles[0][size_t(r * TileColumns + c)]->KitHandle.pixels, before[i]);
    return true;
}

// The old pixels become the before-state by moving the buffers, without a copy. Buffers are
// matched to tiles by position, row by row, in the order BeginTileRewrite filled them.
void TUnionBitmap::EndTileRewrite(int32_t firstTile, int32_t lastTile, std::vector<kit::PixelBuffer>& before)
{
    const int32_t c0 = firstTile % TileColumns, c1 = lastTile % TileColumns;
    size_t i = 0;
    for (int32_t r = firstTile / TileColumns; r <= lastTile / TileColumns; ++r)
        for (int32_t c = c0; c <= c1 && i < before.size(); ++c, ++i) {
            const int32_t tile = r * TileColumns + c;
            UndoManager->CaptureTileBuffer(tile, std::move(before[i]));
            if (!markedChanged(*this, tile))
                MarkTileChanged(tile);
        }
    before.clear();
}

void TUnionBitmap::CancelTileRewrite(int32_t firstTile, int32_t lastTile, std::vector<kit::PixelBuffer>& before)
{
    const int32_t c0 = firstTile % TileColumns, c1 = lastTile % TileColumns;
    size_t i = 0;
    for (int32_t r = firstTile / TileColumns; r <= lastTile / TileColumns; ++r)
        for (int32_t c = c0; c <= c1 && i < before.size(); ++c, ++i) {
            // After this swap before[i] holds the abandoned rewrite, and that is what goes back to
            // the undo manager. The tile is neither captured nor marked changed, as its pixels are
            // the old ones again.
            std::swap(Tiles[0][size_t(r * TileColumns + c)]->KitHandle.pixels, before[i]);
            UndoManager->GiveBackBuffer(std::move(before[i]));
        }
    before.clear();
}

// Works without line access and copies nothing, but does not hold the tile either: the row is good
// only until the tile leaves memory.
const uint8_t* TUnionBitmap::ReadTileRow(int32_t tile, int32_t y)
{
    if (!LoadTile(tile, 0))  // false for a tile outside the image too
        return nullptr;
    const kit::KitBitmap& bmp = Tiles[0][size_t(tile)]->KitHandle;
    const int32_t row = y - TileRects[0][size_t(tile)].top;
    if (row < 0 || row >= bmp.height || !bmp.allocated)
        return nullptr;
    return bmp.row(row);
}

uint8_t* TUnionBitmap::ReadLine(int32_t y)
{
    return ReadLineTo(y, 0);
}

uint8_t* TUnionBitmap::ReadLineTo(int32_t y, int n)
{
    const int32_t first = TileIndexOf(0, y);
    return readTiles(y, first, first + TileColumns - 1, n);
}

uint8_t* TUnionBitmap::ReadLineSpan(int32_t y, int32_t x, int32_t length)
{
    return ReadLineSpanTo(y, x, 0, length);
}

uint8_t* TUnionBitmap::ReadLineSpanTo(int32_t y, int32_t x, int n, int32_t length)
{
    return readTiles(y, TileIndexOf(x, y), spanLastTile(y, x, length), n);
}

// Gives pointers into the tiles themselves instead of filling a buffer. They last only while the
// tiles stay held, so use them before holding others or ending line access. On false, parts may
// already contain some entries and must be ignored.
bool TUnionBitmap::LineSpanParts(int32_t y, int32_t x, int32_t length, std::vector<TLineSpanPart>& parts)
{
    parts.clear();
    // The line buffer is not used here; its presence shows that line access is open. The sum is
    // taken in 64 bits so that a huge length cannot wrap past the width test.
    if (!ActiveList || !lineBuffer(0) || BitsPerPixel % 8 != 0 || length < 1 || x < 0 || y < 0 || y >= Height
        || int64_t(x) + length > Width)
        return false;
    const int32_t firstTile = TileIndexOf(x, y);
    const int32_t lastTile = spanLastTile(y, x, length);
    const size_t bytes = size_t(BitsPerPixel / 8);
    holdTiles(firstTile, lastTile);
    int32_t at = x;
    for (int32_t tile = firstTile; tile <= lastTile; ++tile) {
        const kit::KitBitmap& bmp = Tiles[0][size_t(tile)]->KitHandle;
        const TileRect& rect = TileRects[0][size_t(tile)];
        const int32_t row = y - rect.top;
        if (row < 0 || row >= bmp.height || !bmp.allocated)
            return false;
        // With tiles 256 wide, x 200 and length 100 give 56 pixels from column 200 of the first
        // tile, then 44 from column 0 of the next.
        const int32_t end = std::min(x + length, rect.right);
        parts.push_back(TLineSpanPart {bmp.row(row) + size_t(at - rect.left) * bytes, end - at});
        at = end;
    }
    return at == x + length;
}

// Packs the span from the start of out, unlike ReadLineSpan, which keeps full-line offsets; out
// needs length pixels of room.
bool TUnionBitmap::CopyLineSpan(int32_t y, int32_t x, int32_t length, uint8_t* out)
{
    thread_local std::vector<TLineSpanPart> parts;
    if (!out || !LineSpanParts(y, x, length, parts))
        return false;
    const size_t bytes = size_t(BitsPerPixel / 8);
    for (const TLineSpanPart& part : parts) {
        std::memcpy(out, part.Pixels, size_t(part.Count) * bytes);
        out += size_t(part.Count) * bytes;
    }
    return true;
}

void TUnionBitmap::WriteLine(int32_t y)
{
    WriteLineFrom(y, 0);
}

void TUnionBitmap::WriteLineFrom(int32_t y, int n)
{
    const int32_t first = TileIndexOf(0, y);
    writeTiles(y, first, first + TileColumns - 1, lineBuffer(n), false);
}

void TUnionBitmap::WriteLineSpan(int32_t y, int32_t x, int32_t length)
{
    WriteLineSpanFrom(y, x, 0, length);
}

// The edge tiles get their whole row from the buffer, not just the span. Read the same span into
// buffer n first, or the pixels beside it are overwritten with whatever the buffer held.
void TUnionBitmap::WriteLineSpanFrom(int32_t y, int32_t x, int n, int32_t length)
{
    if (length < 1)
        return;
    writeTiles(y, TileIndexOf(x, y), spanLastTile(y, x, length), lineBuffer(n), false);
}

void TUnionBitmap::WriteChangedLineFrom(int32_t y, int n)
{
    const int32_t first = TileIndexOf(0, y);
    writeTiles(y, first, first + TileColumns - 1, lineBuffer(n), true);
}

void TUnionBitmap::WriteChangedSpanFrom(int32_t y, int32_t x, int n, int32_t length)
{
    if (length < 1)
        return;
    writeTiles(y, TileIndexOf(x, y), spanLastTile(y, x, length), lineBuffer(n), true);
}

// The data must be laid out like a line buffer, BytesPerLine bytes with each tile at its column
// offset.
void TUnionBitmap::WriteLineData(int32_t y, const uint8_t* data)
{
    const int32_t first = TileIndexOf(0, y);
    writeTiles(y, first, first + TileColumns - 1, data, false);
}

// ---- undo lines ----------------------------------------------------------

bool TUnionBitmap::BeginUndoLineAccess()
{
    return UndoManager && UndoManager->LockUndoLineBuffer();
}

bool TUnionBitmap::BeginUndoLineAccessN(int n)
{
    return UndoManager && UndoManager->LockUndoLineBuffers(n);
}

void TUnionBitmap::EndUndoLineAccess()
{
    if (!UndoManager)
        return;
    // Sources are let go while the undo manager still has its line buffers; live tiles also held
    // for line access stay held.
    ReleaseUndoSources(0);
    UndoManager->UnlockUndoLineBuffers();
}

bool TUnionBitmap::BeginUndoRead(const RGBQUAD* palette)
{
    if (!UndoManager)
        return false;
    // Closes a read still open, so that no source held for the earlier palette and selection
    // carries over into the new one.
    EndUndoLineAccess();
    UndoManager->BeginUndoRead(palette);
    return BeginUndoLineAccess();
}

uint8_t* TUnionBitmap::readUndoTiles(int32_t y, int32_t firstTile, int32_t lastTile, int n)
{
    if (!UndoManager || !ActiveList || n < 0 || n >= MaxLineBuffers || !UndoManager->UndoLineBuffers[n])
        return nullptr;
    uint8_t* buffer = UndoManager->UndoLineBuffers[n];
    for (int32_t tile = firstTile; tile <= lastTile; ++tile) {
        // The same order count limits live tiles and undo sources, so reading both sides at once
        // shares one allowance.
        if (ActiveList->OrderCount() > ActiveList->KeepCount)
            ReleaseUndoSources(-1);
        LockUndoSource(tile);
        UndoManager->ReadUndoLinePartTo(y, tile, n);
    }
    return buffer;
}

const uint8_t* TUnionBitmap::ReadUndoTileRow(int32_t tile, int32_t y)
{
    return UndoManager ? UndoManager->BeforeRowInPlace(y, tile) : nullptr;
}

const uint8_t* TUnionBitmap::HeldUndoTileRow(int32_t tile, int32_t y)
{
    if (!UndoManager || !ActiveList || !validTile(tile, 0))
        return nullptr;
    // A selected copy not brought in is read where the copy store keeps it:
    // bringing it in would copy the whole tile for a row of it, and a stroke
    // over more tiles than stay brought in would copy every one each pass.
    const TSarvikBitmap& copy = *UndoManager->SavedCopies[size_t(tile)];
    if (!copy.Vacant && !HasPixels(copy)) {
        const uint8_t* row = UndoManager->BeforeRowInPlace(y, tile);
        // Asked again because fetching the row may itself have brought the copy in; it then has to
        // be held like any other source, which the path below does.
        if (row && !HasPixels(copy))
            return row;
    }
    if (ActiveList->OrderCount() > ActiveList->KeepCount)
        ReleaseUndoSources(-1);
    LockUndoSource(tile);
    return UndoManager->BeforeRowInPlace(y, tile);
}

uint8_t* TUnionBitmap::HeldWriteTileRow(int32_t tile, int32_t y)
{
    if (!ActiveList || !lineBuffer(0) || !validTile(tile, 0))
        return nullptr;
    // Repeated calls for rows of one tile pass holdTiles by its quick check, so walking down a
    // tile costs little.
    holdTiles(tile, tile);
    kit::KitBitmap& bmp = Tiles[0][size_t(tile)]->KitHandle;
    const int32_t row = y - TileRects[0][size_t(tile)].top;
    if (row < 0 || row >= bmp.height || !bmp.allocated)
        return nullptr;
    // Done before the pointer is handed out, as the caller writes through it unseen. A row outside
    // the tile has returned by now and leaves the tile uncaptured.
    tileWritten(tile);
    return bmp.row(row);
}

uint8_t* TUnionBitmap::ReadUndoLine(int32_t y)
{
    return ReadUndoLineTo(y, 0);
}

uint8_t* TUnionBitmap::ReadUndoLineTo(int32_t y, int n)
{
    const int32_t first = TileIndexOf(0, y);
    return readUndoTiles(y, first, first + TileColumns - 1, n);
}

uint8_t* TUnionBitmap::ReadUndoLineSpan(int32_t y, int32_t x, int32_t length)
{
    return ReadUndoLineSpanTo(y, x, 0, length);
}

uint8_t* TUnionBitmap::ReadUndoLineSpanTo(int32_t y, int32_t x, int n, int32_t length)
{
    // The range is given in tiles, not pixels, so the undo side is also read by whole tile parts,
    // and length must be at least 1.
    return readUndoTiles(y, TileIndexOf(x, y), spanLastTile(y, x, length), n);
}
