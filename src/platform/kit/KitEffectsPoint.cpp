// The kit's point effects (each pixel on its own) and the shared effect
// helpers: row bands on worker threads and the 8-bit colour path.
#include "platform/kit/KitEffects.h"

#include "platform/RandomSource.h"
#include "platform/UsableCores.h"
#include "platform/kit/KitEffectsDetail.h"
#include "platform/kit/KitPixels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

namespace kit::detail {

// Threads are sized by work, not by rows alone: one for each full 2^20 units, capped by the usable
// processors and by the number of rows. A plain point effect on 3000 x 4000 pixels has 12,000,000
// units and may use 11 threads; 1000 x 1000 has fewer than 2^20 and runs here. The band must only
// write rows of its own range, since bands run at the same time.
void forRowBands(int32_t rows, int64_t workPerRow, const std::function<void(int32_t, int32_t)>& band)
{
    constexpr int64_t WorkPerThread = 1 << 20;
    const int64_t work = int64_t(rows) * std::max<int64_t>(workPerRow, 1);
    int64_t threads = std::min<int64_t>(platform::usableCores(), std::max<int64_t>(1, work / WorkPerThread));
    threads = std::min<int64_t>(threads, std::max<int32_t>(rows, 1));
    if (threads <= 1) {
        band(0, rows);
        return;
    }
    // Rounded up, so the bands cover all rows: 10 rows on 4 threads give a step of 3 and the bands
    // 0..2, 3..5, 6..8 and 9.
    const int32_t step = int32_t((rows + threads - 1) / threads);
    std::vector<std::thread> pool;
    int32_t first = 0;
    // The second condition keeps the last band from being empty or starting past the end. With 9
    // rows and 8 threads the step is 2, so four workers take rows 0..7 and the loop stops with row
    // 8 left.
    for (int64_t i = 1; i < threads && first + step < rows; ++i) {
        try {
            pool.emplace_back(band, first, first + step);
        } catch (const std::system_error&) {
            break;  // fewer threads than hoped for: the rest is done here
        }
        first += step;
    }
    // This thread takes what was not handed out, which is more than one step when a thread could
    // not be started.
    band(first, rows);
    // The bands use the caller's locals by reference, so none may still run when this function
    // returns.
    for (std::thread& t : pool)
        t.join();
}

// With width 4, before 1, after 1 and 3 bytes a pixel, the columns -1..4 give the offsets 0, 0, 3,
// 6, 9, 9. The filters look up edge columns here and so need no border test in their inner loops.
std::vector<int32_t> clampedColumns(int32_t width, int before, int after, int pixelBytes)
{
    std::vector<int32_t> out(size_t(width) + size_t(before) + size_t(after));
    for (size_t i = 0; i < out.size(); ++i) {
        const int64_t x = std::clamp<int64_t>(int64_t(i) - before, 0, width - 1);
        out[i] = int32_t(x * pixelBytes);
    }
    return out;
}

// Fills before + after + 1 pointers, and the caller's array must have room for them. For y = 0 and
// before = 1 the first two entries both point at row 0.
void clampedRows(const KitBitmap& bmp, const uint8_t* pixels, int32_t y, int before, int after,
    const uint8_t** rows)
{
    for (int k = -before; k <= after; ++k) {
        const int32_t r = std::clamp<int32_t>(y + k, 0, bmp.height - 1);
        rows[k + before] = pixels + size_t(r) * size_t(bmp.bytesPerLine);
    }
}

// Both paths end in the same filter, which therefore sees only 24 or 32 bits. At 8 bits the
// indices are written only after the filter has succeeded, so a failure leaves bmp as it was.
// Running out of memory on this thread, in the filter or in the copy, becomes ErrorNoMemory here.
int onColours(KitBitmap& bmp, const std::function<int(KitBitmap&)>& filter)
{
    if (!bmp.allocated || bmp.pixels.empty() || !isEffectDepth(bmp.bitsPerPixel))
        return ErrorBadArgument;
    try {
        if (bmp.bitsPerPixel != 8)
            return filter(bmp);
        KitBitmap rgb;
        int rc = allocate(rgb, bmp.width, bmp.height, 24, false);
        if (rc != Success)
            return rc;
        for (int32_t y = 0; y < bmp.height; ++y)
            rowToBgr(bmp, bmp.row(y), rgb.row(y));
        rc = filter(rgb);
        if (rc != Success)
            return rc;
        const bool counted = bmp.colors >= 2;
        const int first = counted ? 1 : 0;
        // The matcher counts from the first allowed entry, so first is added back to its result
        // below. With 16 colours it searches the 15 entries 1..15, and its match 0 stands for
        // index 1.
        PaletteMatcher nearest(bmp.palette + first, counted ? std::min(bmp.colors, 256) - 1 : 256);
        for (int32_t y = 0; y < bmp.height; ++y) {
            uint8_t* row = bmp.row(y);
            const uint8_t* c = rgb.row(y);
            for (int32_t x = 0; x < bmp.width; ++x, c += 3) {
                const RgbQuad& was = bmp.palette[row[x]];
                // Without this test a pixel of index 0 would change its index even under a filter
                // that does nothing, because entry 0 is no candidate when colors is 2 or more. It
                // also keeps the index where two entries share one colour.
                if (c[0] == was.blue && c[1] == was.green && c[2] == was.red)
                    continue;
                row[x] = uint8_t(first + nearest.match(c[0], c[1], c[2]));
            }
        }
        return Success;
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
}

} // namespace kit::detail

namespace kit {

using namespace detail;

namespace {

// Applies one table per channel (blue, green, red) to every pixel.
void applyTables(KitBitmap& bmp, const std::array<std::array<uint8_t, 256>, 3>& tables)
{
    const int ps = bmp.bitsPerPixel / 8;
    // Writing in place is fine across bands, because a result depends on its own pixel alone.
    forRowBands(bmp.height, bmp.width, [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y < y1; ++y) {
            uint8_t* p = bmp.row(y);
            for (int32_t x = 0; x < bmp.width; ++x, p += ps) {
                p[0] = tables[0][p[0]];
                p[1] = tables[1][p[1]];
                p[2] = tables[2][p[2]];
            }
        }
    });
}

int sameTable(KitBitmap& bmp, const std::array<uint8_t, 256>& table)
{
    return onColours(bmp, [&](KitBitmap& b) {
        applyTables(b, { table, table, table });
        return Success;
    });
}

} // namespace

int IntensityDetect(KitBitmap& bmp, int low, int high, uint32_t inColor, uint32_t outColor, uint32_t channels)
{
    // Colours hold red in the low byte while pixels start with blue, so the bytes are turned
    // round: 0x00FF0000 becomes 255, 0, 0, which is full blue.
    const uint8_t in[3] = { uint8_t(inColor >> 16), uint8_t(inColor >> 8), uint8_t(inColor) };
    const uint8_t out[3] = { uint8_t(outColor >> 16), uint8_t(outColor >> 8), uint8_t(outColor) };
    // Both limits belong to the range. With low above high nothing is inside, and every tested
    // value takes the out colour.
    const auto inside = [&](int v) { return v >= low && v <= high; };
    if (channels != 0) {
        // Channel flags 0x1 red, 0x10 green, 0x100 blue; tables by B, G, R.
        const bool flagged[3] = { (channels & 0x100) != 0, (channels & 0x10) != 0, (channels & 0x1) != 0 };
        // A channel without its flag gets the identity table and so stays. Flags that name none of
        // the three channels leave the whole bitmap unchanged.
        std::array<std::array<uint8_t, 256>, 3> tables {};
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                tables[size_t(c)][size_t(v)] = !flagged[c] ? uint8_t(v) : (inside(v) ? in[c] : out[c]);
        return onColours(bmp, [&](KitBitmap& b) {
            applyTables(b, tables);
            return Success;
        });
    }
    return onColours(bmp, [&](KitBitmap& b) {
        const int ps = b.bitsPerPixel / 8;
        forRowBands(b.height, b.width, [&](int32_t y0, int32_t y1) {
            for (int32_t y = y0; y < y1; ++y) {
                uint8_t* p = b.row(y);
                for (int32_t x = 0; x < b.width; ++x, p += ps) {
                    // The 500 rounds to nearest. The weights add up to 1000, so grey stays within
                    // 0..255: white gives 255500 / 1000 = 255.
                    const int grey = (p[2] * 299 + p[1] * 587 + p[0] * 114 + 500) / 1000;
                    const uint8_t* c = inside(grey) ? in : out;
                    p[0] = c[0];
                    p[1] = c[1];
                    p[2] = c[2];
                }
            }
        });
        return Success;
    });
}

// With threshold 128 the value 200 becomes 55 and 128 stays. A threshold below 0 inverts
// everything, and one of 255 or more changes nothing, so no range check is needed.
int Solarize(KitBitmap& bmp, int threshold)
{
    std::array<uint8_t, 256> table {};
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uint8_t(v > threshold ? 255 - v : v);
    return sameTable(bmp, table);
}

int Posterize(KitBitmap& bmp, int levels)
{
    // The lower limit also keeps levels - 1 from being zero in the division below.
    if (levels < 2 || levels > 256)
        return ErrorBadArgument;
    std::array<uint8_t, 256> table {};
    // With 4 levels the value 100 falls in level 100 * 4 / 256 = 1 and is shown as 255 / 3 = 85.
    // The value 255 reaches level 3 and stays 255. With 256 levels each value maps to itself.
    for (int v = 0; v < 256; ++v)
        table[size_t(v)] = uint8_t((v * levels / 256) * 255 / (levels - 1));
    return sameTable(bmp, table);
}

int GrayScale(KitBitmap& bmp, int red, int green, int blue)
{
    return onColours(bmp, [&](KitBitmap& b) {
        const int ps = b.bitsPerPixel / 8;
        forRowBands(b.height, b.width, [&](int32_t y0, int32_t y1) {
            for (int32_t y = y0; y < y1; ++y) {
                uint8_t* p = b.row(y);
                for (int32_t x = 0; x < b.width; ++x, p += ps) {
                    // The weights need not add up to 1000 and may be negative, hence the clamp.
                    // Pure red with weight 299 gives (76245 + 500) / 1000 = 76.
                    const uint8_t g = clampByte((p[2] * red + p[1] * green + p[0] * blue + 500) / 1000);
                    p[0] = p[1] = p[2] = g;
                }
            }
        });
        return Success;
    });
}

int Mosaic(KitBitmap& bmp, int tileSize)
{
    if (tileSize < 1)
        return ErrorBadArgument;
    return onColours(bmp, [&](KitBitmap& b) {
        const int ps = b.bitsPerPixel / 8;
        const int32_t tiles = (b.height + tileSize - 1) / tileSize;
        // The bands count rows of tiles, not rows of pixels, so no tile is split between two
        // threads that would read and overwrite the same pixels.
        forRowBands(tiles, int64_t(b.width) * tileSize, [&](int32_t t0, int32_t t1) {
            std::vector<uint32_t> sums;
            for (int32_t t = t0; t < t1; ++t) {
                // The last tiles are cut off at the image edge: height 10 with tiles of 4 gives
                // three tile rows, the last one covering rows 8 and 9.
                const int32_t top = t * tileSize, bottom = std::min<int32_t>(top + tileSize, b.height);
                for (int32_t left = 0; left < b.width; left += tileSize) {
                    const int32_t right = std::min<int32_t>(left + tileSize, b.width);
                    uint64_t s[3] = {};
                    for (int32_t y = top; y < bottom; ++y) {
                        const uint8_t* p = b.row(y) + size_t(left) * ps;
                        for (int32_t x = left; x < right; ++x, p += ps)
                            s[0] += p[0], s[1] += p[1], s[2] += p[2];
                    }
                    // Counts the pixels really in the tile, so that cut tiles get their true mean.
                    // Adding n / 2 rounds: a sum of 10 over 4 pixels gives 3.
                    const uint64_t n = uint64_t(bottom - top) * uint64_t(right - left);
                    const uint8_t m[3] = { uint8_t((s[0] + n / 2) / n), uint8_t((s[1] + n / 2) / n),
                        uint8_t((s[2] + n / 2) / n) };
                    for (int32_t y = top; y < bottom; ++y) {
                        uint8_t* p = b.row(y) + size_t(left) * ps;
                        for (int32_t x = left; x < right; ++x, p += ps)
                            p[0] = m[0], p[1] = m[1], p[2] = m[2];
                    }
                }
            }
        });
        return Success;
    });
}

int AddNoise(KitBitmap& bmp, int level, int channel)
{
    if (level < 0 || level > 1000 || channel < 0 || channel > 3)
        return ErrorBadArgument;
    // Level 100 gives a reach of 25. Levels 0 to 3 give 0 and leave the pixels alone.
    const int reach = level * 255 / 1000;
    // Byte of the one channel that takes noise (B,G,R order); -1: all three.
    const int only = channel == 0 ? -1 : 3 - channel;
    return onColours(bmp, [&](KitBitmap& b) {
        // Tested inside the filter, so that an unusable bitmap still gives ErrorBadArgument. No
        // random numbers are drawn in this case.
        if (reach == 0)
            return Success;
        const int ps = b.bitsPerPixel / 8;
        // One thread: the random source gives one repeatable sequence.
        for (int32_t y = 0; y < b.height; ++y) {
            uint8_t* p = b.row(y);
            for (int32_t x = 0; x < b.width; ++x, p += ps) {
                // A reach of 25 takes the remainder by 51, which gives -25..25. There is one draw
                // for each pixel whatever the channel, so the sequence advances equally for all
                // channel choices.
                const int offset = platform::Random15() % (2 * reach + 1) - reach;
                if (only < 0) {
                    p[0] = clampByte(p[0] + offset);
                    p[1] = clampByte(p[1] + offset);
                    p[2] = clampByte(p[2] + offset);
                } else {
                    p[only] = clampByte(p[only] + offset);
                }
            }
        }
        return Success;
    });
}

// Only the added bitmap and the match between the two are checked here; onColours checks the depth
// and pixels of dst.
int AddBitmaps(KitBitmap& dst, const KitBitmap& add)
{
    if (!add.allocated || add.width != dst.width || add.height != dst.height
        || add.bitsPerPixel != dst.bitsPerPixel)
        return ErrorBadArgument;
    // An 8-bit bitmap to add is first turned into colours through its own palette, since the two
    // palettes may differ and a sum of indices would mean nothing.
    KitBitmap addColours;
    const KitBitmap* source = &add;
    if (add.bitsPerPixel == 8) {
        try {
            if (allocate(addColours, add.width, add.height, 24, false) != Success)
                return ErrorNoMemory;
        } catch (const std::bad_alloc&) {
            return ErrorNoMemory;
        }
        for (int32_t y = 0; y < add.height; ++y)
            rowToBgr(add, add.row(y), addColours.row(y));
        source = &addColours;
    }
    return onColours(dst, [&](KitBitmap& b) {
        // The two steps agree: at 8 bits both sides are 24-bit copies by now, and otherwise the
        // depths were compared above.
        const int ps = b.bitsPerPixel / 8, qs = source->bitsPerPixel / 8;
        for (int32_t y = 0; y < b.height; ++y) {
            uint8_t* p = b.row(y);
            const uint8_t* q = source->row(y);
            for (int32_t x = 0; x < b.width; ++x, p += ps, q += qs)
                for (int c = 0; c < 3; ++c)
                    p[c] = clampByte(p[c] + q[c]);
        }
        return Success;
    });
}

} // namespace kit
