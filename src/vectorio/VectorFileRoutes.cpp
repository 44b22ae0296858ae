/*
 * Opens SVG, DXF and vector style files as designs, writes SVG, and passes the types it does not
 * handle to the routes that were in place before it. The three loads share one order: the file is
 * read into a local object list, a blank canvas is made, and only then are the objects moved into
 * the document, so a load that fails adds no objects to it. Saves are sent on by file type, and
 * the style writer itself lives elsewhere. The hook that runs after a load is shared by all
 * documents and is set when the routes are installed.
 */
#include "vectorio/VectorFileRoutes.h"

#include "colour/Palette.h"
#include "files/DesignFileHeader.h"
#include "files/DesignPalette.h"
#include "files/FileType.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorLog.h"
#include "foundation/InputHold.h"
#include "foundation/MessageCode.h"
#include "foundation/StatusKeys.h"
#include "foundation/StatusProgress.h"
#include "foundation/StringTable.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "vector/MissingFonts.h"
#include "vector/RichTextLayout.h"
#include "vectorio/Dxf.h"
#include "vectorio/Svg2Vector.h"
#include "vectorio/SvgExport.h"
#include "vectorio/SvgNumbers.h"
#include "vectorio/VstLoad.h"
#include "vectorio/VstSave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTimer>

namespace {

// Hands the code back unchanged, so a failing path can log and return in one statement; the line
// is the caller's own `__LINE__`.
TMessageCode logged(TMessageCode code, const char* method, int line)
{
    WriteErrorLog(code, QStringLiteral("vectorio/VectorFileRoutes"), QString::fromLatin1(method), line);
    return code;
}

// A document without an image gives key 0. Objects read under that key never reach the document,
// because makeCanvas refuses a document without an image.
int32_t layerKeyOf(const TDesignDocument& document)
{
    const TUnionBitmap* image = document.Image();
    return image ? image->LayerKey : 0;
}

// Null until InstallVectorFileRoutes sets it, and null again when that is called without a
// function.
void (*DrawingReadHook)() = nullptr;

// Runs the hook once the design's window is set up.
void drawingReadLater()
{
    // A zero-length timer fires from the event loop, so the load returns to its caller before the
    // hook runs.
    if (DrawingReadHook)
        QTimer::singleShot(0, DrawingReadHook);
}

// The whole file, or empty when it cannot be read or is larger than limit.
QByteArray readWhole(const QString& path, qint64 limit, bool& ok)
{
    QFile file(path);
    // The size is compared before anything is read, so an oversized file costs no memory. A file
    // of exactly `limit` bytes is still accepted.
    ok = file.open(QIODevice::ReadOnly) && file.size() <= limit;
    // An empty result alone does not mean failure, since an empty file reads the same way; callers
    // have to look at `ok`.
    return ok ? file.readAll() : QByteArray();
}

// A blank canvas of the size record's size for the document's image.
bool makeCanvas(TDesignDocument& document, const CanvasSizeInfo& size, int bitsPerPixel)
{
    // The size is tested for being positive and for fitting the depth before Create is called. The
    // document's CanvasSize is set only after Create succeeds, so a refused canvas leaves the old
    // size record in place.
    TUnionBitmap* image = document.Image();
    const int32_t w = CanvasSizeWidth(size), h = CanvasSizeHeight(size);
    if (!image || w <= 0 || h <= 0 || !TUnionBitmap::SizeFits(w, h, uint16_t(bitsPerPixel))
        || !image->Create(w, h, nullptr, uint16_t(bitsPerPixel)))
        return false;
    document.CanvasSize = size;
    return true;
}

// A drawing brings no colours of its own: its design starts with the
// program's palette, white background and all.
void startingPalette(TDesignDocument& document)
{
    // Does nothing for a document that has no palette.
    if (document.Palette)
        ApplyDesignPalette(document);
}

// Moves the objects behind those already in the store, keeping their order. The source list is
// left with emptied entries, so whatever still has to look at the objects, such as settleTexts,
// must run first.
void adopt(TDesignDocument& document, TVecList& objects)
{
    for (auto& object : objects)
        document.VectorStore.Objects.push_back(std::move(object));
}

// Texts read from a file are laid out (boxes, glyphs along their paths);
// with check set the user is also asked about faces that are not installed.
void settleTexts(TDesignDocument& document, TVecList& objects, bool check)
{
    // The checking branch hands the whole list to CheckTextFonts and lets it record substitutions
    // in the document's store. The other branch only lays the texts out and skips those without
    // words.
    if (check) {
        CheckTextFonts(objects, false, document.VectorStore.FontsSubstituted, false);
        return;
    }
    for (const auto& object : objects)
        if (object->Kind == VecPathText && object->Words) {
            FitTextBox(*object);
            LayoutTextOnPath(*object);
        }
}

// The export's own warning: a text it cannot write (the save then fails).
void warnUnwritableText()
{
    TStringTable strings;
    strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    request.Text = strings.GetString(10);
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

// The objects, by their number in the list, whose pattern fill the SVG
// file does not hold.
void warnLostPatterns(const std::vector<int>& objects)
{
    // Objects 2 and 5 give "2, 5", which takes the place of the marker in the message text.
    QStringList numbers;
    for (const int n : objects)
        numbers << QString::number(n);
    TStringTable strings;
    strings.LoadStrings(BinFolder, LanguageName, QStringLiteral("VecDraw"));
    TMessageRequest request;
    request.Kind = mtWarning;
    request.Caption = QStringLiteral("Warning");
    request.Text = strings.GetString(13).arg(numbers.join(QStringLiteral(", ")));
    request.Buttons = mbOK;
    RunMessageDialog(request);
}

} // namespace

TMessageCode TVectorFileRoutes::LoadFromT3D(TDesignDocument& document, const QString& folder, const QString& name,
    uint8_t type)
{
    // With no earlier routes there is nothing that can read a 3D design, so the load fails as a
    // file that could not be opened.
    if (!next_)
        return logged(ErrOpenFile, "TMainImageForm::LoadFromT3D", __LINE__);
    return next_->LoadFromT3D(document, folder, name, type);
}

TMessageCode TVectorFileRoutes::Save3DData(TDesignDocument& document, QIODevice& file, const DesignFileHeader& header)
{
    if (!next_)
        return ErrWriteFile;
    return next_->Save3DData(document, file, header);
}

TMessageCode TVectorFileRoutes::LoadFromSVG(TDesignDocument& document, const QString& folder, const QString& name)
{
    const char* method = "TMainImageForm::LoadFromSVG";
    bool ok = false;
    const QByteArray bytes = readWhole(folder + u'/' + name, MaxSvgFileSize, ok);
    TVecList objects;
    // An unreadable file skips the import and leaves a default result, which the checks below turn
    // into an error.
    const TSvgImportResult result = ok ? ImportSVG(folder, bytes, objects, layerKeyOf(document)) : TSvgImportResult {};
    if (result.BeyondReach)
        return logged(ErrDrawingBeyondReach, method, __LINE__);
    // Two causes are told apart here: a file that was read but has no "<?xml" in it reports the
    // missing declaration, while an unreadable file, or one that has the declaration and still
    // fails to import, reports ErrOpenFile.
    if (!result.Ok)
        return logged(ok && !bytes.contains("<?xml") ? ErrSvgNoDeclaration : ErrOpenFile, method, __LINE__);
    CanvasSizeInfo size = document.CanvasSize;
    size.DPI = uint16_t(ReadStatusDPI(UserDezudezFile(QStringLiteral("status.ini"))));
    // Both root dimensions must be positive to count. Otherwise the canvas keeps the document's
    // present size, and the texts are laid out without asking about missing fonts.
    const bool sized = result.RootWidth > 0 && result.RootHeight > 0;
    if (sized)
        SetCanvasSize(size, pkCustom, Truncate(result.RootWidth), Truncate(result.RootHeight));
    if (!makeCanvas(document, size, 24))
        return logged(ErrNoMemory, method, __LINE__);
    startingPalette(document);
    settleTexts(document, objects, sized);
    adopt(document, objects);
    drawingReadLater();
    return NoError;
}

TMessageCode TVectorFileRoutes::LoadFromDXF(TDesignDocument& document, const QString& folder, const QString& name)
{
    const char* method = "TMainImageForm::LoadFromDXF";
    bool ok = false;
    // Lines are indexed by 32-bit offsets.
    const QByteArray bytes = readWhole(folder + u'/' + name, qint64(1) << 31, ok);
    if (!ok)
        return logged(ErrReadFile, method, __LINE__);
    TVecList objects;
    // The drawing is imported against the width of the canvas the document already has, and the
    // same size record is used for the new canvas below. NoError is zero, so the branch is taken
    // only on failure.
    if (const TMessageCode code = ImportDXF(bytes, CanvasSizeWidth(document.CanvasSize), objects, layerKeyOf(document)))
        return logged(code, method, __LINE__);
    if (!makeCanvas(document, document.CanvasSize, 24))
        return logged(ErrNoMemory, method, __LINE__);
    startingPalette(document);
    adopt(document, objects);
    drawingReadLater();
    return NoError;
}

TMessageCode TVectorFileRoutes::LoadFromVST(TDesignDocument& document, const QString& folder, const QString& name)
{
    const char* method = "TMainImageForm::LoadFromVST";
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return logged(ErrNoMemory, method, __LINE__);
    DesignFileHeader header;
    TPalette own;
    // The file's palette is read straight into the document's own. Without one it goes into a
    // local palette that is dropped at the end. For that reason startingPalette is not called
    // here: it would replace the colours just read.
    TPalette& palette = document.Palette ? *document.Palette : own;
    // Must come before LoadVectorObjects, as it leaves the file positioned at the vector block.
    if (const TMessageCode code = LoadVector(file, palette, header))
        return logged(code, method, __LINE__);
    TVecList objects;
    // The objects go into the local list, but the group counter and the font flag are the
    // document's own, so they carry on from its current values. KeepPlace stops the objects from
    // being shifted to (0, 0).
    TVstLoadTarget target;
    target.List = &objects;
    target.LayerKey = layerKeyOf(document);
    target.KeepPlace = true;
    target.GroupCounter = &document.VectorStore.GroupCounter;
    target.FontsSubstituted = &document.VectorStore.FontsSubstituted;
    TVstLoadResult result;
    // A file whose objects cannot be read opens nothing: an empty canvas
    // under its name would be saved over it.
    if (!LoadVectorObjects(file, target, result))
        return logged(result.Refused ? result.Refused : ErrReadFile, method, __LINE__);
    // An 8-bit style keeps its depth; a header with some other depth, such as 1 or 32, gets a
    // 24-bit canvas.
    const int bits = header.BitsPerPixel == 8 ? 8 : 24;
    if (!makeCanvas(document, header.CanvasSize, bits))
        return logged(ErrNoMemory, method, __LINE__);
    adopt(document, objects);
    drawingReadLater();
    return NoError;
}

TMessageCode TVectorFileRoutes::SaveToOtherType(TDesignDocument& document, const QString& folder, const QString& name,
    uint8_t storage, uint8_t type)
{
    // The storage mode matters only to the style writer and the earlier routes; SVG has no use for
    // it.
    if (type == ftSvg)
        return SaveToSVG(document, folder + u'/' + name);
    if (type == ftVst)
        return SaveToVST(document, folder, name, storage, DesignVersionCurrent);
    if (next_)
        return next_->SaveToOtherType(document, folder, name, storage, type);
    return logged(ErrWriteFile, "TMainImageForm::SaveToFile", __LINE__);
}

TMessageCode TVectorFileRoutes::SaveToSVG(TDesignDocument& document, const QString& path)
{
    const char* method = "TMainImageForm::SaveToSVG";
    const TUnionBitmap* image = document.Image();
    if (!image)
        return logged(ErrWriteFile, method, __LINE__);
    TileRect area;
    bool useArea = false;
    // Only a work area with an allocated mask narrows the export. If it lies wholly outside the
    // image, the intersection is empty and the whole layer is written.
    if (const VQWorkArea* workArea = document.WorkArea; workArea && workArea->Mask && workArea->Mask->KitHandle.allocated) {
        const QRect bounds = workArea->Bounds.intersected(QRect(0, 0, image->Width, image->Height));
        if (!bounds.isEmpty()) {
            // QRect's right and bottom are the last pixel inside, while TileRect's edges lie one
            // past it: a left of 10 and a width of 5 give right() 14 and an edge of 15.
            area = { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
            useArea = true;
        }
    }
    TSvgExportSource source;
    source.List = &document.VectorStore.Objects;
    source.LayerKey = image->LayerKey;
    source.Area = useArea ? &area : nullptr;
    source.Width = image->Width;
    source.Height = image->Height;
    source.Version = ProgramVersion;
    std::vector<int> lost;
    source.LostPatterns = &lost;
    // An area's objects are written moved by its corner, as a design's are.
    if (!SvgExportInVecReach(source))
        return logged(WarnBeyondVectorReach, method, __LINE__);
    bool tooLarge = false;
    source.TooLarge = &tooLarge;
    bool badText = false;
    QByteArray bytes;
    {
        // Keys and clicks that arrive while the file is made are dropped,
        // not run once it is written.
        const TInputHold hold;
        // The callback keeps its own copy of the pointer. The first report, with `done` at 0, sets
        // the range, which is held to at least 1 for an empty list.
        TStatusProgress* bar = StatusProgress;
        source.Progress = [bar](int done, int total) {
            if (!bar)
                return;
            if (done == 0)
                bar->SetMax(std::max(total, 1));
            bar->SetPosition(done);
        };
        bytes = ExportSVG(source, &badText);
        if (bar)
            bar->Finish();
        if (!badText && !bytes.isEmpty()) {
            // QSaveFile writes to a temporary file and replaces the target on commit, so returning
            // early here leaves an existing file as it was.
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly))
                return logged(ErrCreateFile, method, __LINE__);
            if (file.write(bytes) != bytes.size() || !file.commit())
                return logged(ErrWriteFile, method, __LINE__);
        }
    }
    // The messages wait until the block above has ended, so the input hold is gone before a dialog
    // needs the user's clicks.
    if (tooLarge)
        return logged(ErrSvgTooLarge, method, __LINE__);
    if (badText)
        warnUnwritableText();
    if (badText || bytes.isEmpty())
        return logged(ErrWriteFile, method, __LINE__);
    // Lost patterns do not fail the save, so the warning comes only once the file is written.
    if (!lost.empty())
        warnLostPatterns(lost);
    return NoError;
}

void InstallVectorFileRoutes(void (*drawingRead)())
{
    DrawingReadHook = drawingRead;
    InsertVectorStyle = &InsertVectorStyleFile;
    // Built on the first call only, with the routes of that moment as its next. A repeated call
    // therefore cannot link the object to itself, which would make forwarded calls recurse without
    // end; it only replaces the hook.
    static TVectorFileRoutes routes(DesignFileRoutes);
    if (DesignFileRoutes != &routes)
        DesignFileRoutes = &routes;
}
