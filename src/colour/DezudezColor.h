// The dezudez colour book "Dezudez.vqc": entries shown as prefix-number
// ("19-0303"); colours of kind 4 name themselves through it.
#pragma once

#include "colour/ColorBook.h"

class TDezudezColor : public TColorBook<TDezudezColor, TDezudezBookEntry> {
public:
    explicit TDezudezColor(const QString& path);

    using TColorBook::FindNearest;
    using TColorBook::GetColor;
    using TColorBook::PageIndexOf;

    static constexpr bool LegacyLayouts = false;
    static constexpr bool IgnoreCase = false;
    static constexpr bool NullBeyondEntries = true;
    static qint64 MinEntrySize(const ColorBookFile::THead& head);
    static bool ReadEntry(platform::BinaryReader& in, const ColorBookFile::THead& head, TDezudezBookEntry& entry);
    static QString EntryName(const TDezudezBookEntry& entry);
};
