// Scanline flood fills over a tiled image and the layer mask beside it, on an
// explicit stack of points (no recursion, so a region of any shape costs
// stack memory, never call depth).
//
// A popped point is filled without testing; its row is extended right and
// left while the test holds; then each run of passing pixels of the rows
// below and above (within the span just filled) is pushed once, by its last
// pixel. The row above is pushed last and so taken first.
//
// With a marking bitmap every taken pixel is marked and a marked pixel stops
// a scan and is never pushed, so the test need not know filled pixels.
// Without one the test must refuse what the fill has changed, or the fill
// does not end.
//
// The test (image row, mask row or none, x, y) and the fill (row, x) are
// template arguments so that a caller's lambdas are inlined: the per-pixel
// work stays a compare and a store.
#pragma once

#include "imaging/MaskRowBits.h"
#include "views/FloodBits.h"
#include "imaging/TileRect.h"
#include "imaging/UnionBitmap.h"

#include "platform/kit/KitBitmap.h"

#include <QRegion>
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

namespace floodscan {

// Rows of one bitmap held in its line buffers: a row still held is not read
// again, and the row being filled stays held while its neighbours are read.
class RowCache {
public:
    static constexpr int Slots = 3;

    // A missing bitmap gives no rows (Row returns none) and is no failure.
    bool Begin(TUnionBitmap* bitmap)
    {
        bitmap_ = bitmap;
        if (!bitmap_)
            return true;
        if (!bitmap_->BeginLineAccessN(Slots)) {
            bitmap_ = nullptr;
            return false;
        }
        begun_ = true;
        return true;
    }
    void End()
    {
        if (begun_)
            bitmap_->EndLineAccess();
        begun_ = false;
        bitmap_ = nullptr;
    }
    ~RowCache() { End(); }

    uint8_t* Row(int32_t y)
    {
        if (!bitmap_)
            return nullptr;
        int oldest = 0;
        for (int i = 0; i < Slots; ++i) {
            if (rows_[i] == y) {
                used_[i] = ++clock_;
                return data_[i];
            }
            if (used_[i] < used_[oldest])
                oldest = i;
        }
        uint8_t* line = bitmap_->ReadLineTo(y, oldest);
        rows_[oldest] = line ? y : -1;
        data_[oldest] = line;
        used_[oldest] = ++clock_;
        return line;
    }

    // Writes back x .. x + length - 1 of row y, which Row gave last.
    void WriteSpan(int32_t y, int32_t x, int32_t length)
    {
        for (int i = 0; i < Slots; ++i)
            if (rows_[i] == y) {
                bitmap_->WriteLineSpanFrom(y, x, i, length);
                return;
            }
    }

private:
    TUnionBitmap* bitmap_ = nullptr;
    bool begun_ = false;
    int32_t rows_[Slots] {-1, -1, -1};
    uint8_t* data_[Slots] {};
    uint64_t used_[Slots] {};
    uint64_t clock_ = 0;
};

// The 1-bit marking rows, pixel x of a row in bit 0x80 >> (x mod 8) of its
// byte x / 8.
struct Marks {
    uint8_t* Bits = nullptr;
    int32_t Stride = 0;

    bool Marked(int32_t x, int32_t y) const
    {
        return (Bits[size_t(y) * size_t(Stride) + size_t(x >> 3)] & (0x80u >> (x & 7))) != 0;
    }
    void Mark(int32_t x, int32_t y)
    {
        uint8_t& b = Bits[size_t(y) * size_t(Stride) + size_t(x >> 3)];
        b = uint8_t(b | (0x80u >> (x & 7)));
    }
};

struct NoFill {
    void operator()(uint8_t*, int32_t) const { }
};

struct Point {
    int32_t x;
    int32_t y;
};

// The bounds of a fill over image: the given ones clipped to the image, or
// the whole image.
inline TileRect ClipBounds(const TUnionBitmap& image, const TileRect* bounds)
{
    TileRect b {0, 0, image.Width, image.Height};
    if (bounds) {
        b.left = std::max(b.left, bounds->left);
        b.top = std::max(b.top, bounds->top);
        b.right = std::min(b.right, bounds->right);
        b.bottom = std::min(b.bottom, bounds->bottom);
    }
    return b;
}

// Fills (and with marks, marks) the region of seed; result grows to cover
// every pixel taken. False when the seed lies outside the bounds or a row
// cannot be read. With writeBack each filled span goes back into the image
// (with undo capture).
template <bool Marking, class Test, class Fill>
bool Scan(TUnionBitmap& image, TUnionBitmap* mask, const TileRect& bounds, Point seed, Test&& test,
    Fill&& fill, bool writeBack, Marks marks, TileRect& result)
{
    result = TileRect {seed.x, seed.y, seed.x + 1, seed.y + 1};
    if (seed.x < bounds.left || seed.x >= bounds.right || seed.y < bounds.top || seed.y >= bounds.bottom)
        return false;
    RowCache lines;
    RowCache maskLines;
    if (!lines.Begin(&image))
        return false;
    if (!maskLines.Begin(mask))
        return false;
    const bool withMask = mask != nullptr;
    auto taken = [&](int32_t x, int32_t y) {
        if constexpr (Marking)
            return marks.Marked(x, y);
        else
            return false;
    };
    auto take = [&](uint8_t* line, int32_t x, int32_t y) {
        fill(line, x);
        if constexpr (Marking)
            marks.Mark(x, y);
    };
    std::vector<Point> stack;
    stack.push_back(seed);
    bool first = true;
    // Pushes the last pixel of each run of row ny that passes, within from .. to.
    auto pushRuns = [&](int32_t ny, int32_t from, int32_t to) -> bool {
        const uint8_t* line = lines.Row(ny);
        const uint8_t* maskLine = withMask ? maskLines.Row(ny) : nullptr;
        if (!line || (withMask && !maskLine))
            return false;
        bool inRun = false;
        for (int32_t x = from; x <= to; ++x) {
            const bool pass = !taken(x, ny) && test(line, maskLine, x, ny);
            if (pass)
                inRun = true;
            else if (inRun) {
                stack.push_back(Point {x - 1, ny});
                inRun = false;
            }
        }
        if (inRun)
            stack.push_back(Point {to, ny});
        return true;
    };
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        // A point pushed twice was taken by the first.
        if (!first && taken(p.x, p.y))
            continue;
        first = false;
        uint8_t* line = lines.Row(p.y);
        const uint8_t* maskLine = withMask ? maskLines.Row(p.y) : nullptr;
        if (!line || (withMask && !maskLine))
            return false;
        take(line, p.x, p.y);
        int32_t j = p.x;
        while (j + 1 < bounds.right && !taken(j + 1, p.y) && test(line, maskLine, j + 1, p.y))
            take(line, ++j, p.y);
        int32_t e = p.x;
        while (e - 1 >= bounds.left && !taken(e - 1, p.y) && test(line, maskLine, e - 1, p.y))
            take(line, --e, p.y);
        result.left = std::min(result.left, e);
        result.right = std::max(result.right, j + 1);
        result.top = std::min(result.top, p.y);
        result.bottom = std::max(result.bottom, p.y + 1);
        if (writeBack)
            lines.WriteSpan(p.y, e, j - e + 1);
        if (p.y + 1 < bounds.bottom && !pushRuns(p.y + 1, e, j))
            return false;
        if (p.y - 1 >= bounds.top && !pushRuns(p.y - 1, e, j))
            return false;
    }
    return true;
}

// Marks every pixel of area (clipped to bounds and the image) that passes;
// result covers them, and stays inverted (right <= left) when none does.
template <class Test>
bool Select(TUnionBitmap& image, TUnionBitmap* mask, const TileRect& area, const TileRect& bounds, Test&& test,
    Marks marks, TileRect& result)
{
    result = TileRect {area.right, area.bottom, area.left, area.top};
    int32_t maxX = area.left - 1, maxY = area.top - 1;
    int32_t minX = area.right, minY = area.bottom;
    RowCache lines;
    RowCache maskLines;
    if (!lines.Begin(&image) || !maskLines.Begin(mask))
        return false;
    const int32_t fromX = std::max(area.left, bounds.left);
    const int32_t toX = std::min(area.right, bounds.right);
    for (int32_t y = std::max(area.top, bounds.top); y < area.bottom && y < bounds.bottom; ++y) {
        const uint8_t* line = lines.Row(y);
        const uint8_t* maskLine = mask ? maskLines.Row(y) : nullptr;
        if (!line || (mask && !maskLine))
            return false;
        bool any = false;
        for (int32_t x = fromX; x < toX; ++x)
            if (test(line, maskLine, x, y)) {
                marks.Mark(x, y);
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                any = true;
            }
        if (any) {
            minY = std::min(minY, y);
            maxY = y;
        }
    }
    result.left = std::min(result.left, minX);
    result.top = std::min(result.top, minY);
    result.right = std::max(result.right, maxX) + 1;
    result.bottom = std::max(result.bottom, maxY) + 1;
    return true;
}

// ---- runs of one byte value, read straight from the tiles ----------------------------------
//
// The common Fill click (an 8-bit image and layer mask, one colour, with or
// without a selection) needs no per-pixel test: a run is where the bytes
// equal the seed's value, the mask's coverage is the seed's, the selection
// bytes are not zero and the marks are clear. These scans read the level-0
// tile rows in place (no line buffer) a word at a time.

// The first index of p[0 .. n) whose byte differs from v, or n.
inline size_t FirstOther(const uint8_t* p, size_t n, uint8_t v)
{
    static_assert(std::endian::native == std::endian::little);
    const uint64_t pattern = v * 0x0101010101010101ull;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t w[4];
        std::memcpy(w, p + i, 32);
        if (((w[0] ^ pattern) | (w[1] ^ pattern) | (w[2] ^ pattern) | (w[3] ^ pattern)) != 0)
            break;
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (const uint64_t d = w ^ pattern)
            return i + size_t(std::countr_zero(d) >> 3);
    }
    for (; i < n; ++i)
        if (p[i] != v)
            return i;
    return n;
}

// The last index of p[0 .. n) whose byte differs from v, or -1.
inline ptrdiff_t LastOther(const uint8_t* p, size_t n, uint8_t v)
{
    const uint64_t pattern = v * 0x0101010101010101ull;
    size_t i = n;
    for (; i >= 32; i -= 32) {
        uint64_t w[4];
        std::memcpy(w, p + i - 32, 32);
        if (((w[0] ^ pattern) | (w[1] ^ pattern) | (w[2] ^ pattern) | (w[3] ^ pattern)) != 0)
            break;
    }
    for (; i >= 8; i -= 8) {
        uint64_t w;
        std::memcpy(&w, p + i - 8, 8);
        if (const uint64_t d = w ^ pattern)
            return ptrdiff_t(i - 1) - (std::countl_zero(d) >> 3);
    }
    while (i-- > 0)
        if (p[i] != v)
            return ptrdiff_t(i);
    return -1;
}

// 64 marks of a 1-bit row from byte at, the first in the top bit; bytes
// past last read as 0.
inline uint64_t MarkWord(const uint8_t* bits, int32_t at, int32_t last)
{
    if (at + 7 <= last) {
        uint64_t w;
        std::memcpy(&w, bits + at, 8);
        return __builtin_bswap64(w);
    }
    uint64_t w = 0;
    for (int32_t i = at; i < at + 8; ++i)
        w = w << 8 | (i <= last ? bits[i] : 0u);
    return w;
}

// The first column in from .. to whose mark is set (clear with set false),
// or to + 1.
inline int32_t FirstMark(const uint8_t* bits, int32_t from, int32_t to, bool set)
{
    const int32_t last = to >> 3;
    const uint64_t flip = set ? 0 : ~0ull;
    int32_t at = from >> 3;
    // The first word starts at from itself; the bits shifted in belong to the next.
    uint64_t w = (MarkWord(bits, at, last) ^ flip) << (from & 7);
    if (w != 0)
        return std::min(from + __builtin_clzll(w), to + 1);
    at += 8;
    // Long runs go by 32 bytes at a time, tested without reordering.
    for (; at + 31 <= last; at += 32) {
        uint64_t q[4];
        std::memcpy(q, bits + at, 32);
        if (((q[0] ^ flip) | (q[1] ^ flip) | (q[2] ^ flip) | (q[3] ^ flip)) != 0)
            break;
    }
    for (; at <= last; at += 8) {
        w = MarkWord(bits, at, last) ^ flip;
        if (w != 0)
            return std::min(at * 8 + __builtin_clzll(w), to + 1);
    }
    return to + 1;
}

// The last column in from .. to whose mark is set, or from - 1.
inline int32_t LastMark(const uint8_t* bits, int32_t from, int32_t to)
{
    int32_t x = to;
    while (x >= from && (x & 7) != 7) {
        if ((bits[x >> 3] & (0x80u >> (x & 7))) != 0)
            return x;
        --x;
    }
    while (x - 63 >= from) {
        uint64_t w;
        std::memcpy(&w, bits + ((x - 63) >> 3), 8);
        if (w != 0)
            break;
        x -= 64;
    }
    while (x - 7 >= from && bits[x >> 3] == 0)
        x -= 8;
    for (; x >= from; --x)
        if ((bits[x >> 3] & (0x80u >> (x & 7))) != 0)
            return x;
    return from - 1;
}

// Level-0 tile rows of an 8-bit image read in place. A tile brought in may
// page another out, so every row pointer handed out before is dropped then.
class TileRowParts {
public:
    explicit TileRowParts(TUnionBitmap& image)
        : image_(image), rects_(image.TileRects[0].data()), columns_(image.TileColumns),
          pointers_(size_t(std::max(image.TileColumns, 0)) * 3, nullptr)
    {
    }

    // Column c's tile row of pixel row y (Slot: which of three cached rows).
    const uint8_t* Part(int32_t y, int32_t c)
    {
        const int slot = slotOf(y);
        const uint8_t*& p = pointers_[size_t(slot) * size_t(columns_) + size_t(c)];
        if (p && stamps_[slot] == generation_)
            return p;
        if (stamps_[slot] != generation_) {
            std::fill_n(pointers_.begin() + ptrdiff_t(slot) * columns_, columns_, nullptr);
            stamps_[slot] = generation_;
        }
        const int32_t tile = image_.TileRowOf(y) * columns_ + c;
        const bool resident = image_.IsTileAllocated(tile, 0);
        if (!image_.LoadTile(tile, 0))
            return nullptr;
        if (!resident) {
            // Others may have gone: keep only this one.
            ++generation_;
            std::fill(pointers_.begin(), pointers_.end(), nullptr);
            stamps_[slot] = generation_;
        }
        const kit::KitBitmap& bmp = image_.Tiles[0][size_t(tile)]->KitHandle;
        const int32_t row = y - rects_[tile].top;
        if (row < 0 || row >= bmp.height || !bmp.allocated)
            return nullptr;
        p = bmp.row(row);
        return p;
    }
    int32_t ColumnOf(int32_t x) const { return image_.TileColumnOf(x); }
    int32_t Left(int32_t c) const { return rects_[c].left; }
    int32_t Right(int32_t c) const { return rects_[c].right; }
    TUnionBitmap& Image() const { return image_; }

private:
    int slotOf(int32_t y)
    {
        for (int i = 0; i < 3; ++i)
            if (rows_[i] == y)
                return i;
        const int slot = next_;
        next_ = (next_ + 1) % 3;
        rows_[slot] = y;
        stamps_[slot] = 0;
        return slot;
    }

    TUnionBitmap& image_;
    const TileRect* rects_;
    int32_t columns_;
    std::vector<const uint8_t*> pointers_;
    int32_t rows_[3] {-1, -1, -1};
    uint64_t stamps_[3] {};
    uint64_t generation_ = 1;
    int next_ = 0;
};

// The first column in x .. to whose byte differs from v (same: equals v),
// or to + 1; ok turns false when a row cannot be had.
inline int32_t NextInRow(TileRowParts& rows, int32_t y, int32_t x, int32_t to, uint8_t v, bool same, bool& ok)
{
    while (x <= to) {
        const int32_t c = rows.ColumnOf(x);
        const uint8_t* part = rows.Part(y, c);
        if (!part) {
            ok = false;
            return to + 1;
        }
        const int32_t end = std::min(to + 1, rows.Right(c));
        const uint8_t* from = part + (x - rows.Left(c));
        const size_t n = size_t(end - x);
        if (same) {
            if (const void* hit = std::memchr(from, v, n))
                return x + int32_t(static_cast<const uint8_t*>(hit) - from);
        } else if (const size_t i = FirstOther(from, n, v); i < n) {
            return x + int32_t(i);
        }
        x = end;
    }
    return to + 1;
}

// The last column in from .. x whose byte differs from v (same: equals v),
// or from - 1.
inline int32_t LastInRow(TileRowParts& rows, int32_t y, int32_t from, int32_t x, uint8_t v, bool same, bool& ok)
{
    while (x >= from) {
        const int32_t c = rows.ColumnOf(x);
        const uint8_t* part = rows.Part(y, c);
        if (!part) {
            ok = false;
            return from - 1;
        }
        const int32_t left = std::max(from, rows.Left(c));
        const uint8_t* begin = part + (left - rows.Left(c));
        const size_t n = size_t(x - left + 1);
        if (same) {
            if (const void* hit = memrchr(begin, v, n))
                return left + int32_t(static_cast<const uint8_t*>(hit) - begin);
        } else if (const ptrdiff_t i = LastOther(begin, n, v); i >= 0) {
            return left + int32_t(i);
        }
        x = left - 1;
    }
    return from - 1;
}

inline int32_t LastOtherInRow(TileRowParts& rows, int32_t y, int32_t from, int32_t x, uint8_t v, bool& ok)
{
    return LastInRow(rows, y, from, x, v, false, ok);
}

// ---- run tests ---------------------------------------------------------------------------
//
// A run test answers, within one row, where the next passing pixel lies,
// where the next failing one lies and where the last failing one before a
// column lies, a word or a block at a time. Each answers to + 1 (from - 1
// backwards) when there is none, and turns ok false when a row cannot be
// had.

// Pixels whose byte in an 8-bit tiled bitmap equals v (with equal false:
// differs from v).
class TileByteTest {
public:
    TileByteTest(TUnionBitmap& bitmap, uint8_t v, bool equal) : rows_(bitmap), v_(v), equal_(equal) { }
    int32_t NextPass(int32_t y, int32_t x, int32_t to, bool& ok)
    {
        return NextInRow(rows_, y, x, to, v_, equal_, ok);
    }
    int32_t NextFail(int32_t y, int32_t x, int32_t to, bool& ok)
    {
        return NextInRow(rows_, y, x, to, v_, !equal_, ok);
    }
    int32_t LastFail(int32_t y, int32_t from, int32_t x, bool& ok)
    {
        return LastInRow(rows_, y, from, x, v_, !equal_, ok);
    }
    bool AndBits(const TileRect& area, int32_t origin, uint64_t* bits, size_t stride)
    {
        return ForEachTileRow(rows_.Image(), area,
            [&](int32_t y, int32_t from, int32_t to, const uint8_t* row, int32_t rowLeft) {
                AndEqualBytes(bits + size_t(y - area.top) * stride, from - origin, row + (from - rowLeft), to - from,
                    v_, equal_);
            });
    }

private:
    TileRowParts rows_;
    uint8_t v_;
    bool equal_;
};

// Pixels whose byte is not zero in one flat 8-bit bitmap lying at (left,
// top); columns and rows asked for lie inside it.
class FlatNonZeroTest {
public:
    FlatNonZeroTest(const kit::KitBitmap& bitmap, int32_t left, int32_t top)
        : bitmap_(bitmap), left_(left), top_(top)
    {
    }
    int32_t NextPass(int32_t y, int32_t x, int32_t to, bool&) const
    {
        if (x > to)
            return to + 1;
        const size_t n = size_t(to - x + 1);
        return x + int32_t(FirstOther(at(y, x), n, 0));
    }
    int32_t NextFail(int32_t y, int32_t x, int32_t to, bool&) const
    {
        if (x > to)
            return to + 1;
        const uint8_t* p = at(y, x);
        const void* hit = std::memchr(p, 0, size_t(to - x + 1));
        return hit ? x + int32_t(static_cast<const uint8_t*>(hit) - p) : to + 1;
    }
    int32_t LastFail(int32_t y, int32_t from, int32_t x, bool&) const
    {
        if (x < from)
            return from - 1;
        const uint8_t* p = at(y, from);
        const void* hit = memrchr(p, 0, size_t(x - from + 1));
        return hit ? from + int32_t(static_cast<const uint8_t*>(hit) - p) : from - 1;
    }
    // A tile's part of a row is short and the next row lies a page or more
    // on, too far for the memory to see it coming: the rows of a row of
    // tiles are turned into bits across the whole width at once, kept for
    // the tiles beside.
    bool AndBits(const TileRect& area, int32_t origin, uint64_t* bits, size_t stride)
    {
        const uint64_t* band = bandOf(area.top, area.bottom);
        const size_t words = bandWords();
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const uint64_t* source = band + size_t(y - area.top) * words;
            uint64_t* out = bits + size_t(y - area.top) * stride;
            for (int32_t x = area.left; x < area.right; x += 64) {
                const int32_t offset = x - left_, shift = offset & 63;
                uint64_t m = source[offset >> 6] >> shift;
                if (shift)
                    m |= source[(offset >> 6) + 1] << (64 - shift);
                floodscan::AndBits(out, x - origin, m, std::min(64, area.right - x));
            }
        }
        return true;
    }
    ~FlatNonZeroTest()
    {
        std::vector<std::vector<uint64_t>>& kept = spareBands();
        size_t words = 0;
        for (const std::vector<uint64_t>& k : kept)
            words += k.capacity();
        for (Band& b : bands_) {
            words += b.Bits.capacity();
            if (words > SpareWords)
                break;
            kept.push_back(std::move(b.Bits));
        }
    }
    FlatNonZeroTest(const FlatNonZeroTest&) = delete;
    FlatNonZeroTest& operator=(const FlatNonZeroTest&) = delete;

private:
    struct Band {
        int32_t Top;
        std::vector<uint64_t> Bits;
    };
    // Kept between clicks up to about 24 MB: memory handed out anew costs a
    // fault a page.
    static constexpr size_t SpareWords = size_t(3) << 20;

    static std::vector<std::vector<uint64_t>>& spareBands()
    {
        static thread_local std::vector<std::vector<uint64_t>> kept;
        return kept;
    }
    // Words of a band's row: one more than its pixels take, read past by
    // a part starting inside the last.
    size_t bandWords() const { return size_t(bitmap_.width + 63) / 64 + 1; }

    // The bits of rows top .. bottom - 1, pixel x of a row in bit x - left.
    const uint64_t* bandOf(int32_t top, int32_t bottom)
    {
        for (const Band& b : bands_)
            if (b.Top == top)
                return b.Bits.data();
        std::vector<uint64_t> bits;
        if (std::vector<std::vector<uint64_t>>& kept = spareBands(); !kept.empty()) {
            bits = std::move(kept.back());
            kept.pop_back();
        }
        const size_t words = bandWords();
        bits.resize(words * size_t(bottom - top));
        for (int32_t y = top; y < bottom; ++y) {
            uint64_t* row = bits.data() + size_t(y - top) * words;
            std::fill_n(row, words, ~0ull);
            AndEqualBytes(row, 0, bitmap_.row(y - top_), bitmap_.width, 0, false);
            ClearBitRange(row, bitmap_.width, int32_t(words * 64) - 1);
        }
        bands_.push_back(Band {top, std::move(bits)});
        return bands_.back().Bits.data();
    }

    const uint8_t* at(int32_t y, int32_t x) const { return bitmap_.row(y - top_) + (x - left_); }

    const kit::KitBitmap& bitmap_;
    int32_t left_;
    int32_t top_;
    std::vector<Band> bands_;
};

// Pixels whose bit is set in one flat 1-bit bitmap lying at (left, top);
// columns and rows asked for lie inside it.
class FlatBitTest {
public:
    FlatBitTest(const kit::KitBitmap& bitmap, int32_t left, int32_t top) : bitmap_(bitmap), left_(left), top_(top)
    {
    }
    int32_t NextPass(int32_t y, int32_t x, int32_t to, bool&) const
    {
        return FirstMark(row(y), x - left_, to - left_, true) + left_;
    }
    int32_t NextFail(int32_t y, int32_t x, int32_t to, bool&) const
    {
        return FirstMark(row(y), x - left_, to - left_, false) + left_;
    }
    int32_t LastFail(int32_t y, int32_t from, int32_t x, bool&) const
    {
        const uint8_t* bits = row(y);
        for (int32_t i = x - left_; i >= from - left_; --i)
            if (!MaskBitSet(bits, i))
                return i + left_;
        return from - 1;
    }
    bool AndBits(const TileRect& area, int32_t origin, uint64_t* bits, size_t stride) const
    {
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const uint8_t* source = row(y);
            AndPixels(bits + size_t(y - area.top) * stride, origin, area.left, area.right,
                [&](int32_t x) { return MaskBitSet(source, x - left_); });
        }
        return true;
    }

private:
    const uint8_t* row(int32_t y) const { return bitmap_.row(y - top_); }

    const kit::KitBitmap& bitmap_;
    int32_t left_;
    int32_t top_;
};

// Pixels inside a region, from its rectangles: a region keeps them in bands
// of equal rows, each band's left to right, so a row's runs are the
// rectangles of its band and no mask byte is read.
class RegionRunTest {
public:
    explicit RegionRunTest(const QRegion& region)
    {
        for (const QRect& r : region) {
            if (bands_.empty() || bands_.back().Top != r.top()) {
                bands_.push_back(Band {r.top(), r.top() + r.height(), runs_.size(), 0});
            }
            // Rectangles that touch join into one run.
            if (bands_.back().Count > 0 && runs_.back().End == r.left()) {
                runs_.back().End = r.left() + r.width();
                continue;
            }
            runs_.push_back(Run {r.left(), r.left() + r.width()});
            ++bands_.back().Count;
        }
    }
    int32_t NextPass(int32_t y, int32_t x, int32_t to, bool&)
    {
        for (const Run& r : row(y))
            if (r.End > x)
                return std::min(std::max(x, r.Start), to + 1);
        return to + 1;
    }
    int32_t NextFail(int32_t y, int32_t x, int32_t to, bool&)
    {
        for (const Run& r : row(y))
            if (r.End > x)
                return r.Start <= x ? std::min(r.End, to + 1) : x;
        return x;
    }
    int32_t LastFail(int32_t y, int32_t from, int32_t x, bool&)
    {
        if (x < from)
            return from - 1;
        for (const Run& r : row(y))
            if (r.End > x)
                return r.Start <= x ? std::max(r.Start - 1, from - 1) : x;
        return x;
    }
    // Clears the bits between the runs of each row.
    bool AndBits(const TileRect& area, int32_t origin, uint64_t* bits, size_t stride)
    {
        for (int32_t y = area.top; y < area.bottom; ++y) {
            uint64_t* out = bits + size_t(y - area.top) * stride;
            int32_t x = area.left;
            for (const Run& r : row(y)) {
                if (r.End <= x)
                    continue;
                if (r.Start >= area.right)
                    break;
                ClearBitRange(out, x - origin, r.Start - 1 - origin);
                x = r.End;
                if (x >= area.right)
                    break;
            }
            if (x < area.right)
                ClearBitRange(out, x - origin, area.right - 1 - origin);
        }
        return true;
    }

private:
    struct Run {
        int32_t Start;
        int32_t End;
    };
    struct Band {
        int32_t Top;
        int32_t Bottom;
        size_t First;
        size_t Count;
    };
    struct Runs {
        const Run* First = nullptr;
        const Run* Last = nullptr;
        const Run* begin() const { return First; }
        const Run* end() const { return Last; }
    };

    // The runs of row y; the band of the row asked last is tried first.
    Runs row(int32_t y)
    {
        if (at_ >= bands_.size() || y < bands_[at_].Top || y >= bands_[at_].Bottom) {
            const auto after = std::upper_bound(
                bands_.begin(), bands_.end(), y, [](int32_t v, const Band& b) { return v < b.Top; });
            if (after == bands_.begin() || y >= std::prev(after)->Bottom)
                return Runs {};
            at_ = size_t(std::prev(after) - bands_.begin());
        }
        const Run* first = runs_.data() + bands_[at_].First;
        return Runs {first, first + bands_[at_].Count};
    }

    std::vector<Band> bands_;
    std::vector<Run> runs_;
    size_t at_ = 0;
};

// Pixels of a tiled bitmap whose bytes pass test(row, i), pixel i of a tile
// row, read from the tile rows in place: for the tests no byte compare
// answers (a colour of three bytes, a set of entries, a bit a pixel).
template <class PixelTest>
class TilePixelTest {
public:
    TilePixelTest(TUnionBitmap& bitmap, PixelTest test) : rows_(bitmap), test_(test) { }
    int32_t NextPass(int32_t y, int32_t x, int32_t to, bool& ok) { return next(y, x, to, true, ok); }
    int32_t NextFail(int32_t y, int32_t x, int32_t to, bool& ok) { return next(y, x, to, false, ok); }
    int32_t LastFail(int32_t y, int32_t from, int32_t x, bool& ok)
    {
        while (x >= from) {
            const int32_t c = rows_.ColumnOf(x);
            const uint8_t* part = rows_.Part(y, c);
            if (!part) {
                ok = false;
                return from - 1;
            }
            const int32_t left = rows_.Left(c), stop = std::max(from, left);
            for (; x >= stop; --x)
                if (!test_(part, x - left))
                    return x;
        }
        return from - 1;
    }
    bool AndBits(const TileRect& area, int32_t origin, uint64_t* bits, size_t stride)
    {
        return ForEachTileRow(rows_.Image(), area,
            [&](int32_t y, int32_t from, int32_t to, const uint8_t* row, int32_t rowLeft) {
                AndPixels(bits + size_t(y - area.top) * stride, origin, from, to,
                    [&](int32_t x) { return test_(row, x - rowLeft); });
            });
    }

private:
    int32_t next(int32_t y, int32_t x, int32_t to, bool pass, bool& ok)
    {
        while (x <= to) {
            const int32_t c = rows_.ColumnOf(x);
            const uint8_t* part = rows_.Part(y, c);
            if (!part) {
                ok = false;
                return to + 1;
            }
            const int32_t left = rows_.Left(c), end = std::min(to + 1, rows_.Right(c));
            for (; x < end; ++x)
                if (test_(part, x - left) == pass)
                    return x;
        }
        return to + 1;
    }

    TileRowParts rows_;
    PixelTest test_;
};

// A full-colour pixel of the given blue, green and red.
struct ColourIs {
    uint8_t Blue, Green, Red;
    bool operator()(const uint8_t* row, int32_t i) const
    {
        const uint8_t* p = row + size_t(i) * 3;
        return p[0] == Blue && p[1] == Green && p[2] == Red;
    }
};

// An 8-bit pixel whose entry is one of the chosen.
struct EntryChosen {
    const bool* Chosen;
    bool operator()(const uint8_t* row, int32_t i) const { return Chosen[row[i]]; }
};

// A 1-bit mask pixel whose bit is clear (Clear) or set (!Clear).
struct MaskBitIs {
    bool Clear;
    bool operator()(const uint8_t* row, int32_t i) const
    {
        return !MaskBitSet(row, i) == Clear;
    }
};

// Pixels that pass every test given: the value (none for a transparent
// click, which takes any; one entry, one of the chosen entries or one
// colour), the layer mask's coverage (8-bit or 1-bit) and the selection
// (its mask bytes, or its region's runs).
struct RunTests {
    std::optional<TileByteTest> Value;
    std::optional<TilePixelTest<EntryChosen>> Chosen;
    std::optional<TilePixelTest<ColourIs>> Colour;
    std::optional<TileByteTest> Coverage;
    std::optional<TilePixelTest<MaskBitIs>> CoverageBits;
    std::optional<FlatNonZeroTest> Selection;
    std::optional<FlatBitTest> SelectionBits;
    std::optional<RegionRunTest> SelectionRuns;

    // Calls f on each test given.
    template <class F>
    void each(F&& f)
    {
        if (Value)
            f(*Value);
        if (Chosen)
            f(*Chosen);
        if (Colour)
            f(*Colour);
        if (Coverage)
            f(*Coverage);
        if (CoverageBits)
            f(*CoverageBits);
        if (Selection)
            f(*Selection);
        if (SelectionBits)
            f(*SelectionBits);
        if (SelectionRuns)
            f(*SelectionRuns);
    }

    int32_t NextPass(int32_t y, int32_t x, int32_t to, bool& ok)
    {
        // Each test moves x on to its next passing pixel; where none moves
        // it, all pass.
        while (x <= to && ok) {
            const int32_t start = x;
            each([&](auto& test) {
                if (x <= to)
                    x = test.NextPass(y, x, to, ok);
            });
            if (x == start)
                return x;
        }
        return to + 1;
    }
    int32_t NextFail(int32_t y, int32_t x, int32_t to, bool& ok)
    {
        int32_t end = to + 1;
        each([&](auto& test) { end = test.NextFail(y, x, end - 1, ok); });
        return end;
    }
    int32_t LastFail(int32_t y, int32_t from, int32_t x, bool& ok)
    {
        int32_t last = from - 1;
        each([&](auto& test) { last = test.LastFail(y, last + 1, x, ok); });
        return last;
    }
    // Clears the bits of area's pixels that fail a test (see TileBits).
    bool AndBits(const TileRect& area, int32_t origin, uint64_t* bits, size_t stride)
    {
        bool ok = true;
        each([&](auto& test) { ok = ok && test.AndBits(area, origin, bits, stride); });
        return ok;
    }
};

inline void MarkRun(uint8_t* row, int32_t from, int32_t to)
{
    const int32_t firstByte = from >> 3, lastByte = to >> 3;
    const uint8_t head = uint8_t(0xFFu >> (from & 7)), tail = uint8_t(0xFFu << (7 - (to & 7)));
    if (firstByte == lastByte) {
        row[firstByte] = uint8_t(row[firstByte] | (head & tail));
        return;
    }
    row[firstByte] = uint8_t(row[firstByte] | head);
    if (lastByte - firstByte > 1)
        std::memset(row + firstByte + 1, 0xFF, size_t(lastByte - firstByte - 1));
    row[lastByte] = uint8_t(row[lastByte] | tail);
}

// Scan<true> over the tiles' pass bits, with no fill: the same pixels
// marked and the same result, in another order.
inline bool ScanBits(TileBits& tiles, const TileRect& bounds, Point seed, Marks marks, TileRect& result)
{
    result = TileRect {seed.x, seed.y, seed.x + 1, seed.y + 1};
    if (seed.x < bounds.left || seed.x >= bounds.right || seed.y < bounds.top || seed.y >= bounds.bottom)
        return false;
    // Pixels start .. x of row y pass. A run is taken whole, so one whose
    // last pixel is still to take is so all along. A run found from the row
    // before (y - step) remembers the span taken there, from .. to: nothing
    // is left to take in that row over it.
    struct Run {
        int32_t x;
        int32_t y;
        int32_t start;
        int32_t step;
        int32_t from;
        int32_t to;
    };
    std::vector<Run> stack;
    // Pushes each run of row y + step still to take within from .. to.
    const auto pushRuns = [&](int32_t y, int32_t step, int32_t from, int32_t to, int32_t e, int32_t j) {
        tiles.Runs(y + step, from, to,
            [&](int32_t start, int32_t end) { stack.push_back(Run {end, y + step, start, step, e, j}); });
    };
    // The seed is taken untested, as Scan takes it.
    stack.push_back(Run {seed.x, seed.y, seed.x, 0, 0, -1});
    bool first = true;
    while (!stack.empty()) {
        const Run p = stack.back();
        stack.pop_back();
        if (!first && !tiles.Passes(p.y, p.x))
            continue;
        first = false;
        const int32_t j = p.x + 1 < bounds.right ? tiles.Next(p.y, p.x + 1, bounds.right - 1, false) - 1 : p.x;
        const int32_t e = p.start - 1 >= bounds.left ? tiles.LastClear(p.y, bounds.left, p.start - 1) + 1 : p.start;
        tiles.Take(p.y, e, j);
        MarkRun(marks.Bits + size_t(p.y) * size_t(marks.Stride), e, j);
        result.left = std::min(result.left, e);
        result.right = std::max(result.right, j + 1);
        result.top = std::min(result.top, p.y);
        result.bottom = std::max(result.bottom, p.y + 1);
        for (const int32_t step : {1, -1}) {
            if (p.y + step < bounds.top || p.y + step >= bounds.bottom)
                continue;
            if (step == -p.step) {
                // Back toward the row it was found from: only past that span.
                pushRuns(p.y, step, e, std::min(j, p.from - 1), e, j);
                pushRuns(p.y, step, std::max(e, p.to + 1), j, e, j);
            } else {
                pushRuns(p.y, step, e, j, e, j);
            }
        }
        if (!tiles.Ok())
            return false;
    }
    return tiles.Ok();
}

// Select over pixels the run tests pass.
template <class Tests>
bool SelectRuns(Tests& tests, const TileRect& area, const TileRect& bounds, Marks marks, TileRect& result)
{
    result = TileRect {area.right, area.bottom, area.left, area.top};
    int32_t maxX = area.left - 1, maxY = area.top - 1;
    int32_t minX = area.right, minY = area.bottom;
    bool ok = true;
    const int32_t fromX = std::max(area.left, bounds.left);
    const int32_t toX = std::min(area.right, bounds.right) - 1;
    for (int32_t y = std::max(area.top, bounds.top); y < area.bottom && y < bounds.bottom; ++y) {
        uint8_t* bits = marks.Bits + size_t(y) * size_t(marks.Stride);
        bool any = false;
        for (int32_t x = fromX; x <= toX;) {
            x = tests.NextPass(y, x, toX, ok);
            if (x > toX)
                break;
            const int32_t end = tests.NextFail(y, x, toX, ok);
            MarkRun(bits, x, end - 1);
            minX = std::min(minX, x);
            maxX = std::max(maxX, end - 1);
            any = true;
            x = end;
        }
        if (!ok)
            return false;
        if (any) {
            minY = std::min(minY, y);
            maxY = y;
        }
    }
    result.left = std::min(result.left, minX);
    result.top = std::min(result.top, minY);
    result.right = std::max(result.right, maxX) + 1;
    result.bottom = std::max(result.bottom, maxY) + 1;
    return true;
}

// SelectRuns with the test "the byte equals v" over an 8-bit image.
inline bool SelectEqual(TUnionBitmap& image, const TileRect& area, const TileRect& bounds, uint8_t v, Marks marks,
    TileRect& result)
{
    TileByteTest tests(image, v, true);
    return SelectRuns(tests, area, bounds, marks, result);
}

} // namespace floodscan
