/*
 * Allocates bitmap pixel blocks and converts rows between packed 1- and 4-bit pixels, index bytes,
 * 5-5-5, B,G,R and four-byte pixels. Bitmaps are created through allocate, with makeLike adding
 * the palette, colour count and resolutions of a model bitmap. Palette depths go through unpackRow
 * and packRow, one byte a pixel in between. Turning a true colour into an index is the job of
 * PaletteMatcher, which colorBytes builds for a single fill colour. Functions that allocate return
 * a status code, which callers check before touching the rows.
 */
#include "platform/kit/KitPixels.h"

#include <cstring>
#include <new>

namespace kit::detail {

bool validSize(int64_t width, int64_t height)
{
    // The side limits short-circuit ahead of the product, so the multiplication only sees
    // positive, bounded values.
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
}

int allocate(KitBitmap& bmp, int32_t width, int32_t height, int bpp, bool clear)
{
    if (!validSize(width, height))
        return ErrorBadArgument;
    const int32_t stride = bytesPerLineFor(width, bpp);
    try {
        // Both factors are widened before multiplying, so the byte count is not computed in 32
        // bits.
        PixelBuffer pixels(size_t(stride) * size_t(height));
        if (clear)
            std::memset(pixels.data(), 0, pixels.size());
        // The swap comes after everything that can throw, and the fields are set after it, so a
        // failed allocation leaves bmp with its old pixels and size.
        bmp.pixels.swap(pixels);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    } catch (const std::length_error&) {
        return ErrorNoMemory;
    }
    bmp.allocated = true;
    bmp.width = width;
    bmp.height = height;
    bmp.bitsPerPixel = uint16_t(bpp);
    bmp.bytesPerLine = stride;
    bmp.viewPerspective = 1;
    bmp.rowAccess = 0;
    return Success;
}

int makeLike(KitBitmap& out, const KitBitmap& like, int32_t width, int32_t height, int bpp)
{
    const int rc = allocate(out, width, height, bpp);
    if (rc != Success)
        return rc;
    std::memcpy(out.palette, like.palette, sizeof(out.palette));
    // The colour count carries over only between equal depths. A 4-bit result from an 8-bit model
    // gets 1 << 4 = 16, and depths above 8 get 0.
    out.colors = bpp <= 8 ? (like.bitsPerPixel == bpp ? like.colors : 1 << bpp) : 0;
    out.xResolution = like.xResolution;
    out.yResolution = like.yResolution;
    return Success;
}

void greyPalette(RgbQuad* palette, int bpp)
{
    const int n = 1 << bpp;
    for (int i = 0; i < 256; ++i) {
        // Scales the index so that the last entry is full white: at 4 bits the step is 255 / 15 =
        // 17, at 1 bit the entries are 0 and 255. Entries past the depth's range become black.
        const uint8_t v = i < n ? uint8_t(i * 255 / (n - 1)) : 0;
        palette[i] = RgbQuad { v, v, v, 0 };
    }
}

void unpackRow(const uint8_t* row, int bpp, int32_t width, uint8_t* indices)
{
    if (bpp == 8) {
        std::memcpy(indices, row, size_t(width));
    } else if (bpp == 4) {
        // The left pixel of a pair sits in the high half: byte 0xA3 gives indices 10 and 3.
        for (int32_t x = 0; x < width; ++x)
            indices[x] = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    } else {
        for (int32_t x = 0; x < width; ++x)
            indices[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

void packRow(const uint8_t* indices, int bpp, int32_t width, uint8_t* row)
{
    if (bpp == 8) {
        std::memcpy(row, indices, size_t(width));
        return;
    }
    // Rounds up to whole bytes: 5 pixels at 4 bits are 20 bits, so 3 bytes. They must be zeroed
    // first because the loops below only OR bits in.
    const int32_t bytes = int32_t((int64_t(width) * bpp + 7) / 8);
    std::memset(row, 0, size_t(bytes));
    if (bpp == 4) {
        for (int32_t x = 0; x < width; ++x)
            row[x >> 1] |= (x & 1) ? (indices[x] & 0x0F) : uint8_t(indices[x] << 4);
    } else {
        for (int32_t x = 0; x < width; ++x)
            if (indices[x] & 1)
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
}

int expandToIndices(const KitBitmap& src, KitBitmap& out)
{
    const int rc = makeLike(out, src, src.width, src.height, 8);
    if (rc != Success)
        return rc;
    // makeLike saw two different depths and set 256 colours; the source's own count, such as 16,
    // is put back. out must be a separate bitmap, since its block is replaced before src is read.
    out.colors = src.colors;
    for (int32_t y = 0; y < src.height; ++y)
        unpackRow(src.row(y), src.bitsPerPixel, src.width, out.row(y));
    return Success;
}

int packFromIndices(const KitBitmap& indices, KitBitmap& out, int bpp)
{
    const int rc = makeLike(out, indices, indices.width, indices.height, bpp);
    if (rc != Success)
        return rc;
    out.colors = indices.colors;
    for (int32_t y = 0; y < indices.height; ++y)
        packRow(indices.row(y), bpp, indices.width, out.row(y));
    return Success;
}

void rowToBgr(const KitBitmap& bmp, const uint8_t* row, uint8_t* bgr)
{
    const int32_t w = bmp.width;
    switch (bmp.bitsPerPixel) {
    case 24:
        std::memcpy(bgr, row, size_t(w) * 3);
        return;
    case 32:
        for (int32_t x = 0; x < w; ++x, row += 4, bgr += 3) {
            bgr[0] = row[0];
            bgr[1] = row[1];
            bgr[2] = row[2];
        }
        return;
    case 16:
        for (int32_t x = 0; x < w; ++x, row += 2, bgr += 3) {
            const unsigned v = unsigned(row[0]) | unsigned(row[1]) << 8;
            const unsigned b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
            // Repeating the top bits in the low ones maps 0 to 0 and 31 to 248 | 7 = 255. Shifting
            // right by 3 in bgrToRow recovers the same five bits.
            bgr[0] = uint8_t(b << 3 | b >> 2);
            bgr[1] = uint8_t(g << 3 | g >> 2);
            bgr[2] = uint8_t(r << 3 | r >> 2);
        }
        return;
    default: {
        std::vector<uint8_t> idx(static_cast<size_t>(w));
        unpackRow(row, bmp.bitsPerPixel, w, idx.data());
        for (int32_t x = 0; x < w; ++x, bgr += 3) {
            const RgbQuad& q = bmp.palette[idx[size_t(x)]];
            bgr[0] = q.blue;
            bgr[1] = q.green;
            bgr[2] = q.red;
        }
    }
    }
}

void bgrToRow(const uint8_t* bgr, int bpp, int32_t width, uint8_t* row)
{
    switch (bpp) {
    case 24:
        std::memcpy(row, bgr, size_t(width) * 3);
        return;
    case 32:
        for (int32_t x = 0; x < width; ++x, row += 4, bgr += 3) {
            row[0] = bgr[0];
            row[1] = bgr[1];
            row[2] = bgr[2];
            row[3] = 0;
        }
        return;
    case 16:
        for (int32_t x = 0; x < width; ++x, row += 2, bgr += 3) {
            // B,G,R of 255, 128, 0 becomes 31 | 16 << 5 = 0x021F, stored low byte first as 1F 02.
            // The top bit stays 0.
            const unsigned v = unsigned(bgr[0] >> 3) | unsigned(bgr[1] >> 3) << 5 | unsigned(bgr[2] >> 3) << 10;
            row[0] = uint8_t(v);
            row[1] = uint8_t(v >> 8);
        }
        return;
    default:
        // Palette depths leave row untouched, as they need a palette search instead.
        return;
    }
}

namespace {
constexpr size_t CacheSize = 1 << 16;
inline size_t cacheSlot(uint32_t c) { return (c * 2654435761u) >> 16; }
} // namespace

// Copies the entries, so later changes to the caller's palette do not reach the matcher. The count
// is held to 1..256: search always has an entry to return and its index fits a byte.
PaletteMatcher::PaletteMatcher(const RgbQuad* palette, int count)
    : palette_(palette, palette + std::max(1, std::min(count, 256))), keys_(CacheSize, 0), values_(CacheSize, 0)
{
}

uint8_t PaletteMatcher::search(uint32_t bgr) const
{
    const int b = int(bgr & 0xFF), g = int((bgr >> 8) & 0xFF), r = int(bgr >> 16);
    int best = 0;
    // Larger than any possible distance, 3 * 255 * 255 = 195075, so the first entry always
    // replaces it.
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < palette_.size(); ++i) {
        const RgbQuad& q = palette_[i];
        const int db = b - q.blue, dg = g - q.green, dr = r - q.red;
        const int d = db * db + dg * dg + dr * dr;
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
            if (d == 0)
                break;
        }
    }
    return uint8_t(best);
}

uint8_t PaletteMatcher::match(uint8_t b, uint8_t g, uint8_t r)
{
    const uint32_t c = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
    const size_t slot = cacheSlot(c) & (CacheSize - 1);
    // Each slot holds one colour, and a colliding one simply overwrites it. Comparing the full key
    // keeps a collision from returning the wrong index, and the + 1 keeps black distinct from an
    // empty slot.
    if (keys_[slot] == c + 1)
        return values_[slot];
    const uint8_t index = search(c);
    keys_[slot] = c + 1;
    values_[slot] = index;
    return index;
}

std::array<uint8_t, 4> colorBytes(const KitBitmap& bmp, uint32_t color)
{
    std::array<uint8_t, 4> out {};
    if (isPaletteIndexColor(color)) {
        const uint8_t index = uint8_t(color & 0xFF);
        if (bmp.bitsPerPixel <= 8) {
            // Bits beyond the depth are dropped: index 0x1F at 4 bits becomes 0x0F.
            out[0] = bmp.bitsPerPixel == 8 ? index : uint8_t(index & ((1 << bmp.bitsPerPixel) - 1));
            return out;
        }
        const RgbQuad& q = bmp.palette[index];
        // Rebuilt with red in the low byte, the layout of a plain colour value, so both kinds
        // share the code below.
        color = uint32_t(q.red) | uint32_t(q.green) << 8 | uint32_t(q.blue) << 16;
    }
    const uint8_t bgr[3] = { uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color) };
    if (bmp.bitsPerPixel <= 8) {
        const int n = 1 << bmp.bitsPerPixel;
        // The search stops at the bitmap's colour count when that is set and smaller than the
        // depth allows, so unused palette entries cannot win.
        PaletteMatcher matcher(bmp.palette, bmp.colors > 0 && bmp.colors < n ? bmp.colors : n);
        out[0] = matcher.match(bgr[0], bgr[1], bgr[2]);
    } else {
        bgrToRow(bgr, bmp.bitsPerPixel, 1, out.data());
    }
    return out;
}

} // namespace kit::detail
