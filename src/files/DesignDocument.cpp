#include "files/DesignDocument.h"

#include "files/DesignFileHeader.h"
#include "files/SarvikTag.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "platform/gdi/DeviceContext.h"
#include "imaging/WorkArea.h"
#include "vector/VecArea.h"
#include "vector/VecBitmapRender.h"
#include "vector/VecBlock.h"
#include "vector/VecRasterize.h"
#include "vector/VecRecord.h"
#include "views/VQLayerImage.h"

#include <algorithm>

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

// The thumbnail holds source fitted into its top-left corner; objects are
// drawn at that scale, the rest of the thumbnail is white.
void TVectorObjectStore::DrawObjectsToBitmap(TSarvikBitmap& thumbnail, uint16_t fileVersion, const TileRect& source,
    int flags)
{
    const int32_t key = layerKey();
    if (!std::any_of(Objects.begin(), Objects.end(), [key](const auto& o) { return o->IsOnLayer(key); }))
        return;
    TVecBitmapJob job;
    job.LayerKey = key;
    job.Flags = flags;
    job.RecordVersion = RecordVersionFor(fileVersion);
    TileRect selection;
    if (document_ && document_->WorkArea && document_->WorkArea->Mask) {
        const QRect& bounds = document_->WorkArea->Bounds;
        selection = { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
        job.Selection = &selection;
    }
    const TUnionBitmap* image = document_ ? document_->Image() : nullptr;
    job.Smooth = image && image->BitsPerPixel == 24;
    HDC dc = thumbnail.GetDC();
    if (!dc)
        return;
    ::DrawObjectsToBitmap(*dc, thumbnail.Width, thumbnail.Height, source, Objects, job);
    thumbnail.ReleaseDC(dc);
}

TUnionBitmap* TDesignDocument::Image() const
{
    return Layers ? Layers->CurrentBitmap : nullptr;
}
