/*
 * Manages the life of a bitmap record and gives bounds-checked access to its rows, pixels and
 * palette. CreateBitmap puts a record into its allocated state and FreeBitmap returns it to the
 * default one; the access calls test that state, then the coordinates, before they touch pixel
 * memory. Copies and moves replace the whole record, so pixels, palette and region travel
 * together. CombineBitmap works on bytes from 8 bpp up and on unpacked indices below that, while
 * ChangeViewPerspective relies on the transform calls to reorder pixels.
 */
#include "platform/kit/KitBitmapOps.h"

#include "platform/kit/KitPixels.h"
#include "platform/kit/KitRegion.h"
#include "platform/kit/KitTransform.h"

#include <algorithm>
#include <cstring>

namespace kit {

bool IsSupportedDepth(int bpp)
{
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

int CreateBitmap(KitBitmap& bmp, int memoryType, int32_t width, int32_t height, int bpp, const RgbQuad* palette)
{
    // This also resets the palette, so the palette argument must not point into bmp itself.
    FreeBitmap(bmp);
    if (!IsSupportedDepth(bpp))
        return ErrorBadArgument;
    // Only the no-clear bit of memoryType has an effect here; other bits are ignored.
    const int rc = detail::allocate(bmp, width, height, bpp, (memoryType & MemoryNoClear) == 0);
    if (rc != Success)
        return rc;
    if (bpp <= 8) {
        // A supplied palette must hold as many entries as the depth can index: 2, 16 or 256.
        if (palette)
            std::copy_n(palette, size_t(1) << bpp, bmp.palette);
        else
            detail::greyPalette(bmp.palette, bpp);
        bmp.colors = 1 << bpp;
    }
    return Success;
}

void FreeBitmap(KitBitmap& bmp)
{
    // Assigning a default record releases the pixel block, drops this record's hold on the region
    // and zeroes the row-access count, so freeing twice is harmless.
    bmp = KitBitmap {};
}

int CopyBitmap(KitBitmap& dst, const KitBitmap& src)
{
    if (&dst == &src)
        return Success;
    if (!src.allocated)
        return ErrorBadArgument;
    try {
        KitBitmap copy = src;
        // The nesting count belongs to whoever is accessing src, so the copy starts with none
        // open.
        copy.rowAccess = 0;
        // The member-wise copy above shares the region pointer; a new region keeps later changes
        // to one bitmap's region out of the other.
        if (src.region)
            copy.region = std::make_shared<KitRegion>(src.region->area());
        // Everything that can run out of memory happens before this step, so dst keeps its old
        // contents on failure.
        dst = std::move(copy);
    } catch (const std::bad_alloc&) {
        return ErrorNoMemory;
    }
    return Success;
}

int MoveBitmap(KitBitmap& dst, KitBitmap& src)
{
    if (&dst == &src)
        return Success;
    dst = std::move(src);
    // A move leaves plain fields such as width and allocated unchanged, so src must be reset or it
    // would claim pixels it no longer owns.
    src = KitBitmap {};
    return Success;
}

int BeginRowAccess(KitBitmap& bmp)
{
    if (!bmp.allocated)
        return ErrorBadArgument;
    ++bmp.rowAccess;
    return Success;
}

int EndRowAccess(KitBitmap& bmp)
{
    // The count stops at zero, so an unmatched end call cannot drive it negative.
    if (bmp.rowAccess > 0)
        --bmp.rowAccess;
    return Success;
}

int GetRow(const KitBitmap& bmp, uint8_t* buffer, int32_t row, size_t bytes)
{
    if (!bmp.allocated || !buffer || row < 0 || row >= bmp.height)
        return ErrorBadArgument;
    std::memcpy(buffer, bmp.row(row), std::min(bytes, size_t(bmp.bytesPerLine)));
    return Success;
}

int PutRow(KitBitmap& bmp, const uint8_t* buffer, int32_t row, size_t bytes)
{
    if (!bmp.allocated || !buffer || row < 0 || row >= bmp.height)
        return ErrorBadArgument;
    // A buffer shorter than the row replaces only its leading bytes; the rest of the row stays as
    // it was.
    std::memcpy(bmp.row(row), buffer, std::min(bytes, size_t(bmp.bytesPerLine)));
    return Success;
}

int GetPixelData(const KitBitmap& bmp, uint8_t* buffer, int32_t row, int32_t column, size_t bytes)
{
    if (!bmp.allocated || !buffer || row < 0 || row >= bmp.height || column < 0 || column >= bmp.width)
        return ErrorBadArgument;
    // Rounds down to the byte holding the pixel: column 13 at 1 bpp gives byte 1, and column 5 at
    // 4 bpp gives 20 / 8 = byte 2. The caller must pick out the bits itself.
    const size_t offset = size_t(int64_t(column) * bmp.bitsPerPixel / 8);
    std::memcpy(buffer, bmp.row(row) + offset, std::min(bytes, size_t(bmp.bytesPerLine) - offset));
    return Success;
}

uint32_t GetPixelColor(const KitBitmap& bmp, int32_t row, int32_t column)
{
    if (!bmp.allocated || row < 0 || row >= bmp.height || column < 0 || column >= bmp.width)
        return 0;
    const uint8_t* p = bmp.row(row);
    uint8_t bgr[3];
    switch (bmp.bitsPerPixel) {
    case 24:
    case 32: {
        const int n = bmp.bitsPerPixel / 8;
        std::memcpy(bgr, p + size_t(column) * n, 3);
        break;
    }
    case 16: {
        // A one-pixel stand-alone record lets the row converter decode just this pixel, keeping
        // the 16-bit expansion in one place.
        KitBitmap one;
        one.width = 1;
        one.bitsPerPixel = 16;
        detail::rowToBgr(one, p + size_t(column) * 2, bgr);
        break;
    }
    default: {
        uint8_t index = 0;
        if (bmp.bitsPerPixel == 8)
            index = p[column];
        else if (bmp.bitsPerPixel == 4)
            index = (column & 1) ? (p[column >> 1] & 0x0F) : (p[column >> 1] >> 4);
        else
            index = (p[column >> 3] >> (7 - (column & 7))) & 1;
        const RgbQuad& q = bmp.palette[index];
        bgr[0] = q.blue;
        bgr[1] = q.green;
        bgr[2] = q.red;
    }
    }
    return uint32_t(bgr[2]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[0]) << 16;
}

namespace {
// Trims a palette range to 0..255 and reports how many caller entries to pass over. For first = -2
// and count = 5 it yields skip = 2, first = 0 and count = 3, so caller entry 2 still pairs with
// palette entry 0. False means nothing is left to copy.
bool clipPaletteRange(int& first, int& count, int& skip)
{
    skip = 0;
    if (first < 0) {
        skip = -first;
        count -= skip;
        first = 0;
    }
    count = std::min(count, 256 - first);
    return count > 0;
}
} // namespace

int GetPalette(const KitBitmap& bmp, int first, int count, RgbQuad* out)
{
    int skip = 0;
    if (!bmp.allocated || !out)
        return ErrorBadArgument;
    if (clipPaletteRange(first, count, skip))
        std::copy(bmp.palette + first, bmp.palette + first + count, out + skip);
    return Success;
}

int SetPalette(KitBitmap& bmp, int first, int count, const RgbQuad* entries)
{
    int skip = 0;
    if (!bmp.allocated || !entries)
        return ErrorBadArgument;
    if (clipPaletteRange(first, count, skip))
        std::copy(entries + skip, entries + skip + count, bmp.palette + first);
    return Success;
}

int CombineBitmap(KitBitmap& dst, int32_t x, int32_t y, int32_t w, int32_t h, const KitBitmap& src, int32_t sx,
    int32_t sy, int flags)
{
    if (!dst.allocated || !src.allocated || flags != CombineCopy || dst.bitsPerPixel != src.bitsPerPixel)
        return ErrorBadArgument;
    // Clip against both bitmaps (64-bit so that hostile values cannot overflow).
    int64_t l = x, t = y, r = int64_t(x) + w, b = int64_t(y) + h;
    // These offsets turn a destination coordinate into a source one, so a single clipped rectangle
    // serves both bitmaps. With x = -3 and sx = 0, dx is 3: the left edge clips to 0 and reading
    // starts at source column 3.
    const int64_t dx = int64_t(sx) - x, dy = int64_t(sy) - y;
    l = std::max({ l, int64_t(0), -dx });
    t = std::max({ t, int64_t(0), -dy });
    r = std::min({ r, int64_t(dst.width), int64_t(src.width) - dx });
    b = std::min({ b, int64_t(dst.height), int64_t(src.height) - dy });
    if (l >= r || t >= b)
        return Success;
    const int bpp = dst.bitsPerPixel;
    if (bpp >= 8) {
        const size_t n = size_t(bpp / 8);
        // Bottom-up when copying downwards inside one bitmap, so no source row
        // is overwritten before it is read.
        const bool upwards = &dst == &src && dy < 0;
        for (int64_t i = 0; i < b - t; ++i) {
            const int64_t row = upwards ? b - 1 - i : t + i;
            std::memmove(dst.row(int32_t(row)) + size_t(l) * n, src.row(int32_t(row + dy)) + size_t(l + dx) * n,
                size_t(r - l) * n);
        }
        return Success;
    }
    std::vector<uint8_t> s(size_t(src.width)), d(size_t(dst.width));
    const bool upwards = &dst == &src && dy < 0;
    for (int64_t i = 0; i < b - t; ++i) {
        const int64_t row = upwards ? b - 1 - i : t + i;
        // Source pixels are taken out before the destination row is repacked, so overlap within
        // one row does no harm. The destination is unpacked too, because pixels outside the
        // rectangle share its bytes and must survive.
        detail::unpackRow(src.row(int32_t(row + dy)), bpp, src.width, s.data());
        detail::unpackRow(dst.row(int32_t(row)), bpp, dst.width, d.data());
        std::copy(s.begin() + (l + dx), s.begin() + (r + dx), d.begin() + l);
        detail::packRow(d.data(), bpp, dst.width, dst.row(int32_t(row)));
    }
    return Success;
}

int ChangeViewPerspective(KitBitmap& bmp, int32_t perspective)
{
    if (!bmp.allocated || perspective != TopLeft)
        return ErrorBadArgument;
    // Bottom origins need the rows flipped and right origins need them reversed; BottomRight needs
    // both.
    const int32_t from = bmp.viewPerspective;
    if (from == BottomLeft || from == BottomRight)
        Flip(bmp);
    if (from == TopRight || from == BottomRight)
        Reverse(bmp);
    bmp.viewPerspective = TopLeft;
    return Success;
}

} // namespace kit
