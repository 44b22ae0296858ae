// The Pantone 1000 book "Thousand.ptc": numbered entries that carry a name
// when bit 15 of the code word is set, else shown as the four-digit code.
// Read in the current, the old and the headerless layout.
#pragma once

#include "colour/ColorBook.h"

class TPantone1000 : public TColorBook<TPantone1000, TNumberedBookEntry> {
public:
    explicit TPantone1000(const QString& path);

    static constexpr bool LegacyLayouts = true;
    static constexpr bool IgnoreCase = true;
    static constexpr bool NullBeyondEntries = false;
    static qint64 MinEntrySize(const ColorBookFile::THead& head);
    static bool ReadEntry(platform::BinaryReader& in, const ColorBookFile::THead& head, TNumberedBookEntry& entry);
    static QString EntryName(const TNumberedBookEntry& entry);
};
