#include "files/DesignDocument.h"

#include "files/DesignFileHeader.h"
#include "files/SarvikTag.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "platform/gdi/DeviceContext.h"
#include "vector/VecArea.h"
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

// The thumbnail holds source fitted into its top-left corner (the fit of
// MakeSarvikTag); objects are drawn at that scale and clipped to it.
void TVectorObjectStore::DrawObjectsToBitmap(TSarvikBitmap& thumbnail, uint16_t, const TileRect& source)
{
    const int32_t key = layerKey();
    const TagFit fit = FitTag(source.width(), source.height());
    if (fit.Width <= 0 || !std::any_of(Objects.begin(), Objects.end(), [key](const auto& o) { return o->IsOnLayer(key); }))
        return;
    TVecRasterJob job;
    job.LayerKey = key;
    job.OriginX = source.left;
    job.OriginY = source.top;
    // The smaller ratio of whole thumbnail pixels to document pixels, so
    // that the drawing never runs past the fitted picture.
    const bool across = double(fit.Width) / source.width() <= double(fit.Height) / source.height();
    job.ZoomIn = across ? fit.Width : fit.Height;
    job.ZoomOut = across ? source.width() : source.height();
    HDC dc = thumbnail.GetDC();
    if (!dc)
        return;
    dc->painter().setClipRect(0, 0, fit.Width, fit.Height);
    RasterizeObjects(*dc, Objects, job);
    thumbnail.ReleaseDC(dc);
}

TUnionBitmap* TDesignDocument::Image() const
{
    return Layers ? Layers->CurrentBitmap : nullptr;
}
