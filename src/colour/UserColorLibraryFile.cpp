/*
 * Reads and writes lists of user colours as files. Read takes the first number as either a version
 * or a record count, and from it picks the record reader that readRecords runs until the count or
 * the bytes run out. Write knows one layout and saves through a temporary file that replaces the
 * target on commit, so a failed save leaves both the old file and the caller's entries as they
 * were.
 */
#include "colour/UserColorLibraryFile.h"

#include "platform/AnsiCodec.h"
#include "platform/BinaryStream.h"

#include "foundation/Configuration.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>

using platform::BinaryReader;
using platform::BinaryWriter;

namespace UserColorLibraryFile {

namespace {

// The least a current-layout record can take (marker, fixed fields, four doubles).
constexpr qint64 MinCurrentRecordSize = 53;

// Bytes up to and including the first zero; a text that fills its field
// gets a terminator added.
QByteArray terminatedText(const QByteArray& field)
{
    const qsizetype zero = field.indexOf('\0');
    return zero >= 0 ? field.left(zero + 1) : field + '\0';
}

// Runs after the stored flags are set, so that the two name flags follow the names the entry
// really holds. It adds flags and clears none.
void restoreNameFlags(TColorData& entry)
{
    if (entry.HasColorName())
        entry.Flags |= ColorFlagColorName;
    if (entry.HasFileName())
        entry.Flags |= ColorFlagFileName;
}

// The fixed part is 22 + 4 + 2 + 1 + 4 = 33 bytes. The colour bytes are handed over in reverse
// order, and the fourth is read only to keep the stream in step.
bool readLegacyRecord(BinaryReader& in, TColorData& entry)
{
    const QByteArray nameField = in.bytes(LegacyNameBytes);
    const uint32_t storedFlags = in.u32();
    const uint16_t page = in.u16();
    const uint8_t number = in.u8();
    uint8_t quad[4] = {};
    in.read(quad, 4);
    if (!in.ok())
        return false;
    const qsizetype zero = nameField.indexOf('\0');
    const QString name = platform::decodeAnsi(zero >= 0 ? nameField.left(zero) : nameField);
    const QString noFile;
    entry.SetUserColor(0, page, number, quad[2], quad[1], quad[0], &noFile, &name);
    entry.SetLegacyFlags(uint16_t(storedFlags & 0xFFFF));
    restoreNameFlags(entry);
    // The low 12 bits hold the kind. Only the DTP kind is followed by two 50-byte texts, which
    // must be consumed here or the next record would start in the wrong place.
    if ((entry.GetFlags() & 0x0FFF) != ColorKindDtp)
        return true;
    const QByteArray first = in.bytes(LegacyBookTextBytes);
    const QByteArray second = in.bytes(LegacyBookTextBytes);
    if (!in.ok())
        return false;
    const QByteArray text1 = terminatedText(first);
    const QByteArray text2 = terminatedText(second);
    entry.AdditionalData.Add(LegacyBookTextKey1, 2, uint32_t(text1.size()), text1.constData());
    entry.AdditionalData.Add(LegacyBookTextKey2, 2, uint32_t(text2.size()), text2.constData());
    return true;
}

bool readRecords(BinaryReader& in, int32_t count, bool legacy, TColorEntryList& entries)
{
    // A count of zero or less means an empty library, not an error.
    if (count < 1)
        return true;
    // The count is capped by what the bytes left could hold; every record
    // read takes bytes, and a clean end of the file ends the library.
    const qint64 least = legacy ? LegacyRecordSize : MinCurrentRecordSize;
    // With 330 bytes left and a claimed count of a million, legacy records reserve 330 / 33 + 1 =
    // 11 places.
    entries.reserve(size_t(std::min<qint64>(count, in.remaining() / least + 1)));
    for (int32_t i = 0; i < count && in.remaining() > 0; ++i) {
        auto entry = std::make_unique<TColorData>();
        const bool ok = legacy ? readLegacyRecord(in, *entry) : entry->ReadRecord(in.device(), ColorRecordMode2);
        if (!ok)
            return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

} // namespace

TMessageCode Read(const QString& path, TColorEntryList& entries)
{
    entries.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrCreateFile;
    BinaryReader in(file);
    const int32_t first = in.i32();
    if (!in.ok())
        return ErrReadFile;
    bool ok;
    if (first >= CurrentVersion) {
        const int32_t count = in.i32();
        ok = in.ok() && readRecords(in, count, false, entries);
    } else {
        ok = readRecords(in, first, true, entries);
    }
    if (!ok) {
        entries.clear();
        return ErrReadFile;
    }
    return 0;
}

TMessageCode Write(const QString& path, TColorEntryList& entries)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ErrCreateFile;
    BinaryWriter out(file);
    out.i32(CurrentVersion);
    out.i32(int32_t(entries.size()));
    bool written = out.ok();
    for (size_t i = 0; i < entries.size() && written; ++i) {
        // The path goes into a copy, so an entry stays unchanged if a later step fails.
        TColorData saved(*entries[i]);
        saved.SetFileName(path);
        saved.Flags |= ColorFlagFileName;
        written = saved.WriteRecord(file, ColorRecordMode2);
    }
    if (!written || !file.commit())
        return ErrWriteFile;
    for (auto& entry : entries) {
        entry->SetFileName(path);
        entry->Flags |= ColorFlagFileName;
    }
    return 0;
}

QString UserColorFolder()
{
    if (UserFolder.isEmpty())
        return QString();
    const QString folder = UserFolder + QStringLiteral("/Color");
    // mkpath also succeeds when the folder already exists.
    return QDir().mkpath(folder) ? folder : QString();
}

} // namespace UserColorLibraryFile
