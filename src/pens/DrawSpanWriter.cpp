#include "pens/DrawSpanWriter.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
#include "imaging/MaskRowBits.h"
#include "platform/kit/KitBitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>

bool DrawCanvas::EightBit() const
{
    return Image && Image->BitsPerPixel == 8;
}

void SetBitRun(uint8_t* row, int32_t from, int32_t to, bool set)
{
    if (from > to)
        return;
    const int32_t firstByte = from >> 3;
    const int32_t lastByte = to >> 3;
    const uint8_t head = uint8_t(0xFFu >> (from & 7));
    const uint8_t tail = uint8_t(0xFFu << (7 - (to & 7)));
    if (firstByte == lastByte) {
        const uint8_t bits = head & tail;
        row[firstByte] = set ? uint8_t(row[firstByte] | bits) : uint8_t(row[firstByte] & ~bits);
        return;
    }
    row[firstByte] = set ? uint8_t(row[firstByte] | head) : uint8_t(row[firstByte] & ~head);
    if (lastByte - firstByte > 1)
        std::memset(row + firstByte + 1, set ? 0xFF : 0x00, size_t(lastByte - firstByte - 1));
    row[lastByte] = set ? uint8_t(row[lastByte] | tail) : uint8_t(row[lastByte] & ~tail);
}

namespace {

bool fits(const TUnionBitmap* mask, const TUnionBitmap& image, uint16_t bpp)
{
    return mask->Width == image.Width && mask->Height == image.Height && mask->BitsPerPixel == bpp;
}

// Sets n bytes to value. Spans are mostly a few dozen pixels, where a call
// to memset costs more than the stores: up to 32 bytes are written with a
// few overlapping word stores.
inline void fillBytes(uint8_t* p, uint8_t value, size_t n)
{
    const uint64_t word = value * 0x0101010101010101ull;
    if (n >= 8 && n <= 32) {
        // Four word stores cover [0, 16) and [n - 16, n), or [0, 8) and
        // [n - 8, n) for up to 16 bytes.
        const bool longer = n > 16;
        std::memcpy(p, &word, 8);
        std::memcpy(p + n - 8, &word, 8);
        std::memcpy(p + (longer ? 8 : 0), &word, 8);
        std::memcpy(p + (longer ? n - 16 : 0), &word, 8);
    } else if (n > 32) {
        std::memset(p, value, n);
    } else if (n >= 4) {
        std::memcpy(p, &word, 4);
        std::memcpy(p + n - 4, &word, 4);
    } else {
        for (size_t i = 0; i < n; ++i)
            p[i] = value;
    }
}

// Calls fill(row, from, to) with tile-relative columns for every part of the
// spans in row y, tile by tile, left to right. Each tile a span reaches is
// taken as a line write takes it: brought in, captured into the open undo
// step before its first change, marked changed. Spans less than a tile apart
// leave no tile between them untouched, so these are the tiles a line write
// of the row would write back.
template <typename Fill>
void fillInTiles(DrawSpanWriter::TakenTiles& tiles, int32_t y, const DrawSpan* spans, size_t count, Fill fill)
{
    TUnionBitmap& bitmap = tiles.Bitmap();
    const int32_t rowStart = std::min(tiles.TileOf(y), bitmap.TileRows - 1) * bitmap.TileColumns;
    const TileRect* rects = bitmap.TileRects[0].data() + rowStart;
    int32_t column = 0;
    int32_t tileLeft = 0;
    int32_t tileRight = std::numeric_limits<int32_t>::min();
    uint8_t* row = nullptr;
    const auto enter = [&](int32_t c) {
        column = c;
        const TileRect& rect = rects[c];
        tileLeft = rect.left;
        tileRight = rect.right;
        kit::KitBitmap* pixels = tiles.Take(rowStart + c);
        row = pixels && y - rect.top < pixels->height ? pixels->row(y - rect.top) : nullptr;
    };
    for (size_t i = 0; i < count; ++i) {
        int32_t left = spans[i].Left;
        const int32_t right = spans[i].Right;
        if (left >= tileRight)
            enter(std::min(tiles.TileOf(left), bitmap.TileColumns - 1));
        while (right >= tileRight) {
            if (row)
                fill(row, left - tileLeft, tileRight - 1 - tileLeft);
            left = tileRight;
            enter(column + 1);
        }
        if (row)
            fill(row, left - tileLeft, right - tileLeft);
    }
}

} // namespace

DrawSpanWriter::DrawSpanWriter(const DrawCanvas& canvas, const DrawPen& pen) : canvas_(canvas), pen_(pen)
{
    const bool eight = canvas_.EightBit();
    if (pen_.MaskPen)
        rule_ = eight ? Rule::MaskPen8 : (pen_.DeleteChecked ? Rule::MaskPenClear1 : Rule::MaskPenSet1);
    else
        rule_ = eight ? Rule::Color8 : Rule::Color24;
    index_ = uint8_t(pen_.Color);
    bgr_[0] = uint8_t(pen_.Color >> 16);
    bgr_[1] = uint8_t(pen_.Color >> 8);
    bgr_[2] = uint8_t(pen_.Color);
    if (eight && canvas_.Protect && canvas_.Palette)
        for (int i = 0; i < 256; ++i)
            protected_[size_t(i)] = canvas_.Palette->GetColorData(i).GetProtect() ? 1 : 0;
    // The mask pen and a colour the mask area and protection leave
    // everywhere write every covered pixel: straight into the tiles. The
    // rest read the pixels they test through the line.
    const bool maskArea = canvas_.MaskArea && canvas_.ViewMask;
    const bool protect = eight && canvas_.Protect && canvas_.Palette;
    inPlace_ = pen_.MaskPen || !(maskArea || protect);
}

DrawSpanWriter::~DrawSpanWriter()
{
    End();
}

TMessageCode DrawSpanWriter::Begin()
{
    End();
    TUnionBitmap* image = canvas_.Image;
    if (!image || (image->BitsPerPixel != 8 && image->BitsPerPixel != 24))
        return ErrNoMemory;
    const uint16_t maskBpp = image->BitsPerPixel == 8 ? 8 : 1;
    TUnionBitmap* wanted[3] {};
    int count = 0;
    if (pen_.MaskPen) {
        if (!canvas_.ViewMask || !fits(canvas_.ViewMask, *image, maskBpp))
            return ErrNoMemory;
        wanted[count++] = canvas_.ViewMask;
    } else {
        wanted[count++] = image;
        if (canvas_.LayerMask) {
            if (!fits(canvas_.LayerMask, *image, maskBpp))
                return ErrNoMemory;
            wanted[count++] = canvas_.LayerMask;
        }
        if (canvas_.MaskArea && canvas_.ViewMask) {
            if (!fits(canvas_.ViewMask, *image, maskBpp))
                return ErrNoMemory;
            wanted[count++] = canvas_.ViewMask;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (!wanted[i]->BeginLineAccess()) {
            End();
            return ErrNoMemory;
        }
        held_[heldCount_++] = wanted[i];
    }
    image_.Reset(pen_.MaskPen ? canvas_.ViewMask : canvas_.Image);
    layerMask_.Reset(pen_.MaskPen ? nullptr : canvas_.LayerMask);
    viewMask_.Reset(!pen_.MaskPen && canvas_.MaskArea ? canvas_.ViewMask : nullptr);
    return 0;
}

void DrawSpanWriter::End()
{
    while (heldCount_ > 0)
        held_[--heldCount_]->EndLineAccess();
}

void DrawSpanWriter::WriteRow(int32_t y, const DrawSpan* spans, size_t count)
{
    if (count == 0 || heldCount_ == 0)
        return;
    if (inPlace_) {
        writeInPlace(y, spans, count);
        return;
    }
    // Spans a tile or more apart are read and written back apart: a row is
    // copied and captured only where it is written.
    const int32_t gap = std::max(canvas_.Image->GetTileWidth(), 1);
    size_t first = 0;
    for (size_t i = 1; i <= count; ++i) {
        if (i < count && int64_t(spans[i].Left) - spans[i - 1].Right <= gap)
            continue;
        writeGroup(y, spans + first, i - first);
        first = i;
    }
}

void DrawSpanWriter::writeGroup(int32_t y, const DrawSpan* spans, size_t count)
{
    if (rule_ == Rule::Color8)
        writeTested<true>(y, spans, count);
    else
        writeTested<false>(y, spans, count);
}

void DrawSpanWriter::writeInPlace(int32_t y, const DrawSpan* spans, size_t count)
{
    switch (rule_) {
    case Rule::MaskPen8:
        writeMaskPen8(y, spans, count);
        break;
    case Rule::MaskPenClear1:
    case Rule::MaskPenSet1:
        writeMaskPen1(y, spans, count);
        break;
    case Rule::Color8:
        writeColor8Plain(y, spans, count);
        break;
    case Rule::Color24:
        writeColor24Plain(y, spans, count);
        break;
    }
}

void DrawSpanWriter::writeMaskPen8(int32_t y, const DrawSpan* spans, size_t count)
{
    const uint8_t value = canvas_.MaskValue;
    fillInTiles(image_, y, spans, count,
        [value](uint8_t* row, int32_t from, int32_t to) { fillBytes(row + from, value, size_t(to - from + 1)); });
}

void DrawSpanWriter::writeMaskPen1(int32_t y, const DrawSpan* spans, size_t count)
{
    const bool set = rule_ == Rule::MaskPenSet1;
    fillInTiles(image_, y, spans, count,
        [set](uint8_t* row, int32_t from, int32_t to) { SetBitRun(row, from, to, set); });
}

// Every covered pixel is written: the layer's mask first, then the image, in
// place.
void DrawSpanWriter::writeColor8Plain(int32_t y, const DrawSpan* spans, size_t count)
{
    if (canvas_.LayerMask)
        fillInTiles(layerMask_, y, spans, count,
            [](uint8_t* row, int32_t from, int32_t to) { fillBytes(row + from, 0, size_t(to - from + 1)); });
    const uint8_t index = index_;
    fillInTiles(image_, y, spans, count,
        [index](uint8_t* row, int32_t from, int32_t to) { fillBytes(row + from, index, size_t(to - from + 1)); });
}

void DrawSpanWriter::writeColor24Plain(int32_t y, const DrawSpan* spans, size_t count)
{
    if (canvas_.LayerMask)
        fillInTiles(layerMask_, y, spans, count,
            [](uint8_t* row, int32_t from, int32_t to) { SetBitRun(row, from, to, false); });
    const uint8_t b = bgr_[0], g = bgr_[1], r = bgr_[2];
    fillInTiles(image_, y, spans, count, [b, g, r](uint8_t* row, int32_t from, int32_t to) {
        for (uint8_t* p = row + size_t(from) * 3; p <= row + size_t(to) * 3; p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    });
}

bool DrawSpanWriter::open8(int32_t y, int32_t x)
{
    int32_t left = 0, right = 0;
    if (viewMask_) {
        const uint8_t* view = viewMask_.RowToRead(x, y, left, right);
        if (!view || view[x - left] != 0)
            return false;
    }
    if (canvas_.Protect && canvas_.Palette) {
        const uint8_t* image = image_.RowToRead(x, y, left, right);
        if (!image || protected_[image[x - left]])
            return false;
    }
    return true;
}

bool DrawSpanWriter::open24(int32_t y, int32_t x)
{
    if (!viewMask_)
        return true;
    int32_t left = 0, right = 0;
    const uint8_t* view = viewMask_.RowToRead(x, y, left, right);
    return view && !MaskBitSet(view, x - left);
}

template <bool Eight>
bool DrawSpanWriter::writtenRange(int32_t y, const DrawSpan* spans, size_t count, int32_t& first, int32_t& last)
{
    first = last = -1;
    for (size_t i = 0; i < count && first < 0; ++i)
        for (int32_t x = spans[i].Left; x <= spans[i].Right; ++x)
            if (Eight ? open8(y, x) : open24(y, x)) {
                first = x;
                break;
            }
    for (size_t i = count; i-- > 0 && last < 0;)
        for (int32_t x = spans[i].Right; x >= spans[i].Left; --x)
            if (Eight ? open8(y, x) : open24(y, x)) {
                last = x;
                break;
            }
    return first >= 0;
}

// The tiles from the first to the last written pixel are taken, the layer's
// mask before the image, whether or not a pixel of a tile changes, as the
// row's write-back from the first to the last written pixel took them.
template <bool Eight>
void DrawSpanWriter::writeTested(int32_t y, const DrawSpan* spans, size_t count)
{
    int32_t first = 0, last = 0;
    if (!writtenRange<Eight>(y, spans, count, first, last))
        return;
    size_t s = 0;
    for (int32_t at = first; at <= last;) {
        int32_t left = 0, right = 0;
        uint8_t* layer = canvas_.LayerMask ? layerMask_.RowToWrite(at, y, left, right) : nullptr;
        uint8_t* image = image_.RowToWrite(at, y, left, right);
        int32_t viewLeft = 0, viewRight = 0;
        const uint8_t* view = viewMask_ ? viewMask_.RowToRead(at, y, viewLeft, viewRight) : nullptr;
        const int32_t end = std::min(right - 1, last);
        if (!image || (canvas_.LayerMask && !layer) || (viewMask_ && !view)) {
            at = end + 1;
            continue;
        }
        while (s < count && spans[s].Right < at)
            ++s;
        for (size_t k = s; k < count && spans[k].Left <= end; ++k) {
            const int32_t from = std::max(spans[k].Left, at) - left;
            const int32_t to = std::min(spans[k].Right, end) - left;
            for (int32_t i = from; i <= to; ++i) {
                if constexpr (Eight) {
                    if ((view && view[i] != 0) || (canvas_.Protect && canvas_.Palette && protected_[image[i]]))
                        continue;
                    image[i] = index_;
                    if (layer)
                        layer[i] = 0;
                } else {
                    if (view && MaskBitSet(view, i))
                        continue;
                    uint8_t* p = image + size_t(i) * 3;
                    p[0] = bgr_[0];
                    p[1] = bgr_[1];
                    p[2] = bgr_[2];
                    if (layer)
                        ClearMaskBit(layer, i);
                }
            }
        }
        at = end + 1;
    }
}
