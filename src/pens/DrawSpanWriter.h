// Writes covered runs of one row into the canvas bitmaps by the draw tool's
// pixel rules, the rules of the canvas span writers:
//  - mask pen, 8-bit image: mask byte = the canvas mask value;
//  - mask pen, 24-bit image: mask bit cleared ("Delete" checked) or set;
//  - other pen, 8-bit image: the colour's index where the mask area is off or
//    the mask byte is 0, and protect is off or the pixel's present entry is
//    not protected; the layer's mask byte becomes 0 there;
//  - other pen, 24-bit image: the colour as blue, green, red where the mask
//    area is off or the mask bit is clear; the layer's mask bit is cleared.
// Where every covered pixel is written (the mask pen, or a colour neither
// the mask area nor protection holds back) the spans go straight into the
// tiles, each tile a span reaches captured and marked as a line write does
// it. Otherwise a row is read and written back (with undo capture) from its
// first to its last written pixel; a row in which nothing was written is not
// written back. Either way the layer's mask is written before the image, and
// groups of spans a tile width or more apart are taken as rows of their own,
// so no tile between them is copied or captured.
//
// Invariant: line access of every bitmap the case reads or writes is held
// from Begin to End, one line buffer each.
#pragma once

#include "foundation/MessageCode.h"
#include "pens/DrawCanvas.h"
#include "pens/DrawPolygonCoverage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {
struct KitBitmap;
}

class DrawSpanWriter {
public:
    DrawSpanWriter(const DrawCanvas& canvas, const DrawPen& pen);
    ~DrawSpanWriter();
    DrawSpanWriter(const DrawSpanWriter&) = delete;
    DrawSpanWriter& operator=(const DrawSpanWriter&) = delete;

    // 0, or ErrNoMemory when a bitmap is missing, does not fit the image or
    // refuses line access (nothing is held then).
    TMessageCode Begin();
    void End();

    // Spans sorted, disjoint and inside the image; row y inside the image.
    void WriteRow(int32_t y, const DrawSpan* spans, size_t count);

    // The rule in force.
    enum class Rule { MaskPen8, MaskPenClear1, MaskPenSet1, Color8, Color24 };
    Rule CurrentRule() const { return rule_; }

    // The level-0 tiles of one bitmap taken for writing in place since Begin.
    // A tile taken stays resident, captured and marked until a tile is
    // brought in (only that can page another out), so until then it is taken
    // once.
    class TakenTiles {
    public:
        void Reset(TUnionBitmap* bitmap);
        // The tile's pixels, captured and marked; none when it cannot be had.
        kit::KitBitmap* Take(int32_t tile)
        {
            return stamps_[size_t(tile)] == generation_ ? pixels_[size_t(tile)] : takeAnew(tile);
        }
        TUnionBitmap& Bitmap() const { return *bitmap_; }
        // The tile column or row of a pixel column or row (0 .. MaxSide), by
        // a multiply: spans are short and many, a division costs more.
        int32_t TileOf(int32_t at) const { return int32_t((uint64_t(at) * tileInverse_) >> 40); }

    private:
        kit::KitBitmap* takeAnew(int32_t tile);

        TUnionBitmap* bitmap_ = nullptr;
        std::vector<uint32_t> stamps_;  // per tile: the generation it was taken in, 0 none
        std::vector<kit::KitBitmap*> pixels_;
        uint32_t generation_ = 1;
        uint64_t tileInverse_ = 0;  // 2^40 / tile size, rounded up
    };

private:
    void writeInPlace(int32_t y, const DrawSpan* spans, size_t count);
    void writeGroup(int32_t y, const DrawSpan* spans, size_t count);
    void writeMaskPen8(int32_t y, const DrawSpan* spans, size_t count);
    void writeMaskPen1(int32_t y, const DrawSpan* spans, size_t count);
    void writeColor8Plain(int32_t y, const DrawSpan* spans, size_t count);
    void writeColor24Plain(int32_t y, const DrawSpan* spans, size_t count);
    void writeColor8(int32_t y, const DrawSpan* spans, size_t count, int32_t from, int32_t length);
    void writeColor24(int32_t y, const DrawSpan* spans, size_t count, int32_t from, int32_t length);
    // Writes back [first, last] of the layer's mask (when written) and of the
    // image.
    void writeBack(int32_t y, int32_t first, int32_t last);

    DrawCanvas canvas_;
    DrawPen pen_;
    Rule rule_ = Rule::Color8;
    bool inPlace_ = false;  // every covered pixel is written, in place
    uint8_t index_ = 0;
    uint8_t bgr_[3] {};
    std::array<uint8_t, 256> protected_ {};
    TakenTiles image_;  // the image, or the view's mask for the mask pen
    TakenTiles layerMask_;
    // Bitmaps whose line access is held.
    TUnionBitmap* held_[3] {};
    int heldCount_ = 0;
};

// Sets or clears bits from..to (both included) of a 1-bit row, the first
// pixel of a byte in its bit 0x80.
void SetBitRun(uint8_t* row, int32_t from, int32_t to, bool set);
