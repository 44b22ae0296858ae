/*
 * Writes a design to disk in the layout its file type calls for. SaveToFile has writeByType pick
 * the writer: the design layouts go through a temporary file, the 3D and vector types through
 * DesignFileRoutes, and the rest to the picture writers. writeDesign and writeOldDesign build one
 * flat image from the layers, blank what lies outside the work area, make the preview tag, write
 * the container and leave layers and objects to writeTail. Which part is saved hangs on
 * document.WorkArea, read afresh by several of these steps, so it must not change during a save.
 * Only a save of the whole design updates the document's name, type and modified state.
 */
#include "files/DesignSave.h"

#include "colour/Palette.h"
#include "files/AtomicFile.h"
#include "foundation/CombinePath.h"
#include "files/DesignDocument.h"
#include "files/DesignFileHeader.h"
#include "files/FileProgress.h"
#include "files/FileType.h"
#include "files/OtherFormatSave.h"
#include "files/SarvikFile.h"
#include "files/SarvikTag.h"
#include "foundation/ErrorLog.h"
#include "foundation/StatusProgress.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/gdi/DeviceContext.h"
#include "views/VQLayerImage.h"

#include <QScopedValueRollback>
#include <QIODevice>
#include <exception>
#include <memory>

namespace {

// Goes to the log only: SaveToFile records it when a writer throws, then returns ErrWriteFile to
// its caller.
constexpr TMessageCode ErrException = 0x10000001u;
constexpr uint8_t PaletteBackgroundIndex = 1;
// The target version the older layout gives its object writer: not a file
// version, so the newest record version is written.
constexpr uint16_t OldLayoutVectorVersion = 1;

// Hands back the code it logs, so a failing exit stays a single return statement. The line is
// passed in by the caller, because __LINE__ in here would name this function every time.
TMessageCode saveLogged(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, QStringLiteral("DesignSave"), QString::fromLatin1(method), line);
    return code;
}

// The work area as far as it lies on the image; none without a mask.
struct SaveArea {
    // While this is false, rect holds nothing usable and the callers take the whole image instead.
    bool masked = false;
    TileRect rect;
};

SaveArea workAreaOf(const TDesignDocument& document, const LumoraBitmap& image)
{
    SaveArea area;
    const VQWorkArea* workArea = document.WorkArea;
    if (!workArea || !workArea->Mask || !workArea->Mask->KitHandle.allocated)
        return area;
    // Bounds may hang over the edges of the image, and only the part on the image can be saved. An
    // area wholly off the image counts as no area, so the whole design is written.
    const QRect bounds = workArea->Bounds.intersected(QRect(0, 0, image.Width, image.Height));
    if (bounds.isEmpty())
        return area;
    area.masked = true;
    // QRect's right() and bottom() name the last pixel inside, while TileRect ends one past it. An
    // area at left 10 and 5 wide has right() 14, so rect.right is 15.
    area.rect = TileRect { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
    return area;
}

TileRect wholeOf(const LumoraBitmap& image)
{
    return TileRect { 0, 0, image.Width, image.Height };
}

// Pixels of a row of the rectangle that lie outside the mask become the
// background: index 1, or the colour of entry 1 stored B,G,R.
void fillOutsideRow(uint8_t* row, int32_t width, int bytes, const TDesignDocument& document, const SaveArea& area,
    int32_t imageY)
{
    // The row pointer stands at the area's first pixel, not at the image's, while imageY counts in
    // image rows. Both are turned into mask coordinates, which start at the corner of the
    // unclipped Bounds.
    const VQWorkArea& workArea = *document.WorkArea;
    const kit::KitBitmap& mask = workArea.Mask->KitHandle;
    const int32_t maskY = imageY - workArea.Bounds.top();
    // Not 0 when Bounds begins left of the image: with Bounds.left -5 and rect.left 0, the first
    // saved pixel is column 5 of the mask.
    const int32_t maskX = area.rect.left - workArea.Bounds.left();
    const uint8_t* maskRow = maskY >= 0 && maskY < mask.height ? mask.row(maskY) : nullptr;
    const uint32_t colour = document.Palette->GetColorRef(PaletteBackgroundIndex);
    // The palette's colour value holds red in its low byte and blue in bits 16 to 23, so
    // 0x00112233 is stored as the bytes 11, 22, 33.
    const uint8_t bgr[3] = { uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour) };
    for (int32_t x = 0; x < width; ++x) {
        if (workArea.SelectsAt(maskRow, maskX + x))
            continue;
        // Anything other than one byte per pixel is written as three, so the caller must pass an
        // 8-bit or a 24-bit row.
        if (bytes == 1)
            row[x] = PaletteBackgroundIndex;
        else
            std::copy(bgr, bgr + 3, row + size_t(x) * 3);
    }
}

// The colours a copy of an 8-bit image is made with.
const RGBQUAD* coloursOf(const TUnionBitmap& image, const TDesignDocument& document)
{
    // The returned pointer is borrowed from the image or the document and must not outlive them.
    // Null stands for an image without a palette of 256 entries; an 8-bit image lacking its own
    // takes the document's colour table.
    if (image.BitsPerPixel != 8)
        return nullptr;
    return image.Palette ? image.Palette.get() : document.ColorTable.data();
}

// The rectangle of source with the outside of the mask filled, as a new
// image; the design itself is never touched.
std::unique_ptr<TUnionBitmap> maskedCopy(TUnionBitmap& source, const TDesignDocument& document,
    const SaveArea& area)
{
    auto part = std::make_unique<TUnionBitmap>();
    const int32_t width = area.rect.width(), height = area.rect.height();
    part->SetBackgroundColor(source.BackgroundColor);
    // Line access is begun last in this chain, so a failure in any of the three calls leaves none
    // open and can return at once. Past this point each exit has to end it.
    if (!part->Create(width, height, coloursOf(source, document), source.BitsPerPixel)
        || !part->CopyRect(0, 0, width, height, source, area.rect.left, area.rect.top, gdi::SRCCOPY)
        || !part->BeginLineAccess())
        return nullptr;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = part->ReadLine(y);
        if (!row) {
            part->EndLineAccess();
            return nullptr;
        }
        fillOutsideRow(row, width, source.BitsPerPixel / 8, document, area, area.rect.top + y);
        part->WriteLine(y);
    }
    part->EndLineAccess();
    return part;
}

// Starts from the document's size record, so what that holds beyond the measurements is kept, then
// sets width and height from the image itself. With a work area the size becomes a custom one of
// the area's measurements, to agree with the smaller body that is written.
DesignFileHeader headerFor(const TDesignDocument& document, const LumoraBitmap& image, uint16_t version,
    uint8_t storage, const SaveArea& area)
{
    DesignFileHeader header;
    header.SetVersion(version);
    header.CanvasSize = document.CanvasSize;
    header.CanvasSize.Width = image.Width;
    header.CanvasSize.Height = image.Height;
    if (area.masked)
        SetCanvasSize(header.CanvasSize, pkCustom, area.rect.width(), area.rect.height());
    header.BitsPerPixel = image.BitsPerPixel;
    header.Storage = storage;
    return header;
}

bool writeByte(QIODevice& file, uint8_t value)
{
    return file.putChar(char(value));
}

// The shares of one save's run on the bar: the merging of the layers, the
// composite body, and the layer bodies, each by the pixels it goes through.
struct SaveShares {
    double composition = 0;
    double composite = 0;
    double layers = 0;
    double total() const { return composition + composite + layers; }
};

SaveShares sharesOf(const TDesignDocument& document, const TUnionBitmap& image, const SaveArea& area)
{
    // Widened before multiplying, as 50000 by 50000 pixels would overflow a 32-bit product.
    const double pixels = double(image.Width) * image.Height;
    const double written = area.masked ? double(area.rect.width()) * area.rect.height() : pixels;
    SaveShares shares;
    shares.composite = written;
    const int layers = document.Layers->LayerCount();
    if (layers >= 2) {
        shares.composition = pixels;
        // Three layers have 3 image bodies and 2 mask bodies, 5 in all. For 1000 by 800 pixels
        // without a work area that gives 800000 for the merging, 800000 for the composite and
        // 4000000 for the layers. A work area shrinks the last two but not the merging, which goes
        // over the whole image.
        shares.layers = written * (2 * layers - 1);  // every layer but the bottom one has a mask body
    }
    return shares;
}

// Layers-present byte, layer section and vector block: the part every
// layout writes after its container.
TMessageCode writeTail(TDesignDocument& document, QIODevice& file, uint16_t version, const SaveArea& area,
    TProgressParts& parts, double share, const char* method, uint16_t vectorVersion)
{
    // The order of byte, layer section and objects is the one the loader reads back, so it cannot
    // be changed on one side alone. A design of one layer writes byte 0 and no section, since the
    // container's body already holds its pixels. The vector version is separate because the older
    // layout gives its objects another one than its container.
    VQLayerImage& view = *document.Layers;
    const bool layered = view.LayerCount() >= 2;
    if (!writeByte(file, layered ? 1 : 0))
        return saveLogged(ErrWriteFile, method, __LINE__);
    if (layered) {
        parts.Next(share);
        const QRect rect(area.rect.left, area.rect.top, area.rect.width(), area.rect.height());
        const bool written = area.masked ? view.SaveToLayerFile(file, rect, version, StatusProgress)
                                         : view.SaveToLayerFile(file, version, StatusProgress);
        if (!written)
            return saveLogged(ErrWriteFile, method, __LINE__);
    }
    // A null rectangle stands for the whole design; otherwise the objects are limited to the area,
    // like the pixels.
    if (!document.vectors().WriteObjects(file, VectorFlagInArea, vectorVersion, area.masked ? &area.rect : nullptr))
        return saveLogged(ErrWriteFile, method, __LINE__);
    return 0;
}

TMessageCode writeDesign(TDesignDocument& document, QIODevice& file, uint8_t storage, uint16_t version,
    bool useWorkArea, const char* method)
{
    // Works on copies throughout: source is the design's image or the merged layers, body is
    // source or its masked cut-out. The two unique_ptrs own whatever was made on the way, so an
    // early return frees it.
    TUnionBitmap* image = document.Image();
    if (!image || image->Tiles[0].empty())
        return saveLogged(ErrWriteFile, method, __LINE__);
    const SaveArea area = useWorkArea ? workAreaOf(document, *image) : SaveArea {};
    const DesignFileHeader header = headerFor(document, *image, version, storage, area);
    const SaveShares shares = sharesOf(document, *image, area);
    // The shares must be opened in the order the work runs: merging, composite, layers. With a
    // single layer the first and last are 0 and are not opened.
    TProgressParts parts(StatusProgress, shares.total());
    std::unique_ptr<TUnionBitmap> composed;
    TUnionBitmap* source = image;
    if (document.Layers->LayerCount() >= 2) {
        parts.Next(shares.composition);
        composed.reset(document.Layers->Composition(StatusProgress));
        if (!composed)
            return saveLogged(ErrWriteFile, method, __LINE__);
        source = composed.get();
    }
    std::unique_ptr<TUnionBitmap> part;
    TUnionBitmap* body = source;
    if (area.masked) {
        part = maskedCopy(*source, document, area);
        if (!part)
            return saveLogged(ErrNoMemory, method, __LINE__);
        body = part.get();
    }
    TSarvikBitmap tag;
    const TileRect whole = wholeOf(*body);
    // The body is already cut to the area, so the tag is taken from its full extent, starting at
    // 0.
    MakeSarvikTag(tag, *body, whole.left, whole.top, whole.right, whole.bottom);
    if (!tag.KitHandle.allocated)
        return saveLogged(ErrNoMemory, method, __LINE__);
    // Objects are placed in design coordinates, so here the area's place in the design is needed,
    // not the body's own rectangle. They are drawn onto the tag only; the body stays free of them,
    // as they are written separately in the tail.
    document.vectors().DrawObjectsToBitmap(tag, version, area.masked ? area.rect : wholeOf(*image));
    parts.Next(shares.composite);
    if (!SaveToSarvikFile(file, *document.Palette, header, nullptr, body, tag))
        return saveLogged(ErrWriteFile, method, __LINE__);
    // Both images can be as large as the design and the tail reads only the document's layers, so
    // they are released before that long step.
    part.reset();
    composed.reset();
    return writeTail(document, file, version, area, parts, shares.layers, method, version);
}

// Unlike writeDesign this makes one full-size flat copy, fills it in place and passes the area's
// rectangle to the container writer instead of cutting the area out first. It has no switch to
// ignore a work area.
TMessageCode writeOldDesign(TDesignDocument& document, QIODevice& file, uint8_t storage, const char* method)
{
    TUnionBitmap* image = document.Image();
    if (!image || image->Tiles[0].empty())
        return saveLogged(ErrWriteFile, method, __LINE__);
    const SaveArea area = workAreaOf(document, *image);
    const DesignFileHeader header = headerFor(document, *image, DesignVersion240, storage, area);
    const SaveShares shares = sharesOf(document, *image, area);
    TProgressParts parts(StatusProgress, shares.total());
    TSarvikBitmap copy;
    if (!copy.Create(image->Width, image->Height, coloursOf(*image, document), image->BitsPerPixel))
        return saveLogged(ErrNoMemory, method, __LINE__);
    {
        // The block ends the merged image's life as soon as it is copied, so it does not stay in
        // memory beside the full-size copy while the file is written.
        std::unique_ptr<TUnionBitmap> composed;
        TUnionBitmap* source = image;
        if (document.Layers->LayerCount() >= 2) {
            parts.Next(shares.composition);
            composed.reset(document.Layers->Composition(StatusProgress));
            if (!composed)
                return saveLogged(ErrWriteFile, method, __LINE__);
            source = composed.get();
        }
        if (!source->CopyToSarvik(copy, 0, 0, 0, 0, image->Width, image->Height, gdi::SRCCOPY))
            return saveLogged(ErrWriteFile, method, __LINE__);
    }
    const TileRect rect = area.masked ? area.rect : wholeOf(copy);
    // Only the rows and columns of the rectangle are filled. The pointer is moved to the area's
    // first pixel, as fillOutsideRow expects: at left 10 in a 24-bit image that is 30 bytes into
    // the row.
    if (area.masked)
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            fillOutsideRow(copy.KitHandle.row(y) + size_t(rect.left) * (copy.BitsPerPixel / 8), rect.width(),
                copy.BitsPerPixel / 8, document, area, y);
    TSarvikBitmap tag;
    MakeSarvikTag(tag, copy, 0, rect.left, rect.top, rect.right, rect.bottom);
    if (!tag.KitHandle.allocated)
        return saveLogged(ErrNoMemory, method, __LINE__);
    document.vectors().DrawObjectsToBitmap(tag, DesignVersion240, rect);
    parts.Next(shares.composite);
    if (!SaveToSarvikFile(file, *document.Palette, header, area.masked ? &rect : nullptr, &copy, tag))
        return saveLogged(ErrWriteFile, method, __LINE__);
    // The pixels are on file by now, and the layers and objects come from the document.
    copy.Free();
    // Its objects are written as the newest records (the reader takes any),
    // so pen widths, fonts and motif paths come back whole.
    return writeTail(document, file, DesignVersion240, area, parts, shares.layers, method, OldLayoutVectorVersion);
}

// Writes through a temporary file that replaces the target only when whole.
TMessageCode writeAtomically(const QString& path, const char* method,
    const std::function<TMessageCode(QIODevice&)>& write)
{
    TAtomicFile file(path);
    if (!file.Open())
        return saveLogged(ErrCreateFile, method, __LINE__);
    // The design writers passed in have logged their own failure, so the code goes back without a
    // second entry.
    if (const TMessageCode code = write(file.Device())) {
        file.Cancel();
        return code;
    }
    if (!file.Commit())
        return saveLogged(ErrWriteFile, method, __LINE__);
    return 0;
}

// Objects outside the work area do not count, because they would not be written. Without an area
// all of the design's objects are asked about.
bool hasVectorsInArea(TDesignDocument& document)
{
    const TUnionBitmap* image = document.Image();
    const SaveArea area = image ? workAreaOf(document, *image) : SaveArea {};
    return document.vectors().CountObjectsInArea(area.masked ? &area.rect : nullptr) > 0;
}

// A work area's objects are written moved by its corner: a point within
// reach in the design can lie beyond it there, and the reader would refuse
// the whole block.
bool areaObjectsInReach(TDesignDocument& document, uint16_t vectorVersion)
{
    const TUnionBitmap* image = document.Image();
    const SaveArea area = image ? workAreaOf(document, *image) : SaveArea {};
    // Without a work area nothing is moved, so there is nothing to check.
    return !area.masked || document.vectors().WritesInReach(VectorFlagInArea, vectorVersion, &area.rect);
}

} // namespace

TMessageCode SaveToTEXTFC(TDesignDocument& document, const QString& folder, const QString& name, uint8_t storage,
    uint16_t version)
{
    // Both refusals come before the file is opened, so an existing file of that name stays as it
    // was. They are returned without a log entry, unlike the write errors. Layouts up to
    // DesignVersionOlder are refused as soon as an object lies in the part to be saved.
    const char* method = "TMainImageForm::SaveToTEXTFC";
    if (version <= DesignVersionOlder && hasVectorsInArea(document))
        return SaveRefusedVectors;
    if (!areaObjectsInReach(document, version))
        return WarnBeyondVectorReach;
    return writeAtomically(CombinePath(folder, name), method,
        [&](QIODevice& file) { return writeDesign(document, file, storage, version, true, method); });
}

TMessageCode SaveToOldFile(TDesignDocument& document, const QString& folder, const QString& name, uint8_t type,
    uint8_t storage)
{
    // For any other type nothing is written and the result is still 0, so the caller must choose
    // the type first, as writeByType does.
    if (type != ftVaz240 && type != ftTfc240)
        return 0;
    const char* method = "TMainImageForm::SaveToOldFile";
    // Has to be the same vector version that writeOldDesign hands to writeTail, or the check would
    // judge other records than the ones written.
    if (!areaObjectsInReach(document, OldLayoutVectorVersion))
        return WarnBeyondVectorReach;
    return writeAtomically(CombinePath(folder, name), method,
        [&](QIODevice& file) { return writeOldDesign(document, file, storage, method); });
}

TMessageCode WriteWholeDesign(TDesignDocument& document, const QString& path, uint8_t storage)
{
    // Writes the whole design even when a work area is set, and leaves the document's name, type
    // and modified state alone, so the design still counts as unsaved under its own name.
    const char* method = "TMainImageForm::AutoSaveToFile";
    // An autosave asks no question about substituted faces.
    const QScopedValueRollback<bool> quiet(document.VectorStore.QuietFontChecks, true);
    return writeAtomically(path, method, [&](QIODevice& file) {
        return writeDesign(document, file, storage, DesignVersionCurrent, false, method);
    });
}

QString JpegCopyPath(const QString& folder, const QString& name)
{
    const QString path = CombinePath(folder, name);
    // Cut by the extension's length, so an empty extension removes nothing from the name.
    const QString extension = FileExtension(path);
    return TypeToExtension(path.left(path.size() - extension.size()), ftJpg);
}

namespace {

TMessageCode writeByType(TDesignDocument& document, const QString& folder, const QString& name, uint8_t storage,
    uint8_t type)
{
    switch (type) {
    case ftVaz:
    case ftTfc:
        return SaveToTEXTFC(document, folder, name, storage, DesignVersionCurrent);
    case ftVazOlder:
    case ftTfcOlder:
        return SaveToTEXTFC(document, folder, name, storage, DesignVersionOlder);
    case ftVaz240:
    case ftTfc240:
        return SaveToOldFile(document, folder, name, type, storage);
    case ftT3d:
    case ftT3dOlder:
    case ftVst:
    case ftSvg:
        // These types have no writer here, so without routes the save fails instead of falling
        // through to the picture writers.
        if (!DesignFileRoutes)
            return saveLogged(ErrWriteFile, "TMainImageForm::SaveToFile", __LINE__);
        return DesignFileRoutes->SaveToOtherType(document, folder, name, storage, type);
    default:
        // The picture types; any other code has no writer and writes nothing.
        return SaveToAnotherFileFormat(document, folder, name, type);
    }
}

// Must name the same types as the routed cases of writeByType, or the questions below would answer
// for another writer than the one that runs.
bool routedType(uint8_t type)
{
    return type == ftT3d || type == ftT3dOlder || type == ftVst || type == ftSvg;
}

// The two types of the older layout are left out: they are design files too, but are saved without
// the offer of a JPEG copy.
bool takesJpegCopy(uint8_t type)
{
    return type == ftVaz || type == ftTfc || type == ftVazOlder || type == ftTfcOlder;
}

bool ownDesignType(uint8_t type)
{
    return takesJpegCopy(type) || type == ftVaz240 || type == ftTfc240;
}

} // namespace

bool CanWriteType(uint8_t type)
{
    // A picture of no known kind (0) names no format a writer could take.
    return ownDesignType(type) || type == ftJpg || KitFormatOfType(type) != kit::UnknownFormat
        || (DesignFileRoutes && routedType(type) && DesignFileRoutes->WritesType(type));
}

bool CanWriteTypeAtDepth(uint8_t type, int bitsPerPixel)
{
    // EPS is the one type tied to a depth here: it is offered for 8-bit images and refused at 24.
    return CanWriteType(type) && (type != ftEps || bitsPerPixel == 8);
}

bool WritesObjectsOnly(uint8_t type)
{
    return type == ftVst || type == ftSvg;
}

// Types that hold only objects are excluded even if a route writes them, since a design saved over
// itself that way would lose its pixels.
bool SavesInPlace(uint8_t type)
{
    return ownDesignType(type)
        || (DesignFileRoutes && routedType(type) && !WritesObjectsOnly(type) && DesignFileRoutes->WritesType(type));
}

bool SavesWorkAreaOnly(const TDesignDocument& document, uint8_t type)
{
    const TUnionBitmap* image = document.Image();
    // The writers in this program keep to the area by themselves; a routed type does so only if
    // its route says it does.
    const bool keepsToArea = !routedType(type) || (DesignFileRoutes && DesignFileRoutes->WritesWorkAreaOnly(type));
    return image && keepsToArea && CanWriteType(type) && workAreaOf(document, *image).masked;
}

uint8_t DesignTypeForDepth(int bitsPerPixel)
{
    // Every depth other than 8 gives the full-colour type.
    return bitsPerPixel == 8 ? ftVaz : ftTfc;
}

TMessageCode SaveToFile(TDesignDocument& document, const QString& folder, const QString& name, uint8_t storage,
    uint8_t type)
{
    const char* method = "TMainImageForm::SaveToFile";
    // Settles whether the document may count as saved afterwards, by the same workAreaOf test the
    // design writers use.
    const bool areaOnly = SavesWorkAreaOnly(document, type);
    try {
        if (const TMessageCode code = writeByType(document, folder, name, storage, type))
            return code;
        // Reached only once the design is written. The question comes last in the condition, so
        // the user is not asked when the copy is switched off or nothing could make it.
        if (takesJpegCopy(type) && document.JpegCopy && document.ConfirmJpegCopy && document.AdditionalSaveJpg
            && document.ConfirmJpegCopy())
            document.AdditionalSaveJpg(JpegCopyPath(folder, name));
    } catch (const std::exception&) {
        // Two entries are logged, the first to show that an exception was the cause. Exceptions
        // from the JPEG callbacks end here as well.
        saveLogged(ErrException, method, __LINE__);
        return saveLogged(ErrWriteFile, method, __LINE__);
    }
    // Only a part of the design is on file, so the document keeps its old name and stays modified.
    if (areaOnly)
        return 0;
    document.FileName = name;
    document.FileDir = folder;
    document.FileType = type;
    document.Modified = false;
    document.SavedUnderName = true;
    return 0;
}

TMessageCode SaveWholeDesign(TDesignDocument& document, const QString& folder, const QString& name,
    uint8_t storage, uint8_t type)
{
    // The writers take the work area from the record: it is out of the
    // record while they run and back afterwards, whatever they do.
    struct HiddenWorkArea {
        TDesignDocument& document;
        VQWorkArea* area;
        ~HiddenWorkArea() { document.WorkArea = area; }
    } hidden { document, document.WorkArea };
    // Cleared only after hidden has taken its copy of the pointer. With no area on record
    // SavesWorkAreaOnly is false, so a successful save also gives the document its new name and
    // clears Modified.
    document.WorkArea = nullptr;
    return SaveToFile(document, folder, name, storage, type);
}
