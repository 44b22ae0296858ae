/*
 * Walks the selected part of an image row by row, telling which pixels may be changed, erasing
 * them and blending samples. Begin opens line access to the image, the optional second bitmap and
 * the work-area mask, and must succeed before a row is read; End releases them. SetRow or
 * SetRowSpan sets Row, SecondRow and MaskRow, on which the tests and erasures work, and WriteRow
 * hands the row back to the bitmaps. Sampling goes through ColumnPixel instead, which after
 * BeginWithColumn keeps recently read blocks in a VerticalBuffer.
 */
#include "imaging/WAItr.h"

#include "imaging/MaskRowBits.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// ---- column cache ----------------------------------------------------------

VerticalBuffer::VerticalBuffer(int32_t rows, int32_t bitsPerPixel) : BitsPerPixel(bitsPerPixel)
{
    if (rows <= 0 || blockBytes() <= 0)
        return;
    try {
        memory_.assign(size_t(rows) * size_t(blockBytes()), 0);
        blockIndex_.assign(size_t(rows), -1);
    } catch (const std::bad_alloc&) {
        // The second assign can fail after the first has succeeded, so both are cleared: Has and
        // Store test only memory_ for emptiness before they use blockIndex_.
        memory_.clear();
        blockIndex_.clear();
    }
}

bool VerticalBuffer::Has(int32_t x, int32_t y) const
{
    return !memory_.empty() && y >= 0 && y < int32_t(blockIndex_.size()) && blockIndex_[size_t(y)] == x / BlockPixels;
}

// Here x is the offset within the block, 0 to 63, while Has takes the walk column. Call it only
// after Has has confirmed the block.
uint8_t* VerticalBuffer::Get(int32_t x, int32_t y)
{
    return memory_.data() + size_t(y) * size_t(blockBytes()) + size_t(x) * size_t(BitsPerPixel / 8);
}

void VerticalBuffer::Store(const uint8_t* source, int32_t x, int32_t y, int32_t count)
{
    if (memory_.empty() || y < 0 || y >= int32_t(blockIndex_.size()) || count <= 0)
        return;
    // A row's slot holds one block, so a larger count would spill into the next row's slot.
    count = std::min(count, BlockPixels);
    const size_t pixel = size_t(BitsPerPixel / 8);
    uint8_t* block = memory_.data() + size_t(y) * size_t(blockBytes());
    std::memcpy(block, source, size_t(count) * pixel);
    for (int32_t i = count; i < BlockPixels; ++i)
        std::memcpy(block + size_t(i) * pixel, block + size_t(count - 1) * pixel, pixel);
    blockIndex_[size_t(y)] = x / BlockPixels;
}

// ---- common ----------------------------------------------------------------

WAItr::WAItr(TUnionBitmap* image, TUnionBitmap* second, TWalkArea& walk, const VQWorkArea* workArea)
    : Image(image), Second(second), WorkArea(workArea), Walk(walk), HasSecond(second ? 1 : 0)
{
}

WAItr::~WAItr()
{
    End();
}

// begun_ records how far the opening got, so that a failure part way lets End release just what
// was opened. Stage 2 is reached without a second bitmap too, which is why End tests Second again.
bool WAItr::Begin()
{
    if (!Image || !Image->BeginLineAccess())
        return false;
    begun_ = 1;
    if (Second && !Second->BeginLineAccess()) {
        End();
        return false;
    }
    begun_ = 2;
    if (!WorkArea || !WorkArea->Mask || !WorkArea->Mask->BeginLineAccess()) {
        End();
        return false;
    }
    begun_ = 3;
    return true;
}

// Releases in the reverse order of Begin. Resetting begun_ makes a repeated call harmless, such as
// the destructor's after an explicit End.
void WAItr::End()
{
    if (begun_ >= 3)
        WorkArea->Mask->EndLineAccess();
    if (begun_ >= 2 && Second)
        Second->EndLineAccess();
    if (begun_ >= 1)
        Image->EndLineAccess();
    begun_ = 0;
}

bool WAItr::BeginWithColumn(int32_t rows)
{
    // Without an image the depth is 0 and the cache stays empty; Begin then returns false.
    Column = std::make_unique<VerticalBuffer>(rows, Image ? Image->BitsPerPixel : 0);
    return Begin();
}

void WAItr::EndWithColumn()
{
    Column.reset();
    End();
}

uint8_t* WAItr::readRow(int32_t y, int32_t x, int32_t length)
{
    const int32_t imageY = Walk.Top + y;
    uint8_t* buffer = Image->ReadLineSpan(imageY, Walk.Left + x, length);
    SecondRow = Second ? Second->ReadLineSpan(imageY, Walk.Left + x, length) : nullptr;
    MaskRow = nullptr;
    TSarvikBitmap* mask = WorkArea->Mask.get();
    // With the walk's top at 50, the bounds' top at 40 and no offset, walk row 3 is image row 53
    // and mask row 13. A row outside the mask leaves MaskRow null, which maskColumn turns into -1.
    const int32_t maskY = imageY - (WorkArea->Bounds.top() + MaskOffset.y());
    // The mask is only read: its rows are taken where they lie.
    if (mask && HasPixels(*mask) && maskY >= 0 && maskY < mask->KitHandle.height)
        MaskRow = mask->KitHandle.row(maskY);
    return buffer;
}

void WAItr::SetRow(int32_t y)
{
    SetRowSpan(y, 0, Walk.Width);
}

void WAItr::WriteRow(int32_t y)
{
    if (!Row)
        return;
    // The walk's full width is written, whatever span was last read.
    Image->WriteLineSpan(Walk.Top + y, Walk.Left, Walk.Width);
    if (Second)
        Second->WriteLineSpan(Walk.Top + y, Walk.Left, Walk.Width);
}

int32_t WAItr::maskColumn(int32_t x) const
{
    if (!MaskRow)
        return -1;
    const int32_t m = Walk.Left + x - (WorkArea->Bounds.left() + MaskOffset.x());
    return m >= 0 && m < WorkArea->Mask->Width ? m : -1;
}

bool WAItr::selects(int32_t x) const
{
    return WorkArea->SelectsAt(MaskRow, maskColumn(x));
}

int32_t WAItr::InsideSpan(int32_t x, int32_t count, uint8_t* inside)
{
    if (count <= 0)
        return 0;
    // Unlike maskColumn, this column is not clipped: it may be negative or the span may run past
    // the mask, and SelectsSpan is given it as it is.
    const int32_t m = Walk.Left + x - (WorkArea->Bounds.left() + MaskOffset.x());
    int32_t hits = WorkArea->SelectsSpan(MaskRow, m, count, inside);
    if (hits && SecondRow) {
        // keepPainted only clears flags, so the earlier count may be too high and is taken again
        // from the 0 and 1 bytes.
        keepPainted(x, count, inside);
        hits = 0;
        for (int32_t i = 0; i < count; ++i)
            hits += inside[i];
    }
    return hits;
}

bool WAItr::SpanWhollyInside(int32_t x, int32_t count) const
{
    if (!MaskRow || Second || count <= 0 || !WorkArea->MaskIsWholeRect())
        return false;
    const int32_t m = Walk.Left + x - (WorkArea->Bounds.left() + MaskOffset.x());
    // On a mask 100 wide, a span of 10 from column 90 passes and one of 11 does not.
    return m >= 0 && m + count <= WorkArea->Mask->Width;
}

// Takes the cheapest way that fits: one run without flags for a wholly selected span, one run when
// all flags are set, otherwise a run for each stretch of set flags.
int32_t WAItr::EraseInside(int32_t x, int32_t count)
{
    if (count <= 0)
        return 0;
    if (SpanWhollyInside(x, count)) {
        eraseRun(x, count);
        return count;
    }
    flags_.resize(size_t(count));
    const int32_t hits = InsideSpan(x, count, flags_.data());
    if (hits == count) {
        eraseRun(x, count);
        return hits;
    }
    const uint8_t* f = flags_.data();
    for (int32_t i = 0; i < count && hits;) {
        // Searching for the value 1 relies on flags being exactly 0 or 1. Flags 0 1 1 0 1 give a
        // run of 2 from x + 1 and a run of 1 from x + 4.
        const uint8_t* start = static_cast<const uint8_t*>(std::memchr(f + i, 1, size_t(count - i)));
        if (!start)
            break;
        const int32_t a = int32_t(start - f);
        const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(start, 0, size_t(count - a)));
        const int32_t b = stop ? int32_t(stop - f) : count;
        eraseRun(x + a, b - a);
        i = b;
    }
    return hits;
}

// ---- 8-bit -----------------------------------------------------------------

void WAItr_8::SetRowSpan(int32_t y, int32_t x, int32_t length)
{
    uint8_t* buffer = readRow(y, x, length);
    // The line buffer starts at image column 0, so adding the walk's left lets walk x index it
    // directly. A failed read must stay null for RowRead to notice it.
    Row = buffer ? buffer + Walk.Left : nullptr;
    if (SecondRow)
        SecondRow += Walk.Left;
}

bool WAItr_8::Inside(int32_t x)
{
    return selects(x) && (!SecondRow || SecondRow[x] == 0);
}

void WAItr_8::keepPainted(int32_t x, int32_t count, uint8_t* inside)
{
    const uint8_t* second = SecondRow + x;
    for (int32_t i = 0; i < count; ++i)
        inside[i] &= uint8_t(second[i] == 0);
}

uint8_t* WAItr_8::PixelAddress(int32_t x)
{
    return Row + x;
}

void WAItr_8::Erase(int32_t x)
{
    eraseRun(x, 1);
}

// Index 1 is the background and 255 marks the second bitmap's pixel empty, so with a second bitmap
// an erased pixel is no longer inside.
void WAItr_8::eraseRun(int32_t x, int32_t count)
{
    std::memset(Row + x, 1, size_t(count));
    if (SecondRow)
        std::memset(SecondRow + x, 255, size_t(count));
}

bool WAItr_8::IsNotBackground(int32_t x)
{
    // Indices 0 and 1 both count as background here.
    return Row[x] > 1;
}

// ---- 24-bit ----------------------------------------------------------------

void WAItr_24::SetRowSpan(int32_t y, int32_t x, int32_t length)
{
    // Row and SecondRow stay at image column 0, because a 1-bit row cannot be moved to an
    // arbitrary pixel by a byte pointer. Walk.Left is added at each access instead.
    Row = readRow(y, x, length);
}

bool WAItr_24::Inside(int32_t x)
{
    return selects(x) && (!SecondRow || !MaskBitSet(SecondRow, Walk.Left + x));
}

void WAItr_24::keepPainted(int32_t x, int32_t count, uint8_t* inside)
{
    const int32_t s = Walk.Left + x;
    for (int32_t i = 0; i < count; ++i)
        inside[i] &= uint8_t(!MaskBitSet(SecondRow, s + i));
}

uint8_t* WAItr_24::PixelAddress(int32_t x)
{
    return Row + 3 * (Walk.Left + x);
}

void WAItr_24::Erase(int32_t x)
{
    eraseRun(x, 1);
}

void WAItr_24::eraseRun(int32_t x, int32_t count)
{
    // The colour's high byte goes first in memory: 0x112233 is stored as 0x11, 0x22, 0x33.
    // IsNotBackground packs pixels the same way, and the two must agree.
    const uint8_t b0 = uint8_t(BackgroundColor >> 16), b1 = uint8_t(BackgroundColor >> 8),
                  b2 = uint8_t(BackgroundColor);
    uint8_t* p = PixelAddress(x);
    for (int32_t i = 0; i < count; ++i, p += 3) {
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
    }
    if (SecondRow)
        SetMaskBits(SecondRow, Walk.Left + x, Walk.Left + x + count);
}

bool WAItr_24::IsNotBackground(int32_t x)
{
    const uint8_t* p = PixelAddress(x);
    // LastColor keeps the packed pixel for the caller. Its top byte is 0, so a BackgroundColor
    // with any top bits set would never match.
    LastColor = (int32_t(p[0]) << 16) | (int32_t(p[1]) << 8) | p[2];
    return LastColor != BackgroundColor;
}

void WAItr_24::SetBackground(int32_t color)
{
    BackgroundColor = color;
}

// Column 70 lies in the block starting at 64. With the walk's left at 10 and an image 100 wide,
// that block has only 26 pixels to read. A row beyond the cache is not stored, but its pixel is
// still returned from the line buffer.
uint8_t* WAItr_24::ColumnPixel(int32_t x, int32_t y)
{
    constexpr int32_t Block = VerticalBuffer::BlockPixels;
    if (Column && Column->Has(x, y))
        return Column->Get(x % Block, y);
    const int32_t start = x - x % Block;
    // The block ends at the image's right edge, wherever the walk starts.
    const int32_t count = std::min(Block, Image->Width - (Walk.Left + start));
    uint8_t* buffer = Image->ReadLineSpan(Walk.Top + y, Walk.Left + start, count);
    if (Column)
        Column->Store(buffer + 3 * (Walk.Left + start), start, y, count);
    return buffer + 3 * (Walk.Left + x);
}

void WAItr_24::Sample(int32_t x, int32_t y, double fractionX, double fractionY, uint8_t* out)
{
    // The limit is the image's edge, not the walk's, so a neighbour may lie outside the walk.
    const int32_t x1 = Walk.Left + x + 1 >= Image->Width ? x : x + 1;
    const int32_t y1 = Walk.Top + y + 1 >= Image->Height ? y : y + 1;
    // The pixels are copied at once because a returned pointer may lie in the cache: fetching
    // column 64 replaces the block that held column 63 of the same row.
    std::memcpy(SamplePixels[0], ColumnPixel(x, y), 3);
    std::memcpy(SamplePixels[1], ColumnPixel(x, y1), 3);
    std::memcpy(SamplePixels[2], ColumnPixel(x1, y), 3);
    std::memcpy(SamplePixels[3], ColumnPixel(x1, y1), 3);
    BilinearBlend(SamplePixels[0], SamplePixels[2], SamplePixels[1], SamplePixels[3], fractionX, fractionY, out);
}

void BilinearBlend(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, double fx,
    double fy, uint8_t* out)
{
    for (int i = 0; i < 3; ++i) {
        // With p00 = 10, p10 = 20, p01 = 30, p11 = 40, fx = 0.25 and fy = 0.5, the rows give 12.5
        // and 32.5, cut to 12 and 32, and the result is 22.
        const uint8_t top = uint8_t(std::trunc(fx * (p10[i] - p00[i]) + p00[i]));
        const uint8_t bottom = uint8_t(std::trunc(fx * (p11[i] - p01[i]) + p01[i]));
        out[i] = uint8_t(std::floor(fy * (bottom - top) + top));
    }
}
