// What the design-file code reads and writes of one document: a plain record
// that the document window fills from its own fields before a load or a save
// and reads back afterwards. The record points at the window's layered view,
// palette and work area; it owns none of them.
//
// Two interfaces reach the subsystems above this one: the vector objects of
// the document (TDesignVectors) and the routes to the vector, 3D, SVG and
// general raster formats (TDesignFileRoutes). Until the vector engine binds
// itself, the document reads and writes its objects through its own store;
// until the other routes are set they report that the file could not be
// opened or written.
#pragma once

#include "foundation/CanvasSize.h"
#include "foundation/MessageCode.h"
#include "imaging/LumoraBitmap.h"
#include "imaging/UndoManager.h"
#include "vector/VecData.h"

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
class VQVectorUndo;
struct DesignFileHeader;
struct TDesignDocument;
struct TVecDocumentState;
struct TJpegChoice;

// The work-area flag of vector block writes: only objects touching the
// selection's bounding rectangle.
constexpr int VectorFlagInArea = 0x02;

// The vector objects of a document, as the design files see them.
class TDesignVectors {
public:
    virtual ~TDesignVectors() = default;
    // The large objects (more segments than the older design files hold)
    // of the current layer in the work-area rectangle (anywhere when area
    // is none).
    virtual int CountObjectsInArea(const TileRect* area) = 0;
    // The rest of a vector block, read after its has-objects byte: 0, or
    // the code of a bad block (nothing of it is kept then).
    virtual TMessageCode ReadObjects(QIODevice& file) = 0;
    // A whole vector block (has-objects byte first) for a design file of
    // fileVersion; with an area only the objects there, placed relative to it.
    virtual bool WriteObjects(QIODevice& file, int flags, uint16_t fileVersion, const TileRect* area) = 0;
    // WriteObjects with the same arguments writes only points the reader
    // takes back (an area moves them by its corner).
    virtual bool WritesInReach(int flags, uint16_t fileVersion, const TileRect* area) = 0;
    // Draws the objects lying in source onto a thumbnail made of source, as
    // the render flags choose (design files 1, style files 0x24).
    virtual void DrawObjectsToBitmap(TSarvikBitmap& thumbnail, uint16_t fileVersion, const TileRect& source,
        int flags = 1) = 0;
    // The head of a vector style file: the 32-byte container header, the
    // palette, an 80 x 100 thumbnail of the objects alone on white, 100.
    // 0, or the code of the failure (logged; the caller reports it).
    virtual TMessageCode SaveVectorTag(QIODevice& file, const TPalette& palette, int flags, const QByteArray& header)
        = 0;
};

// The record version a design file of this version carries its vector
// records in: 120 for 240, 160 for 300, 181 for any other.
int32_t VectorRecordVersionFor(uint16_t fileVersion);

// The objects of a document (or of a library item) held in a list of their
// own, read and written through the vector model's block codec. Layer keys
// come from the document's current image (0 without a document).
class TVectorObjectStore : public TDesignVectors {
public:
    explicit TVectorObjectStore(const TDesignDocument* document = nullptr) : document_(document) {}

    int CountObjectsInArea(const TileRect* area) override;
    TMessageCode ReadObjects(QIODevice& file) override;
    bool WriteObjects(QIODevice& file, int flags, uint16_t fileVersion, const TileRect* area) override;
    bool WritesInReach(int flags, uint16_t fileVersion, const TileRect* area) override;
    void DrawObjectsToBitmap(TSarvikBitmap& thumbnail, uint16_t fileVersion, const TileRect& source,
        int flags = 1) override;
    TMessageCode SaveVectorTag(QIODevice& file, const TPalette& palette, int flags, const QByteArray& header) override;
    void Clear() { Objects.clear(); }

    TVecList Objects;
    int32_t GroupCounter = 0;  // the base of the last group made
    // Glyphs of the objects are shown with the substitute face: a save asks
    // whether to keep it. QuietFontChecks (an autosave) asks nothing.
    uint8_t FontsSubstituted = 0;
    bool QuietFontChecks = false;

private:
    int32_t layerKey() const;

    const TDesignDocument* document_;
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
    // Whether these routes write the type (one of the routed types).
    virtual bool WritesType(uint8_t type) const { return true; }
    // Whether the type's writer keeps to the document's work area when one
    // is drawn (the file then holds only the area).
    virtual bool WritesWorkAreaOnly(uint8_t type) const { return false; }
};
// Set at start-up by the subsystem that provides the routes; none before.
extern TDesignFileRoutes* DesignFileRoutes;

// The style chart is shown: a vector style file then holds only the objects
// wholly inside the selection, without their fills. Set by the chart; none
// answers no.
extern bool (*StyleWindowShown)();

// Reads the objects of the style file at path (a vector style, or the
// objects a bitmap style's design file carries) into the document's
// current layer as the floating selection of state, from (0, 0), mirrored
// left to right when asked, with one bundle of create steps in undo (when
// given); frame is their extent, line widths included. 0, or the code of a
// file that cannot be read (the objects as they were). Set at start-up by
// the vector file subsystem; none before.
using TVectorStyleInsert = TMessageCode (*)(TDesignDocument& document, const QString& path, bool mirror,
    VQVectorUndo* undo, TVecDocumentState& state, TileRect& frame);
extern TVectorStyleInsert InsertVectorStyle;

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
    // A save wrote the whole design under its name: the autosave asks no name.
    bool SavedUnderName = false;
    bool RepeatActive = false;  // autosave writes nothing meanwhile
    // The window holds 3D mapping grids or copies, which only a .t3d keeps.
    bool Holds3DData = false;
    int32_t LayerCounter = 0;

    // The vector engine of the document when one is bound; else VectorStore.
    TDesignVectors* Vectors = nullptr;
    TVectorObjectStore VectorStore { this };
    TDesignVectors& vectors() { return Vectors ? *Vectors : VectorStore; }

    // The window's vector objects as a picture export sees them; none: the
    // pictures are written without objects.
    TExportVectors* ExportVectors = nullptr;
    // Asks the JPEG options of a .jpg export, false when they are not
    // confirmed; none: a .jpg cannot be written.
    std::function<bool(TJpegChoice& choice)> AskJpeg;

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
    // The code of a vector block the load could not read, the design opened
    // without its objects; 0 when there was none or it was read.
    TMessageCode VectorReadCode = 0;
    // A notice the window shows once the design is open (a picture's colours
    // reduced to fit the palette); 0 for none.
    TMessageCode LoadNotice = 0;

    // The current layer's image, or none.
    TUnionBitmap* Image() const;
};
