#include "repeat/ARLineItr.h"

#include "imaging/UnionBitmap.h"
#include "repeat/RepeatGeometry.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <deque>
#include <vector>

namespace {

enum class Px { Byte, Triple, Bit };

template <Px P>
inline uint32_t pixelAt(const uint8_t* line, int32_t x)
{
    if constexpr (P == Px::Byte)
        return line[x];
    else if constexpr (P == Px::Triple)
        return uint32_t(line[3 * x]) | uint32_t(line[3 * x + 1]) << 8 | uint32_t(line[3 * x + 2]) << 16;
    else
        return (line[x >> 3] >> (7 - (x & 7))) & 1u;
}

template <Px P>
inline void putPixel(uint8_t* line, int32_t x, uint32_t v)
{
    if constexpr (P == Px::Byte) {
        line[x] = uint8_t(v);
    } else if constexpr (P == Px::Triple) {
        line[3 * x] = uint8_t(v);
        line[3 * x + 1] = uint8_t(v >> 8);
        line[3 * x + 2] = uint8_t(v >> 16);
    } else {
        const uint8_t bit = uint8_t(0x80u >> (x & 7));
        line[x >> 3] = v ? uint8_t(line[x >> 3] | bit) : uint8_t(line[x >> 3] & ~bit);
    }
}

bool insideRect(const TileRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The first of the n bytes at which b, c or d differs from a; n when none
// does. Runs that agree are passed over 64 bytes at a time.
inline size_t firstDifference(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto differing = [&](size_t j) {
        const __m128i v = load(a + j);
        return _mm_or_si128(
            _mm_xor_si128(v, load(b + j)), _mm_or_si128(_mm_xor_si128(v, load(c + j)), _mm_xor_si128(v, load(d + j))));
    };
    const __m128i zero = _mm_setzero_si128();
    for (; i + 64 <= n; i += 64) {
        const __m128i any
            = _mm_or_si128(_mm_or_si128(differing(i), differing(i + 16)), _mm_or_si128(differing(i + 32), differing(i + 48)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF)
            break;
    }
    for (; i + 16 <= n; i += 16) {
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi8(differing(i), zero));
        if (same != 0xFFFF)
            return i + size_t(__builtin_ctz(unsigned(~same) & 0xFFFFu));
    }
#endif
    for (; i < n; ++i)
        if (a[i] != b[i] || a[i] != c[i] || a[i] != d[i])
            return i;
    return n;
}

// Holds a level-0 tile's row access for the line access under way; its
// pixels, or none when it cannot be brought in. released is set when older
// holds had to go to make room.
kit::KitBitmap* holdLiveTile(TUnionBitmap& bitmap, int32_t tile, bool& released)
{
    if (bitmap.ActiveList->OrderCount() > bitmap.ActiveList->KeepCount) {
        bitmap.ReleaseTiles(-1);
        released = true;
    }
    bitmap.LockTile(tile);
    TSarvikBitmap& live = *bitmap.Tiles[0][size_t(tile)];
    return HasPixels(live) ? &live.KitHandle : nullptr;
}

// The before-state of a tile: the copy the step saved, or the live tile
// when the step has not written it.
const kit::KitBitmap* holdBeforeTile(TUnionBitmap& bitmap, int32_t tile, kit::KitBitmap* live, bool& released)
{
    const TSarvikBitmap& copy = *bitmap.UndoManager->SavedCopies[size_t(tile)];
    if (copy.Vacant)
        return live;
    if (bitmap.ActiveList->OrderCount() > bitmap.ActiveList->KeepCount) {
        bitmap.ReleaseUndoSources(-1);
        released = true;
    }
    bitmap.LockUndoSource(tile);
    return HasPixels(copy) && copy.KitHandle.height == live->height ? &copy.KitHandle : live;
}

// The tiles one walk has held, each held once while no hold had to be let
// go: a copy that moves into a tile it has seen before finds its pixels
// here instead of holding the tile again. A before-state the step saved is
// brought in only when it is first read.
struct TileHold {
    uint64_t epoch = 0;  // the walk's epoch when held; older ones are held again
    TileRect rect;
    kit::KitBitmap* live = nullptr;
    const kit::KitBitmap* before = nullptr;  // none while the saved copy is not in
    bool writable = false;  // captured and marked changed in this walk
    // The first rows of live and before, and their bytes from row to row.
    uint8_t* liveRows = nullptr;
    const uint8_t* beforeRows = nullptr;
    size_t stride = 0;
    size_t beforeStride = 0;

    uint8_t* LiveRow(int32_t row) const { return liveRows + size_t(row) * stride; }
    const uint8_t* BeforeRow(int32_t row) const { return beforeRows + size_t(row) * beforeStride; }
};

class TileHolds {
public:
    // Unless selected, the step's before-states are selected for reading
    // when the first one is read.
    TileHolds(TUnionBitmap& bitmap, bool withBefore, bool selected)
        : bitmap_(bitmap), withBefore_(withBefore), selected_(selected)
    {
    }

    // The hold of a tile in the current epoch, none when its pixels cannot
    // be had. With refresh a hold of this epoch is marked used again, so
    // that the holds of one piece are the newest.
    TileHold* Hold(int32_t tile, uint64_t& epoch, bool refresh)
    {
        TileHold& h = holdOf(tile);
        if (h.epoch == epoch && h.live) {
            if (refresh) {
                bitmap_.ActiveList->MarkTile(tile);
                if (h.before && h.before != h.live)
                    bitmap_.ActiveList->MarkUndo(tile);
            }
            return &h;
        }
        bool released = false;
        h.rect = bitmap_.TileRects[0][size_t(tile)];
        h.live = holdLiveTile(bitmap_, tile, released);
        h.before
            = withBefore_ && (!selected_ || !bitmap_.UndoManager->SavedCopies[size_t(tile)]->Vacant) ? nullptr : h.live;
        // Holds let go to make room were older ones: every hold made before
        // is looked at again when next used.
        if (released)
            ++epoch;
        h.epoch = epoch;
        if (!h.live)
            return nullptr;
        h.liveRows = h.live->row(0);
        h.stride = size_t(h.live->bytesPerLine);
        h.beforeRows = h.before ? h.before->row(0) : nullptr;
        h.beforeStride = h.before ? size_t(h.before->bytesPerLine) : 0;
        return &h;
    }

    // Brings in the before-state of a held tile.
    const kit::KitBitmap* Before(int32_t tile, TileHold& h, uint64_t& epoch)
    {
        if (h.before)
            return h.before;
        if (!selected_) {
            bitmap_.UndoManager->BeginUndoRead(nullptr);
            selected_ = true;
        }
        bool released = false;
        h.before = holdBeforeTile(bitmap_, tile, h.live, released);
        h.beforeRows = h.before->row(0);
        h.beforeStride = size_t(h.before->bytesPerLine);
        if (released) {
            ++epoch;
            h.epoch = epoch;
        }
        return h.before;
    }

    // Captures the tile into the step and marks it changed before its first
    // byte changes in this walk.
    void Write(int32_t tile, TileHold& h)
    {
        if (h.writable)
            return;
        bitmap_.WriteTile(tile);
        h.writable = true;
    }

private:
    TileHold& holdOf(int32_t tile)
    {
        if (slots_.empty())
            slots_.assign(size_t(bitmap_.TileColumns) * size_t(bitmap_.TileRows), -1);
        int32_t& slot = slots_[size_t(tile)];
        if (slot < 0) {
            slot = int32_t(holds_.size());
            holds_.emplace_back();
        }
        return holds_[size_t(slot)];
    }

    TUnionBitmap& bitmap_;
    bool withBefore_;
    bool selected_;
    std::vector<int32_t> slots_;  // by tile: its place in holds_, -1 for none
    std::deque<TileHold> holds_;  // a deque: the copies point at its items
};

// P: the pixels worked on; HasMask with M: the layer mask that travels.
// The copies are worked in place in the tiles: a run is cut where any copy
// crosses a tile edge, and a tile is captured into the step and marked
// changed just before its first byte changes, so only tiles whose pixels
// differ are captured.
template <Px P, bool HasMask, Px M = Px::Byte>
class LineItrOf : public ARLineItr {
public:
    LineItrOf(TUnionBitmap& target, TUnionBitmap* mask, bool beforeSelected)
        : target_(target), mask_(mask), targetHolds_(target, true, beforeSelected),
          maskHolds_(mask ? *mask : target, false, true)
    {
    }

    void ReadSpan(int32_t y, int32_t, int n, int32_t) override
    {
        if (n >= 0 && n < Slots)
            rowOf_[n] = y;
    }

    void SetCopyPosition(int32_t x, int n, int k) override
    {
        slot_[k] = std::clamp(n, 0, Slots - 1);
        column_[k] = x;
    }

    void Advance() override { step(1); }

    void MergePixel() override
    {
        run<false>(1);
        step(-1);
    }

    void MergeRun(int32_t count) override { run<false>(count); }

    void MergeChosen() override
    {
        run<true>(1);
        step(-1);
    }

    void MergeChosenRun(int32_t count) override { run<true>(count); }

private:
    static constexpr int Slots = 4;
    // A stroke changes a few pixels of a long run: the run is passed over
    // up to the next changed pixel, then merged MergeGrain pixels at a time.
    static constexpr int32_t MergeGrain = 4;
    static constexpr size_t PixelBytes = P == Px::Triple ? 3 : 1;

    // A tile a copy lay in, valid in the epoch it was reached in.
    struct Where {
        int32_t tile = -1;
        TileRect rect;
        TileHold* hold = nullptr;
        uint64_t epoch = 0;
    };

    // Where one copy lies: the tile (and mask tile) it is in and the one it
    // was in before, since a run crossing a tile edge goes back to the first
    // tile on the next row.
    struct Copy {
        Where at[2];
        Where maskAt[2];
        // The current row and column in the tiles.
        uint8_t* cur = nullptr;
        const uint8_t* bef = nullptr;  // none until the before-state is read
        uint8_t* msk = nullptr;
        int32_t row = 0;
        int32_t tx = 0;
        int32_t mx = 0;
    };

    void step(int32_t count)
    {
        for (int k = 0; k < 4; ++k) {
            column_[k] += count;
            copies_[k].tx += count;
            copies_[k].mx += count;
        }
    }

    template <bool Chosen>
    void run(int32_t count)
    {
        while (count > 0) {
            const int32_t piece = std::min(count, place(!Chosen));
            if (piece <= 0) {
                step(count);  // a copy outside the image: nothing to merge
                return;
            }
            work<Chosen>(piece);
            count -= piece;
        }
    }

    // Points the four copies at their tiles' rows; the pixels until the
    // nearest tile edge of any of them, 0 when one cannot be had. When a
    // hold had to be let go meanwhile, the four are placed once more, each
    // hold marked used, so that none of this piece's tiles is the one to go.
    // The first-changed merge reads every copy's before-state; the half
    // drops' only copy 0's, and that only to break a tie.
    int32_t place(bool befores)
    {
        const uint64_t start = epoch_;
        int32_t room = placeAll(false);
        if (room > 0 && befores)
            bringBefores();
        if (room > 0 && epoch_ != start) {
            room = placeAll(true);
            if (befores)
                bringBefores();
        }
        return room;
    }

    void bringBefores()
    {
        for (Copy& c : copies_)
            bringBefore(c);
    }

    void bringBefore(Copy& c)
    {
        if (!c.bef) {
            targetHolds_.Before(c.at[0].tile, *c.at[0].hold, epoch_);
            c.bef = c.at[0].hold->BeforeRow(c.row);
        }
    }

    int32_t placeAll(bool refresh)
    {
        int32_t room = INT32_MAX;
        for (int k = 0; k < 4; ++k)
            if (!locate(copies_[k], column_[k], rowOf_[slot_[k]], room, refresh))
                return 0;
        return room;
    }

    bool locate(Copy& c, int32_t x, int32_t y, int32_t& room, bool refresh)
    {
        if (!reach(targetHolds_, target_, c.at, x, y, refresh))
            return false;
        const Where& w = c.at[0];
        if constexpr (HasMask) {
            if (!reach(maskHolds_, *mask_, c.maskAt, x, y, refresh))
                return false;
            const Where& m = c.maskAt[0];
            c.msk = m.hold->LiveRow(y - m.rect.top);
            c.mx = x - m.rect.left;
            room = std::min(room, m.rect.right - x);
        }
        c.row = y - w.rect.top;
        c.cur = w.hold->LiveRow(c.row);
        c.bef = w.hold->beforeRows ? w.hold->BeforeRow(c.row) : nullptr;
        c.tx = x - w.rect.left;
        room = std::min(room, w.rect.right - x);
        return true;
    }

    // Points w[0] at the tile under (x, y), trying the last two tiles first;
    // false when that tile cannot be had.
    bool reach(TileHolds& holds, TUnionBitmap& bitmap, Where (&w)[2], int32_t x, int32_t y, bool refresh)
    {
        if (!refresh) {
            if (w[0].tile >= 0 && w[0].epoch == epoch_ && insideRect(w[0].rect, x, y))
                return true;
            if (w[1].tile >= 0 && w[1].epoch == epoch_ && insideRect(w[1].rect, x, y)) {
                std::swap(w[0], w[1]);
                return true;
            }
        }
        if (x < 0 || y < 0 || x >= bitmap.Width || y >= bitmap.Height)
            return false;
        const int32_t tile = bitmap.TileIndexOf(x, y);
        TileHold* hold = holds.Hold(tile, epoch_, refresh);
        w[1] = w[0];
        if (!hold || y - hold->rect.top >= hold->live->height) {
            w[0] = Where {};
            return false;
        }
        w[0] = Where { tile, hold->rect, hold, epoch_ };
        return true;
    }

    // The piece is passed over up to the next pixel at which something
    // changed (a copy differs from its before-state, or for the half drops
    // the four copies differ), merged pixel by pixel from there for a few
    // pixels, and so on: a pixel at which nothing changed merges to nothing.
    template <bool Chosen>
    void work(int32_t count)
    {
        if constexpr (P == Px::Bit) {
            mergePixels<Chosen>(count);
        } else {
            for (int32_t done = 0; done < count;) {
                const int32_t next = Chosen ? firstDiffering(count - done) : firstChanged(count - done);
                step(next);
                done += next;
                const int32_t part = std::min(MergeGrain, count - done);
                mergePixels<Chosen>(part);
                done += part;
            }
        }
    }

    template <bool Chosen>
    void mergePixels(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i) {
            if constexpr (Chosen)
                mergeChosenHere();
            else
                mergeFirstChanged();
            step(1);
        }
    }

    // The first of the next count pixels at which a copy differs from its
    // before-state (a tile the step has not written is its own); count
    // when none does.
    int32_t firstChanged(int32_t count) const
    {
        size_t first = size_t(count) * PixelBytes;
        for (const Copy& c : copies_) {
            const size_t at = size_t(c.tx) * PixelBytes;
            if (c.bef != c.cur)
                first = firstDifference(c.cur + at, c.bef + at, c.bef + at, c.bef + at, first);
        }
        return int32_t(first / PixelBytes);
    }

    // The first of the next count pixels at which the four copies differ;
    // count when they agree on all.
    int32_t firstDiffering(int32_t count) const
    {
        const auto at = [&](int k) { return copies_[k].cur + size_t(copies_[k].tx) * PixelBytes; };
        return int32_t(firstDifference(at(0), at(1), at(2), at(3), size_t(count) * PixelBytes) / PixelBytes);
    }

    uint32_t current(int k) const { return pixelAt<P>(copies_[k].cur, copies_[k].tx); }
    uint32_t before(int k) const { return pixelAt<P>(copies_[k].bef, copies_[k].tx); }

    // Copy 0's before-value, its saved copy brought in now. When older holds
    // had to go for it, the four copies are placed again where they are.
    uint32_t beforeOfFirst()
    {
        const uint64_t start = epoch_;
        bringBefore(copies_[0]);
        if (epoch_ != start) {
            placeAll(true);
            bringBefore(copies_[0]);
        }
        return before(0);
    }

    void mergeFirstChanged()
    {
        for (int k = 0; k < 4; ++k)
            if (current(k) != before(k)) {
                give(k);
                return;
            }
    }

    void mergeChosenHere()
    {
        const uint32_t c0 = current(0), c1 = current(1), c2 = current(2), c3 = current(3);
        if (c0 == c1 && c1 == c2 && c2 == c3)
            return;
        // Copy 0's before-state only breaks a tie between two pairs.
        int winner = ChooseChangedCopy(c0, c1, c2, c3, c0);
        if (winner != ChooseChangedCopy(c0, c1, c2, c3, ~c0))
            winner = ChooseChangedCopy(c0, c1, c2, c3, beforeOfFirst());
        if (winner >= 1)
            give(winner - 1);
    }

    void give(int k)
    {
        const uint32_t value = current(k);
        uint32_t maskValue = 0;
        if constexpr (HasMask)
            maskValue = pixelAt<M>(copies_[k].msk, copies_[k].mx);
        for (int o = 0; o < 4; ++o) {
            if (o == k)
                continue;
            Copy& c = copies_[o];
            if (pixelAt<P>(c.cur, c.tx) != value) {
                targetHolds_.Write(c.at[0].tile, *c.at[0].hold);
                putPixel<P>(c.cur, c.tx, value);
            }
            if constexpr (HasMask)
                if (pixelAt<M>(c.msk, c.mx) != maskValue) {
                    maskHolds_.Write(c.maskAt[0].tile, *c.maskAt[0].hold);
                    putPixel<M>(c.msk, c.mx, maskValue);
                }
        }
    }

    TUnionBitmap& target_;
    TUnionBitmap* mask_;
    int32_t rowOf_[Slots] {};
    int slot_[4] {};
    int32_t column_[4] {};
    Copy copies_[4];
    // Grows whenever a hold was let go: older holds are then made again.
    uint64_t epoch_ = 1;
    TileHolds targetHolds_;
    TileHolds maskHolds_;
};

} // namespace

class ARLineItr_8 : public LineItrOf<Px::Byte, false> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_24 : public LineItrOf<Px::Triple, false> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_8_Layer : public LineItrOf<Px::Byte, true, Px::Byte> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_24_Layer : public LineItrOf<Px::Triple, true, Px::Bit> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_8_Mask : public LineItrOf<Px::Byte, false> {
    using LineItrOf::LineItrOf;
};
class ARLineItr_24_Mask : public LineItrOf<Px::Bit, false> {
    using LineItrOf::LineItrOf;
};

std::unique_ptr<ARLineItr> MakeLineIterator(TUnionBitmap& target, TUnionBitmap* layerMask, bool mask, bool beforeSelected)
{
    if (mask) {
        if (target.BitsPerPixel == 8)
            return std::make_unique<ARLineItr_8_Mask>(target, nullptr, beforeSelected);
        return std::make_unique<ARLineItr_24_Mask>(target, nullptr, beforeSelected);
    }
    if (target.BitsPerPixel == 8)
        return layerMask
            ? std::unique_ptr<ARLineItr>(std::make_unique<ARLineItr_8_Layer>(target, layerMask, beforeSelected))
            : std::make_unique<ARLineItr_8>(target, nullptr, beforeSelected);
    return layerMask ? std::unique_ptr<ARLineItr>(std::make_unique<ARLineItr_24_Layer>(target, layerMask, beforeSelected))
                     : std::make_unique<ARLineItr_24>(target, nullptr, beforeSelected);
}
