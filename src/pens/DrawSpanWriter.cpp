#include "pens/DrawSpanWriter.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"

#include <algorithm>
#include <cstring>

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

bool bitSet(const uint8_t* row, int32_t x)
{
    return (row[x >> 3] & (0x80u >> (x & 7))) != 0;
}

void clearBit(uint8_t* row, int32_t x)
{
    row[x >> 3] = uint8_t(row[x >> 3] & ~(0x80u >> (x & 7)));
}

bool fits(const TUnionBitmap* mask, const TUnionBitmap& image, uint16_t bpp)
{
    return mask->Width == image.Width && mask->Height == image.Height && mask->BitsPerPixel == bpp;
}

// Calls fill(row, from, to) with tile-relative columns for every part of the
// spans inside each tile of row y that the spans reach, left to right. The
// tile is taken through WriteTile, as a line write takes it: brought in,
// captured into the open undo step before its first change, marked changed.
template <typename Fill> void fillInTiles(TUnionBitmap& bitmap, int32_t y, const DrawSpan* spans, size_t count,
    Fill fill)
{
    const int32_t rowStart = bitmap.TileRowOf(y) * bitmap.TileColumns;
    const int32_t firstColumn = bitmap.TileColumnOf(spans[0].Left);
    const int32_t lastColumn = bitmap.TileColumnOf(spans[count - 1].Right);
    size_t i = 0;
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
        const int32_t tile = rowStart + column;
        const TileRect& rect = bitmap.TileRects[0][size_t(tile)];
        kit::KitBitmap* pixels = bitmap.WriteTile(tile);
        uint8_t* row = pixels && y - rect.top < pixels->height ? pixels->row(y - rect.top) : nullptr;
        for (; i < count && spans[i].Left < rect.right; ++i) {
            if (row)
                fill(row, std::max(spans[i].Left, rect.left) - rect.left, std::min(spans[i].Right, rect.right - 1) - rect.left);
            if (spans[i].Right >= rect.right)
                break;  // it goes on into the next tile
        }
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
    const int32_t from = spans[0].Left;
    const int32_t length = spans[count - 1].Right - from + 1;
    // Where every covered pixel is written, the tiles are written in place;
    // where the mask area or protection leaves some out, through the line.
    const bool everyPixel = !(canvas_.MaskArea && canvas_.ViewMask);
    switch (rule_) {
    case Rule::MaskPen8:
        writeMaskPen8(y, spans, count);
        break;
    case Rule::MaskPenClear1:
    case Rule::MaskPenSet1:
        writeMaskPen1(y, spans, count);
        break;
    case Rule::Color8:
        if (everyPixel && !(canvas_.Protect && canvas_.Palette))
            writeColor8Plain(y, spans, count);
        else
            writeColor8(y, spans, count, from, length);
        break;
    case Rule::Color24:
        if (everyPixel)
            writeColor24Plain(y, spans, count);
        else
            writeColor24(y, spans, count, from, length);
        break;
    }
}

void DrawSpanWriter::writeMaskPen8(int32_t y, const DrawSpan* spans, size_t count)
{
    const uint8_t value = canvas_.MaskValue;
    fillInTiles(*canvas_.ViewMask, y, spans, count,
        [value](uint8_t* row, int32_t from, int32_t to) { std::memset(row + from, value, size_t(to - from + 1)); });
}

void DrawSpanWriter::writeMaskPen1(int32_t y, const DrawSpan* spans, size_t count)
{
    const bool set = rule_ == Rule::MaskPenSet1;
    fillInTiles(*canvas_.ViewMask, y, spans, count,
        [set](uint8_t* row, int32_t from, int32_t to) { SetBitRun(row, from, to, set); });
}

// Every covered pixel is written: the layer's mask first, then the image, in
// place.
void DrawSpanWriter::writeColor8Plain(int32_t y, const DrawSpan* spans, size_t count)
{
    if (canvas_.LayerMask)
        fillInTiles(*canvas_.LayerMask, y, spans, count,
            [](uint8_t* row, int32_t from, int32_t to) { std::memset(row + from, 0, size_t(to - from + 1)); });
    const uint8_t index = index_;
    fillInTiles(*canvas_.Image, y, spans, count,
        [index](uint8_t* row, int32_t from, int32_t to) { std::memset(row + from, index, size_t(to - from + 1)); });
}

void DrawSpanWriter::writeColor24Plain(int32_t y, const DrawSpan* spans, size_t count)
{
    if (canvas_.LayerMask)
        fillInTiles(*canvas_.LayerMask, y, spans, count,
            [](uint8_t* row, int32_t from, int32_t to) { SetBitRun(row, from, to, false); });
    const uint8_t b = bgr_[0], g = bgr_[1], r = bgr_[2];
    fillInTiles(*canvas_.Image, y, spans, count, [b, g, r](uint8_t* row, int32_t from, int32_t to) {
        for (uint8_t* p = row + size_t(from) * 3; p <= row + size_t(to) * 3; p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    });
}

void DrawSpanWriter::writeColor8(int32_t y, const DrawSpan* spans, size_t count, int32_t from, int32_t length)
{
    uint8_t* image = canvas_.Image->ReadLineSpan(y, from, length);
    uint8_t* layerMask = canvas_.LayerMask ? canvas_.LayerMask->ReadLineSpan(y, from, length) : nullptr;
    const uint8_t* viewMask
        = canvas_.MaskArea && canvas_.ViewMask ? canvas_.ViewMask->ReadLineSpan(y, from, length) : nullptr;
    if (!image || (canvas_.LayerMask && !layerMask) || (canvas_.MaskArea && canvas_.ViewMask && !viewMask))
        return;
    const bool protect = canvas_.Protect && canvas_.Palette;
    int32_t first = -1;
    int32_t last = -1;
    for (size_t i = 0; i < count; ++i) {
        for (int32_t x = spans[i].Left; x <= spans[i].Right; ++x) {
            if ((viewMask && viewMask[x] != 0) || (protect && protected_[image[x]]))
                continue;
            image[x] = index_;
            if (layerMask)
                layerMask[x] = 0;
            if (first < 0)
                first = x;
            last = x;
        }
    }
    if (first >= 0)
        writeBack(y, first, last);
}

void DrawSpanWriter::writeColor24(int32_t y, const DrawSpan* spans, size_t count, int32_t from, int32_t length)
{
    uint8_t* image = canvas_.Image->ReadLineSpan(y, from, length);
    uint8_t* layerMask = canvas_.LayerMask ? canvas_.LayerMask->ReadLineSpan(y, from, length) : nullptr;
    const uint8_t* viewMask
        = canvas_.MaskArea && canvas_.ViewMask ? canvas_.ViewMask->ReadLineSpan(y, from, length) : nullptr;
    if (!image || (canvas_.LayerMask && !layerMask) || (canvas_.MaskArea && canvas_.ViewMask && !viewMask))
        return;
    int32_t first = -1;
    int32_t last = -1;
    for (size_t i = 0; i < count; ++i) {
        for (int32_t x = spans[i].Left; x <= spans[i].Right; ++x) {
            if (bitSet(viewMask, x))
                continue;
            uint8_t* p = image + size_t(x) * 3;
            p[0] = bgr_[0];
            p[1] = bgr_[1];
            p[2] = bgr_[2];
            if (layerMask)
                clearBit(layerMask, x);
            if (first < 0)
                first = x;
            last = x;
        }
    }
    if (first >= 0)
        writeBack(y, first, last);
}

void DrawSpanWriter::writeBack(int32_t y, int32_t first, int32_t last)
{
    const int32_t length = last - first + 1;
    if (canvas_.LayerMask)
        canvas_.LayerMask->WriteLineSpan(y, first, length);
    canvas_.Image->WriteLineSpan(y, first, length);
}
