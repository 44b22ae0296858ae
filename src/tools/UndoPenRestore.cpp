/*
 * Puts the pixels and mask bits of a step's before-state back into the live bitmaps, one row span
 * at a time. The colour map is built first and applied once, which makes it final for the 8-bit
 * spans. The restorer then opens up to three pairs of before and live bitmaps in Begin, serves
 * spans from them, and closes them in End. Image spans go straight from tile to tile when both
 * bitmaps share a grid and through whole-row access otherwise; masks take the row path.
 */
#include "tools/UndoPenRestore.h"

#include "colour/Palette.h"
#include "imaging/HistoryData.h"
#include "imaging/UnionBitmap.h"
#include "platform/kit/KitBitmap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void TUndoPenColorMap::Build(const TPalette& canvas, const TPalette& step)
{
    Map.fill(0);
    Applied = false;
    const int canvasUse = std::min<int>(canvas.GetUseColor(), 255);
    const int last = std::min<int>(step.GetUseColor(), UndoPenReservedIndex - 1);
    int extra = 0;
    // With a canvas use colour of 100 and only colours 5 and 9 changed, Map[5] becomes 101, Map[9]
    // becomes 102 and Highest 102. Neither palette is altered here.
    for (int i = 1; i <= last; ++i) {
        if (canvas.GetColorData(i).IsSame(step.GetColorData(i)))
            continue;
        ++extra;
        // The entry is capped at 255 so that it cannot wrap round in its byte. Highest is left
        // uncapped, which lets Fits see that the colours do not fit.
        Map[size_t(i)] = uint8_t(std::min(canvasUse + extra, 255));
    }
    Highest = canvasUse + extra;
}

int TUndoPenColorMap::Apply(TPalette& canvas, const TPalette& step)
{
    // After the first run unchanged indices map to themselves and no longer to 0. A second run
    // would take them for targets and copy the step's colours over the canvas's own entries.
    if (Applied)
        return 0;
    Applied = true;
    int copied = 0;
    int highest = canvas.GetUseColor();
    for (int i = 0; i < 256; ++i) {
        const int target = Map[size_t(i)];
        // Index 0, the reserved indices, unchanged colours and those whose new place would be
        // reserved keep their number, and nothing is copied for them.
        if (i == 0 || i >= UndoPenReservedIndex || target == 0 || target >= UndoPenReservedIndex) {
            Map[size_t(i)] = uint8_t(i);
            continue;
        }
        canvas.AssignColor(target, step.GetColorData(i));
        // For 5 to 101 and 9 to 102 the use colour rises to 102 and 2 is returned.
        highest = std::max(highest, target);
        ++copied;
    }
    if (copied > 0)
        canvas.SetUseColor(uint16_t(highest));
    return copied;
}

// ---- the stroke's bitmaps ------------------------------------------------------------

namespace {

// The before-state and the live image share their tile grid: a span's parts
// lie in the same tiles of both.
bool sameGrid(const TUnionBitmap& before, const TUnionBitmap& live)
{
    return before.Width == live.Width && before.Height == live.Height && before.BitsPerPixel == live.BitsPerPixel
        && before.TileRects[0].size() == live.TileRects[0].size();
}

// The map sends every index to itself: its spans are plain copies. Asked on
// every span, since the caller's map may change between spans.
bool identityMap(const uint8_t* map)
{
    // Built on the first call and kept, so each later span costs one comparison of 256 bytes.
    static const std::array<uint8_t, 256> identity = [] {
        std::array<uint8_t, 256> all {};
        std::iota(all.begin(), all.end(), 0);
        return all;
    }();
    return std::memcmp(map, identity.data(), identity.size()) == 0;
}

// A stroke's spans come row after row at about the same place: the same
// stretch of the next row of both tiles is asked for while this one is
// copied, so that its misses overlap this span's work instead of following it.
void prefetchNextRow(const uint8_t* to, const uint8_t* from, size_t bytes, size_t stride)
{
#if defined(__SSE2__)
    // Steps by 64 bytes and ends on the last byte, so a stretch that straddles one more cache line
    // is covered: 100 bytes ask for offsets 0, 64 and 99. bytes must be at least 1, or bytes - 1
    // would wrap.
    for (size_t at = 0; at < bytes + 63; at += 64) {
        const size_t byte = std::min(at, bytes - 1);
        _mm_prefetch(reinterpret_cast<const char*>(to + stride + byte), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(from + stride + byte), _MM_HINT_T0);
    }
#endif
}

// Moves x .. x + length - 1 of row y from the before-state into the live
// image tile by tile where the rows lie, from the tile holding x onwards,
// each live tile captured and marked as a line write would; move(to, from,
// count) takes one tile's part.
template <typename Move>
void restoreInPlace(TUnionBitmap& before, TUnionBitmap& live, int32_t tile, int32_t x, int32_t y, int32_t length,
    size_t bytes, Move move)
{
    const int32_t end = x + length;
    // With tiles 256 wide, x 250 and length 20, the first tile takes 6 pixels from offset 250 and
    // the next 14 from offset 0. The given tile must hold x.
    for (;; ++tile) {
        const TileRect& rect = live.TileRects[0][size_t(tile)];
        const int32_t first = std::max(x, rect.left);
        const int32_t count = std::min(end, rect.right) - first;
        // If either row cannot be had, this tile's part stays as it is and the loop goes on with
        // the next tile.
        uint8_t* row = count > 0 ? live.HeldWriteTileRow(tile, y) : nullptr;
        const uint8_t* source = row ? before.HeldUndoTileRow(tile, y) : nullptr;
        if (source) {
            const size_t offset = size_t(first - rect.left) * bytes;
            // The next row is asked for only if it lies in the same tile; one stride serves both
            // sides because their grid and depth are equal.
            if (y + 1 < rect.bottom)
                prefetchNextRow(row + offset, source + offset, size_t(count) * bytes,
                    size_t(kit::bytesPerLineFor(rect.width(), live.BitsPerPixel)));
            move(row + offset, source + offset, count);
        }
        // Stops at the span's end or at the last tile of the row; the next index would be the
        // first tile of the row below.
        if (end <= rect.right || (tile + 1) % live.TileColumns == 0)
            break;
    }
}

} // namespace

bool TUndoPenRestorer::openPair(Pair& pair, TUnionBitmap* before, TUnionBitmap* live)
{
    if (!before->BeginUndoLineAccess())
        return false;
    // Both accesses or neither: closePair relies on a pair being complete, so the first is given
    // back when the second fails.
    if (!live->BeginLineAccess()) {
        before->EndUndoLineAccess();
        return false;
    }
    pair = Pair { before, live };
    return true;
}

int32_t TUndoPenRestorer::tileAt(Pair& pair, int32_t x, int32_t y)
{
    // A stroke's spans come row after row, mostly in the tile the last one
    // began in.
    if (pair.Tile >= 0 && y >= pair.TileTop && y < pair.TileBottom && x >= pair.TileLeft && x < pair.TileRight)
        return pair.Tile;
    // The found tile and its bounds are kept for the next span. Closing the pair sets Tile back to
    // -1, so they do not outlive the bitmap.
    pair.Tile = pair.Live->TileIndexOf(x, y);
    const TileRect& rect = pair.Live->TileRects[0][size_t(pair.Tile)];
    pair.TileLeft = rect.left;
    pair.TileTop = rect.top;
    pair.TileRight = rect.right;
    pair.TileBottom = rect.bottom;
    return pair.Tile;
}

void TUndoPenRestorer::closePair(Pair& pair)
{
    if (pair.Live)
        pair.Live->EndLineAccess();
    if (pair.Before)
        pair.Before->EndUndoLineAccess();
    pair = Pair {};
}

TMessageCode TUndoPenRestorer::Begin(THistoryData& entry, TUnionBitmap* liveImage, TUnionBitmap* liveLayerMask,
    TUnionBitmap* liveViewMask)
{
    // Ends an earlier entry first. On a failure below, End also closes the pairs that were already
    // opened.
    End();
    entry_ = &entry;
    open_ = true;
    // A bitmap missing on either side is no error: its pair stays empty and spans skip it.
    const bool image = (entry.Kind & hkImage) != 0 && entry.Image && liveImage;
    if (image && !openPair(image_, entry.Image, liveImage)) {
        End();
        return ErrNoMemory;
    }
    if (image && entry.LayerMask && liveLayerMask && !openPair(layerMask_, entry.LayerMask, liveLayerMask)) {
        End();
        return ErrNoMemory;
    }
    if ((entry.Kind & hkViewMask) != 0 && entry.ViewMask && liveViewMask
        && !openPair(viewMask_, entry.ViewMask, liveViewMask)) {
        End();
        return ErrNoMemory;
    }
    return NoError;
}

void TUndoPenRestorer::End()
{
    // The pairs close in the reverse of the order in which Begin opens them.
    closePair(viewMask_);
    closePair(layerMask_);
    closePair(image_);
    entry_ = nullptr;
    open_ = false;
}

void TUndoPenRestorer::maskSpan(Pair& pair, bool capture, int32_t x, int32_t y, int32_t length)
{
    if (!pair.Live)
        return;
    const bool bits = pair.Live->BitsPerPixel == 1;
    // The capture comes before the write, so that the newest history step keeps the mask's old
    // values.
    if (capture && pair.Live->UndoManager)
        pair.Live->UndoManager->CaptureSpan(x, y, length);
    const uint8_t* before = pair.Before->ReadUndoLineSpan(y, x, length);
    uint8_t* live = pair.Live->ReadLineSpan(y, x, length);
    if (!before || !live)
        return;
    // Both row pointers count from pixel 0 of the row, so x is applied to each side alike.
    if (bits)
        CopyRowBits(live, before, x, length);
    else
        std::memcpy(live + x, before + x, size_t(length));
    pair.Live->WriteLineSpan(y, x, length);
}

void TUndoPenRestorer::Span8(const uint8_t* map, int32_t x, int32_t y, int32_t length)
{
    if (!open_ || length <= 0)
        return;
    // Without a common grid a tile of one bitmap does not cover the same pixels in the other, so
    // the span goes through whole rows.
    if (image_.Live && sameGrid(*image_.Before, *image_.Live)) {
        if (identityMap(map)) {
            // The before-state may be the live tile itself: memmove.
            restoreInPlace(*image_.Before, *image_.Live, tileAt(image_, x, y), x, y, length, 1,
                [](uint8_t* to, const uint8_t* from, int32_t count) { std::memmove(to, from, size_t(count)); });
        } else {
            restoreInPlace(*image_.Before, *image_.Live, tileAt(image_, x, y), x, y, length, 1,
                [map](uint8_t* to, const uint8_t* from, int32_t count) {
                    for (int32_t i = 0; i < count; ++i)
                        to[i] = map[from[i]];
                });
        }
    } else if (image_.Live) {
        const uint8_t* before = image_.Before->ReadUndoLineSpan(y, x, length);
        uint8_t* live = image_.Live->ReadLineSpan(y, x, length);
        if (before && live) {
            const uint8_t* from = before + x;
            uint8_t* to = live + x;
            for (int32_t i = 0; i < length; ++i)
                to[i] = map[from[i]];
            image_.Live->WriteLineSpan(y, x, length);
        }
    }
    maskSpan(layerMask_, CaptureLayerMask, x, y, length);
    maskSpan(viewMask_, CaptureViewMask, x, y, length);
}

void TUndoPenRestorer::Span24(int32_t x, int32_t y, int32_t length)
{
    if (!open_ || length <= 0)
        return;
    if (image_.Live && sameGrid(*image_.Before, *image_.Live)) {
        // The before-state may be the live tile itself: memmove.
        restoreInPlace(*image_.Before, *image_.Live, tileAt(image_, x, y), x, y, length, 3, [](uint8_t* to, const uint8_t* from, int32_t count) {
            std::memmove(to, from, size_t(count) * 3);
        });
    } else if (image_.Live) {
        const uint8_t* before = image_.Before->ReadUndoLineSpan(y, x, length);
        uint8_t* live = image_.Live->ReadLineSpan(y, x, length);
        if (before && live) {
            std::memcpy(live + size_t(x) * 3, before + size_t(x) * 3, size_t(length) * 3);
            image_.Live->WriteLineSpan(y, x, length);
        }
    }
    maskSpan(layerMask_, CaptureLayerMask, x, y, length);
    maskSpan(viewMask_, CaptureViewMask, x, y, length);
}

void CopyRowBits(uint8_t* row, const uint8_t* source, int32_t x, int32_t length)
{
    if (length <= 0)
        return;
    int32_t first = x;
    const int32_t end = x + length;
    // Leading part of a byte.
    while (first < end && (first & 7) != 0) {
        const uint8_t bit = uint8_t(0x80 >> (first & 7));
        row[first >> 3] = uint8_t((row[first >> 3] & ~bit) | (source[first >> 3] & bit));
        ++first;
    }
    // For x 5 and length 14 the loop above copies bits 5 to 7, one whole byte covers 8 to 15, and
    // the loop below copies 16 to 18. A span within one byte gives whole 0.
    const int32_t whole = (end - first) >> 3;
    if (whole > 0) {
        std::memcpy(row + (first >> 3), source + (first >> 3), size_t(whole));
        first += whole * 8;
    }
    while (first < end) {
        const uint8_t bit = uint8_t(0x80 >> (first & 7));
        row[first >> 3] = uint8_t((row[first >> 3] & ~bit) | (source[first >> 3] & bit));
        ++first;
    }
}
