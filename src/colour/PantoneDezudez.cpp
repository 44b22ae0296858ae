/*
 * Ties the dezudez entry type to TColorBook: size and reading go to ColorBookFile, and the shown
 * text comes from ColorBookText, with no stored name involved.
 */
#include "colour/PantoneDezudez.h"

TPantoneDezudez::TPantoneDezudez(const QString& path)
    : TColorBook(path)
{
}

qint64 TPantoneDezudez::MinEntrySize(const ColorBookFile::THead& head)
{
    return ColorBookFile::MinDezudezEntrySize(head);
}

bool TPantoneDezudez::ReadEntry(platform::BinaryReader& in, const ColorBookFile::THead& head, TDezudezBookEntry& entry)
{
    return ColorBookFile::ReadDezudezEntry(in, head, entry);
}

QString TPantoneDezudez::EntryName(const TDezudezBookEntry& entry)
{
    return ColorBookText::DezudezCode(entry);
}
