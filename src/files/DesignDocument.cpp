#include "files/DesignDocument.h"

#include "files/DesignFileHeader.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "vector/VecArea.h"
#include "vector/VecBlock.h"
#include "vector/VecRecord.h"
#include "views/VQLayerImage.h"

TDesignFileRoutes* DesignFileRoutes = nullptr;

int32_t VectorRecordVersionFor(uint16_t fileVersion)
{
    return RecordVersionFor(fileVersion);
}

int32_t TVectorObjectStore::layerKey() const
{
    const TUnionBitmap* image = document_ ? document_->Image() : nullptr;
    return image ? image->LayerKey : 0;
}

int TVectorObjectStore::CountObjectsInArea(const TileRect* area)
{
    return ::CountObjectsInArea(Objects, layerKey(), area, VecFlagTouchArea);
}

TMessageCode TVectorObjectStore::ReadObjects(QIODevice& file)
{
    platform::BinaryReader in(file);
    TVecBlockReadTarget target;
    target.List = &Objects;
    target.LayerKey = layerKey();
    target.GroupCounter = &GroupCounter;
    return ::ReadObjects(in, target);
}

bool TVectorObjectStore::WriteObjects(QIODevice& file, int flags, uint16_t fileVersion, const TileRect* area)
{
    platform::BinaryWriter out(file);
    TVecBlockWriteSource source;
    source.List = &Objects;
    source.LayerKey = layerKey();
    source.Area = area;
    source.Flags = flags;
    source.FileVersion = fileVersion;
    return ::WriteObjects(out, source);
}

TUnionBitmap* TDesignDocument::Image() const
{
    return Layers ? Layers->CurrentBitmap : nullptr;
}
