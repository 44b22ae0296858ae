// The standard colour book "Standard.vqc": numbered entries shown as their
// four-digit code; colours of kind 3 name themselves through it.
#pragma once

#include "colour/ColorBook.h"

class TStandardColor : public TColorBook<TStandardColor, TNumberedBookEntry> {
public:
    explicit TStandardColor(const QString& path);

    using TColorBook::FindNearest;
    using TColorBook::GetColor;
    using TColorBook::PageIndexOf;

    static constexpr bool LegacyLayouts = false;
    static constexpr bool IgnoreCase = true;
    static constexpr bool NullBeyondEntries = true;
    static qint64 MinEntrySize(const ColorBookFile::THead& head);
    static bool ReadEntry(platform::BinaryReader& in, const ColorBookFile::THead& head, TNumberedBookEntry& entry);
    static QString EntryName(const TNumberedBookEntry& entry);
};
