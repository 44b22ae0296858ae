/*
 * Connects a document with its vector objects: it reads, writes, counts and draws them, and writes
 * the tag with the thumbnail. The methods work on the objects of one layer, named by the LayerKey
 * of the document's current image, so changing that image changes what they act on. SaveVectorTag
 * draws through DrawObjectsToBitmap, and both turn the work area's bounds into a half-open
 * rectangle. The block work itself is done by free functions, mostly of the same names.
 */
#include "files/DesignDocument.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "foundation/ErrorLog.h"
#include "files/SarvikFile.h"
#include "files/SarvikTag.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"
#include "platform/gdi/DeviceContext.h"
#include "imaging/WorkArea.h"
#include "vector/MissingFonts.h"
#include "vector/VecArea.h"
#include "vector/VecBitmapRender.h"
#include "vector/VecBlock.h"
#include "vector/VecRasterize.h"
#include "vector/VecRecord.h"
#include "views/VQLayerImage.h"

#include <algorithm>

// Null until set elsewhere; the autosave's 3D writer tests it and reports a write error while it
// is null.
TDesignFileRoutes* DesignFileRoutes = nullptr;
bool (*StyleWindowShown)() = nullptr;
TVectorStyleInsert InsertVectorStyle = nullptr;

int32_t VectorRecordVersionFor(uint16_t fileVersion)
{
    return RecordVersionFor(fileVersion);
}

namespace {

const QString TagSource = QStringLiteral("VecDraw");
const QString TagMethod = QStringLiteral("TVecDraw::SaveVectorTag");

TMessageCode tagFailed(QIODevice& file, TMessageCode code, int line)
{
    WriteErrorLog(code, TagSource, TagMethod, line);
    // A failure closes the caller's device, so nothing more can be written to it; on success
    // SaveVectorTag leaves it open.
    file.close();
    return code;
}

} // namespace

TMessageCode TVectorObjectStore::SaveVectorTag(QIODevice& file, const TPalette& palette, int flags,
    const QByteArray& header)
{
    // The thumbnail is made white at its own size and the objects are drawn
    // onto it: no picture of the whole document is needed.
    const TDesignDocument* document = document_;
    const TUnionBitmap* image = document ? document->Image() : nullptr;
    // The header is written as raw bytes and its version is read from bytes 2 and 3, so only the
    // exact size is accepted.
    if (!image || header.size() != DesignFileHeader::Size)
        return tagFailed(file, ErrNoMemory, __LINE__);
    TileRect region { 0, 0, image->Width, image->Height };
    if (document->WorkArea && document->WorkArea->Mask) {
        const QRect& b = document->WorkArea->Bounds;
        // QRect's right and bottom are inclusive, while TileRect ends one past them: left 10 and
        // width 20 give right() 29, stored as 30.
        region = { b.left(), b.top(), b.right() + 1, b.bottom() + 1 };
    }
    const bool eight = image->BitsPerPixel == 8;
    TSarvikBitmap thumbnail;
    if (!thumbnail.Create(TagWidth, TagHeight, eight ? document->ColorTable.data() : nullptr,
            eight ? 8 : 24))
        return tagFailed(file, ErrNoMemory, __LINE__);
    thumbnail.FillRect(0xFFFFFF, 0, 0, TagWidth, TagHeight);
    DrawObjectsToBitmap(thumbnail, DesignVersionCurrent, region, flags);
    platform::BinaryWriter out(file);
    // The version is stored low byte first: 0x2E 0x01 is 46 + 256 = 302, the first version that
    // gets palette format 2.
    const uint16_t version = uint16_t(uint8_t(header[2]) | uint8_t(header[3]) << 8);
    // The stream writer and the direct writes share one device, so the order of these statements
    // is the file layout: header, used colours, palette, bit depth, pixels, closing number.
    file.write(header);
    out.u16(palette.GetUseColor());
    bool ok = out.ok() && palette.WriteToStream(file, version >= 302 ? 2 : 1);
    out.u16(thumbnail.BitsPerPixel);
    ok = ok && out.ok() && thumbnail.SavePixels(file, 0);
    out.i32(100);
    if (!ok || !out.ok())
        return tagFailed(file, ErrWriteFile, __LINE__);
    return 0;
}

int32_t TVectorObjectStore::layerKey() const
{
    const TUnionBitmap* image = document_ ? document_->Image() : nullptr;
    // Without an image the key is 0, and the callers go on with that value.
    return image ? image->LayerKey : 0;
}

int TVectorObjectStore::CountObjectsInArea(const TileRect* area)
{
    // The leading :: is needed here and in the methods below, because name lookup would otherwise
    // stop at the member of the same name.
    return ::CountObjectsInArea(Objects, layerKey(), area, VecFlagTouchArea);
}

TMessageCode TVectorObjectStore::ReadObjects(QIODevice& file)
{
    platform::BinaryReader in(file);
    TVecBlockReadTarget target;
    target.List = &Objects;
    target.LayerKey = layerKey();
    target.GroupCounter = &GroupCounter;
    const TMessageCode code = ::ReadObjects(in, target);
    // Fonts are checked only once the block has been read without error.
    if (code == NoError)
        CheckTextFonts(Objects, false, FontsSubstituted, false);
    return code;
}

bool TVectorObjectStore::WriteObjects(QIODevice& file, int flags, uint16_t fileVersion, const TileRect* area)
{
    CheckTextFonts(Objects, true, FontsSubstituted, QuietFontChecks);
    platform::BinaryWriter out(file);
    return ::WriteObjects(out, { &Objects, layerKey(), area, flags, fileVersion });
}

bool TVectorObjectStore::WritesInReach(int flags, uint16_t fileVersion, const TileRect* area)
{
    // Takes the same values as WriteObjects, so the answer holds for a write with the same flags,
    // version and area.
    return BlockInVecReach({ &Objects, layerKey(), area, flags, fileVersion });
}

// The thumbnail holds source fitted into its top-left corner; objects are
// drawn at that scale, the rest of the thumbnail is white.
void TVectorObjectStore::DrawObjectsToBitmap(TSarvikBitmap& thumbnail, uint16_t fileVersion, const TileRect& source,
    int flags)
{
    const int32_t key = layerKey();
    // With no object on the layer the drawing is skipped, and the thumbnail stays as the caller
    // filled it.
    if (!std::any_of(Objects.begin(), Objects.end(), [key](const auto& o) { return o->IsOnLayer(key); }))
        return;
    TVecBitmapJob job;
    job.LayerKey = key;
    job.Flags = flags;
    job.RecordVersion = RecordVersionFor(fileVersion);
    // Declared outside the condition because the job keeps a pointer to it until the drawing call
    // below.
    TileRect selection;
    if (document_ && document_->WorkArea && document_->WorkArea->Mask) {
        const QRect& bounds = document_->WorkArea->Bounds;
        selection = { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
        job.Selection = &selection;
    }
    const TUnionBitmap* image = document_ ? document_->Image() : nullptr;
    job.Smooth = image && image->BitsPerPixel == 24;
    HDC dc = thumbnail.GetDC();
    // No device context means no objects on the thumbnail. The caller is not told, and
    // SaveVectorTag still writes its white picture.
    if (!dc)
        return;
    ::DrawObjectsToBitmap(*dc, thumbnail.Width, thumbnail.Height, source, Objects, job);
    thumbnail.ReleaseDC(dc);
}

TUnionBitmap* TDesignDocument::Image() const
{
    // Can be null, with or without layers, so callers test the result before use.
    return Layers ? Layers->CurrentBitmap : nullptr;
}
