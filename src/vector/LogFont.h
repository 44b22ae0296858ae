// The Windows font records the vector records carry: LOGFONTW (92 bytes, the
// face as 32 UTF-16 units) and the older LOGFONTA (60 bytes, the face in the
// ANSI code page). Both are read and written field by field, little-endian.
#pragma once

#include <array>
#include <cstdint>

namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

constexpr int LogFontFaceSize = 32;
constexpr int LogFontWSize = 92;
constexpr int LogFontASize = 60;

struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    std::array<char16_t, LogFontFaceSize> lfFaceName {};

    friend bool operator==(const LOGFONTW&, const LOGFONTW&) = default;
};

struct LOGFONTA {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    std::array<char, LogFontFaceSize> lfFaceName {};
};

void ReadLogFont(platform::BinaryReader& in, LOGFONTW& font);
void WriteLogFont(platform::BinaryWriter& out, const LOGFONTW& font);
void ReadLogFont(platform::BinaryReader& in, LOGFONTA& font);
void WriteLogFont(platform::BinaryWriter& out, const LOGFONTA& font);

// The face name up to its terminator / set from text, cut to 31 units.
class QString;
QString FaceName(const LOGFONTW& font);
void SetFaceName(LOGFONTW& font, const QString& face);

// The conversions of the older glyph records: the face through the ANSI code
// page (cut so that it fits 32 bytes with its terminator); the precision and
// quality bytes of the ANSI record are written as 0 (they never come from
// the wide font).
LOGFONTW WideFont(const LOGFONTA& font);
LOGFONTA AnsiFont(const LOGFONTW& font);
