/*
 * Reads and writes one item file: a counted UTF-16 name, a weave count and the weave records,
 * which each TVazBitData parses or writes for itself. Loading builds the name and weaves in locals
 * and moves them into the item after the last record has parsed. Saving writes through a
 * TAtomicFile, and the new content takes effect with Commit.
 */
#include "weave/TextureItem.h"

#include "files/AtomicFile.h"
#include "foundation/ErrorLog.h"
#include "platform/BinaryStream.h"

#include <QFile>

namespace {

// A weave record is at least its name length, shaft flag, size and one cell.
constexpr qint64 MinWeaveRecord = 4 + 2 + 4 + 1;
// No item file of a weave library comes near this.
constexpr qint64 MaxItemFileSize = 64 * 1024 * 1024;

TMessageCode logged(TMessageCode code, const char* function)
{
    WriteErrorLog(code, QStringLiteral("Texture"), QString::fromLatin1(function), __LINE__);
    return code;
}

} // namespace

int TTextureItem::GetSize() const
{
    bool ok = false;
    const int size = Name.toInt(&ok, 10);
    return ok ? size : -1;
}

TMessageCode TTextureItem::LoadFromFile(const QString& path)
{
    Weaves.clear();
    FileName = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return logged(ErrOpenFile, "TTextureItem::LoadFromFile");
    if (file.size() > MaxItemFileSize)
        return logged(ErrReadFile, "TTextureItem::LoadFromFile");
    // Item files are small: read whole, then parsed field by field in memory.
    const QByteArray data = file.readAll();
    platform::BinaryReader in(data.constData(), data.size());
    const uint32_t length = in.u32();
    // The length counts 16-bit units, so it is doubled in 64 bits, where it cannot wrap, before it
    // is compared with the bytes left.
    if (!in.ok() || qint64(length) * 2 > in.remaining())
        return logged(ErrReadFile, "TTextureItem::LoadFromFile");
    const QString name = in.utf16(length);
    const int32_t count = in.i32();
    // Bounds the count before reserve allocates for it: with 22 bytes left, at most 22 / 11 = 2
    // records are possible.
    if (!in.ok() || count < 0 || count > in.remaining() / MinWeaveRecord)
        return logged(ErrReadFile, "TTextureItem::LoadFromFile");
    std::vector<std::unique_ptr<TVazBitData>> weaves;
    weaves.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto weave = std::make_unique<TVazBitData>();
        if (weave->LoadFromFile(in) != NoError)
            return logged(ErrReadFile, "TTextureItem::LoadFromFile");
        weaves.push_back(std::move(weave));
    }
    Name = name;
    Weaves = std::move(weaves);
    return NoError;
}

TMessageCode TTextureItem::SaveToFile() const
{
    TAtomicFile file(FileName);
    if (!file.Open())
        return logged(ErrCreateFile, "TTextureItem::SaveToFile");
    platform::BinaryWriter out(file.Device());
    out.u32(uint32_t(Name.size()));
    out.utf16(Name);
    out.i32(int32_t(Weaves.size()));
    // A weave reports failure when out is no longer ok, so leaving the loop early leads to the
    // check below, which then skips Commit.
    for (const auto& weave : Weaves)
        if (weave->SaveToFile(out) != NoError)
            break;
    if (!out.ok() || !file.Commit())
        return logged(ErrWriteFile, "TTextureItem::SaveToFile");
    return NoError;
}
