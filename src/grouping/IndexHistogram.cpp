#include "grouping/IndexHistogram.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <xmmintrin.h>

namespace {

// After a row with more changes than one in this many bytes, this many bytes
// are counted byte by byte before changes are tried again.
constexpr int32_t ChangesPerByteLimit = 5;
constexpr int64_t BytewiseStretch = int64_t(1) << 16;
// How far ahead of the counting the bytes are asked for (a page: by the time
// the counting reaches a page, it has been asked for whole).
constexpr int32_t PrefetchAhead = 4096;

// Appends to out the positions at + i (i = 0 .. 63) where q[i] differs
// from q[i - 1] (q[-1] is read), keeping only those with bit i of keep set;
// returns how many. Eight positions are written whatever the count, so that
// the usual handful costs no branch: out needs room for 64.
inline uint32_t changePositions(const uint8_t* q, uint32_t at, uint64_t keep, uint32_t* out)
{
    uint64_t bits = 0;
    for (int c = 0; c < 4; ++c) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * c));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * c - 1));
        bits |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(here, before))) ^ 0xFFFFu) << (16 * c);
    }
    bits &= keep;
    uint32_t count = 0;
    if (bits == 0)
        return 0;
    for (int i = 0; i < 8; ++i) {
        out[i] = at + uint32_t(__builtin_ctzll(bits | (uint64_t(1) << 63)));
        count += bits != 0;
        bits &= bits - 1;
    }
    for (; bits; bits &= bits - 1)
        out[count++] = at + uint32_t(__builtin_ctzll(bits));
    return count;
}

} // namespace

void TIndexHistogram::AddRow(const uint8_t* pixels, int32_t count)
{
    if (!pixels)
        return;
    // A long row is taken a piece at a time, so that noise is found early.
    while (count > 0) {
        if (bytewiseLeft_ > 0) {
            const int32_t piece = int32_t(std::min<int64_t>(count, bytewiseLeft_));
            addByBytes(pixels, piece);
            bytewiseLeft_ -= piece;
            pixels += piece;
            count -= piece;
            continue;
        }
        const int32_t piece = std::min(count, PieceBytes);
        if (addByChanges(pixels, piece, count) > piece / ChangesPerByteLimit)
            bytewiseLeft_ = BytewiseStretch;
        pixels += piece;
        count -= piece;
    }
}

int32_t TIndexHistogram::addByChanges(const uint8_t* p, int32_t n, int32_t rowLeft)
{
    // Bytes are asked for ahead across the piece's end, up to the row's: the
    // hardware's own fetching stops at each page, which is where pieces end.
    const int32_t prefetchLast = rowLeft - 1;
    // The positions of a piece first, then the sums: a loop over the bits of
    // each block would end at a different count every time.
    uint32_t* first = positions_.data();
    int64_t* ends = endSums_.data();
    int64_t* starts = startSums_.data();
    int32_t changes = 0;
    auto addSums = [&](const uint32_t* last) {
        for (const uint32_t* at = first; at < last; ++at) {
            const uint32_t i = *at;
            ends[p[i - 1]] += i;
            starts[p[i]] += i;
        }
        changes += int32_t(last - first);
    };
    if (n <= 64) {
        uint32_t* out = first;
        for (int32_t i = 1; i < n; ++i)
            if (p[i] != p[i - 1])
                *out++ = uint32_t(i);
        addSums(out);
    } else {
        int32_t x = 1;
        while (x + 64 <= n) {
            uint32_t* out = first;
            for (const int32_t stop = std::min(n, x + PieceBytes); x + 64 <= stop; x += 64) {
                _mm_prefetch(reinterpret_cast<const char*>(p + std::min(x + PrefetchAhead, prefetchLast)), _MM_HINT_T0);
                out += changePositions(p + x, uint32_t(x), ~uint64_t(0), out);
            }
            addSums(out);
        }
        if (x < n) {
            // The last 64 bytes again, without the positions already seen.
            const int32_t last = n - 64;
            addSums(first + changePositions(p + last, uint32_t(last), ~uint64_t(0) << (x - last), first));
        }
    }
    ends[p[n - 1]] += n;
    return changes;
}

void TIndexHistogram::addByBytes(const uint8_t* p, int32_t n)
{
    if (tableBytes_ + n > int64_t(std::numeric_limits<uint32_t>::max()))
        flushByteTables();
    uint32_t* t = tables_.data();
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        uint64_t w;
        std::memcpy(&w, p + x, 8);
        ++t[w & 0xFF];
        ++t[256 + ((w >> 8) & 0xFF)];
        ++t[512 + ((w >> 16) & 0xFF)];
        ++t[768 + ((w >> 24) & 0xFF)];
        ++t[1024 + ((w >> 32) & 0xFF)];
        ++t[1280 + ((w >> 40) & 0xFF)];
        ++t[1536 + ((w >> 48) & 0xFF)];
        ++t[1792 + (w >> 56)];
    }
    for (; x < n; ++x)
        ++t[p[x]];
    tableBytes_ += n;
}

void TIndexHistogram::flushByteTables()
{
    for (size_t table = 0; table < 8; ++table)
        for (size_t i = 0; i < 256; ++i)
            byBytes_[i] += tables_[table * 256 + i];
    tables_.fill(0);
    tableBytes_ = 0;
}

std::array<int64_t, 256> TIndexHistogram::Totals() const
{
    std::array<int64_t, 256> totals {};
    for (size_t i = 0; i < 256; ++i) {
        totals[i] = endSums_[i] - startSums_[i] + byBytes_[i];
        for (size_t table = 0; table < 8; ++table)
            totals[i] += tables_[table * 256 + i];
    }
    return totals;
}
