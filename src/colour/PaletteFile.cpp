// The ".fcr" palette file and the palette stream of design and tool files.
#include "colour/Palette.h"

#include "colour/ColorRecordStream.h"

#include "platform/BinaryStream.h"

#include <QFile>
#include <algorithm>
#include <QSaveFile>
#include <stdexcept>

using platform::BinaryReader;
using platform::BinaryWriter;

namespace {

constexpr char Magic[2] = { 'C', 'P' };

// Picks the record layout from the file version: 100 gives mode 0, 101 to 110 mode 1 and anything
// higher mode 2.
int recordModeForVersion(uint16_t version)
{
    if (version <= 100)
        return ColorRecordMode0;
    return version <= 110 ? ColorRecordMode1 : ColorRecordMode2;
}

// Reads 256 records; a short or damaged file stops at the first record that
// cannot be read whole, leaving the later entries as they were.
bool readEntries(TPalette& palette, BinaryReader& in, int mode)
{
    for (TColorData& entry : palette.Entries)
        if (!ReadColorRecord(entry, in, mode))
            return false;
    return true;
}

void loadOldPalette(TPalette& palette, QIODevice& file)
{
    // The old layout has no head, so the bytes already tested for the magic are colour data and
    // are read again.
    file.seek(0);
    const QByteArray records = file.read(TPalette::LegacyRecordCount * TPalette::LegacyRecordSize);
    // The division drops a record that is cut short: 20 bytes give 2 records, and SetOldEntries
    // makes the entries after them grey.
    palette.SetOldEntries(reinterpret_cast<const uint8_t*>(records.constData()),
        int(records.size() / TPalette::LegacyRecordSize));
}

} // namespace

bool TPalette::LoadFromFile(const QString& path)
{
    // Only version 112 and later store the two numbers. For the other layouts the whole palette
    // counts, and UseColor keeps its earlier value.
    ColorCount = EntryCount;
    QFile file(path);
    // An empty file holds no palette of any layout.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    BinaryReader in(file);
    char magic[2] = {};
    in.read(magic, 2);
    const uint16_t version = in.u16();
    // A file shorter than the four bytes of magic and version also goes to the old layout.
    if (!in.ok() || magic[0] != Magic[0] || magic[1] != Magic[1]) {
        loadOldPalette(*this, file);
        return true;
    }
    // Version 111 counts as loaded but leaves the entries as they were.
    if (version == 111)
        return true;
    if (version >= FileVersion) {
        const uint16_t useColor = in.u16();
        const uint16_t colorCount = in.u16();
        // Both numbers are read before either is stored, so a head that is cut short keeps the
        // earlier use colour.
        if (!in.ok())
            return true;
        // As stored, held to what the palette has.
        UseColor = std::min<uint16_t>(useColor, EntryCount);
        ColorCount = std::min<uint16_t>(colorCount, EntryCount);
    }
    // The result is not used: a file that ends after 100 records still loads, with entries 0 to 99
    // replaced and the later ones unchanged.
    readEntries(*this, in, recordModeForVersion(version));
    return true;
}

bool TPalette::SaveToFile(const QString& path) const
{
    // QSaveFile writes to a temporary file, so the file at path keeps its old content until commit
    // succeeds.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file%1").arg(path).toStdString());
    BinaryWriter out(file);
    out.write(Magic, 2);
    out.u16(FileVersion);
    out.u16(std::min<uint16_t>(UseColor, EntryCount));
    out.u16(std::min<uint16_t>(ColorCount, EntryCount));
    bool ok = out.ok();
    // After the first failure the && skips the remaining records.
    for (const TColorData& entry : Entries)
        ok = ok && entry.WriteRecord(file, ColorRecordMode2);
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Reads the palette inside another file. The mode must be the one the stream was written with:
// only mode 2 has the 8-byte head, and a wrong mode would read the records from the wrong place.
// Unlike LoadFromFile, it reports a short read.
bool ReadPaletteStream(TPalette& palette, BinaryReader& in, int mode)
{
    if (mode >= ColorRecordMode2) {
        in.u32();  // the palette version, not used
        const uint16_t useColor = in.u16();
        const uint16_t colorCount = in.u16();
        if (!in.ok())
            return false;
        palette.UseColor = useColor;
        palette.ColorCount = colorCount;
    } else {
        // Streams below mode 2 carry no counts, and UseColor stays as it was.
        palette.ColorCount = TPalette::EntryCount;
    }
    return readEntries(palette, in, mode);
}

bool TPalette::ReadFromStream(QIODevice& file, int mode)
{
    BinaryReader in(file);
    return ReadPaletteStream(*this, in, mode);
}

bool TPalette::WriteToStream(QIODevice& file, int mode) const
{
    BinaryWriter out(file);
    // The same test as in ReadPaletteStream; the two must agree on when the head is present.
    if (mode >= ColorRecordMode2) {
        // Never more than a reader takes back.
        out.u32(FileVersion);
        out.u16(std::min<uint16_t>(UseColor, EntryCount));
        out.u16(std::min<uint16_t>(ColorCount, EntryCount));
    }
    bool ok = out.ok();
    for (const TColorData& entry : Entries)
        ok = ok && entry.WriteRecord(file, mode >= ColorRecordMode2 ? ColorRecordMode2 : ColorRecordMode1);
    return ok;
}
