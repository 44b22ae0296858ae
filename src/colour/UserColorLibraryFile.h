// The user colour library file (".ucl"): an ordered list of user colours.
//
// Current layout (version 501 or more): i32 version, i32 count, count colour
// records in record mode 2; it is byte for byte the current layout of the DTP
// colour book. Legacy layout (first i32 below 501): that i32 is the count,
// followed by 33-byte records (133 bytes for colour kind 6). Only the current
// layout is written.
//
// Reading never trusts the count: it is capped by what the bytes left could
// hold, reading stops cleanly at the end of the file, and a record cut short
// fails the whole read (the list is then empty).
#pragma once

#include "colour/ColorData.h"
#include "foundation/MessageCode.h"

#include <QString>
#include <memory>
#include <vector>

using TColorEntryList = std::vector<std::unique_ptr<TColorData>>;

namespace UserColorLibraryFile {

constexpr int32_t CurrentVersion = 501;
constexpr int LegacyRecordSize = 33;
constexpr int LegacyDtpRecordSize = 133;
constexpr int LegacyNameBytes = 22;
constexpr int LegacyBookTextBytes = 50;
// Additional-data keys of the two book texts of a legacy kind-6 record.
constexpr uint16_t LegacyBookTextKey1 = 101;
constexpr uint16_t LegacyBookTextKey2 = 104;

// Replaces entries with the library's colours. 0 on success; ErrCreateFile
// when the file cannot be opened (the code the library window logs for it),
// ErrReadFile for a short or damaged file. On failure entries is empty.
TMessageCode Read(const QString& path, TColorEntryList& entries);

// Writes entries in the current layout, replacing the file atomically. Every
// entry written carries path as its file name (flag 0x2000); the entries
// themselves take it only when the save succeeded. 0 on success;
// ErrCreateFile when the file cannot be created, ErrWriteFile when writing
// or replacing it fails (the old file is then kept).
TMessageCode Write(const QString& path, TColorEntryList& entries);

// The per-user folder where the program itself saves user colour libraries
// (UserFolder + "/Color"); made when it does not exist. Empty when it cannot
// be made.
QString UserColorFolder();

} // namespace UserColorLibraryFile
