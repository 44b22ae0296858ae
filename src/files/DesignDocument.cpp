#include "files/DesignDocument.h"

#include "files/DesignFileHeader.h"
#include "platform/BinaryStream.h"
#include "views/VQLayerImage.h"

TDesignFileRoutes* DesignFileRoutes = nullptr;

namespace {

bool acceptedRecordVersion(int32_t version)
{
    return version == 100 || (version >= 110 && version <= 181);
}

} // namespace

int32_t VectorRecordVersionFor(uint16_t fileVersion)
{
    if (fileVersion == DesignVersion240)
        return 120;
    if (fileVersion == DesignVersionOlder)
        return 160;
    return 181;
}

int TVectorBlockStore::CountObjectsInArea(const TileRect*)
{
    return Count;
}

bool TVectorBlockStore::ReadObjects(QIODevice& file)
{
    platform::BinaryReader in(file);
    const int32_t version = in.i32();
    const int32_t count = in.i32();
    if (!in.ok() || !acceptedRecordVersion(version) || count < 0 || count > in.remaining())
        return false;
    // The block is the last of a design file: its records run to the end.
    QByteArray records = file.readAll();
    if (count > 0 && records.isEmpty())
        return false;
    RecordVersion = version;
    Count = count;
    Records = std::move(records);
    return true;
}

bool TVectorBlockStore::WriteObjects(QIODevice& file, int, uint16_t fileVersion, const TileRect* area)
{
    platform::BinaryWriter out(file);
    if (Count == 0) {
        out.u8(0);
        return out.ok();
    }
    // Choosing objects by area or re-encoding records is the engine's work.
    if (area || VectorRecordVersionFor(fileVersion) != RecordVersion)
        return false;
    out.u8(1);
    out.i32(RecordVersion);
    out.i32(Count);
    out.bytes(Records);
    return out.ok();
}

void TVectorBlockStore::Clear()
{
    RecordVersion = 0;
    Count = 0;
    Records.clear();
}

TUnionBitmap* TDesignDocument::Image() const
{
    return Layers ? Layers->CurrentBitmap : nullptr;
}
