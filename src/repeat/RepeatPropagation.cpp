#include "repeat/RepeatPropagation.h"

#include "imaging/UnionBitmap.h"
#include "repeat/RepeatDraw.h"
#include "repeat/RepeatStrips.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool emptyRect(const TileRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

TileRect intersected(const TileRect& a, const TileRect& b)
{
    return TileRect { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
}

// The line accesses of one propagation, each ended by the destructor in
// the reverse order of its begin, also when a later one failed. The walk
// works in the tiles themselves: it takes one line slot, the fewest an
// access can have.
class PropagationAccess {
public:
    // selectBefore: select the step's before-states for reading now; a
    // walk that reads few of them selects them when it first reads one.
    PropagationAccess(TUnionBitmap& target, TUnionBitmap* layerMask, bool selectBefore)
    {
        constexpr int lines = 1;
        if (!target.UndoManager || target.UndoManager->CurrentStep < 0)
            return;
        if (selectBefore)
            target.UndoManager->BeginUndoRead(nullptr);
        if (!begin(target, lines, true))
            return;
        if (layerMask && !begin(*layerMask, lines, false))
            return;
        ok_ = true;
    }
    ~PropagationAccess()
    {
        for (auto it = begun_.rbegin(); it != begun_.rend(); ++it) {
            if (it->undo)
                it->bitmap->EndUndoLineAccess();
            else
                it->bitmap->EndLineAccess();
        }
    }
    PropagationAccess(const PropagationAccess&) = delete;
    PropagationAccess& operator=(const PropagationAccess&) = delete;

    bool Ok() const { return ok_; }
    // False when there was no step to read before-states from.
    bool HasStep(const TUnionBitmap& target) const
    {
        return target.UndoManager && target.UndoManager->CurrentStep >= 0;
    }

private:
    struct Begun {
        TUnionBitmap* bitmap;
        bool undo;
    };
    bool begin(TUnionBitmap& bitmap, int lines, bool withUndo)
    {
        if (!bitmap.BeginLineAccessN(lines))
            return false;  // a failed begin has ended itself
        begun_.push_back({ &bitmap, false });
        if (!withUndo)
            return true;
        if (!bitmap.BeginUndoLineAccessN(lines))
            return false;  // likewise
        begun_.push_back({ &bitmap, true });
        return true;
    }

    std::vector<Begun> begun_;
    bool ok_ = false;
};

TUnionBitmap* workedOn(const TRepeatTarget& target, bool mask)
{
    return mask ? target.ViewMask : target.Image;
}

TUnionBitmap* travellingMask(const TRepeatTarget& target, bool mask)
{
    return mask ? nullptr : target.LayerMask;
}

bool validGeometry(const TRepeatGeometry& g)
{
    return g.Width() >= 1 && g.Height() >= 1;
}

// Steps 4 to 6 of the normal repeat: the changed cells mapped into the
// unit, gathered into at most four spans.
std::vector<TileRect> normalSpans(NormalRepeatDraw& draw, const TileRect& changed)
{
    const TileRect& u = draw.Unit;
    TileRect spans[4] = { { u.left, u.top, u.left, u.top }, { u.right, u.top, u.right, u.top },
        { u.left, u.bottom, u.left, u.bottom }, { u.right, u.bottom, u.right, u.bottom } };
    for (int cell = 0; cell < 9; ++cell) {
        const TileRect part = intersected(draw.Cells[cell], changed);
        if (emptyRect(part))
            continue;
        // Every cell maps onto the unit without wrapping, so the mapped
        // rectangle holds each changed column's group exactly.
        const TileRect mapped = draw.MapToUnit(part);
        bool placed = false;
        for (TileRect& span : spans)
            if (span.left >= mapped.left && span.right <= mapped.right && span.top >= mapped.top
                && span.bottom <= mapped.bottom) {
                span = mapped;
                placed = true;
                break;
            }
        if (placed)
            continue;
        for (TileRect& span : spans)
            if (emptyRect(span)) {
                span = mapped;
                break;
            }
    }
    for (int j = 0; j < 3; ++j)
        for (int k = j + 1; k < 4; ++k) {
            if (emptyRect(spans[j]) || emptyRect(spans[k]) || emptyRect(intersected(spans[j], spans[k])))
                continue;
            spans[j] = TileRect { std::min(spans[j].left, spans[k].left), std::min(spans[j].top, spans[k].top),
                std::max(spans[j].right, spans[k].right), std::max(spans[j].bottom, spans[k].bottom) };
            spans[k] = TileRect { 0, 0, 0, 0 };
        }
    std::vector<TileRect> result;
    for (const TileRect& span : spans)
        if (!emptyRect(span))
            result.push_back(span);
    return result;
}

// The rows of the tiles the edit wrote in which a byte differs from its
// before-state, found once before the walk. The first-changed merge changes
// nothing on a row of copies none of which lies on such a row, so the walk
// passes over it. Many written tiles are not looked at: every row then counts
// as changed.
class EditedRows {
public:
    explicit EditedRows(TUnionBitmap& bitmap)
    {
        const TUndoManager& undo = *bitmap.UndoManager;
        const std::vector<TileCopyRecord>& records = undo.Steps[size_t(undo.CurrentStep)]->BeforeList;
        if (records.size() > size_t(std::min(MaxTiles, bitmap.ActiveList->KeepCount / 2))) {
            all_ = true;
            return;
        }
        for (const TileCopyRecord& record : records)
            tiles_.push_back(compare(bitmap, record.Tile));
    }

    // Whether a byte of row y between left and right (excluded) differs.
    bool Any(int32_t y, int32_t left, int32_t right) const
    {
        if (all_)
            return true;
        for (const Tile& t : tiles_)
            if (y >= t.rect.top && y < t.rect.bottom && left < t.rect.right && right > t.rect.left
                && t.rows[size_t(y - t.rect.top)])
                return true;
        return false;
    }

private:
    static constexpr int MaxTiles = 16;
    struct Tile {
        TileRect rect;
        std::vector<uint8_t> rows;
    };

    static Tile compare(TUnionBitmap& bitmap, int32_t tile)
    {
        Tile t { bitmap.TileRects[0][size_t(tile)], {} };
        t.rows.assign(size_t(std::max(t.rect.bottom - t.rect.top, 0)), 1);
        bitmap.LockTile(tile);
        bitmap.LockUndoSource(tile);
        const TSarvikBitmap& live = *bitmap.Tiles[0][size_t(tile)];
        const TSarvikBitmap& copy = *bitmap.UndoManager->SavedCopies[size_t(tile)];
        if (!HasPixels(live) || copy.Vacant || !HasPixels(copy) || copy.KitHandle.height != live.KitHandle.height
            || copy.KitHandle.bytesPerLine != live.KitHandle.bytesPerLine)
            return t;
        const int32_t rows = std::min<int32_t>(int32_t(t.rows.size()), live.KitHandle.height);
        const size_t bytes = size_t(live.KitHandle.bytesPerLine);
        for (int32_t r = 0; r < rows; ++r)
            t.rows[size_t(r)] = std::memcmp(live.KitHandle.row(r), copy.KitHandle.row(r), bytes) != 0;
        return t;
    }

    std::vector<Tile> tiles_;
    bool all_ = false;
};

// Whether a copy of the walk's current row lies on a row the edit changed.
bool rowTouched(const NormalRepeatDraw& draw, const EditedRows& edited)
{
    const int32_t first = draw.Copies[1].x();
    const int32_t firstCount = std::min(draw.SpanWidth, draw.Window.right - first);
    const int32_t restCount = draw.SpanWidth - firstCount;
    for (int32_t y : { draw.Copies[0].y(), draw.Copies[2].y() })
        if (edited.Any(y, draw.Span.left, draw.Span.left + draw.SpanWidth) || edited.Any(y, first, first + firstCount)
            || (restCount > 0 && edited.Any(y, draw.Window.left, draw.Window.left + restCount)))
            return true;
    return false;
}

// The rows of a group of copies, each read once into its own line slot.
class StripRows {
public:
    void Set(const int32_t (&ys)[4])
    {
        rows_ = 0;
        for (int k = 0; k < 4; ++k) {
            int slot = 0;
            while (slot < rows_ && rowOf_[slot] != ys[k])
                ++slot;
            if (slot == rows_)
                rowOf_[rows_++] = ys[k];
            slotOf_[k] = slot;
        }
    }
    int Slot(int k) const { return slotOf_[k]; }

private:
    int32_t rowOf_[4] {};
    int slotOf_[4] {};
    int rows_ = 0;
};

// Whether the step has written a tile of a row's band of tiles (those it
// captured: the edit's and the walk's own). A band once written stays so
// while the walk lasts, and one not written is looked at again only once the
// step holds more tiles than when it was last looked at.
class ChangedBands {
public:
    explicit ChangedBands(const TUnionBitmap& bitmap)
        : bitmap_(bitmap), step_(*bitmap.UndoManager->Steps.back()),
          looked_(size_t(std::max(bitmap.TileRows, 0)), Unlooked)
    {
    }

    bool Row(int32_t y)
    {
        const int32_t band = bitmap_.TileRowOf(y);
        if (band < 0 || size_t(band) >= looked_.size())
            return false;
        size_t& looked = looked_[size_t(band)];
        if (looked != Written && looked != step_.BeforeList.size())
            looked = captured(band) ? Written : step_.BeforeList.size();
        return looked == Written;
    }

private:
    static constexpr size_t Unlooked = SIZE_MAX - 1;
    static constexpr size_t Written = SIZE_MAX;

    bool captured(int32_t band) const
    {
        const size_t first = size_t(band) * size_t(bitmap_.TileColumns);
        for (size_t t = first; t < first + size_t(bitmap_.TileColumns); ++t)
            if (bitmap_.TileStates[0][t].Captured)
                return true;
        return false;
    }

    const TUnionBitmap& bitmap_;
    const TUndoBundle& step_;
    std::vector<size_t> looked_;  // Written, or the step's tile count when last looked at
};

bool rowsChanged(ChangedBands& bands, const int32_t (&ys)[4])
{
    for (int k = 0; k < 4; ++k)
        if (bands.Row(ys[k]))
            return true;
    return false;
}

// One row of a strip: the four copies' runs (count pixels from xs) read,
// merged by the half drops' choice and written back.
void mergeStripRow(ARLineItr& itr, const int32_t (&xs)[4], const int32_t (&ys)[4], int32_t count)
{
    StripRows rows;
    rows.Set(ys);
    for (int k = 0; k < 4; ++k)
        itr.ReadSpan(ys[k], xs[k], rows.Slot(k), count);
    for (int k = 0; k < 4; ++k)
        itr.SetCopyPosition(xs[k], rows.Slot(k), k);
    itr.MergeChosenRun(count);
    for (int k = 0; k < 4; ++k)
        itr.WriteSpan(ys[k], xs[k], rows.Slot(k), count);
}

void propagateColumnStrip(
    ARLineItr& itr, const TUndoManager& undo, ChangedBands& bands, const TColumnStrip& s, TPropagationCounts& n)
{
    if (s.Count <= 0)
        return;
    for (int32_t j = 0; j < s.Rows; ++j) {
        const int32_t ys[4] = { s.P[0].y() + j, s.P[1].y() + j, s.P[2].y() + j, s.P[3].y() + j };
        const int32_t xs[4] = { s.P[0].x(), s.P[1].x(), s.P[2].x(), s.P[3].x() };
        if (!rowsChanged(bands, ys)) {
            const int32_t skip = std::max(0, std::min(undo.RowsToTileEdge(ys[0], ys[1], ys[2], ys[3]), s.Rows - 1 - j));
            n.RowsSkipped += skip + 1;
            j += skip;
            continue;
        }
        ++n.RowsWorked;
        mergeStripRow(itr, xs, ys, s.Count);
    }
}

void propagateRowStrip(ARLineItr& itr, const TUndoManager& undo, const TRowStrip& s, int32_t d, TPropagationCounts& n)
{
    if (s.Count <= 0)
        return;
    const int32_t rows = s.N / 2;
    for (int32_t j = 0; j < rows; ++j) {
        const int32_t ya = s.A.y() + j, yb = s.B.y() + j;
        const int32_t near = s.Shifted ? d : 0, far = s.Shifted ? 0 : d;
        const int32_t ys[4] = { ya, ya, yb, yb };
        const int32_t xs[4] = { s.A.x() + near, s.A.x() + far, s.B.x() + near, s.B.x() + far };
        if (!undo.SpanChanged(ya, s.A.x(), s.Count + d) && !undo.SpanChanged(yb, s.B.x(), s.Count + d)) {
            const int32_t skip = std::max(0, std::min(undo.RowsToTileEdge(ya, yb, ya, yb), rows - 1 - j));
            n.RowsSkipped += skip + 1;
            j += skip;
            continue;
        }
        ++n.RowsWorked;
        mergeStripRow(itr, xs, ys, s.Count);
    }
}

// Runs a propagation while its line access lasts: nothing without a step
// or a valid repeat, ErrNoMemory when the access cannot be had.
template <typename Work>
TMessageCode withPropagationAccess(
    const TRepeatTarget& target, bool mask, bool selectBefore, TPropagationCounts* counts, Work work)
{
    TPropagationCounts local;
    TPropagationCounts& n = counts ? *counts : local;
    TUnionBitmap* bitmap = workedOn(target, mask);
    if (!bitmap || !validGeometry(target.Geometry))
        return 0;
    PropagationAccess access(*bitmap, travellingMask(target, mask), selectBefore);
    if (!access.HasStep(*bitmap))
        return 0;
    if (!access.Ok())
        return ErrNoMemory;
    work(*bitmap, n);
    return 0;
}

} // namespace

TMessageCode NormalDrawing(const TRepeatTarget& target, bool mask, TPropagationCounts* counts)
{
    return withPropagationAccess(target, mask, true, counts, [&](TUnionBitmap& bitmap, TPropagationCounts& n) {
        const TRepeatGeometry& g = target.Geometry;
        const int32_t w = g.Width(), h = g.Height();
        const TileRect window { g.Unit.left - (w + 1) / 2, g.Unit.top - (h + 1) / 2, g.Unit.left - (w + 1) / 2 + 2 * w,
            g.Unit.top - (h + 1) / 2 + 2 * h };
        const TileRect changed = intersected(bitmap.UndoManager->ChangedBounds(), window);
        if (emptyRect(changed))
            return;
        NormalRepeatDraw draw(g.Unit.left, g.Unit.top, w, h, window);
        const std::vector<TileRect> spans = normalSpans(draw, changed);
        draw.CreateIterator(bitmap, travellingMask(target, mask), mask);
        const EditedRows edited(bitmap);
        for (const TileRect& span : spans) {
            draw.SetSpan(span);
            draw.BeginSpan();
            for (int32_t y = span.top; y < span.bottom; ++y) {
                draw.BeginRow();
                if (!rowTouched(draw, edited)) {
                    draw.NextRow();
                    ++n.RowsSkipped;
                    continue;
                }
                draw.ReadRows();
                draw.MergeRow();
                draw.BeginRow();
                draw.WriteRows();
                draw.NextRow();
                ++n.RowsWorked;
            }
        }
    });
}

TMessageCode HDVERDrawing(const TRepeatTarget& target, bool mask, TPropagationCounts* counts)
{
    return withPropagationAccess(target, mask, false, counts, [&](TUnionBitmap& bitmap, TPropagationCounts& n) {
        std::unique_ptr<ARLineItr> itr = MakeLineIterator(bitmap, travellingMask(target, mask), mask, false);
        ChangedBands bands(bitmap);
        for (const TColumnStrip& strip : HalfDropVerticalStrips(target.Geometry))
            propagateColumnStrip(*itr, *bitmap.UndoManager, bands, strip, n);
    });
}

TMessageCode HDHORDrawing(const TRepeatTarget& target, bool mask, TPropagationCounts* counts)
{
    return withPropagationAccess(target, mask, false, counts, [&](TUnionBitmap& bitmap, TPropagationCounts& n) {
        std::unique_ptr<ARLineItr> itr = MakeLineIterator(bitmap, travellingMask(target, mask), mask, false);
        for (const TRowStrip& strip : HalfDropHorizontalStrips(target.Geometry))
            propagateRowStrip(*itr, *bitmap.UndoManager, strip, target.Geometry.Width(), n);
    });
}

TMessageCode PropagateRepeat(const TRepeatTarget& target, bool mask, TPropagationCounts* counts)
{
    switch (target.Geometry.Mode) {
    case rmHalfDropVertical: return HDVERDrawing(target, mask, counts);
    case rmHalfDropHorizontal: return HDHORDrawing(target, mask, counts);
    default: return NormalDrawing(target, mask, counts);
    }
}
