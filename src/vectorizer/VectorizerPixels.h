// Raw pixel access for the tracer's hot loops. The pixel format of an image
// fixes how a value is read (ImageVectorizer8 and ImageVectorizer24 use the
// same readers), so a loop picks its reader once by BitsPerPixel instead of
// a virtual call per pixel.
#pragma once

#include <cstdint>
#include <cstring>
#include <emmintrin.h>

namespace vectorizer {

struct Pixels8 {
    static int32_t Get(const uint8_t* row, int x) { return row[x]; }
    static void Set(uint8_t* row, int x, int32_t value) { row[x] = uint8_t(value); }
};

// Blue, green, red bytes read as one value with blue in the low byte.
struct Pixels24 {
    static int32_t Get(const uint8_t* row, int x)
    {
        const uint8_t* p = row + 3 * x;
        return int32_t(p[0] | (p[1] << 8) | (p[2] << 16));
    }
    static void Set(uint8_t* row, int x, int32_t value)
    {
        uint8_t* p = row + 3 * x;
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
    }
};

// Calls f with the reader of the format.
template <typename F>
decltype(auto) WithPixels(int bitsPerPixel, F&& f)
{
    if (bitsPerPixel == 24)
        return f(Pixels24 {});
    return f(Pixels8 {});
}

// Bit i set where byte i of the sixteen at p is zero.
inline unsigned ZeroMask16(const uint8_t* p)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
}

// The first x from x up to end whose byte is not 0, or end; looks at
// sixteen bytes at a time.
inline int SkipZeros(const uint8_t* row, int x, int end)
{
    while (x + 16 <= end) {
        const unsigned zeros = ZeroMask16(row + x);
        if (zeros != 0xFFFFu)
            return x + __builtin_ctz(~zeros);
        x += 16;
    }
    while (x < end && row[x] == 0)
        ++x;
    return x;
}

// The first x from x up to end whose byte is 0, or end; looks at sixteen
// bytes at a time.
inline int SkipNonZeros(const uint8_t* row, int x, int end)
{
    while (x + 16 <= end) {
        const unsigned zeros = ZeroMask16(row + x);
        if (zeros != 0)
            return x + __builtin_ctz(zeros);
        x += 16;
    }
    while (x < end && row[x] != 0)
        ++x;
    return x;
}

// The first x from x up to end whose byte is not value, or end; looks at
// sixteen bytes at a time.
inline int SkipByte(const uint8_t* row, int x, int end, uint8_t value)
{
    const __m128i pattern = _mm_set1_epi8(char(value));
    while (x + 16 <= end) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
        if (same != 0xFFFFu)
            return x + __builtin_ctz(~same);
        x += 16;
    }
    while (x < end && row[x] == value)
        ++x;
    return x;
}

// The smallest l no larger than x with every byte from l up to x - 1 equal
// to value.
inline int ExtendLeft(const uint8_t* row, int x, uint8_t value)
{
    const uint64_t pattern = 0x0101010101010101ull * value;
    while (x >= 8) {
        uint64_t word;
        std::memcpy(&word, row + x - 8, sizeof word);
        if (word != pattern)
            break;
        x -= 8;
    }
    while (x > 0 && row[x - 1] == value)
        --x;
    return x;
}

// The first x from x up to end whose byte is value, or end; looks at
// sixteen bytes at a time.
inline int FindByte(const uint8_t* row, int x, int end, uint8_t value)
{
    const __m128i pattern = _mm_set1_epi8(char(value));
    while (x + 16 <= end) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, pattern)));
        if (same != 0)
            return x + __builtin_ctz(same);
        x += 16;
    }
    while (x < end && row[x] != value)
        ++x;
    return x;
}

} // namespace vectorizer
