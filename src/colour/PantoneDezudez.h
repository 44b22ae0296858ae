// The Pantone dezudez book "Dezudez.ptc": entries shown as prefix-number.
// Read in the current, the old and the headerless layout.
#pragma once

#include "colour/ColorBook.h"

class TPantoneDezudez : public TColorBook<TPantoneDezudez, TDezudezBookEntry> {
public:
    explicit TPantoneDezudez(const QString& path);

    static constexpr bool LegacyLayouts = true;
    static constexpr bool IgnoreCase = false;
    static constexpr bool NullBeyondEntries = false;
    static qint64 MinEntrySize(const ColorBookFile::THead& head);
    static bool ReadEntry(platform::BinaryReader& in, const ColorBookFile::THead& head, TDezudezBookEntry& entry);
    static QString EntryName(const TDezudezBookEntry& entry);
};
