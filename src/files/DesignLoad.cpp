#include "files/DesignLoad.h"

#include "colour/Palette.h"
#include "colour_controls/UserColor_F.h"
#include "foundation/CombinePath.h"
#include "files/DesignDocument.h"
#include "files/DesignFileHeader.h"
#include "files/DesignPalette.h"
#include "files/FileAccess.h"
#include "files/FileProgress.h"
#include "files/FileType.h"
#include "files/LibraryData.h"
#include "files/SarvikFile.h"
#include "foundation/ErrorLog.h"
#include "foundation/StatusKeys.h"
#include "foundation/StatusProgress.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/kit/KitFile.h"
#include "views/VQLayerImage.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <new>

namespace {

constexpr uint32_t PaletteBackground = 0x01000001;  // palette index 1
constexpr uint8_t MaskPaintPalette = 15;
constexpr uint8_t MaskPaintFullColour = 128;

TMessageCode loadLogged(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, QStringLiteral("DesignLoad"), QString::fromLatin1(method), line);
    return code;
}

// Reads one of the optional bytes that follow the container. A clean end of
// the file where it would stand means it is absent (0).
bool readOptionalByte(QIODevice& file, uint8_t& value)
{
    value = 0;
    if (file.atEnd())
        return true;
    char byte = 0;
    if (!file.getChar(&byte))
        return false;
    value = uint8_t(byte);
    return true;
}

// The size the window takes, with the image kept; the work area follows the
// canvas depth.
void resizePattern(TDesignDocument& document, const CanvasSizeInfo& size, uint16_t bitDepth)
{
    document.CanvasSize = size;
    if (document.WorkArea)
        document.WorkArea->MaskDepth = bitDepth == 8 ? 8 : 1;
}

// Blank tiles of a stored image stand for the background its design had: index
// 1 on palette images, the colour of entry 1 on full-colour ones.
void takeStoredBackground(TDesignDocument& document)
{
    TUnionBitmap* image = document.Image();
    image->SetBackgroundColor(image->BitsPerPixel == 8 ? PaletteBackground : document.Palette->GetColorRef(1));
}

// The resolution a picture's header gives, or the default when it gives none.
uint16_t pictureResolution(const QString& path)
{
    kit::FileInfo info;
    if (kit::GetFileInfo(path, info) != kit::Success || info.xResolution < 1)
        return DefaultResolutionDPI;
    return uint16_t(std::min(info.xResolution, 0xFFFF));
}

TMessageCode widen(TDesignDocument& document, const char* method)
{
    return WidenToFullColour(document) ? 0 : loadLogged(ErrNoMemory, method, __LINE__);
}

// Reads the layer section, or, when the layers have another depth than the
// canvas asks for, steps over it without reading its images (they are not
// taken), so that what follows is read where it stands.
TMessageCode readLayers(TDesignDocument& document, QIODevice& file, uint16_t version, uint16_t bitDepth,
    uint8_t& layersPresent)
{
    TUnionBitmap* image = document.Image();
    if (image->BitsPerPixel != bitDepth) {
        layersPresent = 0;
        return VQLayerImage::SkipLayerFile(file, version) ? 0 : ErrReadFile;
    }
    const bool eight = image->BitsPerPixel == 8;
    if (eight)
        PushPaletteToImage(document);
    if (!document.Layers->LoadFromLayerFile(file, version, eight ? document.ColorTable.data() : nullptr))
        return ErrReadFile;
    document.LayerCounter = document.Layers->CurrentIndex + 1;
    return 0;
}

TMessageCode readTail(TDesignDocument& document, QIODevice& file, const DesignFileHeader& header, uint16_t bitDepth,
    uint8_t& layersPresent)
{
    if (!header.HasMagic() || header.Version < DesignVersionLayers)
        return 0;
    if (!readOptionalByte(file, layersPresent))
        return ErrReadFile;
    if (layersPresent)
        if (const TMessageCode code = readLayers(document, file, header.Version, bitDepth, layersPresent))
            return code;
    if (header.Version < DesignVersionVectors)
        return 0;
    uint8_t vectorsPresent = 0;
    if (!readOptionalByte(file, vectorsPresent))
        return ErrReadFile;
    // A bad vector block keeps none of its objects but the design opens;
    // the window tells the user from its code.
    document.VectorReadCode = vectorsPresent ? document.vectors().ReadObjects(file) : 0;
    return 0;
}

// The depth the window asks for, reached from a piece read without layers.
TMessageCode takeDepth(TDesignDocument& document, uint16_t bitDepth, const char* method)
{
    if (bitDepth == 8) {
        if (document.Image()->BitsPerPixel != 8)
            if (const TMessageCode code = ReduceToPalette(document))
                return code;
    } else {
        if (const TMessageCode code = widen(document, method))
            return code;
        ApplyDefaultFullColourPalette(document);
    }
    PushPaletteToImage(document);
    document.Image()->MarkAllChanged();
    return 0;
}

// What every raster design takes once its image is in: its resolution, its
// background and the mask value of its depth.
void settleRaster(TDesignDocument& document, uint16_t bitDepth)
{
    if (document.CanvasSize.DPI == 0)
        document.CanvasSize.DPI = DefaultResolutionDPI;
    document.RasterSetup = true;
    const bool eight = bitDepth == 8;
    document.BackgroundColor = eight ? PaletteBackground : document.Palette->GetColorRef(1);
    document.MaskPaintValue = eight ? MaskPaintPalette : MaskPaintFullColour;
    document.Image()->SetBackgroundColor(document.BackgroundColor);
}

} // namespace

QString ConvertedName(const QString& name, uint16_t bitDepth)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot >= 0 ? name.left(dot) : name;
    return stem + (bitDepth == 8 || bitDepth == 16 ? QStringLiteral(".vaz") : QStringLiteral(".tfc"));
}

uint16_t DesignFileDepth(const QString& path)
{
    QFile file(path);
    DesignFileHeader header;
    if (!file.open(QIODevice::ReadOnly) || !header.Read(file))
        return 0;
    if (!header.IsContainer())
        return 8;
    return header.BitsPerPixel == 8 || header.BitsPerPixel == 24 ? header.BitsPerPixel : 0;
}

TMessageCode LoadFromTEXTFC(TDesignDocument& document, const QString& path, uint8_t type, uint16_t bitDepth,
    uint8_t& layersPresent, CanvasSizeInfo& size)
{
    const char* method = "TMainImageForm::LoadFromTEXTFC";
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return loadLogged(ErrOpenFile, method, __LINE__);
    {
        TProgressReader file(source, StatusProgress);
        DesignFileHeader header;
        if (const TMessageCode code
            = LoadFromSarvikFile(file, *document.Palette, header, document.Image(), type, true, nullptr))
            return code;
        RelinkPaletteUserColors(*document.Palette);
        size = header.CanvasSize;
        takeStoredBackground(document);
        if (const TMessageCode code = readTail(document, file, header, bitDepth, layersPresent))
            return code;
    }
    source.close();

    resizePattern(document, size, bitDepth);
    if (!layersPresent)
        return takeDepth(document, bitDepth, method);
    if (bitDepth != 8)
        ApplyDefaultFullColourPalette(document);
    PushPaletteToImage(document);
    document.Image()->MarkAllChanged();
    return 0;
}

TMessageCode LoadFromLibraryItem(TDesignDocument& document, const QString& path, uint16_t bitDepth)
{
    const char* method = "LoadFromLibraryItem";
    if (!document.Palette || !document.Layers || !document.Image())
        return loadLogged(ErrNoMemory, method, __LINE__);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return loadLogged(ErrOpenFile, method, __LINE__);
    CanvasSizeInfo size;
    try {
        TProgressReader file(source, StatusProgress);
        const std::unique_ptr<LibraryData::BitmapInfo> record = LibraryData::ReadRasterItemHead(file);
        if (!record)
            return loadLogged(ErrReadFile, method, __LINE__);
        DesignFileHeader header;
        const uint8_t type = record->BitsPerPixel == 8 ? ftVaz : ftTfc;
        if (const TMessageCode code
            = LoadFromSarvikFile(file, *document.Palette, header, document.Image(), type, false, nullptr))
            return code;
        const TUnionBitmap* image = document.Image();
        if (image->Width != record->Width || image->Height != record->Height
            || image->BitsPerPixel != record->BitsPerPixel)
            return loadLogged(ErrReadFile, method, __LINE__);
        size = header.CanvasSize;
        takeStoredBackground(document);
    } catch (const std::bad_alloc&) {
        return loadLogged(ErrNoMemory, method, __LINE__);
    }
    document.VectorReadCode = 0;
    resizePattern(document, size, bitDepth);
    if (const TMessageCode code = takeDepth(document, bitDepth, method))
        return code;
    settleRaster(document, bitDepth);
    return 0;
}

TMessageCode LoadFromWeaveKnitPile(TDesignDocument& document, const QString& path, uint8_t type,
    uint16_t bitDepth, uint8_t&, CanvasSizeInfo& size)
{
    const char* method = "TMainImageForm::LoadFromWeaveKnitPile";
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return loadLogged(ErrOpenFile, method, __LINE__);
    DesignFileHeader header;
    if (const TMessageCode code
        = LoadFromSarvikFile(file, *document.Palette, header, document.Image(), type, false, nullptr))
        return code;
    RelinkPaletteUserColors(*document.Palette);
    size = header.CanvasSize;
    takeStoredBackground(document);
    file.close();

    resizePattern(document, size, bitDepth);
    TUnionBitmap* image = document.Image();
    if (bitDepth == 8) {
        const TMessageCode code
            = image->BitsPerPixel == 8 ? findUsedColor(document, true) : ReduceToPalette(document);
        if (code)
            return code;
        PushPaletteToImage(document);
    } else if (const TMessageCode code = widen(document, method)) {
        return code;
    }
    document.Image()->MarkAllChanged();
    return 0;
}

TMessageCode LoadFromAnotherFileFormat(TDesignDocument& document, const QString& path, CanvasSizeInfo& size,
    uint16_t bitDepth, uint8_t&)
{
    const char* method = "TMainImageForm::LoadFromAnotherFileFormat";
    // The bar follows the file's rows, then the reduction to 256 colours, and
    // stays until the design is made.
    const bool paletteDesign = bitDepth == 8;
    TProgressParts run(StatusProgress, paletteDesign ? 2 : 1);
    run.Next(1);
    TUnionBitmap* image = document.Image();
    // A full-colour design holds every colour of a palette picture: only a
    // palette design needs them brought to the 250 it holds.
    if (!image->LoadFromFile(path, StatusProgress, !paletteDesign))
        return loadLogged(ErrReadFile, method, __LINE__);
    if (image->ColoursReducedOnLoad)
        document.LoadNotice = InfoPictureColoursReduced;
    size.DPI = pictureResolution(path);
    SetCanvasSize(size, pkCustom, image->Width, image->Height);
    // A picture brings no design palette: the design's own comes first, so
    // entry 1, the background, is white whatever colours the picture adds.
    ApplyDesignPalette(document);
    TPalette& palette = *document.Palette;
    if (TwoColoursToEight(document))
        return loadLogged(ErrNoMemory, method, __LINE__);
    if (paletteDesign && image->BitsPerPixel == 8 && CompactForeignColours(document))
        return loadLogged(ErrNoMemory, method, __LINE__);
    if (image->BitsPerPixel == 8) {
        image->GetPalette(0, 256, document.ColorTable.data());
        palette.SetRGB(0, 0, 0, 0);
        for (int i = 0; i < 250; ++i) {
            const RGBQUAD& c = document.ColorTable[size_t(i)];
            palette.SetRGB(i + 2, c.red, c.green, c.blue);
        }
        palette.SetRGB(255, 255, 255, 255);
    }
    resizePattern(document, size, bitDepth);
    if (paletteDesign) {
        run.Next(1);
        const TMessageCode code
            = image->BitsPerPixel == 8 ? findUsedColor(document, true) : ReduceToPalette(document);
        if (code)
            return code;
        PushPaletteToImage(document);
    } else {
        if (const TMessageCode code = widen(document, method))
            return code;
        document.PaletteWindowFile = DefaultPaletteFile();
    }
    image->MarkAllChanged();
    return 0;
}

namespace {

// The file must exist before a route is asked; without a route the file
// cannot be opened here.
TMessageCode routed(const QString& folder, const QString& name, const char* method,
    const std::function<TMessageCode(TDesignFileRoutes&)>& call)
{
    if (!QFileInfo::exists(CombinePath(folder, name)))
        return loadLogged(ErrFileMissing, method, __LINE__);
    if (!DesignFileRoutes)
        return loadLogged(ErrOpenFile, method, __LINE__);
    return call(*DesignFileRoutes);
}

} // namespace

TMessageCode LoadFromT3D(TDesignDocument& document, const QString& folder, const QString& name, uint8_t type)
{
    // The 3D set-up opens the file itself and reports a missing one.
    if (!DesignFileRoutes)
        return loadLogged(ErrOpenFile, "TMainImageForm::LoadFromT3D", __LINE__);
    return DesignFileRoutes->LoadFromT3D(document, folder, name, type);
}

TMessageCode LoadFromVST(TDesignDocument& document, const QString& folder, const QString& name)
{
    return routed(folder, name, "TMainImageForm::LoadFromVST",
        [&](TDesignFileRoutes& routes) { return routes.LoadFromVST(document, folder, name); });
}

TMessageCode LoadFromDXF(TDesignDocument& document, const QString& folder, const QString& name)
{
    return routed(folder, name, "TMainImageForm::LoadFromDXF",
        [&](TDesignFileRoutes& routes) { return routes.LoadFromDXF(document, folder, name); });
}

TMessageCode LoadFromSVG(TDesignDocument& document, const QString& folder, const QString& name)
{
    return routed(folder, name, "TMainImageForm::LoadFromSVG",
        [&](TDesignFileRoutes& routes) { return routes.LoadFromSVG(document, folder, name); });
}

namespace {

TMessageCode loadByType(TDesignDocument& document, const QString& folder, const QString& name, uint8_t type,
    uint16_t bitDepth, bool convert)
{
    const uint8_t fromExtension = GetFileTypeFromExt(FileExtension(name).toLower());
    if (type == ftByExtension)
        type = fromExtension;
    // A window without its palette or view cannot take a design: loading
    // nothing and reporting success would leave an empty design under the
    // file's name, ready to be saved over it.
    if (!document.Palette || !document.Layers || !document.Image())
        return loadLogged(ErrNoMemory, "TMainImageForm::LoadByType", __LINE__);
    const QString path = CombinePath(folder, name);
    if (const TMessageCode code = FileReadCode(path))
        return code;
    document.VectorReadCode = 0;
    uint8_t layersPresent = 0;
    CanvasSizeInfo size = document.CanvasSize;
    TMessageCode code = 0;
    bool raster = true;
    switch (type) {
    case ftVaz:
    case ftTfc:
        code = LoadFromTEXTFC(document, path, type, bitDepth, layersPresent, size);
        break;
    case ftWea:
    case ftWav:
    case ftKnt:
    case ftPil:
        code = LoadFromWeaveKnitPile(document, path, type, bitDepth, layersPresent, size);
        break;
    case ftT3d:
        code = LoadFromT3D(document, folder, name, type);
        raster = false;
        break;
    case ftVst:
        code = LoadFromVST(document, folder, name);
        raster = false;
        break;
    case ftDxf:
        code = LoadFromDXF(document, folder, name);
        raster = false;
        break;
    case ftSvg:
        code = LoadFromSVG(document, folder, name);
        raster = false;
        break;
    default:
        code = LoadFromAnotherFileFormat(document, path, size, bitDepth, layersPresent);
        break;
    }
    if (code)
        return code;
    if (raster)
        settleRaster(document, bitDepth);
    else if (document.CanvasSize.DPI == 0)
        document.CanvasSize.DPI = DefaultResolutionDPI;
    // A 3D design keeps its kind: under a design name it would be saved
    // without its grids and fabrics.
    if (type == ftT3d)
        convert = false;
    document.FileDir = folder;
    document.FileName = convert ? ConvertedName(name, bitDepth) : name;
    document.FileType = convert ? uint8_t(bitDepth == 8 || bitDepth == 16 ? ftVaz : ftTfc) : type;
    return 0;
}

} // namespace

TMessageCode LoadByType(TDesignDocument& document, const QString& folder, const QString& name, uint8_t type,
    uint16_t bitDepth, bool convert)
{
    // A file may ask for more memory than there is; that is a failed load
    // the caller reports, never an exception out of the loader.
    try {
        return loadByType(document, folder, name, type, bitDepth, convert);
    } catch (const std::bad_alloc&) {
        return loadLogged(ErrNoMemory, "TMainImageForm::LoadByType", __LINE__);
    }
}
