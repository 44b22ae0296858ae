#include "pens/DrawSpanWriter.h"

#include "colour/Palette.h"
#include "imaging/UnionBitmap.h"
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
    return 0;
}

void DrawSpanWriter::TakenTiles::Reset(TUnionBitmap* bitmap)
{
    bitmap_ = bitmap;
    const size_t tiles = bitmap ? size_t(std::max(bitmap->TileColumns * bitmap->TileRows, 0)) : 0;
    stamps_.assign(tiles, 0);
    pixels_.assign(tiles, nullptr);
    generation_ = 1;
    // Exact below 2^20: the rounding adds less than 2^20 / 2^40 to a
    // quotient whose fraction is at most 1 - 1 / size (and a size of 2^20 or
    // more gives 0, as it should).
    static_assert(kit::MaxSide <= 1 << 20);
    const uint64_t size = bitmap ? uint64_t(std::max(bitmap->TileSize, 1)) : 1;
    tileInverse_ = ((uint64_t(1) << 40) + size - 1) / size;
}

kit::KitBitmap* DrawSpanWriter::TakenTiles::takeAnew(int32_t tile)
{
    const size_t i = size_t(tile);
    const bool resident = bitmap_->IsTileAllocated(tile, 0);
    kit::KitBitmap* pixels = bitmap_->WriteTile(tile);
    if (!resident)
        ++generation_;
    stamps_[i] = pixels ? generation_ : 0;
    pixels_[i] = pixels;
    return pixels;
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
    const int32_t from = spans[0].Left;
    const int32_t length = spans[count - 1].Right - from + 1;
    if (rule_ == Rule::Color8)
        writeColor8(y, spans, count, from, length);
    else
        writeColor24(y, spans, count, from, length);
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
