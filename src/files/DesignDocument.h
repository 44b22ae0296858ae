// What the design-file code reads and writes of one document: a plain record
// that the document window fills from its own fields before a load or a save
// and reads back afterwards. The record points at the window's layered view,
// palette and work area; it owns none of them.
//
// Two interfaces reach the subsystems above this one: the vector objects of
// the document (TDesignVectors) and the routes to the vector, 3D, SVG and
// general raster formats (TDesignFileRoutes). Until those subsystems set
// theirs, the document keeps its vector block as stored bytes and the other
// routes report that the file could not be opened or written.
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/MessageCode.h"
#include "imaging/LumoraBitmap.h"
#include "imaging/UndoManager.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QIODevice;
class TPalette;
class TSarvikBitmap;
class TUnionBitmap;
class VQLayerImage;
class VQWorkArea;
struct DesignFileHeader;
struct TDesignDocument;

// The work-area flag of vector block writes: only objects touching the
// selection's bounding rectangle.
constexpr int VectorFlagInArea = 0x02;

// The vector objects of a document, as the design files see them.
class TDesignVectors {
public:
    virtual ~TDesignVectors() = default;
    // Objects of the current layer in the work-area rectangle (anywhere
    // when area is none).
    virtual int CountObjectsInArea(const TileRect* area) = 0;
    // The rest of a vector block, read after its has-objects byte.
    virtual bool ReadObjects(QIODevice& file) = 0;
    // A whole vector block (has-objects byte first) for a design file of
    // fileVersion; with an area only the objects there, placed relative to it.
    virtual bool WriteObjects(QIODevice& file, int flags, uint16_t fileVersion, const TileRect* area) = 0;
    // Draws the objects lying in source onto a thumbnail made of source.
    virtual void DrawObjectsToBitmap(TSarvikBitmap& thumbnail, uint16_t fileVersion, const TileRect& source) = 0;
};

// The record version a design file of this version carries its vector
// records in: 120 for 240, 160 for 300, 181 for any other.
int32_t VectorRecordVersionFor(uint16_t fileVersion);

// The vector block as stored, kept whole until a vector engine reads it:
// written back unchanged where that is the same block, refused (false)
// where it is not (another record version, or only part of the objects).
class TVectorBlockStore : public TDesignVectors {
public:
    int CountObjectsInArea(const TileRect* area) override;
    bool ReadObjects(QIODevice& file) override;
    bool WriteObjects(QIODevice& file, int flags, uint16_t fileVersion, const TileRect* area) override;
    void DrawObjectsToBitmap(TSarvikBitmap&, uint16_t, const TileRect&) override {}
    void Clear();

    int32_t RecordVersion = 0;
    int32_t Count = 0;
    QByteArray Records;  // the records as they stood in the file
};

// Routes to the formats other subsystems read and write.
class TDesignFileRoutes {
public:
    virtual ~TDesignFileRoutes() = default;
    virtual TMessageCode LoadFromT3D(TDesignDocument& document, const QString& folder, const QString& name,
        uint8_t type) = 0;
    virtual TMessageCode LoadFromVST(TDesignDocument& document, const QString& folder, const QString& name) = 0;
    virtual TMessageCode LoadFromDXF(TDesignDocument& document, const QString& folder, const QString& name) = 0;
    virtual TMessageCode LoadFromSVG(TDesignDocument& document, const QString& folder, const QString& name) = 0;
    // The writers of the vector, 3D, SVG and general raster types.
    virtual TMessageCode SaveToOtherType(TDesignDocument& document, const QString& folder, const QString& name,
        uint8_t storage, uint8_t type) = 0;
    // An autosave of a 3D-mapping design: the container with this header and
    // the 3D body, written to file.
    virtual TMessageCode Save3DData(TDesignDocument& document, QIODevice& file, const DesignFileHeader& header) = 0;
};
// Set at start-up by the subsystem that provides the routes; none before.
extern TDesignFileRoutes* DesignFileRoutes;

// What a picture export asks of the window about its vector objects.
class TExportVectors {
public:
    virtual ~TExportVectors() = default;
    virtual bool HasObjects() = 0;
    // Some object draws anything at all.
    virtual bool HasDrawableObjects() = 0;
    // The information-only rasterize question: 0 No, 1 Yes, 2 Yes with
    // anti-aliasing.
    virtual int AskRasterize(bool offerAntiAlias) = 0;
    virtual void SetNoAntiAlias(bool on) = 0;
    // Draws the objects lying in source onto picture, whose (0, 0) is
    // source's left-top corner.
    virtual void DrawObjects(TUnionBitmap& picture, const TileRect& source) = 0;
};

struct TDesignDocument {
    // The window's layered view: its current layer bitmap is the image.
    VQLayerImage* Layers = nullptr;
    TPalette* Palette = nullptr;
    VQWorkArea* WorkArea = nullptr;  // a mask in it means a selection exists
    // The window's colour table, mirroring the palette for the bitmaps.
    std::array<RGBQUAD, 256> ColorTable {};
    CanvasSizeInfo CanvasSize;

    QString FileDir;  // folder, without a trailing "/"
    QString FileName;  // name with extension
    uint8_t FileType = 1;
    int32_t CanvasNo = 0;  // the default name is "Noname" + (CanvasNo + 1)
    bool Modified = false;
    bool NamingPending = true;  // the autosave asks for a name once
    bool RepeatActive = false;  // autosave writes nothing meanwhile
    int32_t LayerCounter = 0;

    // The vector engine of the document when one is bound; else VectorStore.
    TDesignVectors* Vectors = nullptr;
    TVectorBlockStore VectorStore;
    TDesignVectors& vectors() { return Vectors ? *Vectors : VectorStore; }

    // The window's vector objects as a picture export sees them; none: the
    // pictures are written without objects.
    TExportVectors* ExportVectors = nullptr;
    // Writes a picture as a JPEG file through the JPEG options (a .jpg
    // export); none: a .jpg cannot be written.
    std::function<TMessageCode(TUnionBitmap& picture, const QString& path)> WriteJpeg;

    // The frame's JPEG-copy setting and the window's question and writer.
    bool JpegCopy = false;
    std::function<bool()> ConfirmJpegCopy;
    std::function<TMessageCode(const QString& path)> AdditionalSaveJpg;

    // Set by a load for the window to apply: the raster set-up applies
    // (colour, fit, menus, pen panel, palette choice 2), the view's
    // background colour (with the colour table on palette canvases), the
    // value mask strokes write, and a palette file the palette window loads.
    bool RasterSetup = false;
    uint32_t BackgroundColor = 0xFFFFFF;
    uint8_t MaskPaintValue = 15;
    QString PaletteWindowFile;

    // The current layer's image, or none.
    TUnionBitmap* Image() const;
};
