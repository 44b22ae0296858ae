// Line access, row copies and the pixel blocks of design files.
#include "imaging/SarvikBitmap.h"

#include "imaging/CompressedBlock.h"
#include "platform/kit/Kit.h"

#include <algorithm>
#include <cstring>
#include <new>

bool TSarvikBitmap::BeginLineAccess()
{
    return BeginLineAccessN(1);
}

// Calls nest: the first one sets up the buffers, later ones only raise the count. A nested caller
// asking for more rows than the first therefore gets no extra ones, and GetRowTo returns null for
// them.
bool TSarvikBitmap::BeginLineAccessN(int n)
{
    if (!KitHandle.allocated)
        return false;
    // Counted before the allocation, so that EndLineAccess can undo a failed start.
    ++LineAccessCount;
    if (lineBufferCount_ > 0)
        return true;
    // 11 is the length of LineBuffers; a request for 0 rows still gets one.
    n = std::clamp(n, 1, 11);
    const size_t line = size_t(KitHandle.bytesPerLine);
    try {
        lineBufferMemory_.assign(line * size_t(n), 0);
    } catch (const std::bad_alloc&) {
        // lineBufferCount_ is still 0 here, so this lowers the count without ending a row access
        // that was not begun.
        EndLineAccess();
        return false;
    }
    lineBufferCount_ = n;
    for (int i = 0; i < n; ++i)
        LineBuffers[i] = lineBufferMemory_.data() + line * size_t(i);
    if (kit::BeginRowAccess(KitHandle) != kit::Success) {
        EndLineAccess();
        return false;
    }
    return true;
}

// Must be called once for each successful begin. Only the last call releases the buffers, after
// which row pointers handed out earlier are invalid; surplus calls do nothing.
void TSarvikBitmap::EndLineAccess()
{
    if (LineAccessCount <= 0)
        return;
    if (--LineAccessCount > 0)
        return;
    if (lineBufferCount_ > 0)
        kit::EndRowAccess(KitHandle);
    lineBufferMemory_ = {};
    lineBufferCount_ = 0;
    std::fill(std::begin(LineBuffers), std::end(LineBuffers), nullptr);
}

bool TSarvikBitmap::endLineAccessFully()
{
    const bool wasOpen = LineAccessCount > 0;
    while (LineAccessCount > 0)
        EndLineAccess();
    return wasOpen;
}

// Keeps the number of buffers and the nesting count but takes the new row length. Two buffers go
// from 600 to 800 bytes when a row grows from 300 to 400.
void TSarvikBitmap::refitLineBuffers()
{
    if (lineBufferCount_ == 0)
        return;
    const size_t line = size_t(KitHandle.bytesPerLine);
    // The buffer count is unchanged, so equal totals mean equal row lengths, and the pointers and
    // their contents can stay.
    if (lineBufferMemory_.size() == line * size_t(lineBufferCount_))
        return;
    try {
        lineBufferMemory_.assign(line * size_t(lineBufferCount_), 0);
    } catch (const std::bad_alloc&) {
        // Without buffers line access cannot go on, so all nested levels are closed and GetRow
        // returns null from then on.
        endLineAccessFully();
        return;
    }
    // The memory may have moved; pointers that callers took from GetRow before this must not be
    // used again.
    for (int i = 0; i < lineBufferCount_; ++i)
        LineBuffers[i] = lineBufferMemory_.data() + line * size_t(i);
}

// Copies row y into buffer n, so several rows can be held side by side. Editing the buffer does
// not alter the bitmap, and the next call with the same n overwrites it.
uint8_t* TSarvikBitmap::GetRowTo(int32_t y, int n)
{
    if (n < 0 || n >= lineBufferCount_)
        return nullptr;
    kit::GetRow(KitHandle, LineBuffers[n], y, size_t(KitHandle.bytesPerLine));
    return LineBuffers[n];
}

uint8_t* TSarvikBitmap::GetRow(int32_t y)
{
    return GetRowTo(y, 0);
}

// Writes buffer 0 only, the one GetRow fills; rows fetched into other buffers cannot be stored
// this way.
void TSarvikBitmap::PutRow(int32_t y)
{
    if (lineBufferCount_ > 0)
        kit::PutRow(KitHandle, LineBuffers[0], y, size_t(KitHandle.bytesPerLine));
}

bool TSarvikBitmap::GetRows(uint8_t* buffer, int32_t stride, bool bottomUp)
{
    if (!KitHandle.allocated || !buffer || stride <= 0)
        return false;
    // A stride longer than a row leaves the extra bytes of the caller's buffer untouched; a
    // shorter one cuts the row off.
    const size_t n = std::min(size_t(stride), size_t(KitHandle.bytesPerLine));
    kit::BeginRowAccess(KitHandle);
    for (int32_t y = 0; y < Height; ++y) {
        // With 10 rows and bottomUp set, row 0 goes to place 9 of the buffer and row 9 to place 0.
        const int32_t at = bottomUp ? Height - 1 - y : y;
        kit::GetRow(KitHandle, buffer + size_t(at) * size_t(stride), y, n);
    }
    kit::EndRowAccess(KitHandle);
    return true;
}

bool TSarvikBitmap::PutRows(const uint8_t* buffer, int32_t stride, bool bottomUp)
{
    if (!KitHandle.allocated || !buffer || stride <= 0)
        return false;
    // With a stride shorter than a row, only that many leading bytes are offered for each row.
    const size_t n = std::min(size_t(stride), size_t(KitHandle.bytesPerLine));
    kit::BeginRowAccess(KitHandle);
    for (int32_t y = 0; y < Height; ++y) {
        const int32_t at = bottomUp ? Height - 1 - y : y;
        kit::PutRow(KitHandle, buffer + size_t(at) * size_t(stride), y, n);
    }
    kit::EndRowAccess(KitHandle);
    return true;
}

namespace {

// Bits [left, right) of a 1-bit row, moved to start at bit 7 of out[0].
void repackBits(const uint8_t* row, size_t rowBytes, int32_t left, int32_t right, uint8_t* out)
{
    const int32_t count = right - left;
    const size_t bytes = size_t((count + 7) / 8);
    // For bits 3 to 12 count is 10, so two bytes come out. The shift is 3: out[0] joins the low
    // five bits of row[0] with the top three of row[1].
    const int shift = left & 7;
    const size_t first = size_t(left >> 3);
    for (size_t j = 0; j < bytes; ++j) {
        const unsigned hi = row[first + j];
        // Past the end of the row zeros are shifted in, so the last column can be reached without
        // reading beyond it.
        const unsigned lo = first + j + 1 < rowBytes ? row[first + j + 1] : 0;
        out[j] = uint8_t(shift ? (hi << shift | lo >> (8 - shift)) : hi);
    }
    // Clears the bits after the last wanted one: with a count of 10 the second byte is masked with
    // 0xC0 and keeps two.
    if (count & 7)
        out[bytes - 1] &= uint8_t(0xFF << (8 - (count & 7)));
}

} // namespace

bool TSarvikBitmap::GetRect(uint8_t* buffer, int32_t stride, int32_t left, int32_t top, int32_t right,
    int32_t bottom)
{
    // The rectangle must lie inside the bitmap: a caller's buffer is sized for it.
    if (!KitHandle.allocated || !buffer || left < 0 || top < 0 || right > Width || bottom > Height || left >= right
        || top >= bottom)
        return false;
    const int bpp = BitsPerPixel;
    // Rounds up to whole bytes: 5 pixels of 4 bits are 20 bits, hence 3 bytes. The product is
    // taken in 64 bits so that it cannot overflow.
    const size_t rowBytes = size_t((int64_t(right - left) * bpp + 7) / 8);
    if (stride <= 0 || size_t(stride) < rowBytes)
        return false;
    std::vector<uint8_t> indices;
    if (bpp == 4)
        indices.resize(size_t(Width));
    kit::BeginRowAccess(KitHandle);
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* row = KitHandle.row(y);
        uint8_t* out = buffer + size_t(y - top) * size_t(stride);
        if (bpp == 1) {
            repackBits(row, size_t(KitHandle.bytesPerLine), left, right, out);
        } else if (bpp == 4) {
            // Unpacks the row to one index per byte, even columns from the high half. This lets a
            // rectangle start at an odd column without shifting.
            for (int32_t x = 0; x < Width; ++x)
                indices[size_t(x)] = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
            // The halves are ORed in below, so old contents of the buffer must be cleared first.
            std::memset(out, 0, rowBytes);
            for (int32_t x = left; x < right; ++x)
                out[(x - left) >> 1] |= ((x - left) & 1) ? indices[size_t(x)] : uint8_t(indices[size_t(x)] << 4);
        } else {
            std::memcpy(out, row + size_t(left) * size_t(bpp / 8), rowBytes);
        }
    }
    kit::EndRowAccess(KitHandle);
    return true;
}

// Returns the palette index for 8 bits, not a colour; outside the bitmap the result is 0, which is
// also a valid pixel.
uint32_t TSarvikBitmap::GetPixel(int32_t x, int32_t y)
{
    if (!KitHandle.allocated || x < 0 || y < 0 || x >= Width || y >= Height)
        return 0;
    const uint8_t* row = KitHandle.row(y);
    switch (BitsPerPixel) {
    case 8:
        return row[x];
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        // Swaps the first and third byte: 10 20 30 in memory (hex) gives 0x102030, with the third
        // byte lowest.
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    }
    case 32: {
        const uint8_t* p = row + size_t(x) * 4;
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
    }
    default:
        return kit::GetPixelColor(KitHandle, y, x);
    }
}

// Fills the pixels that exist, so the bitmap must already be created in the size and depth of the
// stored block.
bool TSarvikBitmap::LoadPixels(QIODevice& file, uint8_t mode)
{
    if (!KitHandle.allocated)
        return false;
    return ReadCompressedBlock(file, KitHandle.pixels.data(), KitHandle.pixels.size(), mode);
}

bool TSarvikBitmap::SavePixels(QIODevice& file, uint8_t mode)
{
    if (!KitHandle.allocated)
        return false;
    return WriteCompressedBlock(file, KitHandle.pixels.data(), KitHandle.pixels.size(), mode);
}

bool TSarvikBitmap::SaveRectPixels(QIODevice& file, uint8_t mode, int32_t left, int32_t top, int32_t right,
    int32_t bottom)
{
    if (!KitHandle.allocated || left < 0 || top < 0 || right > Width || bottom > Height || left >= right
        || top >= bottom)
        return false;
    // Rows are as long as those of a bitmap of the rectangle's own width, so the block can be read
    // back by LoadPixels into such a bitmap.
    const int32_t stride = kit::bytesPerLineFor(right - left, BitsPerPixel);
    std::vector<uint8_t> block;
    try {
        // Zeroed because GetRect writes no padding bytes, and these go into the file too.
        block.assign(size_t(stride) * size_t(bottom - top), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return GetRect(block.data(), stride, left, top, right, bottom)
        && WriteCompressedBlock(file, block.data(), block.size(), mode);
}
