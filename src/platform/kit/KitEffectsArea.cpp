// The kit's neighbourhood effects: average (running sums), median (sliding
// histograms), sharpen, emboss and the predefined 3x3 spatial filters. Each
// reads the unchanged pixels and writes a new block, row bands in parallel.
#include "platform/kit/KitEffects.h"

#include "platform/kit/KitEffectsDetail.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace kit {

using namespace detail;

namespace {

// Calls rowOut(y, out row) for every row into a new pixel block, then makes
// it the bitmap's. Alpha (32 bits) and row padding are carried over.
template <class RowFn>
int intoNewBlock(KitBitmap& b, int64_t workPerPixel, RowFn rowOut)
{
    PixelBuffer out;
    try {
        out.resize(b.pixels.size());
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
    forRowBands(b.height, int64_t(b.width) * workPerPixel, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            uint8_t* o = out.data() + size_t(y) * size_t(b.bytesPerLine);
            std::memcpy(o, b.row(y), size_t(b.bytesPerLine));
            rowOut(y, o);
        }
    });
    b.pixels.swap(out);
    return Success;
}

// One 3x3 filter: value(v) gives the result of one channel from its nine
// neighbours v[0..8] (rows top to bottom), before clamping.
template <class Value>
int filter3x3(KitBitmap& bmp, Value value)
{
    return onColours(bmp, [&](KitBitmap& b) {
        const int ps = b.bitsPerPixel / 8;
        const std::vector<int32_t> cols = clampedColumns(b.width, 1, 1, ps);
        const uint8_t* pixels = b.pixels.data();
        return intoNewBlock(b, 27, [&](int32_t y, uint8_t* o) {
            const uint8_t* r[3];
            clampedRows(b, pixels, y, 1, 1, r);
            for (int32_t x = 0; x < b.width; ++x, o += ps) {
                const int32_t a = cols[size_t(x)], m = cols[size_t(x) + 1], z = cols[size_t(x) + 2];
                for (int c = 0; c < 3; ++c) {
                    const int v[9] = { r[0][a + c], r[0][m + c], r[0][z + c], r[1][a + c], r[1][m + c], r[1][z + c],
                        r[2][a + c], r[2][m + c], r[2][z + c] };
                    o[c] = clampByte(value(v));
                }
            }
        });
    });
}

using Kernel = std::array<int, 9>;

// The compass kernel North turned clockwise by `turns` eighths: the outer
// ring of a 3x3 kernel read clockwise from the top left.
Kernel compass(int turns)
{
    constexpr int ring[8] = { 0, 1, 2, 5, 8, 7, 6, 3 };
    constexpr int north[8] = { 1, 1, 1, 1, -1, -1, -1, 1 };
    Kernel k {};
    k[4] = -2;
    for (int i = 0; i < 8; ++i)
        k[size_t(ring[(i + turns) % 8])] = north[i];
    return k;
}

Kernel transposed(const Kernel& k)
{
    return { k[0], k[3], k[6], k[1], k[4], k[7], k[2], k[5], k[8] };
}

bool kernelOf(int number, Kernel& k)
{
    const Kernel sobel { -1, -2, -1, 0, 0, 0, 1, 2, 1 };
    const Kernel prewitt { -1, -1, -1, 0, 0, 0, 1, 1, 1 };
    const Kernel line { -1, -1, -1, 2, 2, 2, -1, -1, -1 };
    switch (number) {
    case 16: k = { 0, -1, 0, -1, 4, -1, 0, -1, 0 }; return true;
    case 17: k = { -1, -1, -1, -1, 8, -1, -1, -1, -1 }; return true;
    case 18: k = { 1, -2, 1, -2, 4, -2, 1, -2, 1 }; return true;
    case 19: k = { -1, 0, -1, 0, 4, 0, -1, 0, -1 }; return true;
    case 20: k = { 0, -1, 0, 0, 2, 0, 0, -1, 0 }; return true;
    case 21: k = { 0, 0, 0, -1, 2, -1, 0, 0, 0 }; return true;
    case 22: k = sobel; return true;
    case 23: k = transposed(sobel); return true;
    case 24: k = prewitt; return true;
    case 25: k = transposed(prewitt); return true;
    case 29: k = line; return true;
    case 30: k = transposed(line); return true;
    case 31: k = { 2, -1, -1, -1, 2, -1, -1, -1, 2 }; return true;
    case 32: k = { -1, -1, 2, -1, 2, -1, 2, -1, -1 }; return true;
    default:
        if (number >= 8 && number <= 15) {
            k = compass(number - 8);
            return true;
        }
        return false;
    }
}

// Sliding-histogram median of one channel along one output row.
struct MedianRow {
    int hist[256];
    int median;
    int below;  // values under `median` in the window
    int rank;   // index of the wanted value in the sorted window

    void start(int r)
    {
        std::memset(hist, 0, sizeof hist);
        median = 0;
        below = 0;
        rank = r;
    }
    void add(int v)
    {
        ++hist[v];
        below += v < median;
    }
    void remove(int v)
    {
        --hist[v];
        below -= v < median;
    }
    int value()
    {
        while (below > rank)
            below -= hist[--median];
        while (below + hist[median] <= rank)
            below += hist[median++];
        return median;
    }
};

} // namespace

int SpatialFilter(KitBitmap& bmp, int filterNumber)
{
    if (filterNumber >= 26 && filterNumber <= 28) {
        // Pixel minus its upper-left, left or upper neighbour, plus 128.
        const int neighbour = filterNumber == 26 ? 0 : (filterNumber == 27 ? 3 : 1);
        return filter3x3(bmp, [neighbour](const int* v) { return v[4] - v[neighbour] + 128; });
    }
    Kernel k;
    if (!kernelOf(filterNumber, k))
        return ErrorBadArgument;
    return filter3x3(bmp, [k](const int* v) {
        int s = 0;
        for (int i = 0; i < 9; ++i)
            s += k[size_t(i)] * v[i];
        return s;
    });
}

int Sharpen(KitBitmap& bmp, int percent)
{
    if (percent < -1000 || percent > 1000)
        return ErrorBadArgument;
    if (percent == 0)
        return isEffectDepth(bmp.bitsPerPixel) && bmp.allocated ? Success : ErrorBadArgument;
    return filter3x3(bmp, [percent](const int* v) {
        const int m = (v[0] + v[1] + v[2] + v[3] + v[4] + v[5] + v[6] + v[7] + v[8] + 4) / 9;
        const int p = v[4];
        return percent > 0 ? p + (p - m) * percent / 100 : p + (m - p) * -percent / 1000;
    });
}

int Emboss(KitBitmap& bmp, int direction, int depth)
{
    if (direction < 0 || direction > 7 || depth < 0 || depth > 1000)
        return ErrorBadArgument;
    // Index of the neighbour one step along the direction (N, NE, E ... NW),
    // and of the one against it, in the 3x3 window.
    constexpr int ahead[8] = { 1, 2, 5, 8, 7, 6, 3, 0 };
    const int plus = ahead[direction], minus = 8 - plus;
    return filter3x3(bmp, [=](const int* v) { return 128 + depth * (v[minus] - v[plus]) / 100; });
}

int AverageFilter(KitBitmap& bmp, int size)
{
    if (size < 1 || size > 255)
        return ErrorBadArgument;
    const int before = size / 2, after = size - 1 - before;
    const uint64_t area = uint64_t(size) * uint64_t(size);
    // (s + area / 2) / area by one multiply: exact for s below 2^25.
    const uint64_t inverse = ((uint64_t(1) << 48) + area - 1) / area;
    return onColours(bmp, [&](KitBitmap& b) {
        const int ps = b.bitsPerPixel / 8;
        const int32_t w = b.width;
        const uint8_t* pixels = b.pixels.data();
        PixelBuffer out;
        try {
            out.resize(b.pixels.size());
        } catch (const std::bad_alloc&) {
            return ErrorNoMemory;
        }
        forRowBands(b.height, int64_t(w) * 12, [&](int32_t y0, int32_t y1) {
            // Sums of the window's rows for every column, per channel.
            std::vector<uint32_t> sums(size_t(w) * 3, 0);
            const auto addRow = [&](int32_t row, int sign) {
                const uint8_t* r = pixels + size_t(std::clamp<int32_t>(row, 0, b.height - 1)) * size_t(b.bytesPerLine);
                uint32_t* s = sums.data();
                for (int32_t x = 0; x < w; ++x, r += ps, s += 3) {
                    s[0] += uint32_t(sign * r[0]);
                    s[1] += uint32_t(sign * r[1]);
                    s[2] += uint32_t(sign * r[2]);
                }
            };
            for (int32_t k = -before; k <= after; ++k)
                addRow(y0 + k, 1);
            for (int32_t y = y0; y < y1; ++y) {
                if (y > y0) {
                    addRow(y - before - 1, -1);
                    addRow(y + after, 1);
                }
                uint8_t* o = out.data() + size_t(y) * size_t(b.bytesPerLine);
                std::memcpy(o, pixels + size_t(y) * size_t(b.bytesPerLine), size_t(b.bytesPerLine));
                uint64_t acc[3] = {};
                for (int c = 0; c < 3; ++c)
                    for (int k = -before; k <= after; ++k)
                        acc[c] += sums[size_t(std::clamp<int32_t>(k, 0, w - 1)) * 3 + size_t(c)];
                for (int32_t x = 0; x < w; ++x, o += ps) {
                    for (int c = 0; c < 3; ++c)
                        o[c] = uint8_t(((acc[c] + area / 2) * inverse) >> 48);
                    const size_t leave = size_t(std::max<int32_t>(x - before, 0)) * 3;
                    const size_t enter = size_t(std::min<int32_t>(x + after + 1, w - 1)) * 3;
                    for (int c = 0; c < 3; ++c)
                        acc[c] += sums[enter + size_t(c)] - uint64_t(sums[leave + size_t(c)]);
                }
            }
        });
        b.pixels.swap(out);
        return Success;
    });
}

int MedianFilter(KitBitmap& bmp, int size)
{
    if (size < 1 || size > 255)
        return ErrorBadArgument;
    const int before = size / 2, after = size - 1 - before;
    const int rank = (size * size - 1) / 2;
    return onColours(bmp, [&](KitBitmap& b) {
        const int ps = b.bitsPerPixel / 8;
        const std::vector<int32_t> cols = clampedColumns(b.width, before, after + 1, ps);
        const uint8_t* pixels = b.pixels.data();
        return intoNewBlock(b, int64_t(size) * 6, [&](int32_t y, uint8_t* o) {
            std::vector<const uint8_t*> rows(static_cast<size_t>(size));
            clampedRows(b, pixels, y, before, after, rows.data());
            MedianRow m[3];
            for (int c = 0; c < 3; ++c)
                m[c].start(rank);
            for (int i = 0; i < size; ++i)
                for (const uint8_t* r : rows)
                    for (int c = 0; c < 3; ++c)
                        m[c].add(r[cols[size_t(i)] + c]);
            for (int32_t x = 0; x < b.width; ++x, o += ps) {
                for (int c = 0; c < 3; ++c)
                    o[c] = uint8_t(m[c].value());
                // Column x - before leaves the window, x + after + 1 enters.
                const int32_t leave = cols[size_t(x)], enter = cols[size_t(x) + size_t(size)];
                for (const uint8_t* r : rows)
                    for (int c = 0; c < 3; ++c) {
                        m[c].remove(r[leave + c]);
                        m[c].add(r[enter + c]);
                    }
            }
        });
    });
}

} // namespace kit
