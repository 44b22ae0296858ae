/*
 * Writes tool files and reads colour-way files, converting between QImage and the container's
 * bitmaps on the way. A save builds both bitmaps in memory, then writes the container, lets the
 * body callback append its part and commits last; SaveColorWayFile passes the book's WriteBody as
 * that callback. A load goes through the same order: container, version and format checks, pixels,
 * then the book from where the container ended. The caller's book and image change only after the
 * last read has succeeded.
 */
#include "combo/ColorWayFile.h"

#include "colour_controls/UserColor_F.h"
#include "combo/ColorWayBook.h"
#include "files/AtomicFile.h"
#include "files/DesignFileHeader.h"
#include "files/FileType.h"
#include "files/SarvikFile.h"
#include "imaging/SarvikBitmap.h"
#include "imaging/UnionBitmap.h"

#include <QFile>
#include <cstring>
#include <vector>

bool FillSarvikBitmap(TSarvikBitmap& bitmap, const QImage& image, const TPalette& palette)
{
    // An 8-bit image takes its colours from palette; its own colour table is ignored.
    if (image.format() == QImage::Format_Indexed8) {
        std::vector<uint32_t> quads(256);
        palette.GetRGBQuads(quads.data(), 256);
        if (!bitmap.Create(image.width(), image.height(), reinterpret_cast<const RGBQUAD*>(quads.data()), 8))
            return false;
        return bitmap.PutRows(image.constBits(), int32_t(image.bytesPerLine()), false);
    }
    // 24-bit bitmaps keep blue first, hence BGR888. palette plays no part on this path.
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    if (!bitmap.Create(bgr.width(), bgr.height(), nullptr, 24))
        return false;
    return bitmap.PutRows(bgr.constBits(), int32_t(bgr.bytesPerLine()), false);
}

// image must have one byte per pixel: the rows are copied by width without a look at the format.
bool FillUnionBitmap(TUnionBitmap& bitmap, const QImage& image, const TPalette& palette)
{
    std::vector<uint32_t> quads(256);
    palette.GetRGBQuads(quads.data(), 256);
    if (!bitmap.Create(image.width(), image.height(), reinterpret_cast<const RGBQUAD*>(quads.data()), 8)
        || !bitmap.BeginLineAccess())
        return false;
    for (int y = 0; y < image.height(); ++y) {
        // The row is filled through the pointer ReadLine returns and then handed back with
        // WriteLine for the same y.
        std::memcpy(bitmap.ReadLine(y), image.constScanLine(y), size_t(image.width()));
        bitmap.WriteLine(y);
    }
    bitmap.EndLineAccess();
    return true;
}

// The loop follows image's size, not the bitmap's, so image must be no larger than the bitmap and
// both must be 8-bit. ReadColorWayFile creates it from the bitmap's own width and height.
bool ReadUnionBitmap(TUnionBitmap& bitmap, QImage& image)
{
    if (!bitmap.BeginLineAccess())
        return false;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.ReadLine(y), size_t(image.width()));
    bitmap.EndLineAccess();
    return true;
}

QString ComboFileName(const QString& name, const QString& ext)
{
    // With ext ".mcw", "a.mcw" stays as it is, "a.MCW" becomes "a.MCW.mcw" and a bare ".mcw"
    // becomes ".mcw.mcw".
    if (name.size() > ext.size() && name.endsWith(ext, Qt::CaseSensitive))
        return name;
    return name + ext;
}

int ComboRecordMode(bool magic, uint16_t version)
{
    if (!magic || version < 210)
        return 0;
    // Versions 210 to 301 give mode 1 and 302 upwards mode 2; 209 gives 0, like a file without
    // magic.
    return version <= 301 ? 1 : 2;
}

TMessageCode SaveToolFile(const QString& path, const CanvasSizeInfo& size, uint8_t storage, const TPalette& palette,
    const QImage& pixels, const QImage& preview, const std::function<bool(QIODevice&)>& body)
{
    TAtomicFile file(path);
    if (!file.Open())
        return ErrCreateFile;
    DesignFileHeader header;
    header.SetVersion(DesignVersionCurrent);
    header.CanvasSize = size;
    // The pixels decide the stored width and height; the other fields of size are kept as passed.
    header.CanvasSize.Width = pixels.width();
    header.CanvasSize.Height = pixels.height();
    header.BitsPerPixel = 8;
    header.Storage = storage;
    TUnionBitmap image;
    TSarvikBitmap thumbnail;
    if (!FillUnionBitmap(image, pixels, palette) || !FillSarvikBitmap(thumbnail, preview, palette))
        return ErrNoMemory;
    // The order matters: the body must follow the container directly, because the reader carries
    // on from there, and Commit is reached only when both were written.
    if (!SaveToSarvikFile(file.Device(), palette, header, nullptr, &image, thumbnail) || !body(file.Device())
        || !file.Commit())
        return ErrWriteFile;
    return 0;
}

TMessageCode SaveColorWayFile(const QString& path, const CanvasSizeInfo& size, uint8_t storage,
    const TColorWayBook& book, const QImage& workImage, const QImage& preview)
{
    // The container gets the starting palette; the working palette travels inside the book's body.
    return SaveToolFile(path, size, storage, book.BasePalette, workImage, preview,
        [&book](QIODevice& file) { return book.WriteBody(file); });
}

TMessageCode ReadColorWayFile(const QString& path, TColorWayBook& book, QImage& workImage, DesignFileHeader* headerOut)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ErrOpenFile;
    TPalette palette;
    DesignFileHeader header;
    TUnionBitmap image;
    if (TMessageCode code = LoadFromSarvikFile(file, palette, header, &image, ftMcw, true))
        return code;
    RelinkPaletteUserColors(palette);
    // The version is judged only when the header has its magic.
    if (header.HasMagic() && header.Version > DesignVersionCurrent)
        return InfoNewerFileVersion;
    // ReadUnionBitmap copies one byte per pixel, so other depths and empty images are turned away
    // before the QImage is made.
    if (image.BitsPerPixel != 8 || image.Width <= 0 || image.Height <= 0)
        return ErrReadFile;
    QImage pixels(image.Width, image.Height, QImage::Format_Indexed8);
    if (pixels.isNull() || !ReadUnionBitmap(image, pixels))
        return ErrReadFile;
    // A failure in the body leaves only this local book half filled, not the caller's.
    TColorWayBook read;
    if (TMessageCode code = TColorWayBook::ReadBody(file, ComboRecordMode(header.HasMagic(), header.Version), read))
        return code;
    book.Take(read);
    // The image holds bare indices: no colour table is set here, so whoever shows it has to supply
    // one, as TColorWayPrinter::WayImage does.
    workImage = pixels;
    if (headerOut)
        *headerOut = header;
    return 0;
}
