/*
 * Supplies the colour book template with the dezudez entry type, passing entry size, reading and
 * naming on to the shared book file and text helpers.
 */
#include "colour/DezudezColor.h"

TDezudezColor::TDezudezColor(const QString& path)
    : TColorBook(path)
{
}

qint64 TDezudezColor::MinEntrySize(const ColorBookFile::THead& head)
{
    return ColorBookFile::MinDezudezEntrySize(head);
}

bool TDezudezColor::ReadEntry(platform::BinaryReader& in, const ColorBookFile::THead& head, TDezudezBookEntry& entry)
{
    return ColorBookFile::ReadDezudezEntry(in, head, entry);
}

QString TDezudezColor::EntryName(const TDezudezBookEntry& entry)
{
    return ColorBookText::DezudezCode(entry);
}
