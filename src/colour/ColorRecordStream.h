// Colour records and palette streams read through a BinaryReader, so that a
// caller holding the bytes in memory (a thumbnail reader) parses them field
// by field without a device call per field. The device forms of
// TColorData::ReadRecord and TPalette::ReadFromStream read through these.
#pragma once

class TColorData;
class TPalette;

namespace platform {
class BinaryReader;
}

// One record in the given record mode; false when it cannot be read whole.
bool ReadColorRecord(TColorData& colour, platform::BinaryReader& in, int mode);
// The palette stream of design and tool files; stops at the first record that
// cannot be read whole, leaving the later entries as they were.
bool ReadPaletteStream(TPalette& palette, platform::BinaryReader& in, int mode);
