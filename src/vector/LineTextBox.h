// One line of a rich or path text: its height and its glyph records, owned.
#pragma once

#include "foundation/LogFont.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One character of a rich or path text.
struct GlyphRecord {
    uint8_t GlyphSelected = 0;
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
    LOGFONTW GlyphFont;
    // One UTF-16 unit and a zero, or a surrogate pair; 13 marks a line break.
    std::array<char16_t, 2> Character {};
    // The units Character holds (1 or 2); 1 for glyphs of the older records.
    int32_t GlyphFlag = 1;
    uint32_t GlyphColor = 0;  // COLORREF
    int32_t Advance = 0;
    float SpacingFactor = 1.0f;
    float LineSpacingFactor = 1.0f;
    uint8_t UseDefaultFace = 0;
    // Placement on the path, computed by the text layout.
    uint8_t OnPath = 0;
    double PathX = 0;
    double PathY = 0;
    double TangentX = 0;
    double TangentY = 0;
    double NormalX = 0;
    double NormalY = 0;
};

// A copy of a glyph for another text: every field but the selection, which
// is cleared; the font's precision and quality bytes are the default ones.
std::unique_ptr<GlyphRecord> CopyGlyph(const GlyphRecord& source);

class TLineTextBox {
public:
    int32_t LineHeight = 0;
    std::vector<std::unique_ptr<GlyphRecord>> Glyphs;
};
