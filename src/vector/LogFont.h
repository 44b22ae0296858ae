// The font records of the vector records, read and written field by field:
// LOGFONTW (92 bytes, the face as 32 UTF-16 units) and the older LOGFONTA
// (60 bytes, the face in the ANSI code page).
#pragma once

#include "foundation/LogFont.h"

class QString;
namespace platform {
class BinaryReader;
class BinaryWriter;
} // namespace platform

constexpr int LogFontWSize = 92;
constexpr int LogFontASize = 60;

void ReadLogFont(platform::BinaryReader& in, LOGFONTW& font);
void WriteLogFont(platform::BinaryWriter& out, const LOGFONTW& font);
void ReadLogFont(platform::BinaryReader& in, LOGFONTA& font);
void WriteLogFont(platform::BinaryWriter& out, const LOGFONTA& font);
bool SameFont(const LOGFONTW& a, const LOGFONTW& b);

// The face name up to its terminator / set from text, cut to 31 units.
QString FaceName(const LOGFONTW& font);
void SetFaceName(LOGFONTW& font, const QString& face);

// The wide font through the ANSI code page, for the older glyph records: the
// face cut on a character boundary to fit 32 bytes with its terminator; the
// precision and quality bytes are 0 (they never come from the wide font).
// The other way is LogFontAToW.
LOGFONTA AnsiFont(const LOGFONTW& font);
