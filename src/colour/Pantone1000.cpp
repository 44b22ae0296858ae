/*
 * Supplies the entry size, reading and naming of this book for TColorBook, leaving the byte layout
 * to ColorBookFile.
 */
#include "colour/Pantone1000.h"

#include "platform/AnsiCodec.h"

TPantone1000::TPantone1000(const QString& path)
    : TColorBook(path)
{
}

qint64 TPantone1000::MinEntrySize(const ColorBookFile::THead& head)
{
    return ColorBookFile::MinNumberedEntrySize(head);
}

bool TPantone1000::ReadEntry(platform::BinaryReader& in, const ColorBookFile::THead& head, TNumberedBookEntry& entry)
{
    return ColorBookFile::ReadNumberedEntry(in, head, true, entry);
}

QString TPantone1000::EntryName(const TNumberedBookEntry& entry)
{
    // The flag decides, not the name's length, so a flagged entry with an empty name shows as
    // empty.
    if (entry.Code & ColorBookFile::NameFlag)
        return platform::decodeAnsi(entry.Name);
    return ColorBookText::PaddedCode(entry.Code);
}
