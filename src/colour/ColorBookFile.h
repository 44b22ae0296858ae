// The colour book file: 'C','L', u16 version, u16 page count, then pages of
// u16 number, u16 entry count and the entries. The Pantone books also read an
// old layout (6-bit colours followed by ignored bytes) and a headerless one.
//
// Every count and length from the file is checked against the bytes left
// before anything is allocated for it, so a damaged file fails instead of
// reading past its end.
#pragma once

#include "colour/ColorBookEntry.h"

#include <QtGlobal>
#include <cstdint>

namespace platform {
class BinaryReader;
}

namespace ColorBookFile {

enum class TLayout { Current, Old, Headerless };

struct THead {
    TLayout Layout = TLayout::Current;
    uint16_t Version = 0;
    uint16_t PageCount = 0;
    int IgnoredBytes = 0; // per entry, after the colour bytes (old layout)
};

constexpr char Magic0 = 'C';
constexpr char Magic1 = 'L';
constexpr uint16_t CurrentVersion = 300;
constexpr uint16_t NameFlag = 0x8000;

// Reads the head from the start of the file. Without legacy layouts (standard
// and dezudez books) anything that does not start with 'C','L' is refused;
// the current layout is then used whatever the version says.
bool ReadHead(platform::BinaryReader& in, bool legacyLayouts, THead& head);

// The fewest bytes one entry of the layout takes, to bound entry counts.
qint64 MinNumberedEntrySize(const THead& head);
qint64 MinDezudezEntrySize(const THead& head);

bool ReadNumberedEntry(platform::BinaryReader& in, const THead& head, bool withName, TNumberedBookEntry& entry);
bool ReadDezudezEntry(platform::BinaryReader& in, const THead& head, TDezudezBookEntry& entry);

// A 6-bit colour value of the old layouts as 8 bits (63 -> 255, 32 -> 130).
constexpr uint8_t Expand6Bit(uint8_t v) { return uint8_t(((v << 2) | (v >> 4)) & 0xFF); }

} // namespace ColorBookFile
