/*
 * Lists the files of a folder by mask and search text, and turns their size, type and time into
 * the texts of the list's columns. StatFile takes one look at a file, and ReadItemColumns formats
 * what it found. Sorting works from those texts, not from the raw numbers: SizeSortKey and
 * DateSortKey read back what SizeText and DateText wrote, so a change of either format has to be
 * made on both sides.
 */
#include "filemanager/FolderListing.h"

#include "files/FileType.h"
#include "platform/FolderNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <algorithm>
#include <charconv>
#include <ctime>
#include <sys/stat.h>

namespace filemanager {

// Takes texts and masks in turn: "Designs|*.vaz|All|*.*" gives two entries. A last part without a
// partner is dropped, and an empty filter gives no entries.
std::vector<FilterEntry> ParseFilterList(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    std::vector<FilterEntry> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        entries.push_back({ parts[i], parts[i + 1] });
    return entries;
}

// A list of masks such as "*.vaz;*.tfc" has no single type, so like ".*" it leaves the type to
// each file's extension.
uint8_t MaskTypeCode(const QString& mask)
{
    const QString extension = FileExtension(mask);
    if (extension == QLatin1String(".*") || mask.contains(QLatin1Char(';')))
        return ftByExtension;
    return GetFileTypeFromExt(extension);
}

// Compares the whole mask. As a wildcard "*.*" would demand a dot and lose a name such as README;
// ScanFolder therefore asks here before it builds patterns.
bool MaskListsEveryFile(const QString& mask) { return mask == QLatin1String("*.*") || mask == QLatin1String("*"); }

namespace {

// No dot files, no folders, no broken links, no devices or sockets; read
// straight from the directory, as a listing of thousands of designs starts
// with it.
QStringList listedFileNames(const QString& folder) { return platform::regularFileNames(folder); }

// The search text is a plain part of the name, in either case; wildcards in it have no special
// meaning.
QStringList keepContaining(const QStringList& names, const QString& search)
{
    if (search.isEmpty())
        return names;
    QStringList kept;
    for (const QString& name : names)
        if (name.contains(search, Qt::CaseInsensitive))
            kept << name;
    return kept;
}

} // namespace

QStringList ScanFolder(const QString& folder, const QString& mask, const QString& search)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    const QStringList all = listedFileNames(folder);
    QStringList names;
    if (MaskListsEveryFile(mask)) {
        names = all;
    } else {
        for (const QString& one : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(one));
            QStringList matched;
            for (const QString& name : all)
                if (pattern.match(name).hasMatch())
                    matched << name;
            // The pattern respects case. If it finds nothing, the extension alone is compared
            // without case, so "*.vaz" still lists a folder holding only ROSE.VAZ.
            if (matched.isEmpty()) {
                const QString extension = FileExtension(one);
                for (const QString& name : all)
                    if (!extension.isEmpty() && FileExtension(name).compare(extension, Qt::CaseInsensitive) == 0)
                        matched << name;
            }
            names << matched;
        }
        // A name that fits two masks of the list was added twice.
        names.removeDuplicates();
    }
    names = keepContaining(names, search);
    // Orders by character code, not by the user's language: "Z.vaz" comes before "a.vaz".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return names;
}

QString SizeText(int64_t bytes)
{
    // Kilobytes of 1000 bytes in decimal digits: a double's thousandth
    // would show its binary noise (4608 bytes as 4.6080000000000005).
    const bool negative = bytes < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart.
    const uint64_t magnitude = negative ? 0 - uint64_t(bytes) : uint64_t(bytes);
    QString text = QString::number(magnitude / 1000);
    // The rest is padded to three digits before its end zeros go: 4050 leaves 50, written "050",
    // cut to "05", giving "4.05KB". A rest of 0 skips this, so 5000 is "5KB" and the loop always
    // meets a digit to stop at.
    if (const uint64_t rest = magnitude % 1000) {
        QString fraction = QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    return (negative ? QStringLiteral("-") : QString()) + text + QLatin1String("KB");
}

QString TypeText(const QString& name) { return FileExtension(name).toUpper(); }

namespace {

// Numbers are not padded, so five past two is "14:5". Five ints of at most 11 characters and 5
// separators need 60 bytes, which the buffer holds; a longer separator has to be counted against
// that. No end mark is written, hence the explicit length.
QString dateFields(int year, int month, int day, int hour, int minute)
{
    // Composed in place: a listing asks for one per file.
    char text[64];
    char* at = text;
    const auto put = [&](int value, const char* after) {
        at = std::to_chars(at, text + sizeof text, value).ptr;
        while (*after)
            *at++ = *after++;
    };
    put(year, "-");
    put(month, "-");
    put(day, "  ");
    put(hour, ":");
    put(minute, "");
    return QString::fromLatin1(text, at - text);
}

} // namespace

QString DateText(const QDateTime& localTime)
{
    const QDate d = localTime.date();
    const QTime t = localTime.time();
    return dateFields(d.year(), d.month(), d.day(), t.hour(), t.minute());
}

QString DateText(int64_t secondsSinceEpoch)
{
    // localtime_r reads the zone once; a QDateTime in local time asks the
    // system for it on every conversion.
    const time_t at = time_t(secondsSinceEpoch);
    struct tm local {};
    // Fails when the year does not fit into struct tm; Qt then does the conversion.
    if (!localtime_r(&at, &local))
        return DateText(QDateTime::fromSecsSinceEpoch(secondsSinceEpoch));
    return dateFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
}

// Follows links, so a link to a file counts as that file. On failure only Path and IsFile are set;
// Size and the times keep their former values, and callers must test IsFile or the result first.
bool StatFile(const QString& path, FileFacts& facts)
{
    facts.Path = path;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        facts.IsFile = false;
        return false;
    }
    facts.IsFile = S_ISREG(st.st_mode);
    facts.Size = int64_t(st.st_size);
    facts.ModifiedSeconds = int64_t(st.st_mtim.tv_sec);
    facts.ModifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
    return true;
}

bool ReadItemColumns(const QString& folder, const QString& name, ItemColumns& columns)
{
    FileFacts facts;
    StatFile(folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name, facts);
    return ReadItemColumns(facts, columns);
}

bool ReadItemColumns(const FileFacts& facts, ItemColumns& columns)
{
    // The columns stay untouched when this returns false.
    if (!facts.IsFile)
        return false;
    columns.Size = SizeText(facts.Size);
    const qsizetype slash = facts.Path.lastIndexOf(QLatin1Char('/'));
    // Only the name is passed on, so a dot in a folder's name plays no part in the type.
    columns.Type = TypeText(slash >= 0 ? facts.Path.mid(slash + 1) : facts.Path);
    columns.Date = DateText(facts.ModifiedSeconds);
    return true;
}

bool ReadItemColumns(const QFileInfo& info, ItemColumns& columns)
{
    if (!info.isFile())
        return false;
    columns.Size = SizeText(info.size());
    columns.Type = TypeText(info.fileName());
    columns.Date = DateText(info.lastModified());  // local time already
    return true;
}

double SizeSortKey(const QString& sizeText)
{
    const qsizetype k = sizeText.indexOf(QLatin1Char('K'));
    return (k < 0 ? sizeText : sizeText.left(k)).toDouble();
}

// Gives each field after the year two decimal places, which puts "14:5" before "14:10" although
// the text would sort the other way. Text of another form gets 0 and sorts as the oldest.
int64_t DateSortKey(const QString& dateText)
{
    // "2011-9-29  14:5" -> 201109291405
    static const QRegularExpression fields(QStringLiteral("^(\\d+)-(\\d+)-(\\d+)\\s+(\\d+):(\\d+)$"));
    const QRegularExpressionMatch m = fields.match(dateText);
    if (!m.hasMatch())
        return 0;
    int64_t key = m.captured(1).toLongLong();
    for (int i = 2; i <= 5; ++i)
        key = key * 100 + std::min(m.captured(i).toLongLong(), 99LL);
    return key;
}

namespace {

// Equal types fall back to the name, while equal sizes or dates count as ties.
int compareRows(const SortRow& a, const SortRow& b, int column)
{
    switch (column) {
    case 1: {
        const double x = SizeSortKey(a.Columns.Size), y = SizeSortKey(b.Columns.Size);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        const int byType = a.Columns.Type.compare(b.Columns.Type);
        return byType != 0 ? byType : a.Name.compare(b.Name);
    }
    case 3: {
        const int64_t x = DateSortKey(a.Columns.Date), y = DateSortKey(b.Columns.Date);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return a.Name.compare(b.Name);
    }
}

} // namespace

// Ties give false in both directions. Writing descending as "not ascending" would put equal rows
// before each other, which std::sort does not allow.
bool SortsBefore(const SortRow& a, const SortRow& b, int column, bool ascending)
{
    const int c = compareRows(a, b, column);
    return ascending ? c < 0 : c > 0;
}

// Walks the whole list even after a hit, as Total counts every match. Before counts the matches up
// to and including the found one: with matches at 1, 4 and 7 and start 2, Found is 4, NextStart 5,
// Before 2 and Total 3. Without a match from start on, NextStart stays at start. An empty text
// matches every name.
FindResult FindNext(const QStringList& names, int start, const QString& text)
{
    FindResult result;
    result.NextStart = start;
    for (int i = 0; i < names.size(); ++i) {
        if (!names[i].toLower().contains(text, Qt::CaseInsensitive))
            continue;
        ++result.Total;
        if (i >= start && result.Found < 0) {
            result.Found = i;
            result.NextStart = i + 1;
            ++result.Before;
        } else if (i < start) {
            ++result.Before;
        }
    }
    result.Success = result.Found >= 0;
    return result;
}

QString CountText(int count) { return QStringLiteral(" %1  Patterns").arg(count); }

QString DiskSpaceText(const QString& folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return QString();
    // Whole units of 1048576 bytes, rounded down, unlike the 1000-byte kilobytes of SizeText.
    return QStringLiteral("Current Free Spaces :  %1 M Bytes, Total Disk Spaces :  %2 M Bytes")
        .arg(storage.bytesAvailable() / 1048576)
        .arg(storage.bytesTotal() / 1048576);
}

} // namespace filemanager
