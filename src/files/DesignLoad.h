// Opening a design into a document by file type. The document window calls
// LoadByType on a fresh window's record; everything up to the window's own
// set-up happens here: the loader of the type fills the image, the palette,
// the size record, the layers and the vector block, the depth the window
// asks for is reached by the palette rules, and the document is named. The
// window then applies what the record says (RasterSetup, BackgroundColor,
// MaskPaintValue, PaletteWindowFile) and sizes, fits and shows itself.
//
// A non-zero result means the window is to be destroyed: nothing is undone.
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/MessageCode.h"

#include <QString>
#include <cstdint>

struct TDesignDocument;

// type 27 takes the code from the name's extension; bitDepth 8 (or 16) for
// a palette canvas, 24 for full colour; convert renames a successful load to
// ".vaz" / ".tfc" with file type 1 / 2. Any resolution from 1 to 65535 is
// kept; a design that stores none (0) reads as 160.
TMessageCode LoadByType(TDesignDocument& document, const QString& folder, const QString& name, uint8_t type,
    uint16_t bitDepth, bool convert);

// .vaz and .tfc: container, layers-present byte (from version 230), layer
// section, vector-present byte and vector block (from version 240). A clean
// end of the file where one of the two bytes would stand means "absent";
// any other short or damaged read is 0x40000104, except in the vector
// block: the design then opens without objects and the document's
// VectorReadCode holds the block's code. A file that is missing or
// cannot be opened is 0x40000101, as for the other container loaders.
TMessageCode LoadFromTEXTFC(TDesignDocument& document, const QString& path, uint8_t type, uint16_t bitDepth,
    uint8_t& layersPresent, CanvasSizeInfo& size);
// A raster library item (".tlf") as a new design: its container's image
// read into the document's tiles as a design file's is, then brought to
// bitDepth by the same palette rules (a full-colour item reduced to the
// design colours, an 8-bit one widened). The document keeps its name.
// 0x40000104 for an item that is not a whole raster item.
TMessageCode LoadFromLibraryItem(TDesignDocument& document, const QString& path, uint16_t bitDepth);
// .wea, .wav, .knt, .pil: the container only, stored rows bottom first.
TMessageCode LoadFromWeaveKnitPile(TDesignDocument& document, const QString& path, uint8_t type,
    uint16_t bitDepth, uint8_t& layersPresent, CanvasSizeInfo& size);
// Any raster file the imaging kit reads, at the resolution its header gives
// (160 when it gives none), with the design palette under its colours.
TMessageCode LoadFromAnotherFileFormat(TDesignDocument& document, const QString& path, CanvasSizeInfo& size,
    uint16_t bitDepth, uint8_t& layersPresent);
// Through the routes of the 3D and vector subsystems; 0x40000101 while no
// route is set. The vector routes first refuse a missing file (0x40000102).
TMessageCode LoadFromT3D(TDesignDocument& document, const QString& folder, const QString& name, uint8_t type);
TMessageCode LoadFromVST(TDesignDocument& document, const QString& folder, const QString& name);
TMessageCode LoadFromDXF(TDesignDocument& document, const QString& folder, const QString& name);
TMessageCode LoadFromSVG(TDesignDocument& document, const QString& folder, const QString& name);

// The name a converted document takes: cut at the last dot, ".vaz" for
// depths 8 and 16, ".tfc" otherwise.
QString ConvertedName(const QString& name, uint16_t bitDepth);

// The pixel depth a design file holds, from its container header (8 or 24;
// 8 for the older layout, which has no container); 0 when the file cannot
// be read or its header names no depth a design has.
uint16_t DesignFileDepth(const QString& path);
