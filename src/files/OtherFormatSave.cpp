/*
 * Turns a design into one flat picture and writes it through the imaging kit, or through the
 * separate JPEG writer. The save settles everything that can stop it or needs an answer first: the
 * type, the image, the vector question, the EPS depth and the JPEG options. Only then does it
 * build a picture and write it. The rectangle chosen at the start decides whether the layer can be
 * written directly or a copy must be made, and that copy is composed from the layers, cut to the
 * rectangle and drawn on as needed. Failures travel back as message codes, and the save logs those
 * it raises itself or gets from the copy step.
 */
#include "files/OtherFormatSave.h"

#include "files/DesignDocument.h"
#include "files/FileType.h"
#include "files/SaveCommands.h"
#include "foundation/CombinePath.h"
#include "foundation/ErrorLog.h"
#include "foundation/ScreenCatchUp.h"
#include "foundation/StatusProgress.h"
#include "imaging/UnionBitmap.h"
#include "imaging/WorkArea.h"
#include "platform/gdi/DeviceContext.h"
#include "views/VQLayerImage.h"

namespace {

const char* const ExportMethod = "TMainImageForm::SaveToAnotherFileFormat";

TMessageCode exportLogged(TMessageCode code, int line)
{
    WriteErrorLog(code, QStringLiteral("Viewer\\MainImage"), QString::fromLatin1(ExportMethod), line);
    return code;
}

// The right and bottom edges are exclusive, so a 100 x 50 image is whole only as 0, 0, 100, 50.
bool isWhole(const TileRect& rect, const TUnionBitmap& image)
{
    return rect.left == 0 && rect.top == 0 && rect.right == image.Width && rect.bottom == image.Height;
}

// What to do with the vector objects: none to draw, or drawn with the
// switch the answer gave.
bool askVectors(TDesignDocument& document)
{
    TExportVectors* vectors = document.ExportVectors;
    if (!vectors || !vectors->HasObjects())
        return false;
    if (vectors->HasDrawableObjects()) {
        // An answer of 0 leaves the objects out, 1 draws them without anti-aliasing, and another
        // value draws them with it.
        const int answer = vectors->AskRasterize(true);
        if (answer == 0)
            return false;
        vectors->SetNoAntiAlias(answer == 1);
        return true;
    }
    // Without drawable objects only an answer of 1 goes on, and anti-aliasing is then always off.
    if (vectors->AskRasterize(false) != 1)
        return false;
    vectors->SetNoAntiAlias(true);
    return true;
}

} // namespace

kit::FileFormat KitFormatOfType(uint8_t type)
{
    switch (type) {
    case ftBmp: return kit::Bmp;
    case ftPct: return kit::Pict;
    case ftPcx: return kit::Pcx;
    case ftPng: return kit::Png;
    case ftPsd: return kit::Psd;
    case ftRas: return kit::SunRaster;
    case ftTga: return kit::Tga;
    case ftTif: return kit::Tiff;
    case ftEps: return kit::Eps;
    // JPEG lands here too, so a caller must test for ftJpg before treating this result as a
    // refusal.
    default: return kit::UnknownFormat;
    }
}

TileRect ExportRect(const TDesignDocument& document)
{
    const TUnionBitmap* image = document.Image();
    if (!image)
        return TileRect {};
    const TileRect whole { 0, 0, image->Width, image->Height };
    const VQWorkArea* area = document.WorkArea;
    // A work area counts only once its mask holds an allocated bitmap; otherwise the whole image
    // is taken.
    if (!area || !area->Mask || !area->Mask->KitHandle.allocated)
        return whole;
    const QRect bounds = area->Bounds.intersected(QRect(0, 0, image->Width, image->Height));
    if (bounds.isEmpty())
        return whole;
    // QRect::right() and bottom() name the last pixel inside, hence the + 1: left 10 with width 5
    // gives right() 14 and an edge of 15.
    return TileRect { bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1 };
}

std::unique_ptr<TUnionBitmap> MakeExportCopy(TDesignDocument& document, const TileRect& rect, bool drawVectors,
    TMessageCode& code)
{
    code = 0;
    TUnionBitmap* image = document.Image();
    if (!image || rect.width() <= 0 || rect.height() <= 0) {
        code = ErrNoMemory;
        return nullptr;
    }
    std::unique_ptr<TUnionBitmap> composed;
    TUnionBitmap* source = image;
    TileRect from = rect;
    if (document.Layers->LayerCount() >= 2) {
        const QRect part(rect.left, rect.top, rect.width(), rect.height());
        composed.reset(isWhole(rect, *image) ? document.Layers->Composition(StatusProgress)
                                             : document.Layers->Composition(part, StatusProgress));
        if (!composed) {
            code = ErrWriteFile;
            return nullptr;
        }
        source = composed.get();
        // A composition of just the part has its own origin, so the source rectangle moves to 0,
        // 0. With another size, rect keeps its place in the full image.
        if (source->Width == rect.width() && source->Height == rect.height())
            from = TileRect { 0, 0, rect.width(), rect.height() };
    }
    // The whole of a composition made for this picture is the picture.
    if (composed && isWhole(from, *composed) && !drawVectors)
        return composed;
    auto copy = std::make_unique<TUnionBitmap>();
    const RGBQUAD* colours = nullptr;
    // Only 8-bit pixels need a colour table: the source's own, or the document's when it has none.
    if (source->BitsPerPixel == 8)
        colours = source->Palette ? source->Palette.get() : document.ColorTable.data();
    copy->SetBackgroundColor(source->BackgroundColor);
    if (!copy->Create(rect.width(), rect.height(), colours, source->BitsPerPixel)
        || !copy->CopyRect(0, 0, rect.width(), rect.height(), *source, from.left, from.top, gdi::SRCCOPY)) {
        code = ErrNoMemory;
        return nullptr;
    }
    // The objects get rect, not from, because from may have been moved to the origin of a composed
    // part.
    if (drawVectors && document.ExportVectors)
        document.ExportVectors->DrawObjects(*copy, rect);
    return copy;
}

TMessageCode SaveToAnotherFileFormat(TDesignDocument& document, const QString& folder, const QString& name,
    uint8_t type)
{
    const kit::FileFormat format = KitFormatOfType(type);
    // Refused before the first question, so an unsupported type never brings up a dialog.
    if (format == kit::UnknownFormat && type != ftJpg)
        return exportLogged(ErrWriteFile, __LINE__);
    TUnionBitmap* image = document.Image();
    if (!image)
        return exportLogged(ErrNoMemory, __LINE__);
    const TileRect rect = ExportRect(document);
    const bool drawVectors = askVectors(document);
    const QString path = CombinePath(folder, name);
    const int32_t dpi = document.CanvasSize.DPI;
    if (type == ftEps && image->BitsPerPixel != 8)
        return SaveRefusedEps;
    // The JPEG options are asked before any work starts.
    TJpegChoice jpeg;
    if (type == ftJpg) {
        if (!document.AskJpeg)
            return exportLogged(ErrWriteFile, __LINE__);
        if (!document.AskJpeg(jpeg))
            return SaveCancelled;
    }
    // The questions leave the screen before the work starts.
    CatchUpScreen();
    // One layer, the whole of it and nothing drawn on: the layer itself is
    // the picture, no copy is needed.
    const bool copied = document.Layers->LayerCount() >= 2 || !isWhole(rect, *image) || drawVectors;
    // Declared outside the block below because picture only borrows the bitmap, which must live
    // until the write ends.
    std::unique_ptr<TUnionBitmap> copy;
    TUnionBitmap* picture = image;
    // One run of the bar over making the picture and writing it; without a
    // copy the write fills the whole bar.
    constexpr double CopyWeight = 1, WriteWeight = 3;
    TProgressParts run(StatusProgress, copied ? CopyWeight + WriteWeight : WriteWeight);
    if (copied) {
        run.Next(CopyWeight);
        TMessageCode code = 0;
        copy = MakeExportCopy(document, rect, drawVectors, code);
        if (!copy)
            return exportLogged(code, __LINE__);
        picture = copy.get();
    }
    run.Next(WriteWeight);
    if (type == ftJpg)
        return WriteJpegFile(*picture, path, dpi, jpeg, StatusProgress);
    if (!picture->SaveToFile(path, format, dpi, StatusProgress))
        return exportLogged(ErrWriteFile, __LINE__);
    return 0;
}
