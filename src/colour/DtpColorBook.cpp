/*
 * Reads and edits DTP colour books and searches their entries. The head gives the record mode, the
 * count and the start of the data; from there records are found by skipping, as their lengths
 * vary. Sequential reading depends on the file position, so SeekEntry must come before ReadNext.
 * Changes to a book work on the whole file in memory and replace it through QSaveFile. The
 * searches take entries already loaded and return an index, or -1.
 */
#include "colour/DtpColorBook.h"

#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"

#include <QBuffer>
#include <QSaveFile>
#include <cmath>
#include <algorithm>

using platform::BinaryReader;

namespace {

// The least a record can take in each mode: its fixed fields.
constexpr qint64 MinMode1Record = 9;
// The 4-byte marker and the 49 fixed bytes after it.
constexpr qint64 MinMode2Record = 53;
// Most bytes of a book read whole; books hold a few thousand entries.
constexpr qint64 MaxBookBytes = qint64(256) * 1024 * 1024;

qint64 minRecordSize(int mode)
{
    return mode >= ColorRecordMode2 ? MinMode2Record : MinMode1Record;
}

} // namespace

// ---- the book file ----

bool TDtpBookFile::ReadHead(QIODevice& device, TDtpBookHead& head)
{
    BinaryReader in(device);
    head = TDtpBookHead();
    head.Version = in.i32();
    if (!in.ok())
        return false;
    // A first number below VersionField is no version but the count of an older book that has no
    // version field. The device goes back so that the same number is read again as the count.
    if (head.Version < VersionField)
        in.seek(0);
    head.Count = in.i32();
    if (!in.ok())
        return false;
    // A version equal to VersionField has the field but still holds mode-1 records.
    head.Mode = head.Version > VersionField ? ColorRecordMode2 : ColorRecordMode1;
    head.DataStart = in.pos();
    if (head.Count < 0)
        head.Count = 0;
    // Bounds the count by the bytes present: 530 bytes left allow at most 10 mode-2 records. A
    // negative count has already become 0, an empty book.
    return qint64(head.Count) <= in.remaining() / minRecordSize(head.Mode);
}

bool TDtpBookFile::Open(const QString& path)
{
    file_.close();
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly))
        return false;
    if (!ReadHead(file_, head_)) {
        file_.close();
        return false;
    }
    return true;
}

// An index equal to Count is accepted and leaves the position behind the last record; this also
// lets ReadAll start on an empty book. Each call walks from the first record, so its cost grows
// with the index.
bool TDtpBookFile::SeekEntry(int index)
{
    if (!file_.isOpen() || index < 0 || index > head_.Count || !file_.seek(head_.DataStart))
        return false;
    TColorData skipped;
    return skipped.SkipRecords(file_, head_.Mode, index);
}

bool TDtpBookFile::ReadNext(TColorData& entry)
{
    return file_.isOpen() && entry.ReadRecord(file_, head_.Mode);
}

bool TDtpBookFile::ReadEntry(int index, TColorData& entry)
{
    return index >= 0 && index < head_.Count && SeekEntry(index) && ReadNext(entry);
}

bool TDtpBookFile::ReadAll(std::vector<TColorData>& entries)
{
    entries.clear();
    if (!SeekEntry(0))
        return false;
    // Room grows with the records read: a count is only a claim until its
    // records are there.
    for (int i = 0; i < head_.Count; ++i) {
        TColorData entry;
        if (!ReadNext(entry)) {
            // Swapping with an empty vector releases the memory too, and a failed read returns no
            // partial list.
            std::vector<TColorData>().swap(entries);
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

// ---- whole-file operations ----

namespace DtpColorBook {

namespace {

bool readWhole(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxBookBytes)
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Returning without a commit discards the temporary file and keeps the old target.
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

} // namespace

bool CopyBook(const QString& source, const QString& target)
{
    // The source is read completely before the target is opened for writing.
    QByteArray bytes;
    return readWhole(source, bytes) && writeWhole(target, bytes);
}

bool ReplaceEntry(const QString& path, int index, const TColorData& entry)
{
    QByteArray bytes;
    if (!readWhole(path, bytes))
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TDtpBookHead head;
    if (!TDtpBookFile::ReadHead(buffer, head) || index < 0 || index >= head.Count)
        return false;
    TColorData scratch;
    if (!buffer.seek(head.DataStart) || !scratch.SkipRecords(buffer, head.Mode, index))
        return false;
    // The record is skipped to and then read only to learn where it starts and ends; its contents
    // in scratch are not used.
    const qint64 start = buffer.pos();
    if (!scratch.ReadRecord(buffer, head.Mode))
        return false;
    const qint64 end = buffer.pos();
    // The buffer works directly on bytes, so it is closed before the array is changed.
    buffer.close();

    QByteArray record;
    QBuffer out(&record);
    out.open(QIODevice::WriteOnly);
    // The record is written in the mode of the book, since the head stays as it is. It may be
    // longer or shorter than the old one; replace moves the records behind it.
    if (!entry.WriteRecord(out, head.Mode))
        return false;
    out.close();
    bytes.replace(start, end - start, record);
    return writeWhole(path, bytes);
}

// ---- tags ----

QString TagName(uint16_t key)
{
    switch (key) {
    case DtpTag::DefaultName:
        return QStringLiteral("Default Name");
    case DtpTag::BookOrder:
        return QStringLiteral("PANTONE Book Order");
    case DtpTag::PantoneCode:
        return QStringLiteral("PANTONE\u00AE Color");
    case DtpTag::PantoneName:
        return QStringLiteral("PANTONE Color Name");
    default:
        return QString();
    }
}

namespace {

QString itemText(const TAdditionalColorDataTag& tag)
{
    switch (tag.Type) {
    case 2: {
        const qsizetype zero = tag.Data.indexOf('\0');
        return platform::decodeAnsi(zero >= 0 ? tag.Data.left(zero) : tag.Data);
    }
    case 6: {
        QString text;
        const auto* p = reinterpret_cast<const uint8_t*>(tag.Data.constData());
        // Stopping at i + 1 ignores an odd last byte, which would otherwise lead to a read past
        // the data.
        for (qsizetype i = 0; i + 1 < tag.Data.size(); i += 2) {
            const char16_t unit = char16_t(p[i] | p[i + 1] << 8);
            if (unit == 0)
                break;
            text.append(QChar(unit));
        }
        return text;
    }
    case 4: {
        if (tag.Data.size() < 4)
            return QString();
        const auto* p = reinterpret_cast<const uint8_t*>(tag.Data.constData());
        const int32_t value = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
            | uint32_t(p[3]) << 24);
        return QString::number(value);
    }
    default:
        return QString();
    }
}

} // namespace

QString TagText(const TColorData& entry, uint16_t key)
{
    // The default name is the colour's own name rather than an additional-data item, so it needs
    // no tag.
    if (key == DtpTag::DefaultName)
        return entry.GetColorName();
    const TAdditionalColorDataTag* tag = entry.AdditionalData.FindTag(key);
    return tag ? itemText(*tag) : QString();
}

QString BookNameLabel(const TColorData& entry)
{
    const TAdditionalColorDataTag* tag = entry.AdditionalData.FindTag(DtpTag::BookName);
    if (!tag)
        return QString();
    // The first nine characters of the stored name give way to the fixed mark; a name of nine or
    // fewer leaves the mark alone.
    return QStringLiteral("PANTONE\u00AE") + itemText(*tag).mid(9);
}

// ---- searches ----

int Search(const std::vector<TColorData>& entries, const std::vector<uint16_t>& keys, const QString& text,
    bool exact, bool cont, int current)
{
    // A continued partial search goes forward from the entry after current. A continued exact
    // search covers the entries before current: with current 7 it looks at 0 to 6.
    int first = 0;
    int last = int(entries.size());
    if (cont && !exact)
        first = std::max(current + 1, 0);
    else if (cont)
        last = std::min(std::max(current, 0), last);
    const QString wanted = text.toLower();
    int found = -1;
    for (int i = first; i < last; ++i) {
        bool stop = false;
        for (uint16_t key : keys) {
            const QString tagText = TagText(entries[size_t(i)], key).toLower();
            if (!tagText.contains(wanted))
                continue;
            found = i;
            // In an exact search a text that only contains the wanted one is remembered, but the
            // loop goes on. The result is the first equal text or, without one, the last entry
            // that contains it.
            if (!exact || tagText == wanted)
                stop = true;
        }
        if (stop)
            break;
    }
    return found;
}

int Nearest(const std::vector<TColorData>& entries, uint8_t red, uint8_t green, uint8_t blue)
{
    // Starts above any possible distance; the largest, between black and white, is about 441.7.
    double best = 2147483648.0;
    int found = -1;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TColorData& e = entries[i];
        const double dr = double(e.Red) - red;
        const double dg = double(e.Green) - green;
        const double db = double(e.Blue) - blue;
        const float distance = float(std::sqrt(dr * dr + dg * dg + db * db));
        // The strict comparison keeps the first of several equally near entries. An empty list
        // leaves found at -1.
        if (distance < best) {
            best = distance;
            found = int(i);
        }
    }
    return found;
}

} // namespace DtpColorBook
