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
// it. Otherwise the tiles of a row are taken (captured and marked) from its
// first to its last written pixel, and none in a row in which nothing is
// written. Either way the layer's mask is written before the image, and
// groups of spans a tile width or more apart are taken as rows of their own,
// so no tile between them is captured.
//
// Invariant: line access of every bitmap the case reads or writes is held
// from Begin to End, one line buffer each.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/TakenTiles.h"
#include "pens/DrawCanvas.h"
#include "pens/DrawPolygonCoverage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

    using TakenTiles = TTakenTiles;

private:
    void writeInPlace(int32_t y, const DrawSpan* spans, size_t count);
    void writeGroup(int32_t y, const DrawSpan* spans, size_t count);
    void writeMaskPen8(int32_t y, const DrawSpan* spans, size_t count);
    void writeMaskPen1(int32_t y, const DrawSpan* spans, size_t count);
    void writeColor8Plain(int32_t y, const DrawSpan* spans, size_t count);
    void writeColor24Plain(int32_t y, const DrawSpan* spans, size_t count);
    // Whether the rules let pixel x of row y be written.
    bool open8(int32_t y, int32_t x);
    bool open24(int32_t y, int32_t x);
    // The first and last pixel of the spans the rules let be written; false
    // when none is.
    template <bool Eight>
    bool writtenRange(int32_t y, const DrawSpan* spans, size_t count, int32_t& first, int32_t& last);
    template <bool Eight>
    void writeTested(int32_t y, const DrawSpan* spans, size_t count);

    DrawCanvas canvas_;
    DrawPen pen_;
    Rule rule_ = Rule::Color8;
    bool inPlace_ = false;  // every covered pixel is written, in place
    uint8_t index_ = 0;
    uint8_t bgr_[3] {};
    std::array<uint8_t, 256> protected_ {};
    TakenTiles image_;  // the image, or the view's mask for the mask pen
    TakenTiles layerMask_;
    TakenTiles viewMask_;  // read where the mask area holds pixels back
    // Bitmaps whose line access is held.
    TUnionBitmap* held_[3] {};
    int heldCount_ = 0;
};

// Sets or clears bits from..to (both included) of a 1-bit row, the first
// pixel of a byte in its bit 0x80.
void SetBitRun(uint8_t* row, int32_t from, int32_t to, bool set);
