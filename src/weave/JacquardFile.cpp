/*
 * Converts a weave list to and from the jacquard file on disk. Loading lets the container reader
 * consume the front of the file, chooses a body layout from the header it returned, and parses the
 * entries from where the device then stands. Saving mirrors this on one device: container first,
 * body after it, commit last. Container and body share the device position, so their order must
 * not change.
 */
#include "weave/JacquardFile.h"

#include "colour/Palette.h"
#include "colour_controls/UserColor_F.h"
#include "files/AtomicFile.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/TileRect.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "weave/VazBitData.h"

#include <QFile>

namespace {

constexpr int NameUnits = 22;
constexpr uint16_t FirstNamedBodyVersion = 200;
constexpr uint16_t FirstUnicodeBodyVersion = 302;

// The field is consumed at full width whatever the name's length, so the next field stays aligned.
QString readName(platform::BinaryReader& in, TJqdBody body)
{
    if (body != TJqdBody::Unicode)
        return DecodeOldName(in.bytes(NameUnits));
    QString name = in.utf16(NameUnits);
    // A name that fills all 22 units has no terminator, and the whole field is then the name.
    const qsizetype end = name.indexOf(QChar(0));
    return end < 0 ? name : name.left(end);
}

void writeName(platform::BinaryWriter& out, const QString& name)
{
    // Longer names are cut to 22 units. A 5-unit name is followed by 17 * 2 = 34 zero bytes, so
    // each field takes 44 bytes.
    const QString cut = name.left(NameUnits);
    out.utf16(cut);
    out.zeros(qint64(NameUnits - cut.size()) * 2);
}

bool readOldEntry(platform::BinaryReader& in, tagTexureData& entry)
{
    entry.Group = in.u8();
    entry.Kind = in.u8();
    entry.ItemIndex = in.u8();
    entry.WeaveIndex = in.u8();
    entry.ItemName = readName(in, TJqdBody::Old);
    const int16_t width = in.i16(), height = in.i16();
    // The stored cells are skipped, not kept. Signs are tested first because two negative sizes
    // would multiply to a plausible positive length.
    if (!in.ok() || width < 0 || height < 0 || !in.skip(qint64(width) * height))
        return false;
    entry.Mirror = in.u8();
    entry.CellSize = 3;
    // The old layout has no weave name, so the zero-based position supplies one: index 0 becomes
    // "1".
    entry.WeaveName = QString::number(entry.WeaveIndex + 1);
    return in.ok();
}

bool readEntry(platform::BinaryReader& in, TJqdBody body, tagTexureData& entry)
{
    entry.Group = in.u8();
    entry.Kind = in.u8();
    entry.ItemName = readName(in, body);
    entry.WeaveName = readName(in, body);
    entry.Mirror = in.u8();
    entry.CellSize = in.u8();
    return in.ok();
}

} // namespace

TJqdContent::TJqdContent()
    : Image(std::make_unique<TUnionBitmap>())
{
}
TJqdContent::~TJqdContent() = default;

TJqdBody JqdBodyFor(const DesignFileHeader& header)
{
    // A head without the magic counts as old whatever its version field holds.
    if (header.Magic1 != DesignMagic1 || header.Version < FirstNamedBodyVersion)
        return TJqdBody::Old;
    return header.Version < FirstUnicodeBodyVersion ? TJqdBody::Ansi : TJqdBody::Unicode;
}

TMessageCode ReadJqdBody(platform::BinaryReader& in, TJqdBody body, std::vector<tagTexureData>& entries)
{
    // The old layout has one extra byte before the count; it must be consumed or the count would
    // be misread.
    if (body == TJqdBody::Old)
        in.u8();
    const int count = in.u8();
    std::vector<tagTexureData> read;
    for (int i = 0; i < count && in.ok(); ++i) {
        tagTexureData entry;
        const bool ok = body == TJqdBody::Old ? readOldEntry(in, entry) : readEntry(in, body, entry);
        if (!ok || entry.Group > 2 || entry.Kind > 2)
            return ErrReadFile;
        entry.Used = 1;
        read.push_back(entry);
    }
    // Catches a failed read of the count itself, in which case the loop never ran.
    if (!in.ok())
        return ErrReadFile;
    entries = std::move(read);
    return NoError;
}

void WriteJqdBody(platform::BinaryWriter& out, const std::vector<tagTexureData>& entries)
{
    // Used entries are gathered first because their count precedes them in the file. The cap keeps
    // it within one byte; 256 would wrap to 0.
    std::vector<const tagTexureData*> used;
    for (const tagTexureData& entry : entries)
        if (entry.Used && used.size() < size_t(JqdMaxEntries))
            used.push_back(&entry);
    out.u8(uint8_t(used.size()));
    for (const tagTexureData* entry : used) {
        out.u8(entry->Group);
        out.u8(entry->Kind);
        writeName(out, entry->ItemName);
        writeName(out, entry->WeaveName);
        out.u8(entry->Mirror);
        out.u8(entry->CellSize);
    }
}

QString JqdFileName(const QString& name)
{
    const QString ext = QStringLiteral(".jqd");
    // A bare ".jqd" has only 4 characters and becomes ".jqd.jqd"; the case-sensitive test turns
    // "a.JQD" into "a.JQD.jqd".
    return name.size() >= 5 && name.endsWith(ext, Qt::CaseSensitive) ? name : name + ext;
}

TMessageCode LoadJqdFile(const QString& path, TPalette& palette, TJqdContent& content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    TPalette read;
    DesignFileHeader header;
    auto image = std::make_unique<TUnionBitmap>();
    if (const TMessageCode code = LoadFromSarvikFile(file, read, header, image.get(), ftJqd, true))
        return code;
    RelinkPaletteUserColors(read);
    if (header.Magic1 == DesignMagic1 && header.Version > DesignVersionCurrent)
        return InfoNewerFileVersion;
    if (image->BitsPerPixel != 8 || image->Width <= 0 || image->Height <= 0)
        return ErrReadFile;
    platform::BinaryReader in(file);
    std::vector<tagTexureData> entries;
    if (const TMessageCode code = ReadJqdBody(in, JqdBodyFor(header), entries))
        return code;
    // No check follows this point, so the caller's palette and content change together or not at
    // all.
    palette.Assign(read);
    content.Header = header;
    content.Image = std::move(image);
    content.Entries = std::move(entries);
    return NoError;
}

TMessageCode SaveJqdFile(const QString& path, const TPalette& palette, const DesignFileHeader& header,
    const TileRect* region, TUnionBitmap& image, TSarvikBitmap& preview,
    const std::vector<tagTexureData>& entries)
{
    TAtomicFile file(path);
    if (!file.Open())
        return ErrCreateFile;
    // Works on a copy, since the canvas size is replaced to match the pixels being saved.
    DesignFileHeader head = header;
    if (region) {
        SetCanvasSize(head.CanvasSize, pkCustom, region->width(), region->height());
    } else {
        head.CanvasSize.Width = image.Width;
        head.CanvasSize.Height = image.Height;
    }
    platform::BinaryWriter out(file.Device());
    if (!SaveToSarvikFile(file.Device(), palette, head, region, &image, preview))
        return ErrWriteFile;
    WriteJqdBody(out, entries);
    // A failed body write returns before Commit is reached.
    if (!out.ok() || !file.Commit())
        return ErrWriteFile;
    return NoError;
}
