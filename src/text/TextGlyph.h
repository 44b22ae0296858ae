// One character of the text tool: its glyph metrics and the 1-bit bitmap it
// was rendered to. Rows are padded to 32 bits, top row first, the leftmost
// pixel in bit 7 of a row's first byte.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct TTextGlyph {
    uint32_t Character = 0;  // a code point; a surrogate pair is one glyph
    int32_t Position = 0;  // 1-based index of its last code unit in the text
    uint32_t BlackBoxX = 0;
    uint32_t BlackBoxY = 0;
    int32_t OriginX = 0;  // pen to the bitmap's left column
    int32_t OriginY = 0;  // base line up to the bitmap's top row
    int16_t CellIncX = 0;
    int16_t CellIncY = 0;
    std::vector<uint8_t> Bitmap;
    bool Rendered = false;  // metrics and bitmap are valid
    uint32_t Color = 0xFFFFFFFFu;  // all bits set: not chosen yet
    // Where the straight layout left the pen after this glyph, valid while
    // PenStamp is that layout's current stamp (0: never laid).
    double PenX = 0, PenY = 0;
    uint32_t PenStamp = 0;

    static constexpr uint32_t NoColor = 0xFFFFFFFFu;

    int32_t RowBytes() const { return int32_t((BlackBoxX + 31) / 32 * 4); }
    bool Bit(uint32_t column, uint32_t row) const
    {
        return (Bitmap[size_t(row) * size_t(RowBytes()) + column / 8] & (0x80u >> (column % 8))) != 0;
    }
    // The pen's advance, truncated.
    int32_t Advance() const;
    double ExactAdvance() const;
    // Moves metrics and bitmap to other, leaving this without a bitmap.
    void MoveRenderTo(TTextGlyph& other);
    void DropRender();
};

using TGlyphList = std::vector<std::unique_ptr<TTextGlyph>>;
