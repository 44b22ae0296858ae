// Saving a design as a common picture through the imaging kit (.bmp, .pct,
// .pcx, .png, .psd, .ras, .tga, .tif, .eps, and .jpg through the JPEG
// options), and the picture copy those writes and the extra JPEG beside a
// saved design share: the work area's bounding rectangle (or the whole
// current layer) with every layer composed and, when asked, the vector
// objects drawn in.
#pragma once

#include "files/DesignSave.h"
#include "foundation/MessageCode.h"
#include "imaging/TileRect.h"
#include "platform/kit/KitFile.h"

#include <QString>
#include <cstdint>
#include <memory>

class TUnionBitmap;
struct TDesignDocument;

// The kit's writer of a picture type (8, 10 to 17); UnknownFormat for any
// other type, JPEG (9) included: that goes through its options dialog.
kit::FileFormat KitFormatOfType(uint8_t type);

// The rectangle a picture of the design covers: the work area's bounding
// rectangle when it has a mask, else the whole current layer.
TileRect ExportRect(const TDesignDocument& document);

// The picture of rect: the current layer (or the composition of every
// layer) copied, the vector objects drawn on when drawVectors. The design
// itself is never changed. None with code 0x40000010 (no memory) or
// 0x40000105 (no composition).
std::unique_ptr<TUnionBitmap> MakeExportCopy(TDesignDocument& document, const TileRect& rect, bool drawVectors,
    TMessageCode& code);

// Writes the design as a picture of the type (8 to 17) at path's folder and
// name; asks first whether the vector objects go in. 0, SaveRefusedEps,
// SaveCancelled (JPEG options cancelled), or 0x40000010 / 0x40000105;
// 0x40000105 without any file for a type that has no picture writer.
TMessageCode SaveToAnotherFileFormat(TDesignDocument& document, const QString& folder, const QString& name,
    uint8_t type);
