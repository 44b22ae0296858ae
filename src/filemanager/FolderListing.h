// What the file manager lists and how it orders and finds it, without a
// window: the folder scan with its mask and fallback, the column texts of an
// item, the sort keys of the columns, the filter lists and the find-next run.
//
// Hidden files (a leading ".") and anything that is not a regular file are
// never listed. Sizes are 64-bit throughout.
#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace filemanager {

// One entry of a filter list: its description and its mask ("*.vaz").
struct FilterEntry {
    QString Description;
    QString Mask;
};
// Splits "text|mask|text|mask" into entries; a trailing text without mask is
// dropped.
std::vector<FilterEntry> ParseFilterList(const QString& filter);

// The type code of a mask's extension: 27 (each file by its extension) for
// "*.*" and for a list of masks ("*.vaz;*.tfc"), the code of the extension
// otherwise, 0 for anything else.
uint8_t MaskTypeCode(const QString& mask);
// Whether a mask lists every file, whatever its kind.
bool MaskListsEveryFile(const QString& mask);

// The names of the folder's files matching mask, ordinal order. When the
// mask's pattern finds nothing, every file whose extension equals the mask's
// (letter case ignored) is taken. A non-empty search keeps only names that
// contain it, letter case ignored. An empty or missing folder lists nothing.
QStringList ScanFolder(const QString& folder, const QString& mask, const QString& search = QString());

// What one look at a file tells the listing: no second system call and no
// time-zone work per file. Links are followed; anything that is not a regular
// file is not IsFile.
struct FileFacts {
    QString Path;
    bool IsFile = false;
    int64_t Size = 0;
    int64_t ModifiedSeconds = 0;  // since the epoch, UTC
    int64_t ModifiedNanoseconds = 0;  // within that second
};
bool StatFile(const QString& path, FileFacts& facts);

// The columns of one listed file.
struct ItemColumns {
    QString Size;  // "12.345KB"
    QString Type;  // "VAZ"
    QString Date;  // "2011-9-29  14:5"
};
QString SizeText(int64_t bytes);
QString TypeText(const QString& name);
QString DateText(const QDateTime& localTime);
// The same for a time in seconds since the epoch, shown in local time.
QString DateText(int64_t secondsSinceEpoch);
// The three columns of folder/name; false when the file cannot be read.
bool ReadItemColumns(const QString& folder, const QString& name, ItemColumns& columns);
bool ReadItemColumns(const QFileInfo& info, ItemColumns& columns);
bool ReadItemColumns(const FileFacts& facts, ItemColumns& columns);

// Sort keys of the size and date columns.
double SizeSortKey(const QString& sizeText);
int64_t DateSortKey(const QString& dateText);
// Whether row a comes before row b when column is sorted in the direction
// given: ties of the type column go by name.
struct SortRow {
    QString Name;
    ItemColumns Columns;
};
bool SortsBefore(const SortRow& a, const SortRow& b, int column, bool ascending);

// One find-next run over the item names in list order.
struct FindResult {
    int Found = -1;  // index of the match made current, -1 for none
    int Before = 0;  // matches before the start index
    int Total = 0;
    int NextStart = 0;  // start index of the next run
    bool Success = false;
};
// Matches are names containing text, letter case ignored.
FindResult FindNext(const QStringList& names, int start, const QString& text);

// The status line of a listing: " <count>  Patterns".
QString CountText(int count);
// "Current Free Spaces :  %d M Bytes, Total Disk Spaces :  %d M Bytes" of
// the volume holding folder; empty when it cannot be read.
QString DiskSpaceText(const QString& folder);

} // namespace filemanager
