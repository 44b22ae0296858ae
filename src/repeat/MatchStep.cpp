#include "repeat/MatchStep.h"

#include "imaging/UnionBitmap.h"
#include "repeat/RepeatGeometry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace {

// A band of the unit turned by `shift` along x (columns wrap) or y.
void addRotatedBand(std::vector<TMatchCopy>& out, bool alongX, int32_t x, int32_t y, int32_t bandW, int32_t bandH,
    int32_t dx, int32_t dy, int32_t shift)
{
    if (bandW <= 0 || bandH <= 0)
        return;
    const int32_t length = alongX ? bandW : bandH;
    const int32_t first = length - shift;  // pixels that do not wrap
    auto add = [&](int32_t from, int32_t count, int32_t to) {
        if (count <= 0)
            return;
        if (alongX)
            out.push_back({ x + from, y, count, bandH, dx + to, dy });
        else
            out.push_back({ x, y + from, bandW, count, dx, dy + to });
    };
    add(0, first, shift);
    add(first, shift, 0);
}

bool takeTilesUncleared(TUnionBitmap& scratch)
{
    bool all = true;
    for (int32_t tile = 0; tile < scratch.TileColumns * scratch.TileRows; ++tile)
        if (!scratch.IsTileAllocated(tile, 0))
            all = scratch.AllocateTileUncleared(tile, 0) && all;
    return all;
}

bool holdsRect(const TUnionBitmap& b, const TileRect& r)
{
    return r.left >= 0 && r.top >= 0 && r.right <= b.Width && r.bottom <= b.Height;
}

// ---- the step in place --------------------------------------------------
//
// A step permutes spans of the unit's rows: whole rows (MATCH NORMAL, MATCH
// HOR, each turned along x by its band's shift) or the two halves of every
// row (MATCH VER; on an odd width the middle column is a span of its own and
// the left part of each row is turned by one column afterwards). Each cycle
// of the permutation is followed with its first span set aside in a row of
// scratch, so every span is read once and written once, straight between
// the tile buffers.

struct MatchPlan {
    int32_t Kinds = 0;  // spans per row
    int32_t Left[3] {}, Length[3] {};
    int32_t To[3] {};  // the kind a span becomes
    int32_t Shift[3] {};  // rows down, modulo the height
    int32_t TurnTop[3] {}, TurnBottom[3] {};  // along x, by the source row's band
    int32_t TopRows = 0;  // rows of the top band
    int32_t MiddleTurn = 0;  // columns [0, MiddleTurn) turned by one after a forward step
};

MatchPlan planOf(uint8_t mode, int32_t w, int32_t h, int32_t dropX, int32_t dropY)
{
    const int32_t hw = w / 2, hh = h / 2, W2 = w - hw, H2 = h - hh;
    MatchPlan p;
    p.TopRows = hh;
    if (mode != mrMatchVer) {
        p.Kinds = 1;
        p.Length[0] = w;
        p.Shift[0] = H2 % h;
        p.TurnBottom[0] = W2 % w;
        p.TurnTop[0] = mode == mrMatchHor ? FloorMod(ClampDrop(dropX, w) - hw, w) : W2 % w;
        return p;
    }
    const int32_t a = FloorMod(ClampDrop(dropY, h) - hh, h);
    p.Kinds = w % 2 ? 3 : 2;
    p.Left[0] = 0, p.Length[0] = hw, p.To[0] = 1, p.Shift[0] = a;
    p.Left[1] = W2, p.Length[1] = hw, p.To[1] = 0, p.Shift[1] = H2 % h;
    if (w % 2) {
        p.Left[2] = hw, p.Length[2] = 1, p.To[2] = 2, p.Shift[2] = H2 % h;
        p.MiddleTurn = W2;
    }
    return p;
}

// Raw row spans of a bitmap's level-0 tiles over a rectangle, split where
// tiles meet. The tiles must hold pixels while it is used.
class TileRows {
public:
    TileRows(TUnionBitmap& b, const TileRect& area) : bytes_(b.BitsPerPixel / 8), left_(area.left)
    {
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const int32_t tile = b.TileIndexOf(area.left, y);
            rowTile_.push_back(tile - tile % b.TileColumns);
            rowOffset_.push_back(y - b.TileRects[0][size_t(tile)].top);
            rowsLeft_.push_back(b.TileRects[0][size_t(tile)].bottom - y);
        }
        for (int32_t x = area.left; x < area.right; ++x)
            column_.push_back(b.TileColumnOf(x));
        for (int32_t c = 0; c < b.TileColumns; ++c) {
            tileLeft_.push_back(b.TileRects[0][size_t(c)].left);
            tileRight_.push_back(b.TileRects[0][size_t(c)].right);
        }
        for (const auto& tile : b.Tiles[0]) {
            pixels_.push_back(tile->KitHandle.pixels.data());
            stride_.push_back(size_t(tile->KitHandle.bytesPerLine));
        }
    }
    int32_t Bytes() const { return bytes_; }
    // The same rows read from other buffers of the tiles' layout.
    void Repoint(int32_t tile, uint8_t* pixels) { pixels_[size_t(tile)] = pixels; }

    // The pixel at (x, y) of the area, and how many pixels of its row follow
    // it in the same tile.
    uint8_t* At(int32_t x, int32_t y, int32_t& run) const
    {
        const int32_t column = column_[size_t(x)], ix = left_ + x;
        const size_t tile = size_t(rowTile_[size_t(y)] + column);
        run = tileRight_[size_t(column)] - ix;
        return pixels_[tile] + size_t(rowOffset_[size_t(y)]) * stride_[tile]
            + size_t(ix - tileLeft_[size_t(column)]) * size_t(bytes_);
    }

    // The same with the rows from y on that lie in the same tile and the
    // tile's row stride.
    uint8_t* At(int32_t x, int32_t y, int32_t& run, int32_t& rows, size_t& stride) const
    {
        rows = rowsLeft_[size_t(y)];
        stride = stride_[size_t(rowTile_[size_t(y)] + column_[size_t(x)])];
        return At(x, y, run);
    }

private:
    int32_t bytes_, left_;
    std::vector<int32_t> rowTile_, rowOffset_, rowsLeft_, column_, tileLeft_, tileRight_;
    std::vector<uint8_t*> pixels_;
    std::vector<size_t> stride_;
};

void copySpan(const TileRows& to, int32_t dx, int32_t dy, const TileRows& from, int32_t sx, int32_t sy, int32_t count)
{
    if (count < 1)
        return;
    const size_t bytes = size_t(to.Bytes());
    int32_t toRun = 0, fromRun = 0;
    uint8_t* d = to.At(dx, dy, toRun);
    const uint8_t* s = from.At(sx, sy, fromRun);
    for (;;) {
        const int32_t n = std::min({ count, toRun, fromRun });
        std::memcpy(d, s, size_t(n) * bytes);
        if ((count -= n) == 0)
            return;
        dx += n, sx += n, toRun -= n, fromRun -= n;
        d = toRun ? d + size_t(n) * bytes : to.At(dx, dy, toRun);
        s = fromRun ? s + size_t(n) * bytes : from.At(sx, sy, fromRun);
    }
}

// Rows ahead that a block copy asks the memory for: the rows of a block are
// short runs a tile's stride apart, which the hardware alone fetches too
// late.
constexpr int32_t Ahead = 8;

// A width x height rectangle, block by block where neither side crosses a
// tile edge, each block row by row down its tiles.
void copyRect(const TileRows& to, int32_t dx, int32_t dy, const TileRows& from, int32_t sx, int32_t sy,
    int32_t width, int32_t height)
{
    const size_t bytes = size_t(to.Bytes());
    for (int32_t y = 0; y < height;) {
        int32_t rows = height - y;
        for (int32_t x = 0; x < width;) {
            int32_t toRun = 0, fromRun = 0, toRows = 0, fromRows = 0;
            size_t toStride = 0, fromStride = 0;
            uint8_t* d = to.At(dx + x, dy + y, toRun, toRows, toStride);
            const uint8_t* s = from.At(sx + x, sy + y, fromRun, fromRows, fromStride);
            const int32_t n = std::min({ width - x, toRun, fromRun });
            rows = std::min({ height - y, toRows, fromRows });  // the same for every block of these rows
            const size_t count = size_t(n) * bytes;
            for (int32_t r = 0; r < rows; ++r, d += toStride, s += fromStride) {
                if (r + Ahead < rows)
                    for (size_t at = 0; at < count; at += 64) {
                        __builtin_prefetch(s + size_t(Ahead) * fromStride + at);
                        __builtin_prefetch(d + size_t(Ahead) * toStride + at, 1);
                    }
                std::memcpy(d, s, count);
            }
            x += n;
        }
        y += rows;
    }
}

// to[(i + turn) % length] = from[i].
void copyTurned(const TileRows& to, int32_t dx, int32_t dy, const TileRows& from, int32_t sx, int32_t sy,
    int32_t length, int32_t turn)
{
    copySpan(to, dx + turn, dy, from, sx, sy, length - turn);
    copySpan(to, dx, dy, from, sx + length - turn, sy, turn);
}

// Columns [0, length) of every row turned by `turn`, through the scratch row.
void turnRowStarts(const TileRows& unit, const TileRows& scratch, int32_t h, int32_t length, int32_t turn)
{
    for (int32_t y = 0; y < h; ++y) {
        copySpan(scratch, 0, 0, unit, 0, y, length);
        copyTurned(unit, 0, y, scratch, 0, 0, length, turn);
    }
}

struct SpanAt {
    int32_t Row = 0, Kind = 0, Turn = 0;
};

// Every span of a kind moves by the same number of rows, so the cycles
// through kind k pass its rows in classes modulo Period(k): cycles started
// on neighbouring rows never meet, and up to Period(k) of them can be
// followed side by side, a block of neighbouring rows at a time, which
// keeps the reads and writes of one step together in each tile.
int32_t periodOf(const MatchPlan& p, int32_t kind, int32_t h)
{
    int32_t shift = 0, k = kind;
    do {
        shift = (shift + p.Shift[k]) % h;
        k = p.To[k];
    } while (k != kind);
    return std::gcd(h, shift);
}

// A kind whose cycles start on an earlier kind are followed from there.
bool startsCycles(const MatchPlan& p, int32_t kind)
{
    for (int32_t k = p.To[kind]; k != kind; k = p.To[k])
        if (k < kind)
            return false;
    return true;
}

void permuteSpans(const MatchPlan& p, const TileRows& unit, const TileRows& scratch, int32_t lanes, int32_t h,
    bool forward)
{
    const auto turnOf = [&p](int32_t kind, int32_t row) {
        return row < p.TopRows ? p.TurnTop[kind] : p.TurnBottom[kind];
    };
    // The span whose pixels land on (y, k), and the turn they take.
    const auto sourceOf = [&](int32_t y, int32_t k) {
        if (!forward)
            return SpanAt { (y + p.Shift[k]) % h, p.To[k], (p.Length[k] - turnOf(k, y)) % p.Length[k] };
        int32_t sk = 0;
        while (p.To[sk] != k)
            ++sk;
        const int32_t sy = FloorMod(y - p.Shift[sk], h);
        return SpanAt { sy, sk, turnOf(sk, sy) };
    };
    for (int32_t kind = 0; kind < p.Kinds; ++kind) {
        if (p.Length[kind] < 1 || !startsCycles(p, kind))
            continue;
        const int32_t length = p.Length[kind], period = periodOf(p, kind, h);
        for (int32_t first = 0; first < period; first += lanes) {
            const int32_t count = std::min(lanes, period - first);
            for (int32_t j = 0; j < count; ++j)
                copySpan(scratch, 0, j, unit, p.Left[kind], first + j, length);
            SpanAt at { first, kind, 0 };
            for (;;) {
                const SpanAt from = sourceOf(at.Row, at.Kind);
                const bool last = from.Row == first && from.Kind == kind;
                for (int32_t j = 0; j < count; ++j) {
                    const int32_t y = (at.Row + j) % h, sy = (from.Row + j) % h;
                    const int32_t turn = sourceOf(y, at.Kind).Turn;
                    if (last)
                        copyTurned(unit, p.Left[at.Kind], y, scratch, 0, j, length, turn);
                    else
                        copyTurned(unit, p.Left[at.Kind], y, unit, p.Left[from.Kind], sy, length, turn);
                }
                if (last)
                    break;
                at = from;
            }
        }
    }
}

// Rows of scratch a move in place of this plan follows its cycles with.
int32_t lanesOf(const MatchPlan& p, int32_t h)
{
    constexpr int32_t MostLanes = 16;
    int32_t lanes = MostLanes;
    for (int32_t kind = 0; kind < p.Kinds; ++kind)
        if (p.Length[kind] > 0)
            lanes = std::min(lanes, periodOf(p, kind, h));
    return std::max(lanes, 1);
}

// Whether the step can move this bitmap's unit in its tile buffers: whole
// bytes per pixel and the unit inside.
bool movesInPlace(const TUnionBitmap& b, const TileRect& unit)
{
    return holdsRect(b, unit) && b.BitsPerPixel % 8 == 0 && b.BitsPerPixel > 0 && !b.Tiles[0].empty();
}

// The first and last level-0 tile under the unit.
void unitTiles(const TUnionBitmap& b, const TileRect& unit, int32_t& first, int32_t& last)
{
    first = b.TileIndexOf(unit.left, unit.top);
    last = b.TileIndexOf(unit.right - 1, unit.bottom - 1);
}

// Every tile under the unit brought in, captured into the open undo step
// once and marked changed; false when one cannot be brought in or did not
// stay in memory.
bool takeUnitTiles(TUnionBitmap& b, const TileRect& unit)
{
    int32_t first = 0, last = 0;
    unitTiles(b, unit, first, last);
    const int32_t c0 = first % b.TileColumns, c1 = last % b.TileColumns;
    for (int32_t r = first / b.TileColumns; r <= last / b.TileColumns; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            if (!b.WriteTile(r * b.TileColumns + c))
                return false;
    for (int32_t r = first / b.TileColumns; r <= last / b.TileColumns; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            if (!HasPixels(*b.Tiles[0][size_t(r * b.TileColumns + c)]))
                return false;
    return true;
}

// Whether the step has tiles to capture: then it moves the unit out of the
// tiles' old buffers, which become the undo copies, into new ones, instead
// of copying every tile for undo and then moving the pixels in place.
bool capturesTiles(const TUnionBitmap& b, const TileRect& unit)
{
    if (!b.UndoManager || b.UndoManager->Steps.empty())
        return false;
    int32_t first = 0, last = 0;
    unitTiles(b, unit, first, last);
    const int32_t c0 = first % b.TileColumns, c1 = last % b.TileColumns;
    for (int32_t r = first / b.TileColumns; r <= last / b.TileColumns; ++r)
        for (int32_t c = c0; c <= c1; ++c)
            if (!b.TileStates[0][size_t(r * b.TileColumns + c)].Captured)
                return true;
    return false;
}

constexpr size_t ShortEdge = 16;

// The new buffers of the tiles under the unit take every byte outside the
// unit (row padding included) from the old ones, so a page-out or a saved
// body holds what it held before. Comes before the step's copies.
void keepOutsideUnit(TUnionBitmap& b, const TileRect& unit, int32_t first, int32_t last,
    const std::vector<kit::PixelBuffer>& before)
{
    const int32_t c0 = first % b.TileColumns, c1 = last % b.TileColumns;
    const size_t bytes = size_t(b.BitsPerPixel / 8);
    size_t i = 0;
    for (int32_t r = first / b.TileColumns; r <= last / b.TileColumns; ++r)
        for (int32_t c = c0; c <= c1; ++c, ++i) {
            const int32_t tile = r * b.TileColumns + c;
            const TileRect& rect = b.TileRects[0][size_t(tile)];
            kit::KitBitmap& now = b.Tiles[0][size_t(tile)]->KitHandle;
            const uint8_t* old = before[i].data();
            const size_t stride = size_t(now.bytesPerLine);
            const int32_t y0 = std::clamp(unit.top - rect.top, 0, now.height);
            const int32_t y1 = std::clamp(unit.bottom - rect.top, y0, now.height);
            const size_t x0 = size_t(std::max(unit.left - rect.left, 0)) * bytes;
            const size_t x1 = size_t(std::min(unit.right, rect.right) - rect.left) * bytes;
            std::memcpy(now.pixels.data(), old, size_t(y0) * stride);
            std::memcpy(now.row(y1), old + size_t(y1) * stride, size_t(now.height - y1) * stride);
            if (x0 == 0 && x1 >= stride)
                continue;
            // A narrow edge goes as one short fixed move: the unit bytes it
            // takes along are written over by the step afterwards.
            const size_t tail = stride - x1;
            for (int32_t y = y0; y < y1; ++y) {
                uint8_t* row = now.row(y);
                const uint8_t* from = old + size_t(y) * stride;
                if (x0 > 0 && x0 <= ShortEdge && stride >= ShortEdge)
                    std::memcpy(row, from, ShortEdge);
                else
                    std::memcpy(row, from, x0);
                if (tail > 0 && tail <= ShortEdge && stride >= ShortEdge)
                    std::memcpy(row + stride - ShortEdge, from + stride - ShortEdge, ShortEdge);
                else
                    std::memcpy(row + x1, from + x1, tail);
            }
        }
}

// Each copy of the step read from the old buffers and written to the new.
void moveByRewrite(TUnionBitmap& b, const TileRect& unit, const std::vector<TMatchCopy>& copies, int32_t first,
    int32_t last, const std::vector<kit::PixelBuffer>& before)
{
    keepOutsideUnit(b, unit, first, last, before);
    const TileRows to(b, unit);
    TileRows from = to;
    const int32_t c0 = first % b.TileColumns, c1 = last % b.TileColumns;
    size_t i = 0;
    for (int32_t r = first / b.TileColumns; r <= last / b.TileColumns; ++r)
        for (int32_t c = c0; c <= c1; ++c, ++i)
            from.Repoint(r * b.TileColumns + c, const_cast<uint8_t*>(before[i].data()));
    for (const TMatchCopy& m : copies)
        copyRect(to, m.DstX, m.DstY, from, m.SrcX, m.SrcY, m.Width, m.Height);
}

void moveInPlace(TUnionBitmap& b, TUnionBitmap& scratch, const TileRect& unit, const MatchPlan& plan, int32_t lanes,
    bool forward)
{
    const TileRows rows(b, unit), spare(scratch, TileRect { 0, 0, scratch.Width, scratch.Height });
    const int32_t h = unit.height();
    if (plan.MiddleTurn > 1 && !forward)
        turnRowStarts(rows, spare, h, plan.MiddleTurn, plan.MiddleTurn - 1);
    permuteSpans(plan, rows, spare, lanes, h, forward);
    if (plan.MiddleTurn > 1 && forward)
        turnRowStarts(rows, spare, h, plan.MiddleTurn, 1);
}

void moveByCopies(
    TUnionBitmap& b, TUnionBitmap& scratch, const TileRect& unit, const std::vector<TMatchCopy>& copies)
{
    for (const TMatchCopy& c : copies)
        scratch.CopyRect(c.DstX, c.DstY, c.Width, c.Height, b, unit.left + c.SrcX, unit.top + c.SrcY, gdi::SRCCOPY);
    b.CopyRect(unit.left, unit.top, unit.width(), unit.height(), scratch, 0, 0, gdi::SRCCOPY);
}

} // namespace

std::vector<TMatchCopy> MatchCopies(uint8_t mode, int32_t w, int32_t h, int32_t dropX, int32_t dropY, bool forward)
{
    std::vector<TMatchCopy> out;
    if (w < 1 || h < 1)
        return out;
    dropX = ClampDrop(dropX, w);
    dropY = ClampDrop(dropY, h);
    const int32_t hw = w / 2, hh = h / 2, W2 = w - hw, H2 = h - hh;
    switch (mode) {
    case mrMatchNormal:
        // Top half down by H2 turned by W2; bottom half up by hh turned by W2.
        addRotatedBand(out, true, 0, 0, w, hh, 0, H2, W2 % w);
        addRotatedBand(out, true, 0, hh, w, H2, 0, 0, W2 % w);
        break;
    case mrMatchHor:
        addRotatedBand(out, true, 0, 0, w, hh, 0, H2, FloorMod(dropX - hw, w));
        addRotatedBand(out, true, 0, hh, w, H2, 0, 0, W2 % w);
        break;
    case mrMatchVer:
        addRotatedBand(out, false, 0, 0, hw, h, W2, 0, FloorMod(dropY - hh, h));
        addRotatedBand(out, false, hw, 0, W2, h, 0, 0, H2 % h);
        break;
    default:
        return out;
    }
    if (!forward)
        for (TMatchCopy& c : out) {
            std::swap(c.SrcX, c.DstX);
            std::swap(c.SrcY, c.DstY);
        }
    return out;
}

void MatchTarget(uint8_t mode, int32_t w, int32_t h, int32_t dropX, int32_t dropY, int32_t& x, int32_t& y)
{
    for (const TMatchCopy& c : MatchCopies(mode, w, h, dropX, dropY, true))
        if (x >= c.SrcX && x < c.SrcX + c.Width && y >= c.SrcY && y < c.SrcY + c.Height) {
            x += c.DstX - c.SrcX;
            y += c.DstY - c.SrcY;
            return;
        }
}

TMatchStep::TMatchStep() = default;
TMatchStep::~TMatchStep() = default;

bool TMatchStep::CreateScratch(TUnionBitmap& scratch, int32_t width, int32_t height, const TUnionBitmap& like)
{
    std::array<RGBQUAD, 256> quads {};
    auto& source = const_cast<TUnionBitmap&>(like);
    if (like.BitsPerPixel <= 8)
        source.GetPalette(0, like.BitsPerPixel == 1 ? 2 : 256, quads.data());
    return scratch.Create(width, height, like.BitsPerPixel <= 8 ? quads.data() : nullptr, like.BitsPerPixel);
}

bool TMatchStep::keepRows(std::unique_ptr<TUnionBitmap>& kept, int32_t width, int32_t rows, const TUnionBitmap& like)
{
    if (kept && kept->Width >= width && kept->Height >= rows && kept->BitsPerPixel == like.BitsPerPixel)
        return true;
    auto fresh = std::make_unique<TUnionBitmap>();
    if (!CreateScratch(*fresh, width, rows, like) || !takeTilesUncleared(*fresh))
        return false;
    kept = std::move(fresh);
    return true;
}

TMessageCode TMatchStep::Run(TUnionBitmap& image, TUnionBitmap* layerMask, const TileRect& unit, uint8_t mode,
    int32_t dropX, int32_t dropY, bool forward)
{
    const int32_t w = unit.width(), h = unit.height();
    const std::vector<TMatchCopy> copies = MatchCopies(mode, w, h, dropX, dropY, forward);
    if (copies.empty())
        return NoError;
    // A bitmap moved in place needs a few rows of scratch, one moved by
    // copies the whole unit.
    const bool imageInPlace = movesInPlace(image, unit);
    const bool maskInPlace = layerMask && movesInPlace(*layerMask, unit);
    const MatchPlan plan = planOf(mode, w, h, dropX, dropY);
    const int32_t lanes = lanesOf(plan, h);
    TUnionBitmap imageScratch, maskScratch;
    if (!(imageInPlace ? keepRows(imageRows_, w, lanes, image) : CreateScratch(imageScratch, w, h, image)))
        return ErrNoMemory;
    if (layerMask
        && !(maskInPlace ? keepRows(maskRows_, w, lanes, *layerMask) : CreateScratch(maskScratch, w, h, *layerMask)))
        return ErrNoMemory;
    // The copies cover the scratch once: when they all read from the bitmap
    // its tiles need no background fill first.
    if (!imageInPlace && holdsRect(image, unit))
        takeTilesUncleared(imageScratch);
    if (layerMask && !maskInPlace && holdsRect(*layerMask, unit))
        takeTilesUncleared(maskScratch);
    // A bitmap whose tiles go into the undo step now is rewritten; one
    // that cannot be is moved in place.
    int32_t imageFirst = 0, imageLast = 0, maskFirst = 0, maskLast = 0;
    std::vector<kit::PixelBuffer> imageBefore, maskBefore;
    if (imageInPlace)
        unitTiles(image, unit, imageFirst, imageLast);
    if (maskInPlace)
        unitTiles(*layerMask, unit, maskFirst, maskLast);
    const bool imageRewrite = imageInPlace && capturesTiles(image, unit)
        && image.BeginTileRewrite(imageFirst, imageLast, imageBefore);
    const bool maskRewrite = maskInPlace && capturesTiles(*layerMask, unit)
        && layerMask->BeginTileRewrite(maskFirst, maskLast, maskBefore);
    if ((imageInPlace && !imageRewrite && !takeUnitTiles(image, unit))
        || (maskInPlace && !maskRewrite && !takeUnitTiles(*layerMask, unit))) {
        if (imageRewrite)
            image.CancelTileRewrite(imageFirst, imageLast, imageBefore);
        if (maskRewrite)
            layerMask->CancelTileRewrite(maskFirst, maskLast, maskBefore);
        return ErrNoMemory;
    }
    if (imageRewrite) {
        moveByRewrite(image, unit, copies, imageFirst, imageLast, imageBefore);
        image.EndTileRewrite(imageFirst, imageLast, imageBefore);
    } else if (imageInPlace) {
        moveInPlace(image, *imageRows_, unit, plan, lanes, forward);
    } else {
        moveByCopies(image, imageScratch, unit, copies);
    }
    if (maskRewrite) {
        moveByRewrite(*layerMask, unit, copies, maskFirst, maskLast, maskBefore);
        layerMask->EndTileRewrite(maskFirst, maskLast, maskBefore);
    } else if (maskInPlace) {
        moveInPlace(*layerMask, *maskRows_, unit, plan, lanes, forward);
    } else if (layerMask) {
        moveByCopies(*layerMask, maskScratch, unit, copies);
    }
    return NoError;
}
