#include "colour/StandardColor.h"

TStandardColor::TStandardColor(const QString& path)
    : TColorBook(path)
{
}

qint64 TStandardColor::MinEntrySize(const ColorBookFile::THead& head)
{
    return ColorBookFile::MinNumberedEntrySize(head);
}

bool TStandardColor::ReadEntry(platform::BinaryReader& in, const ColorBookFile::THead& head, TNumberedBookEntry& entry)
{
    return ColorBookFile::ReadNumberedEntry(in, head, false, entry);
}

// The whole code word, bit 15 included: this book has no names.
QString TStandardColor::EntryName(const TNumberedBookEntry& entry) { return ColorBookText::PaddedCode(entry.Code); }
