// Colour records and palette streams read through a BinaryReader, so that a
// caller holding the bytes in memory (a thumbnail reader) parses them field
// by field without a device call per field. The device forms of
// TColorData::ReadRecord and TPalette::ReadFromStream read through these.
#pragma once

#include <array>
#include <cstdint>

class TColorData;
class TPalette;

namespace platform {
class BinaryReader;
}

// The longest colour name or file name a record holds, in UTF-16 units: the
// record's 16-bit length counts the terminator too. Longer texts are cut
// here when written.
constexpr int MaxColorTextUnits = 0xFFFE;

// One record in the given record mode; false when it cannot be read whole.
bool ReadColorRecord(TColorData& colour, platform::BinaryReader& in, int mode);
// The colour of one record (blue in the low byte, as GetRGBQuad gives it
// after ReadColorRecord), the rest skipped unread; false exactly where
// ReadColorRecord is false.
bool ReadColorRecordColour(uint32_t& colour, platform::BinaryReader& in, int mode);
// The palette stream of design and tool files; stops at the first record that
// cannot be read whole, leaving the later entries as they were.
bool ReadPaletteStream(TPalette& palette, platform::BinaryReader& in, int mode);
// The colours alone of a palette stream, as TPalette::GetRGBQuads gives them
// after ReadPaletteStream (blue in the low byte), with names and additional
// data skipped unread: for readers that show the colours and keep nothing
// else. Takes and refuses exactly the streams ReadPaletteStream does and
// stops at the same byte.
bool ReadPaletteStreamColours(std::array<uint32_t, 256>& colours, platform::BinaryReader& in, int mode);
