// Writing the design-file container.
#include "files/SarvikFile.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "foundation/StatusProgress.h"
#include "imaging/CompressedBlock.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "platform/BinaryStream.h"

#include <algorithm>

namespace {

// Header, use colour, palette and thumbnail: the part both image kinds share.
bool writeHead(QIODevice& file, const TPalette& palette, const DesignFileHeader& header, TSarvikBitmap& thumbnail)
{
    // The order of these writes is the file layout: readTagPalette expects the use colour, the
    // palette and the depth word straight after the header.
    platform::BinaryWriter out(file);
    if (!header.Write(file))
        return false;
    // Capped because readTagPalette rejects a file whose use colour is above 256.
    out.u16(std::min<uint16_t>(palette.GetUseColor(), TPalette::EntryCount));
    if (!out.ok() || !palette.WriteToStream(file, PaletteLayoutWritten(header.Version)))
        return false;
    // Readers size the rows from this word: 8 means 80 x 100 = 8000 bytes, other depths are read
    // as 24000.
    out.u16(thumbnail.BitsPerPixel);
    // Raw whatever header.Storage says, as the thumbnail readers take the rows as plain bytes.
    return out.ok() && thumbnail.SavePixels(file, StorageModeRaw);
}

} // namespace

bool SaveToSarvikFile(QIODevice& file, const TPalette& palette, const DesignFileHeader& header,
    const TileRect* region, TUnionBitmap* image, TSarvikBitmap& thumbnail)
{
    if (!writeHead(file, palette, header, thumbnail))
        return false;
    // Without an image the file ends after the thumbnail and still counts as a success.
    if (!image)
        return true;
    if (region)
        return image->SaveRectToStream(file, header.Storage, *region, false, StatusProgress);
    return image->SaveToStream(file, header.Storage, false, StatusProgress);
}

// Same layout as the union overload, but no progress callback is passed on.
bool SaveToSarvikFile(QIODevice& file, const TPalette& palette, const DesignFileHeader& header,
    const TileRect* region, TSarvikBitmap* image, TSarvikBitmap& thumbnail)
{
    if (!writeHead(file, palette, header, thumbnail))
        return false;
    if (!image)
        return true;
    if (region)
        return image->SaveRectPixels(file, header.Storage, region->left, region->top, region->right, region->bottom);
    return image->SavePixels(file, header.Storage);
}
