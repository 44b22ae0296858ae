// Colour-way files: the design-file container (the starting palette, a
// thumbnail and the 8-bit working image) followed by the colour-way book.
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/MessageCode.h"

#include <QImage>
#include <QString>
#include <functional>

class QIODevice;
class TColorWayBook;
class TPalette;
class TSarvikBitmap;
class TUnionBitmap;

// The container's pictures: an 8-bit image with palette's colours (other
// formats as 24 bits) into a bitmap, and an 8-bit union bitmap back into
// image (already sized).
bool FillSarvikBitmap(TSarvikBitmap& bitmap, const QImage& image, const TPalette& palette);
bool FillUnionBitmap(TUnionBitmap& bitmap, const QImage& image, const TPalette& palette);
bool ReadUnionBitmap(TUnionBitmap& bitmap, QImage& image);

// The name a save uses: ext (".mcw", ".cmb") appended unless the name is
// longer than the extension and ends in it exactly.
QString ComboFileName(const QString& name, const QString& ext);

// The record mode of a container version (files without magic give 0).
int ComboRecordMode(bool magic, uint16_t version);

// A tool file: the container of an 8-bit image with palette, then body;
// written through a temporary file renamed over path, so the old file stays
// as it was when any write fails (0x40000100, 0x40000105).
TMessageCode SaveToolFile(const QString& path, const CanvasSizeInfo& size, uint8_t storage, const TPalette& palette,
    const QImage& pixels, const QImage& preview, const std::function<bool(QIODevice&)>& body);

// Writes the whole file through a temporary file renamed over path; the old
// file stays as it was when any write fails (0x40000100, 0x40000105).
TMessageCode SaveColorWayFile(const QString& path, const CanvasSizeInfo& size, uint8_t storage,
    const TColorWayBook& book, const QImage& workImage, const QImage& preview);

// Reads a file into a fresh book and working image, and its header into
// header when given; nothing is handed back unless the whole file reads
// (0x40000101, 0x40000104, 0xC0000017).
TMessageCode ReadColorWayFile(const QString& path, TColorWayBook& book, QImage& workImage,
    struct DesignFileHeader* header = nullptr);
