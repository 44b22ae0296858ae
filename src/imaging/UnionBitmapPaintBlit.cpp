// Plain copies of tile pixels onto 32-bit screen buffers: the hot loop of
// painting. Columns are mapped once per call into byte offsets; a target row
// whose source row equals the previous one is copied from the row above.
#include "imaging/UnionBitmapPaintBlit.h"

#include "platform/gdi/Surface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace imaging {
namespace {

// B,G,R bytes to opaque 0xAARRGGBB words; offsets are byte offsets in the
// row. The first `wide` pixels may be read as whole 32-bit words (their
// fourth byte still lies in the row); the rest byte by byte.
void row24(uint32_t* d, const uint8_t* row, const int* offsets, int wide, int n)
{
    for (int k = 0; k < wide; ++k) {
        uint32_t v;
        std::memcpy(&v, row + offsets[k], 4);
        d[k] = v | 0xFF000000u;
    }
    for (int k = wide; k < n; ++k) {
        const uint8_t* p = row + offsets[k];
        d[k] = 0xFF000000u | uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    }
}

// Consecutive pixels: four at a time from three 32-bit words.
void row24Straight(uint32_t* d, const uint8_t* s, int n)
{
    int k = 0;
    for (; k + 4 <= n; k += 4, s += 12) {
        uint32_t a, b, c;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + 4, 4);
        std::memcpy(&c, s + 8, 4);
        d[k] = a | 0xFF000000u;
        d[k + 1] = (a >> 24) | (b << 8) | 0xFF000000u;
        d[k + 2] = (b >> 16) | (c << 16) | 0xFF000000u;
        d[k + 3] = (c >> 8) | 0xFF000000u;
    }
    for (; k < n; ++k, s += 3)
        d[k] = 0xFF000000u | uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
}

#if defined(__x86_64__)
// The same with one byte shuffle per four pixels. Each load reads 16 bytes
// for 12, so the last pixels go the scalar way.
__attribute__((target("ssse3"))) void row24Shuffle(uint32_t* d, const uint8_t* s, int n)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    int k = 0;
    for (; k + 6 <= n; k += 4, s += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k), _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque));
    }
    row24Straight(d + k, s, n - k);
}

// Eight pixels per step: each 128-bit half takes four pixels of its own
// 16-byte load (from byte 0 and byte 12); then four at a time, then one by
// one, all in this function: handing the tail to code built without AVX
// would pay the switch between the two encodings on every row.
__attribute__((target("avx2"))) void row24Shuffle8(uint32_t* d, const uint8_t* s, int n)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
        4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    int k = 0;
    for (; k + 10 <= n; k += 8, s += 24) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12));
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), _mm256_or_si256(_mm256_shuffle_epi8(v, spread), opaque));
    }
    for (; k + 6 <= n; k += 4, s += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + k),
            _mm_or_si128(_mm_shuffle_epi8(v, _mm256_castsi256_si128(spread)), _mm256_castsi256_si128(opaque)));
    }
    for (; k < n; ++k, s += 3)
        d[k] = 0xFF000000u | uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16;
    _mm256_zeroupper();
}

const bool hasShuffle = __builtin_cpu_supports("ssse3");
const bool hasWideShuffle = __builtin_cpu_supports("avx2");
#endif

void row8(uint32_t* d, const uint8_t* row, const uint32_t* colours, const int* offsets, int n)
{
    for (int k = 0; k < n; ++k)
        d[k] = colours[row[offsets[k]]];
}

void copyStraight24(uint32_t* d, const uint8_t* s, int n)
{
#if defined(__x86_64__)
    if (hasWideShuffle) {
        row24Shuffle8(d, s, n);
        return;
    }
    if (hasShuffle) {
        row24Shuffle(d, s, n);
        return;
    }
#endif
    row24Straight(d, s, n);
}

} // namespace

void mapSpan(Span& span, int d, int n, int s, int m, int clipLow, int clipHigh, int sourceSize)
{
    span.source.clear();
    const int64_t low = std::max<int64_t>(d, clipLow);
    const int64_t high = std::min<int64_t>(int64_t(d) + n, clipHigh);
    span.first = int(low);
    for (int64_t t = low; t < high; ++t) {
        const int64_t p = s + (t - d) * m / n;
        if (p >= sourceSize)
            break;
        if (p < 0)
            span.first = int(t + 1);
        else
            span.source.push_back(int(p));
    }
}

bool copyTileToScreen(gdi::DeviceContext& target, const QRect& destination, const kit::KitBitmap& tile,
    const QRect& source, gdi::RasterOp rasterOp)
{
    if (rasterOp != gdi::SRCCOPY || (tile.bitsPerPixel != 8 && tile.bitsPerPixel != 24) || !tile.allocated
        || tile.width <= 0 || tile.height <= 0 || tile.pixels.size() < size_t(tile.bytesPerLine) * size_t(tile.height)
        || destination.width() <= 0 || destination.height() <= 0 || source.width() <= 0 || source.height() <= 0)
        return false;
    const gdi::Surface out = gdi::surfaceOf(target, true);
    if (!out.valid() || out.bpp != 32)
        return false;
    QRect clip(0, 0, out.width, out.height);
    if (!target.clipRect().isEmpty())
        clip = clip.intersected(target.clipRect());
    if (clip.isEmpty())
        return true;
    // Kept between calls: a paint copies hundreds of small tiles.
    thread_local Span columns, rows;
    thread_local std::vector<int> offsets;
    mapSpan(columns, destination.left(), destination.width(), source.left(), source.width(), clip.left(),
        clip.left() + clip.width(), tile.width);
    mapSpan(rows, destination.top(), destination.height(), source.top(), source.height(), clip.top(),
        clip.top() + clip.height(), tile.height);
    if (columns.source.empty() || rows.source.empty())
        return true;
    const int bytes = tile.bitsPerPixel / 8;
    offsets.resize(columns.source.size());
    for (size_t k = 0; k < offsets.size(); ++k)
        offsets[k] = columns.source[k] * bytes;
    std::array<uint32_t, 256> colours;
    if (bytes == 1)
        for (size_t i = 0; i < 256; ++i)
            colours[i] = 0xFF000000u | uint32_t(tile.palette[i].red) << 16 | uint32_t(tile.palette[i].green) << 8
                | tile.palette[i].blue;
    const int n = int(offsets.size());
    const bool straight = columns.source.back() - columns.source.front() == n - 1;
    int wide = n;
    while (wide > 0 && offsets[size_t(wide - 1)] + 4 > tile.bytesPerLine)
        --wide;
    const size_t rowBytes = size_t(n) * 4;
    uint32_t* previous = nullptr;
    for (size_t j = 0; j < rows.source.size(); ++j) {
        uint32_t* d = reinterpret_cast<uint32_t*>(out.row(rows.first + int(j))) + columns.first;
        if (previous && rows.source[j] == rows.source[j - 1]) {
            std::memcpy(d, previous, rowBytes);
        } else {
            const uint8_t* row = tile.row(rows.source[j]);
            if (bytes == 3 && straight)
                copyStraight24(d, row + offsets[0], n);
            else if (bytes == 3)
                row24(d, row, offsets.data(), wide, n);
            else
                row8(d, row, colours.data(), offsets.data(), n);
        }
        previous = d;
    }
    return true;
}

} // namespace imaging
