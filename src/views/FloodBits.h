// The flood fill over pass bits kept per tile: when the flood first needs a
// pixel of a tile, the tests turn the whole tile (every row of it, each
// source read once, in memory order) into one bit a pixel; the scanline flood
// then walks those bits a word at a time. Reading each tile once from start
// to end lets the memory stream it, where row-by-row reads across a design's
// tiles jump between too many places for the hardware to follow.
//
// A pixel taken by the flood has its pass bit cleared, so the bits alone
// tell what may still be taken: the marking is only written, never read.
// Bits are kept pixel x of a tile row in bit (x - left) mod 64 of word
// (x - left) / 64; bits past the tile's right edge and outside the bounds
// are clear.
#pragma once

#include "imaging/TileRect.h"
#include "imaging/UnionBitmap.h"

#include "platform/kit/KitBitmap.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace floodscan {

// Clears the bits of bits[at .. at + count) whose bit in m (bit 0 first) is
// clear; count is 1 .. 64.
inline void AndBits(uint64_t* bits, int32_t at, uint64_t m, int32_t count)
{
    const uint64_t keep = count == 64 ? ~0ull : (1ull << count) - 1;
    const uint64_t off = keep & ~m;
    if (!off)
        return;
    const int32_t shift = at & 63;
    uint64_t* w = bits + (at >> 6);
    w[0] &= ~(off << shift);
    if (shift && count > 64 - shift)
        w[1] &= ~(off >> (64 - shift));
}

// Clears bits from .. to (inclusive) of one row of words.
inline void ClearBitRange(uint64_t* bits, int32_t from, int32_t to)
{
    if (to < from)
        return;
    const int32_t first = from >> 6, last = to >> 6;
    const uint64_t head = ~0ull << (from & 63), tail = ~0ull >> (63 - (to & 63));
    if (first == last) {
        bits[first] &= ~(head & tail);
        return;
    }
    bits[first] &= ~head;
    std::fill(bits + first + 1, bits + last, 0ull);
    bits[last] &= ~tail;
}

// Sets bits from .. to (inclusive) of one row of words.
inline void SetBitRange(uint64_t* bits, int32_t from, int32_t to)
{
    if (to < from)
        return;
    const int32_t first = from >> 6, last = to >> 6;
    const uint64_t head = ~0ull << (from & 63), tail = ~0ull >> (63 - (to & 63));
    if (first == last) {
        bits[first] |= head & tail;
        return;
    }
    bits[first] |= head;
    std::fill(bits + first + 1, bits + last, ~0ull);
    bits[last] |= tail;
}

// Bit i set where p[i] equals v, for i < n <= 64.
inline uint64_t EqualBytesMask(const uint8_t* p, int32_t n, uint8_t v)
{
    uint64_t m = 0;
    int32_t i = 0;
#if defined(__x86_64__)
    const __m128i pattern = _mm_set1_epi8(char(v));
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        m |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)))) << i;
    }
#endif
    for (; i < n; ++i)
        m |= uint64_t(p[i] == v) << i;
    return m;
}

#if defined(__x86_64__)
// AndEqualBytes 32 bytes a compare.
__attribute__((target("avx2"))) inline void AndEqualBytesWide(
    uint64_t* bits, int32_t at, const uint8_t* p, int32_t n, uint8_t v, bool equal)
{
    const __m256i pattern = _mm256_set1_epi8(char(v));
    const uint64_t flip = equal ? 0 : ~0ull;
    int32_t k = 0;
    for (; k + 64 <= n; k += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k + 32));
        const uint64_t m = uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, pattern))))
            | uint64_t(uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, pattern)))) << 32;
        AndBits(bits, at + k, m ^ flip, 64);
    }
    if (k < n)
        AndBits(bits, at + k, EqualBytesMask(p + k, n - k, v) ^ flip, n - k);
}

inline const bool FloodWideCompare = __builtin_cpu_supports("avx2");
#endif

// Clears the bits of pixels 0 .. n - 1 (at bits[at ..]) whose byte does not
// equal v (with equal false: does).
inline void AndEqualBytes(uint64_t* bits, int32_t at, const uint8_t* p, int32_t n, uint8_t v, bool equal)
{
#if defined(__x86_64__)
    if (FloodWideCompare) {
        AndEqualBytesWide(bits, at, p, n, v, equal);
        return;
    }
#endif
    for (int32_t k = 0; k < n; k += 64) {
        const int32_t count = std::min(64, n - k);
        const uint64_t m = EqualBytesMask(p + k, count, v);
        AndBits(bits, at + k, equal ? m : ~m, count);
    }
}

// Clears the bits of pixels from .. to - 1 (pixel x at bits[x - origin])
// that fail pass(x).
template <class Pass>
void AndPixels(uint64_t* bits, int32_t origin, int32_t from, int32_t to, Pass&& pass)
{
    for (int32_t x = from; x < to; x += 64) {
        const int32_t count = std::min(64, to - x);
        uint64_t m = 0;
        for (int32_t i = 0; i < count; ++i)
            m |= uint64_t(pass(x + i)) << i;
        AndBits(bits, x - origin, m, count);
    }
}

// Calls f(y, from, to, row, rowLeft) for each row part of area that lies in
// one level-0 tile of bitmap: row is the tile's row y, whose first pixel is
// rowLeft. Tiles are visited one after another, each brought in first and
// read from its first row to its last. False when a tile cannot be had.
template <class F>
bool ForEachTileRow(TUnionBitmap& bitmap, const TileRect& area, F&& f)
{
    if (area.right <= area.left || area.bottom <= area.top)
        return true;
    const int32_t c0 = bitmap.TileColumnOf(area.left), c1 = bitmap.TileColumnOf(area.right - 1);
    const int32_t r0 = bitmap.TileRowOf(area.top), r1 = bitmap.TileRowOf(area.bottom - 1);
    for (int32_t r = r0; r <= r1; ++r)
        for (int32_t c = c0; c <= c1; ++c) {
            const int32_t tile = r * bitmap.TileColumns + c;
            if (!bitmap.LoadTile(tile, 0))
                return false;
            const kit::KitBitmap& bmp = bitmap.Tiles[0][size_t(tile)]->KitHandle;
            const TileRect& rect = bitmap.TileRects[0][size_t(tile)];
            if (!bmp.allocated || bmp.height < rect.height())
                return false;
            const int32_t from = std::max(area.left, rect.left), to = std::min(area.right, rect.right);
            const int32_t bottom = std::min(area.bottom, rect.bottom);
            if (to <= from)
                continue;
            for (int32_t y = std::max(area.top, rect.top); y < bottom; ++y)
                f(y, from, to, bmp.row(y - rect.top), rect.left);
        }
    return true;
}

// The pass bits of the tiles of one image's level-0 grid, each built when
// the flood first needs it.
class TileBits {
public:
    // Clears the bits of area's pixels that fail (row y of area at
    // bits + (y - area.top) * stride, pixel x at bit x - origin); false
    // when a source cannot be read.
    using Build = std::function<bool(const TileRect& area, int32_t origin, uint64_t* bits, size_t stride)>;

    TileBits(const TUnionBitmap& image, const TileRect& bounds, Build build)
        : rects_(image.TileRects[0].data()), columns_(image.TileColumns),
          tileWidth_(std::max(image.GetTileWidth(), 1)), tileHeight_(std::max(image.GetTileHeight(), 1)),
          stride_(size_t(tileWidth_ + 63) / 64), bounds_(bounds), build_(std::move(build)),
          tiles_(size_t(std::max(image.TileColumns, 0)) * size_t(std::max(image.TileRows, 0)), nullptr)
    {
        rows_ = columns_ > 0 ? int32_t(tiles_.size()) / columns_ : 0;
    }
    ~TileBits()
    {
        std::vector<std::unique_ptr<uint64_t[]>>& kept = spare();
        while (!store_.empty() && kept.size() < SpareLimit) {
            kept.push_back(std::move(store_.back()));
            store_.pop_back();
        }
    }
    TileBits(const TileBits&) = delete;
    TileBits& operator=(const TileBits&) = delete;

    bool Ok() const { return ok_; }

    // Whether pixel (x, y) may still be taken.
    bool Passes(int32_t y, int32_t x)
    {
        const int32_t c = column(x);
        const uint64_t* row = Row(c, y, tileRow(y));
        const int32_t i = x - rects_[c].left;
        return row && ((row[i >> 6] >> (i & 63)) & 1) != 0;
    }

    // The first column in x .. to whose bit is set (clear with set false),
    // or to + 1.
    int32_t Next(int32_t y, int32_t x, int32_t to, bool set)
    {
        const uint64_t flip = set ? 0 : ~0ull;
        const int32_t r = tileRow(y);
        while (x <= to) {
            const int32_t c = column(x);
            const uint64_t* row = Row(c, y, r);
            if (!row)
                return to + 1;
            const int32_t left = rects_[c].left;
            const int32_t last = std::min(to, rects_[c].right - 1) - left;
            int32_t k = (x - left) >> 6;
            uint64_t w = (row[k] ^ flip) & (~0ull << ((x - left) & 63));
            for (const int32_t lastWord = last >> 6;;) {
                if (w) {
                    const int32_t at = k * 64 + std::countr_zero(w);
                    if (at <= last)
                        return left + at;
                    break;
                }
                if (++k > lastWord)
                    break;
                w = row[k] ^ flip;
            }
            x = rects_[c].right;
        }
        return to + 1;
    }

    // The last column in from .. x whose bit is clear, or from - 1.
    int32_t LastClear(int32_t y, int32_t from, int32_t x)
    {
        const int32_t r = tileRow(y);
        while (x >= from) {
            const int32_t c = column(x);
            const uint64_t* row = Row(c, y, r);
            if (!row)
                return from - 1;
            const int32_t left = rects_[c].left;
            const int32_t first = std::max(from, left) - left;
            int32_t k = (x - left) >> 6;
            uint64_t w = ~row[k] & (~0ull >> (63 - ((x - left) & 63)));
            for (const int32_t firstWord = first >> 6;;) {
                if (w) {
                    const int32_t at = k * 64 + 63 - std::countl_zero(w);
                    if (at >= first)
                        return left + at;
                    break;
                }
                if (--k < firstWord)
                    break;
                w = ~row[k];
            }
            x = left - 1;
        }
        return from - 1;
    }

    // Calls found(start, end) for each run of set bits within from .. to,
    // runs that go on over a tile's edge given once.
    template <class Found>
    void Runs(int32_t y, int32_t from, int32_t to, Found&& found)
    {
        if (from > to)
            return;
        const int32_t r = tileRow(y);
        bool inRun = false;
        int32_t start = 0;
        for (int32_t c = column(from), last = column(to); c <= last; ++c) {
            const uint64_t* row = Row(c, y, r);
            if (!row)
                return;
            const int32_t left = rects_[c].left;
            const int32_t b = std::min(to, rects_[c].right - 1) - left;
            for (int32_t i = std::max(from, left) - left; i <= b;) {
                if (!inRun) {
                    i = nextInRow(row, i, b, 0);
                    if (i > b)
                        break;
                    inRun = true;
                    start = left + i;
                }
                i = nextInRow(row, i, b, ~0ull);
                if (i <= b) {
                    found(start, left + i - 1);
                    inRun = false;
                }
            }
        }
        if (inRun)
            found(start, to);
    }

    // Clears the bits of from .. to, pixels whose tiles are built.
    void Take(int32_t y, int32_t from, int32_t to)
    {
        const int32_t r = tileRow(y);
        for (int32_t c = column(from), last = column(to); c <= last; ++c) {
            uint64_t* row = Row(c, y, r);
            if (!row)
                return;
            const int32_t left = rects_[c].left;
            ClearBitRange(row, std::max(from, left) - left, std::min(to, rects_[c].right - 1) - left);
        }
    }

private:
    // Tile buffers of the usual size are kept between clicks up to a limit
    // (about 30 MB): memory the system hands out anew costs a fault a page,
    // more than reading the tile.
    static constexpr size_t SpareWords = 8 * 480;
    static constexpr size_t SpareLimit = 1024;
    static std::vector<std::unique_ptr<uint64_t[]>>& spare()
    {
        static thread_local std::vector<std::unique_ptr<uint64_t[]>> kept;
        return kept;
    }

    int32_t column(int32_t x) const { return std::min(x / tileWidth_, columns_ - 1); }

    // The first bit in i .. b of one tile row that is set (flip 0) or clear
    // (flip ~0), or b + 1.
    static int32_t nextInRow(const uint64_t* row, int32_t i, int32_t b, uint64_t flip)
    {
        int32_t k = i >> 6;
        uint64_t w = (row[k] ^ flip) & (~0ull << (i & 63));
        for (const int32_t lastWord = b >> 6;;) {
            if (w)
                return std::min(k * 64 + std::countr_zero(w), b + 1);
            if (++k > lastWord)
                return b + 1;
            w = row[k] ^ flip;
        }
    }

    // The words of row y (in tile row r) in tile column c, the tile built
    // first when it was not; none (and Ok false) when it cannot be.
    int32_t tileRow(int32_t y) const { return std::min(y / tileHeight_, rows_ - 1); }
    uint64_t* Row(int32_t c, int32_t y, int32_t r)
    {
        const size_t tile = size_t(r) * size_t(columns_) + size_t(c);
        uint64_t* bits = tiles_[tile];
        if (!bits && !(bits = build(tile)))
            return nullptr;
        return bits + size_t(y - rects_[tile].top) * stride_;
    }

    void copyRow(uint64_t* to, const uint64_t* from) const
    {
        // The usual tile's row is eight words: stores, not a library call.
        if (stride_ == 8) {
            for (size_t k = 0; k < 8; ++k)
                to[k] = from[k];
            return;
        }
        std::copy_n(from, stride_, to);
    }

    uint64_t* build(size_t tile)
    {
        if (!ok_)
            return nullptr;
        const TileRect& rect = rects_[tile];
        const TileRect area {std::max(rect.left, bounds_.left), std::max(rect.top, bounds_.top),
            std::min(rect.right, bounds_.right), std::min(rect.bottom, bounds_.bottom)};
        const size_t words = stride_ * size_t(std::max(rect.height(), 0));
        if (words > SpareWords)
            store_.push_back(std::unique_ptr<uint64_t[]>(new uint64_t[words]));
        else if (std::vector<std::unique_ptr<uint64_t[]>>& kept = spare(); !kept.empty()) {
            store_.push_back(std::move(kept.back()));
            kept.pop_back();
        } else {
            store_.push_back(std::unique_ptr<uint64_t[]>(new uint64_t[SpareWords]));
        }
        uint64_t* bits = store_.back().get();
        if (area.right <= area.left || area.bottom <= area.top) {
            std::fill_n(bits, words, 0ull);
        } else {
            // Rows outside the bounds clear; inside, the bounds' columns set.
            std::fill_n(bits, size_t(area.top - rect.top) * stride_, 0ull);
            std::fill(bits + size_t(area.bottom - rect.top) * stride_, bits + words, 0ull);
            std::vector<uint64_t> inside(stride_, 0ull);
            SetBitRange(inside.data(), area.left - rect.left, area.right - 1 - rect.left);
            uint64_t* first = bits + size_t(area.top - rect.top) * stride_;
            for (int32_t y = area.top; y < area.bottom; ++y)
                copyRow(first + size_t(y - area.top) * stride_, inside.data());
            if (!build_(area, rect.left, first, stride_)) {
                ok_ = false;
                return nullptr;
            }
        }
        tiles_[tile] = bits;
        return bits;
    }

    const TileRect* rects_;
    int32_t columns_;
    int32_t rows_ = 0;
    int32_t tileWidth_;
    int32_t tileHeight_;
    size_t stride_;
    TileRect bounds_;
    Build build_;
    std::vector<uint64_t*> tiles_;
    std::vector<std::unique_ptr<uint64_t[]>> store_;
    bool ok_ = true;
};

} // namespace floodscan
