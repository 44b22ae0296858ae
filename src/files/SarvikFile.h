// The design-file container: header, use colour, palette, 80 x 100 thumbnail
// and image body, read into and written from either image kind. Design files
// and the tool files of the other subsystems start with it; what follows it is
// the caller's.
//
// Position contract: the caller places the file where the container starts.
// After a read with an image the file stands behind the image body; after a
// read without one, behind the thumbnail; after a write, behind the last block
// written. Every size, depth and count taken from the file is checked against
// the bytes left before anything is allocated for it.
#pragma once

#include "foundation/MessageCode.h"
#include "imaging/UndoManager.h"

#include <cstdint>

class LumoraBitmap;
class QImage;
class QIODevice;
class TPalette;
class TSarvikBitmap;
class TUnionBitmap;
struct DesignFileHeader;

constexpr int32_t TagWidth = 80;
constexpr int32_t TagHeight = 100;

// Reads a container (or a file of the older layout) into palette, header
// and, when given, image, which is re-created at the stored size and depth.
// type is the file type code: it sets the version limit, the palette layout
// and the body kind. rowOrder matters to the older layout only (set: the
// first stored row is the top row). With a thumbnail destination the
// thumbnail is read into it, else skipped. 0, 0xC0000017 (too new),
// 0x40000104 (short or damaged file) or 0x40000010 (no memory).
TMessageCode LoadFromSarvikFile(QIODevice& file, TPalette& palette, DesignFileHeader& header, TUnionBitmap* image,
    uint8_t type, bool rowOrder, LumoraBitmap* thumbnail = nullptr);
TMessageCode LoadFromSarvikFile(QIODevice& file, TPalette& palette, DesignFileHeader& header, TSarvikBitmap* image,
    uint8_t type, bool rowOrder);

// Writes header, use colour, palette (layout 2 from version 302 on), the
// thumbnail and, when an image is given, its body: the rectangle alone when a
// region is given. False at the first failed write; the caller removes the
// file.
bool SaveToSarvikFile(QIODevice& file, const TPalette& palette, const DesignFileHeader& header,
    const TileRect* region, TUnionBitmap* image, TSarvikBitmap& thumbnail);
bool SaveToSarvikFile(QIODevice& file, const TPalette& palette, const DesignFileHeader& header,
    const TileRect* region, TSarvikBitmap* image, TSarvikBitmap& thumbnail);

// Reads the 100 thumbnail rows at the file position in file order (so files
// below version 222 come out upside down) into an 80 x 100 image: 8 bits with
// the palette's colours for depth 8, B,G,R for any other depth.
bool ReadTBitmapTag(QIODevice& file, QImage& bitmap, uint16_t depth, const TPalette& palette);
// The same into a bitmap of the program, created 80 x 100 at that depth.
bool ReadBitmapTag(QIODevice& file, LumoraBitmap& destination, uint16_t depth, const TPalette& palette);
